// What the settings tests share: the built JP region bundle as the resource
// handle (the settings take their value names and table syntax from it), a
// registry of the test process's own with the application key emptied
// before each test, and raw looks at registry values.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/tlx_pc_cmn_reg_key.h"
#include "win32/registry.h"

// A registry or window text as UTF-8, to compare and to print.
inline std::string Text(const CString& text) { return text.ToUtf8(); }

namespace settings_test {

// The application key's path below HKEY_CURRENT_USER.
std::u16string ApplicationKeyPath();

// One value as the registry keeps it.
struct RawValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Every value of the key, in the order the registry enumerates them.
std::vector<RawValue> Values(HKEY key);
// The value's data and type; type REG_NONE when it is missing.
RawValue Value(HKEY key, const std::u16string& name);
// Writes a value as given.
void SetRaw(HKEY key, const std::u16string& name, DWORD type, const std::vector<BYTE>& data);

// The data of a REG_DWORD and of a REG_SZ (with its terminator) as stored.
std::vector<BYTE> DwordData(DWORD value);
std::vector<BYTE> TextData(const std::u16string& text);

// The tests of the registry and the connection history: the JP bundle is the
// resource handle and the application key starts empty.
class SettingsTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The application key, opened for the test.
  CTlxPcCmnRegKey& ApplicationKey();

 private:
  std::unique_ptr<CTlxPcCmnRegKey> application_;
};

}  // namespace settings_test
