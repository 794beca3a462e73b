/*
 * Keeps the link's configuration as string keys: a read tries the fixed table, then runtime values
 * (model names, the module folder, loaded category files), then the registry below a per-model
 * root under HKEY_CURRENT_USER, where each key gets a scope prefix. tlxInitConfig must run first;
 * until it opens the root, registry reads give empty strings and writes are dropped. One shared
 * mutex covers the whole store, taken shared for reads and exclusive for changes, and it is never
 * held across the calls back into tlxCfgGet or tlxCfgSet.
 */
#include "link/config/tlx_cfg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "link/config/identity_values.h"
#include "link/config/link_ports.h"
#include "link/config/registry_text.h"
#include "link/config/tlx_auth_fns.h"
#include "link/os/event_mgr.h"
#include "link/os/tlx_log.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/paths.h"
#include "win32/registry.h"

namespace tlx::link {
namespace {

// The model's str name is appended to this to form the root key.
constexpr char kRootPrefix[] = "Software\\Marovi Corporation\\TLX\\";

constexpr uint32_t kScopeBase = 1u << 0;     // below "set<N>/"
constexpr uint32_t kScopeBinding = 1u << 1;  // below "bind<M>/"

struct FixedValue {
  const char* key;
  const char* value;
};
// These win over every other source, and tlxCfgSet leaves them unchanged.
constexpr FixedValue kFixedValues[] = {
    {"network/conntype", "EtherS"}, {"network/etherav/useEtherAV", "1"}, {"network/ether/IPaddress", "127.0.0.1"},
    {"tvconf/backlight", ""},       {"tvconf/screen", ""},               {"tvconf/tvpos", ""},
    {"tvconf/videoon", ""},         {"tvconf/lastch", ""},               {"hnet/conntype", ""},
    {"network/etherav/ipaddr", ""},
};

struct ScopeFlag {
  const char* key;
  uint32_t flags;
};
// These keys live below "set0/" in the registry rather than "common/".
constexpr ScopeFlag kScopeFlags[] = {
    {"network/etherav/ipaddr", kScopeBase},
    {"wlan/STA/0/RF/band", kScopeBase},
    {"wlan/STA/0/RF/channel", kScopeBase},
    {"wlan/STA/0/RF/channelAuto", kScopeBase},
};

// Written only when a read gives nothing, so stored values survive.
constexpr FixedValue kPersistentDefaults[] = {
    {"network/ravix/port", "5021"},
    {"network/ravix/useRavix", "1"},
    {"network/ravix/hostname", ""},
};

// What tlxSystem_ClearConfig deletes.
constexpr const char* kClearedKeys[] = {"network/etherav/ipaddr", "network/ravix/port", "network/ravix/useravix",
                                        "network/ravix/hostname"};

// Both selectors stay 0, so the scope prefixes are "set0/" and "bind0/".
constexpr int kBaseSel = 0;
constexpr int kBindSel = 0;
// Direct addresses are kept to at most this many characters.
constexpr size_t kAddressChars = 15;

struct Store {
  std::shared_mutex lock;  // everything below
  std::map<std::string, std::string> fixed;
  std::map<std::string, std::string> runtime;
  std::map<std::string, uint32_t> scopes;
  HKEY root = nullptr;
  std::string baseAddress;
  std::string playerAddress;
};

Store& store() {
  static Store instance;
  return instance;
}

// The pointer stays valid only while the lock is held and the map is unchanged.
template <typename Map>
const typename Map::mapped_type* Find(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

// The subkey path (components joined by '\', empty ones skipped, each cut to
// the longest scoped key) and the value name of a scoped key.
void SplitScopedKey(const std::string& scoped, std::string* subKey, std::string* valueName) {
  // Example: "set0/wlan/STA/0/RF/band" gives subkey "set0\wlan\STA\0\RF" and name "band"; "a//b/c"
  // gives subkey "a\b"; a key with no '/' has an empty subkey, so its value sits in the root
  // itself.
  const size_t slash = scoped.rfind('/');
  *valueName = slash == std::string::npos ? scoped : scoped.substr(slash + 1);
  subKey->clear();
  if (slash == std::string::npos) return;
  size_t start = 0;
  while (start < slash) {
    size_t end = scoped.find('/', start);
    if (end > slash) end = slash;
    if (end > start) {
      if (!subKey->empty()) *subKey += '\\';
      *subKey += scoped.substr(start, std::min(end - start, kCfgScopedKeyMax));
    }
    start = end + 1;
  }
}

std::string ReadRegistry(HKEY root, const std::string& scoped) {
  std::string subKey, name;
  SplitScopedKey(scoped, &subKey, &name);
  HKEY key = nullptr;
  // A missing subkey reads as empty, the same as an unset value.
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::string text = tlxRegReadText(key, name.c_str());
  RegCloseKey(key);
  return text;
}

void WriteRegistry(HKEY root, const std::string& scoped, const char* text) {
  std::string subKey, name;
  SplitScopedKey(scoped, &subKey, &name);
  HKEY key = nullptr;
  // Creates any missing subkeys; a failure drops the write without a report.
  if (RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return;
  }
  tlxRegWriteText(key, name.c_str(), text);
  RegCloseKey(key);
}

void DeleteRegistry(HKEY root, const std::string& scoped) {
  std::string subKey, name;
  SplitScopedKey(scoped, &subKey, &name);
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, name.c_str());
  RegCloseKey(key);
}

// The scoped key under the store's lock (shared or exclusive).
bool ScopedKeyLocked(const Store& s, const std::string& key, std::string* out) {
  const uint32_t* flags = Find(s.scopes, key);
  char prefix[16] = "";
  // The base flag wins over the binding flag; unflagged keys go under "common/" except those
  // starting "def/", which stay as given, so "tvconf/x" becomes "common/tvconf/x".
  if (flags != nullptr && (*flags & kScopeBase) != 0) {
    std::snprintf(prefix, sizeof prefix, "set%d/", kBaseSel);
  } else if (flags != nullptr && (*flags & kScopeBinding) != 0) {
    std::snprintf(prefix, sizeof prefix, "bind%d/", kBindSel);
  } else if (key.rfind("def/", 0) != 0) {
    std::snprintf(prefix, sizeof prefix, "common/");
  }
  std::string scoped = prefix + key;
  // A scoped key over kCfgScopedKeyMax is refused, so a get returns empty and a set or delete does
  // nothing.
  if (scoped.size() > kCfgScopedKeyMax) {
    tlxLog("[ERR] [cfg] key too long: %s\n", key.c_str());
    return false;
  }
  *out = std::move(scoped);
  return true;
}

std::string CopyOfAddress(const std::string& text) { return text.substr(0, kAddressChars); }

// The folder of this library's file, with its '/'.
std::string ModuleFolder() {
  // The address of a function in this library finds the module that holds this code.
  const std::string path = win32::ModulePathOfAddress(reinterpret_cast<const void*>(&tlxInitConfig));
  return path.substr(0, win32::FileNameOffset(path));
}

void RegisterIdentity() {
  TLX_SYSINFO_RECORD record;
  if (tlxIdentitySysInfo(&record)) {
    tlxAuthSysInfoRegister(&record);
  } else {
    tlxLog("[ERR] [cfg] the identity values are not available\n");
  }
}

}  // namespace

TlxModelNames tlxCfgModelNames(uint32_t optionWord) {
  switch (optionWord) {
    // Whole option words pick the names here, unlike RegionSuffix, which looks at the low byte;
    // unknown words give the US names.
    case 0x301:
      return {"QZM-K3JP", "QZA-K20JP", "JP"};
    case 0x302:
      return {"QZM-K3TW", "QZA-K20TW", "TW"};
    case 0x303:
      return {"QZM-K3KR", "QZA-K20KR", "KR"};
    default:
      if (optionWord >= 0x310 && optionWord <= 0x315) return {"QZM-K3EU", "QZA-K20EU", "EU"};
      return {"QZM-K3US", "QZA-K20US", "US"};
  }
}

int tlxInitConfig(uint32_t optionWord) {
  Store& s = store();
  const TlxModelNames names = tlxCfgModelNames(optionWord);
  int result = 0;
  {
    std::unique_lock lock(s.lock);
    s.runtime["tlx/modelname_str"] = names.str;
    s.runtime["tlx/modelname_reg"] = names.reg;
    s.runtime["tlx/modelname_rcom"] = names.rcom;
    // The root is opened once; later calls keep it but refill the fixed and scope tables.
    if (s.root == nullptr) {
      const std::string root = std::string(kRootPrefix) + names.str;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &s.root, nullptr) != ERROR_SUCCESS) {
        tlxLog("[ERR] [cfg] cannot open the registry root %s\n", root.c_str());
        s.root = nullptr;
        result = -1;
      }
    }
    for (const FixedValue& fixed : kFixedValues) s.fixed[fixed.key] = fixed.value;
    for (const ScopeFlag& scope : kScopeFlags) s.scopes[scope.key] = scope.flags;
  }
  // Runs with the lock released, since tlxCfgGet and tlxCfgSet take it themselves and a
  // shared_mutex is not recursive.
  for (const FixedValue& fallback : kPersistentDefaults) {
    if (tlxCfgGet(fallback.key).empty()) tlxCfgSet(fallback.key, fallback.value);
  }
  {
    std::unique_lock lock(s.lock);
    s.runtime["module_path"] = ModuleFolder();
  }
  RegisterIdentity();
  const TlxLinkDirectAddrs& direct = tlxLinkDirectAddrs();
  // Direct addresses, when given, win over the configured ones.
  const std::string base = direct.base.empty() ? tlxCfgGet("network/etherav/ipaddr") : direct.base;
  const std::string player = direct.player.empty() ? tlxCfgGet("network/ether/IPaddress") : direct.player;
  std::unique_lock lock(s.lock);
  s.baseAddress = CopyOfAddress(base);
  s.playerAddress = CopyOfAddress(player);
  return result;
}

// Closes the root, so registry reads and writes stop until tlxInitConfig runs again.
void tlxCleanupConfig() {
  Store& s = store();
  std::unique_lock lock(s.lock);
  s.fixed.clear();
  s.runtime.clear();
  s.scopes.clear();
  s.baseAddress.clear();
  s.playerAddress.clear();
  if (s.root != nullptr) RegCloseKey(s.root);
  s.root = nullptr;
}

std::string tlxCfgGet(const char* key) {
  if (key == nullptr) return {};
  Store& s = store();
  std::shared_lock lock(s.lock);
  const std::string name(key);
  // Fixed, then runtime, then registry, so a runtime key hides a registry value of the same name.
  if (const std::string* fixed = Find(s.fixed, name)) return *fixed;
  if (const std::string* runtime = Find(s.runtime, name)) return *runtime;
  std::string scoped;
  if (s.root == nullptr || !ScopedKeyLocked(s, name, &scoped)) return {};
  return ReadRegistry(s.root, scoped);
}

void tlxCfgSet(const char* key, const char* text) {
  if (key == nullptr || text == nullptr) return;
  Store& s = store();
  const std::string name(key);
  std::unique_lock lock(s.lock);
  // Runtime keys change in memory only; any other key goes to the registry, so tlxCfgSet cannot
  // add a runtime key.
  if (Find(s.fixed, name) != nullptr) return;
  if (const auto runtime = s.runtime.find(name); runtime != s.runtime.end()) {
    runtime->second = text;
    return;
  }
  std::string scoped;
  if (s.root == nullptr || !ScopedKeyLocked(s, name, &scoped)) return;
  WriteRegistry(s.root, scoped, text);
}

void tlxCfgDelete(const char* key) {
  if (key == nullptr) return;
  Store& s = store();
  // A shared lock suffices, as only the root handle is read.
  std::shared_lock lock(s.lock);
  std::string scoped;
  if (s.root == nullptr || !ScopedKeyLocked(s, key, &scoped)) return;
  DeleteRegistry(s.root, scoped);
}

bool tlxCfgScopedKey(const char* key, std::string* out) {
  if (key == nullptr) return false;
  Store& s = store();
  std::shared_lock lock(s.lock);
  return ScopedKeyLocked(s, key, out);
}

int tlxCfgLoadCategory(const char* fileName, int) {
  if (fileName == nullptr || *fileName == '\0') return -1;
  std::string path = win32::NativePath(fileName);
  // A path not starting with '/' is taken from the module folder.
  if (path[0] != '/') path = tlxCfgGet("module_path") + path;
  const win32::OwnedFileStream file = win32::OpenOwnedFileStream(path, "rb");
  // A missing file is not an error; nothing is loaded.
  if (!file) return 0;
  std::vector<std::pair<std::string, std::string>> values;
  std::string line;
  bool tooLong = false;
  // Lines end at CR or LF; a line longer than kCfgLineMax is dropped whole, and a kept line needs
  // a '=' after at least one character and splits at the first '='.
  for (int got; (got = std::getc(file.get())) != EOF;) {
    const char c = static_cast<char>(got);
    if (c != '\r' && c != '\n') {
      if (line.size() < kCfgLineMax) {
        line += c;
      } else {
        tooLong = true;
      }
      continue;
    }
    const size_t equals = line.find('=');
    if (!tooLong && equals != std::string::npos && equals > 0) {
      values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    line.clear();
    tooLong = false;
  }
  Store& s = store();
  std::unique_lock lock(s.lock);
  // The file is read before the lock is taken; a later line with the same key overrides an earlier
  // one.
  for (auto& [name, value] : values) s.runtime[name] = std::move(value);
  return 0;
}

int tlxCfgCopyFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return -1;
  const std::string source = win32::NativePath(from);
  const std::string target = win32::NativePath(to);
  std::error_code error;
  if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error)) {
    return -1;
  }
  // Adds owner read and write to the copy; a failure here returns -1 even though the copy was
  // made.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add, error);
  return error ? -1 : 0;
}

void tlxCfgNotifyIndex(int) {
  const int32_t words[2] = {0, 0};
  // The index is ignored; the event always carries two zero words.
  eventMgrPost(EVENT_ID_NETCONFIG, words, sizeof words, 0);
}

int tlxSystem_GetBaseSel() { return kBaseSel; }

int tlxSystem_ClearConfig() {
  // Each key is deleted at its scoped registry place, so the address key goes from "set0/".
  for (const char* key : kClearedKeys) tlxCfgDelete(key);
  tlxIdentityForgetBase();
  return 0;
}

std::string tlxCfgBaseDirectAddress() {
  Store& s = store();
  std::shared_lock lock(s.lock);
  return s.baseAddress;
}

std::string tlxCfgPlayerDirectAddress() {
  Store& s = store();
  std::shared_lock lock(s.lock);
  return s.playerAddress;
}

}  // namespace tlx::link
