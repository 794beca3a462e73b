#include "remote/data/rcn_file_remotes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "link/tlx_bcf_api.h"
#include "remote/data/rcd_file.h"
#include "remote/data/rcn_fields.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/utf_text.h"
#include "remote/rcd_access.h"
#include "ses/ses_filter.h"

namespace {

// The link library's parameter that gives the key of sealed codes.
constexpr int kSealedCodeKeyParameter = 0x1001;
constexpr int kSealedCodeKeyRoom = 40;

// What one remote of a file adds, kept aside until the remote has passed.
struct FileRemote {
  RcnList<STLXPC_RCN_ONE_MAKER_INFO> newMakers;
  std::unique_ptr<RcnModelInfo> model = std::make_unique<RcnModelInfo>();
  RcnList<RcnCodeEntry> codes;
  // The position of each command's code in `codes`, so a long list is read
  // in time that grows with its length, not with its square.
  std::unordered_map<std::u16string, size_t> codeOf;
};

std::u16string wide(const char* text) { return text != nullptr ? tlxUtf16Of(text) : std::u16string(); }
std::u16string wide(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// The next model number of a file remote: at least the first file number,
// and above every number in use, the code sets' and the codes' too, so a
// file remote's codes never mix with a code set's of the same maker.
int nextFileModelNumber(const RcnRecords& records) {
  int number = kRcnFirstFileModel;
  auto above = [&](int used) {
    if (used >= number && used < std::numeric_limits<int>::max()) number = used + 1;
  };
  for (const auto& model : records.models) above(model->modelNumber);
  for (const auto& set : records.codeSets) above(set->modelNumber);
  for (const auto& [makerAndModel, positions] : records.codeIndex) above(makerAndModel.second);
  return number;
}

// The records as the file remotes are added to them, with what placing the
// next remote asks kept at hand: the makers by name and the next model
// number. Each remote would otherwise go over every maker, model and code
// before it, and a file of many remotes loaded in time growing with their
// square.
class FileRemoteLoad {
 public:
  FileRemoteLoad(RcnRecords& records, const std::u16string& customMakeName)
      : records_(records), nextModelNumber_(nextFileModelNumber(records)) {
    for (const auto& maker : records.makers) makers_.try_emplace(maker->name, maker.get());
    if (const STLXPC_RCN_ONE_MAKER_INFO* custom = records.makerById(kRcnCustomMakerId)) {
      makers_.try_emplace(customMakeName, custom);
    }
  }

  // The first maker of the name, as RcnRecords::makerByName gives it; the
  // custom maker also by the name its taught files give it.
  const STLXPC_RCN_ONE_MAKER_INFO* makerByName(const std::u16string& name) const {
    const auto found = makers_.find(name);
    return found != makers_.end() ? found->second : nullptr;
  }
  // Above every number in use, the added remotes' too.
  int nextModelNumber() const { return nextModelNumber_; }
  RcnRecords& records() { return records_; }

  // Adds a remote that passed, with its makers and codes.
  void add(FileRemote& remote) {
    for (auto& maker : remote.newMakers) {
      makers_.try_emplace(maker->name, maker.get());
      records_.makers.push_back(std::move(maker));
    }
    if (remote.model->modelNumber >= nextModelNumber_ && remote.model->modelNumber < std::numeric_limits<int>::max()) {
      nextModelNumber_ = remote.model->modelNumber + 1;
    }
    remote.model->allIndex = records_.nextAllIndex++;
    records_.models.push_back(std::move(remote.model));
    for (auto& code : remote.codes) records_.appendCode(std::move(code));
  }

 private:
  RcnRecords& records_;
  int nextModelNumber_;
  std::unordered_map<std::u16string, const STLXPC_RCN_ONE_MAKER_INFO*> makers_;
};

// Finds the remote's maker: the first part of its make name (split at
// commas) that a maker has, else a new maker of the first part, else the
// maker of files that name none. Sets the model's maker and make text.
void findMaker(const RcdHeaderInfo& info, const std::u16string& otherMaker, const FileRemoteLoad& load,
               FileRemote& remote) {
  const std::u16string makeName = wide(info.makeName);
  RcnModelInfo& model = *remote.model;
  if (makeName.empty()) {
    const STLXPC_RCN_ONE_MAKER_INFO* other = load.makerByName(otherMaker);
    model.makerId = other != nullptr ? other->makerId : kRcnOtherMakerId;
    model.makeText = u"Other";
    if (other == nullptr) {
      remote.newMakers.push_back(
          std::make_unique<STLXPC_RCN_ONE_MAKER_INFO>(STLXPC_RCN_ONE_MAKER_INFO{kRcnOtherMakerId, otherMaker}));
    }
    return;
  }
  const std::vector<std::u16string> parts = tlxRcnSplitFields(makeName, u",");
  for (const std::u16string& part : parts) {
    if (const STLXPC_RCN_ONE_MAKER_INFO* maker = load.makerByName(part)) {
      model.makerId = maker->makerId;
      model.makeText = tlxRcnSplitFields(maker->name, u",")[0];
      return;
    }
  }
  model.makerId = tlxRcnFileMakerId(parts[0], wide(info.makeId));
  model.makeText = parts[0];
  remote.newMakers.push_back(
      std::make_unique<STLXPC_RCN_ONE_MAKER_INFO>(STLXPC_RCN_ONE_MAKER_INFO{model.makerId, parts[0]}));
}

// Reads the remote's codes to the end of its list. A later code of a command
// replaces the earlier one, unless it has no bytes and the earlier one has
// (a file may list a command twice, only the first learned). False unless
// the list ended as it should (18).
bool readCodes(RcdHandle reader, FileRemote& remote) {
  const RcnModelInfo& model = *remote.model;
  for (;;) {
    RcdCodeRecord record;
    std::memset(&record, 0, sizeof record);
    record.size = sizeof record;
    if (!tlxRcdReadCode(reader, &record)) {
      const int error = tlxRcdGetLastError();
      if (error == kRcdErrTooLong) continue;  // that code is lost, the rest is not
      return error == kRcdErrEndOfList;
    }
    auto entry = std::make_unique<RcnCodeEntry>();
    entry->makerId = model.makerId;
    entry->modelNumber = model.modelNumber;
    entry->command = tlxUtf16Of(std::string(record.key, strnlen(record.key, sizeof record.key)));
    entry->mode = u"1";
    entry->code.set(record.code, record.length);
    entry->label = std::u16string(record.label, std::find(record.label, record.label + kRcdMaxLabel, u'\0'));
    entry->raw = 1;
    const auto [known, added] = remote.codeOf.try_emplace(entry->command, remote.codes.size());
    if (added) {
      remote.codes.push_back(std::move(entry));
    } else if (std::unique_ptr<RcnCodeEntry>& earlier = remote.codes[known->second];
               !entry->code.empty() || earlier->code.empty()) {
      earlier = std::move(entry);
    }
  }
}

// Reads one remote after its header and adds it when it passes.
void readRemote(RcdHandle reader, const RcdHeaderInfo& info, const std::u16string& path,
                const std::u16string& customPrefix, const std::u16string& otherMaker, FileRemoteLoad& load) {
  const std::u16string typeName = wide(info.type);
  const int kind = tlxRcnFindKindByName(typeName);
  if (kind < 0) return;
  FileRemote remote;
  RcnModelInfo& model = *remote.model;
  findMaker(info, otherMaker, load, remote);
  model.modelNumber = load.nextModelNumber();
  model.kind = kind;
  model.name = wide(info.name);
  const std::u16string fileName = tlxRcnFileNameOf(path);
  if (!customPrefix.empty() && tlxRcnStartsWith(fileName, customPrefix)) model.fileName = fileName;
  model.key = tlxRcnFileModelKey(model.makerId, typeName, path, wide(info.guid));
  model.fileFlag = 1;
  model.checksumStatus = 0;
  if (!readCodes(reader, remote)) return;
  RcdChecksumStatus status;
  if (!tlxRcdGetChecksumStatus(reader, &status) || (status.flags & 1) == 0) return;
  if ((status.flags & 2) != 0) {
    load.records().fileChecksums[tlxRcnLower(fileName)] =
        static_cast<uint32_t>(status.digest4[0]) << 24 | static_cast<uint32_t>(status.digest4[1]) << 16 |
        static_cast<uint32_t>(status.digest4[2]) << 8 | status.digest4[3];
  }
  load.add(remote);
}

// A file open for reading with the key of sealed codes set; closing it
// empties the key again, so no other reader opens codes with it.
class KeyedReader {
 public:
  explicit KeyedReader(const std::u16string& path) : handle_(tlxRcdOpenRead(path.c_str())) {
    if (handle_ == nullptr) return;
    char key[kSealedCodeKeyRoom] = {};
    if (TlxBcfApi().tlxUiRcomMgr_GetParameter(kSealedCodeKeyParameter, key, kSealedCodeKeyRoom) == 0) {
      tlxRcdSetOption(handle_, ("COM:" + std::string(key, strnlen(key, sizeof key))).c_str());
    }
  }
  ~KeyedReader() {
    if (handle_ == nullptr) return;
    tlxRcdSetOption(handle_, "COM:");
    tlxRcdClose(handle_);
  }
  KeyedReader(const KeyedReader&) = delete;
  KeyedReader& operator=(const KeyedReader&) = delete;

  RcdHandle handle() const { return handle_; }

 private:
  RcdHandle handle_;
};

void readFile(const std::u16string& path, const std::u16string& customPrefix, const std::u16string& otherMaker,
              FileRemoteLoad& load) {
  KeyedReader reader(path);
  if (reader.handle() == nullptr) return;
  RcdHeaderInfo info;
  while (tlxRcdReadHeader(reader.handle(), &info)) {
    readRemote(reader.handle(), info, path, customPrefix, otherMaker, load);
  }
}

}  // namespace

void tlxRcnAddFileRemotes(RcnRecords& records, const std::u16string& customPrefix, const std::u16string& otherMaker,
                          const std::u16string& customMakeName) {
  char16_t path[kRcdMaxPath];
  tlxRcdEnumFiles(nullptr, 0);  // an enumeration left unfinished would start midway
  FileRemoteLoad load(records, customMakeName);
  while (tlxRcdEnumFiles(path, kRcdEnumCheckHeader) == 1) readFile(path, customPrefix, otherMaker, load);
}

int tlxRcnFileMakerId(const std::u16string& name, const std::u16string& makeId) {
  constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();
  const int64_t number = tlxRcnDecimal64(makeId);
  const int64_t length = static_cast<int64_t>(name.size());
  if (number > 0 && number <= kIntMax && length <= kIntMax) {
    int64_t scale = 100000;  // the make id takes five digits or more
    while (scale <= number) scale *= 10;
    if (length <= kIntMax / scale) {
      const int64_t id = length * scale + number;
      if (id <= kIntMax) return static_cast<int>(id);
    }
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * name.size());
  for (char16_t unit : name) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  uint8_t digest[kSesDigestSize];
  sesMd5(bytes.data(), bytes.size(), digest);
  uint32_t id = (static_cast<uint32_t>(digest[0]) | static_cast<uint32_t>(digest[1]) << 8 |
                 static_cast<uint32_t>(digest[2]) << 16 | static_cast<uint32_t>(digest[3]) << 24) &
                0x0FFFFFFF;
  if (id < 10000) id += 0x10000000;
  return static_cast<int>(id);
}

std::u16string tlxRcnFileModelKey(int makerId, const std::u16string& typeName, const std::u16string& path,
                                  const std::u16string& guid) {
  if (!guid.empty()) return u"GUID:" + guid;
  std::u16string name = tlxRcnFileNameOf(path);
  for (size_t at = name.find(u".rcd"); at != std::u16string::npos; at = name.find(u".rcd", at)) name.erase(at, 4);
  std::erase_if(name, [](char16_t c) { return std::u16string_view(u"()+-/*_ &").find(c) != std::u16string_view::npos; });
  return tlxUtf16Of(std::to_string(makerId)) + typeName + name;
}

std::u16string tlxRcnFileNameOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
