/*
 * Implements the fixture's registry helpers and the per-test reset of the application key.
 * SetUpTestSuite moves the registry to the process's own folder and loads the JP bundle once as
 * the resource handle. SetUp then deletes the application key's whole tree and reopens it, so each
 * test starts with an empty key. Values lists the names and reads each one through Value.
 */
#include "settings_fixture.h"

#include <cstring>

#include "common/tlx_pc_cmn_region.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_reg_key.h"
#include "support/child_process.h"

namespace settings_test {
namespace {

// Deletes the key at `path` below `parent` with everything below it.
void DeleteTree(HKEY parent, const std::u16string& path) {
  HKEY key = nullptr;
  // A key that isn't there, as on a first run, leaves nothing to delete.
  if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::u16string> children;
  // The child names are collected before any deletion, so that removing keys can't shift the
  // enumeration indexes.
  for (DWORD index = 0;; ++index) {
    WCHAR name[kRegMaxKeyNameChars + 1];
    DWORD chars = kRegMaxKeyNameChars + 1;
    if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, chars);
  }
  for (const std::u16string& child : children) DeleteTree(key, child);
  RegCloseKey(key);
  // RegDeleteKeyW removes only a key with no subkeys, so the children go first.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(parent, path.c_str()));
}

}  // namespace

std::u16string ApplicationKeyPath() {
  CString path;
  TlxPcCmnGetRegistryPath(path);
  return static_cast<const WCHAR*>(path);
}

std::vector<RawValue> Values(HKEY key) {
  std::vector<RawValue> values;
  for (DWORD index = 0;; ++index) {
    std::vector<WCHAR> name(kRegMaxValueNameChars + 1);
    DWORD chars = static_cast<DWORD>(name.size());
    DWORD size = 0;
    RawValue value;
    // A null data buffer fetches only the name and type; Value reads the data afterwards.
    if (RegEnumValueW(key, index, name.data(), &chars, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) break;
    value.name.assign(name.data(), chars);
    value.data = Value(key, value.name).data;
    values.push_back(std::move(value));
  }
  return values;
}

RawValue Value(HKEY key, const std::u16string& name) {
  RawValue value;
  value.name = name;
  DWORD size = 0;
  // The first query learns the size and the second fills the buffer; a missing value returns
  // REG_NONE with empty data.
  if (RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) {
    value.type = REG_NONE;
    return value;
  }
  value.data.resize(size);
  RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &size);
  return value;
}

void SetRaw(HKEY key, const std::u16string& name, DWORD type, const std::vector<BYTE>& data) {
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())));
}

std::vector<BYTE> DwordData(DWORD value) {
  std::vector<BYTE> data(sizeof value);
  std::memcpy(data.data(), &value, sizeof value);
  return data;
}

std::vector<BYTE> TextData(const std::u16string& text) {
  const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
  // The terminator is counted: u"ab" gives (2+1)*2 = 6 bytes.
  return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(char16_t));
}

void SettingsTest::SetUpTestSuite() {
  tlx::test::ProcessRegistryFolder();
  // The region's bundle stays the resource handle for the rest of the process.
  static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
  ASSERT_NE(nullptr, region);
  AfxSetResourceHandle(region);
  tlx::resources::InstallWindowResources();
}

void SettingsTest::SetUp() {
  DeleteTree(HKEY_CURRENT_USER, ApplicationKeyPath());
  application_.reset(pOpenSetUpRegKey());
  ASSERT_NE(nullptr, application_);
}

void SettingsTest::TearDown() { application_.reset(); }

CTlxPcCmnRegKey& SettingsTest::ApplicationKey() { return *application_; }

}  // namespace settings_test
