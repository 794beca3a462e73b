/*
 * Tests the registry of the win32 layer, whose hives are SQLite databases such as
 * HKEY_CURRENT_USER.db in a folder kept per test process. Each test works under
 * Software\Tests\<test name> through the Key helper. The tests check the Windows behaviour of keys
 * and values: names matched in any case, data sizes and ERROR_MORE_DATA, text converted between
 * the A and W calls, typed reads with defaults, deletion, and access per handle. Some tests edit
 * the database through SQLite to plant rows the API never writes. Others run win32_services_helper
 * to write to a hive, die while writing, or probe a hive from a separate process.
 */
#include "win32/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "win32/text.h"

namespace {

using tlx::test::ChildProcess;
using tlx::test::TempFolder;

// Every test process keeps its hives in a folder of its own.
const TempFolder& g_registryFolder = tlx::test::ProcessRegistryFolder();

// Short names for the status codes compared most often, typed as LONG like the results of the Reg
// calls.
constexpr LONG kOk = ERROR_SUCCESS;
constexpr LONG kNotFound = ERROR_FILE_NOT_FOUND;
constexpr LONG kMoreData = ERROR_MORE_DATA;
constexpr LONG kNoMoreItems = ERROR_NO_MORE_ITEMS;
constexpr LONG kDenied = ERROR_ACCESS_DENIED;

// A key of its own for each test, closed at the end.
class Key {
 public:
  // Creates or opens the key with full access. status keeps the result, and created is true only
  // when this call made the key, so a test can tell a new key from one found again.
  explicit Key(const std::string& path, HKEY root = HKEY_CURRENT_USER) {
    DWORD disposition = 0;
    status = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle,
                             &disposition);
    created = disposition == REG_CREATED_NEW_KEY;
  }
  // Closes only a handle that was opened, since a failed create leaves it null.
  ~Key() {
    if (handle != nullptr) RegCloseKey(handle);
  }
  HKEY handle = nullptr;
  LONG status;
  bool created = false;
};

// Each test's key is named after the test, so tests sharing a process's hive do not see each
// other's keys.
std::string TestKeyPath() {
  return std::string("Software\\Tests\\") + testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The size is in bytes and by default counts the terminator, so "abc" gives (3 + 1) * 2 = 8.
// Passing terminator as false stores the text without its trailing NUL.
LONG SetString(HKEY key, const char16_t* name, const std::u16string& text, bool terminator = true) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + (terminator ? 1 : 0)) * sizeof(char16_t)));
}

LONG SetDword(HKEY key, const char* name, DWORD value) {
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

TEST(Registry, KeysAreFoundWithoutRegardToCaseAndKeepTheirCase) {
  // One call makes both levels of the path.
  Key key(TestKeyPath() + "\\Mixed\\Child");
  ASSERT_EQ(kOk, key.status);
  EXPECT_TRUE(key.created);
  // The same path in another case finds the existing key, so created stays false.
  Key again(TestKeyPath() + "\\mIXED\\CHILD");
  ASSERT_EQ(kOk, again.status);
  EXPECT_FALSE(again.created);

  HKEY opened = nullptr;
  // The part below the root is matched in any case too.
  ASSERT_EQ(kOk, RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\tests", 0, KEY_READ, &opened));
  HKEY child = nullptr;
  // A path relative to opened, with a trailing separator, still opens the key.
  const std::u16string below = tlx::win32::Utf8ToUtf16(
      std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "\\MIXED\\child\\");
  EXPECT_EQ(kOk, RegOpenKeyExW(opened, below.c_str(), 0, KEY_READ, &child));
  EXPECT_EQ(kOk, RegCloseKey(child));

  Key parent(TestKeyPath());
  char name[64];
  // For RegEnumKeyExA, chars counts characters, one per byte here, so the buffer holds 64.
  DWORD chars = sizeof(name);
  ASSERT_EQ(kOk, RegEnumKeyExA(parent.handle, 0, name, &chars, nullptr, nullptr, nullptr, nullptr));
  // Enumeration gives the case the key was made with, and chars comes back as the length without
  // the terminator.
  EXPECT_STREQ("Mixed", name);
  EXPECT_EQ(5u, chars);

  struct Case {
    const char* path;
    LONG status;
  };
  // A leading separator or an empty part between two separators is a malformed path, unlike a name
  // that does not exist. Each failure leaves the output handle null.
  for (const Case& c : {Case{"Missing", kNotFound}, Case{"Mixed\\Missing", kNotFound},
                        Case{"\\Mixed", LONG(ERROR_BAD_PATHNAME)}, Case{"Mixed\\\\Child", LONG(ERROR_BAD_PATHNAME)}}) {
    HKEY missing = nullptr;
    EXPECT_EQ(c.status, RegOpenKeyExA(parent.handle, c.path, 0, KEY_READ, &missing)) << c.path;
    EXPECT_EQ(nullptr, missing);
  }
  EXPECT_EQ(kOk, RegCloseKey(opened));
  // A closed handle cannot be closed a second time.
  EXPECT_EQ(LONG(ERROR_INVALID_HANDLE), RegCloseKey(opened));
}

TEST(Registry, ValuesReportTypesAndSizesTheWindowsWay) {
  Key key(TestKeyPath());
  ASSERT_EQ(kOk, key.status);
  ASSERT_EQ(kOk, SetString(key.handle, u"Text", u"abc"));
  ASSERT_EQ(kOk, SetDword(key.handle, "Number", 0x12345678));
  const BYTE bytes[] = {0, 1, 2, 0xFF, 0};
  ASSERT_EQ(kOk, RegSetValueExA(key.handle, "Bytes", 0, REG_BINARY, bytes, sizeof(bytes)));
  // A null name writes the key's default value, and 5 bytes covers "dflt" with its NUL.
  ASSERT_EQ(kOk, RegSetValueExA(key.handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5));

  struct Case {
    const char* name;
    bool wide;
    DWORD type;
    DWORD size;
  };
  // Text is stored once and sized for each call: for "abc" the wide query reports 8 bytes and the
  // narrow one 4. The default value, queried by "", is 5 bytes narrow and 10 wide. Names match in
  // any case.
  for (const Case& c :
       {Case{"text", true, REG_SZ, 8}, Case{"TEXT", false, REG_SZ, 4}, Case{"number", false, REG_DWORD, 4},
        Case{"bytes", true, REG_BINARY, 5}, Case{"", false, REG_SZ, 5}, Case{"", true, REG_SZ, 10}}) {
    SCOPED_TRACE(std::string(c.name) + (c.wide ? " wide" : " narrow"));
    const std::u16string wideName = tlx::win32::Utf8ToUtf16(c.name);
    auto query = [&](LPBYTE data, DWORD* size, DWORD* type) {
      return c.wide ? RegQueryValueExW(key.handle, wideName.c_str(), nullptr, type, data, size)
                    : RegQueryValueExA(key.handle, c.name, nullptr, type, data, size);
    };
    DWORD type = 0;
    DWORD size = 0;
    // A null data pointer asks only for the type and the size.
    ASSERT_EQ(kOk, query(nullptr, &size, &type));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(c.size, size);
    BYTE small[2];
    DWORD smallSize = sizeof(small);
    // Two bytes are too few for every case, so the call reports ERROR_MORE_DATA and puts the
    // needed size in smallSize.
    EXPECT_EQ(kMoreData, query(small, &smallSize, &type));
    EXPECT_EQ(c.size, smallSize);
    // The buffer is filled with 0xEE and is four bytes longer than the value, so any write past
    // the value's size shows in buffer[c.size].
    std::vector<BYTE> buffer(c.size + 4, 0xEE);
    DWORD bufferSize = static_cast<DWORD>(buffer.size());
    ASSERT_EQ(kOk, query(buffer.data(), &bufferSize, &type));
    EXPECT_EQ(c.size, bufferSize);
    EXPECT_EQ(0xEE, buffer[c.size]) << "wrote past the value";
    // A data buffer with no size pointer is refused.
    EXPECT_EQ(LONG(ERROR_INVALID_PARAMETER), query(buffer.data(), nullptr, &type));
  }
  DWORD number = 0;
  DWORD size = sizeof(number);
  // type may be null when only the data is wanted.
  ASSERT_EQ(kOk, RegQueryValueExA(key.handle, "NUMBER", nullptr, nullptr, reinterpret_cast<LPBYTE>(&number), &size));
  EXPECT_EQ(0x12345678u, number);
  DWORD type = 0;
  EXPECT_EQ(kNotFound, RegQueryValueExA(key.handle, "Absent", nullptr, &type, nullptr, &size));
}

TEST(Registry, NarrowAndWideTextMeetAndMalformedTextIsReplaced) {
  Key key(TestKeyPath());
  // UTF-8 with a stray continuation byte and a cut sequence at the end: each
  // byte that is not part of a whole character becomes one U+FFFD.
  const char narrow[] =
      "Gr\xC3\xBC\xC3\x9F"
      "e\x80x\xE2\x82";
  ASSERT_EQ(kOk,
            RegSetValueExA(key.handle, "Narrow", 0, REG_SZ, reinterpret_cast<const BYTE*>(narrow), sizeof(narrow)));
  EXPECT_EQ(u"Gr\u00FC\u00DFe\uFFFDx\uFFFD\uFFFD", tlx::win32::RegReadString(key.handle, u"Narrow", u"-"));

  // A lone surrogate and an odd trailing byte written through the wide call.
  const char16_t wide[] = {u'a', 0xD800, u'b', 0};
  // The array's eight bytes, terminator included, plus one more byte make 9, an odd count that is
  // no whole number of UTF-16 units.
  std::string bytes(reinterpret_cast<const char*>(wide), sizeof(wide));
  bytes += 'Z';
  ASSERT_EQ(kOk, RegSetValueExW(key.handle, u"Wide", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                                static_cast<DWORD>(bytes.size())));
  char text[32];
  DWORD size = sizeof(text);
  // The narrow read turns the lone surrogate into U+FFFD, three UTF-8 bytes, drops the odd byte
  // and ends with a NUL, so size is 1 + 3 + 1 + 1 = 6.
  ASSERT_EQ(kOk, RegQueryValueExA(key.handle, "Wide", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size));
  EXPECT_EQ(std::string("a\xEF\xBF\xBD"
                        "b",
                        5) +
                '\0',
            std::string(text, size));
  // The wide read returns the lone surrogate as stored and also drops the odd byte.
  EXPECT_EQ(
      u"a\xD800"
      u"b",
      tlx::win32::RegReadString(key.handle, u"Wide", u"-"));
}

TEST(Registry, TypedReadsFallBackToTheDefault) {
  Key key(TestKeyPath());
  // Four bytes have the size of a DWORD, but the value has the wrong type.
  const BYTE four[] = {1, 0, 0, 0};
  const BYTE two[] = {1, 0};
  ASSERT_EQ(kOk, RegSetValueExA(key.handle, "Binary", 0, REG_BINARY, four, sizeof(four)));
  // This REG_DWORD has the right type but only two bytes.
  ASSERT_EQ(kOk, RegSetValueExA(key.handle, "ShortDword", 0, REG_DWORD, two, sizeof(two)));
  ASSERT_EQ(kOk, SetString(key.handle, u"Text", u"7"));
  ASSERT_EQ(kOk, SetDword(key.handle, "Dword", 7));
  ASSERT_EQ(kOk, SetString(key.handle, u"Unterminated", u"whole", false));
  const char odd[] = {'o', 0, 'k', 0, 'x'};
  ASSERT_EQ(kOk, RegSetValueExW(key.handle, u"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>(odd), sizeof(odd)));
  ASSERT_EQ(kOk, SetString(key.handle, u"Empty", u""));

  struct DwordCase {
    const char16_t* name;
    DWORD expected;
  };
  // RegReadDword gives the stored number only for a REG_DWORD of four bytes. The binary, short,
  // text and absent values all give the default 99.
  for (const DwordCase& c : {DwordCase{u"Dword", 7}, DwordCase{u"Binary", 99}, DwordCase{u"ShortDword", 99},
                             DwordCase{u"Text", 99}, DwordCase{u"Absent", 99}}) {
    EXPECT_EQ(c.expected, tlx::win32::RegReadDword(key.handle, c.name, 99)) << tlx::win32::Utf16ToUtf8(c.name);
  }
  struct StringCase {
    const char16_t* name;
    std::u16string expected;
  };
  // RegReadString returns text stored without a terminator whole and drops a trailing odd byte. It
  // returns an empty string as stored rather than as the default, and gives the default for an
  // absent value.
  for (const StringCase& c : {StringCase{u"Text", u"7"}, StringCase{u"Unterminated", u"whole"},
                              StringCase{u"Odd", u"ok"}, StringCase{u"Empty", u""}, StringCase{u"Absent", u"dflt"}}) {
    EXPECT_EQ(c.expected, tlx::win32::RegReadString(key.handle, c.name, u"dflt")) << tlx::win32::Utf16ToUtf8(c.name);
  }
}

// A value row that no call of the registry writes (another program edited
// the file, or it is damaged) is refused as a damaged hive, by the query and
// by the enumeration alike, rather than read as the type of its low bits or
// with its text or number taken for the data.
TEST(Registry, ValueRowsTheRegistryCannotWriteAreADamagedHive) {
  Key key(TestKeyPath());
  struct Case {
    const char* name;
    const char* change;  // the SET clause of an UPDATE of the value's row
  };
  const Case cases[] = {
      {"TypeAbove32Bits", "type = 4294967300"},  // REG_DWORD in its low 32 bits
      {"NegativeType", "type = -1"},
      {"FractionalType", "type = 4.5"},
      {"NumberForData", "data = 1234"},  // four bytes of text
      {"TextForData", "data = 'abcd'"},
  };
  sqlite3* db = nullptr;
  // The test opens the same hive file the registry uses, through a SQLite connection of its own.
  ASSERT_EQ(SQLITE_OK, sqlite3_open((g_registryFolder.path() / "HKEY_CURRENT_USER.db").c_str(), &db));
  // Waits up to ten seconds for a lock held by another connection instead of failing at once with
  // SQLITE_BUSY.
  sqlite3_busy_timeout(db, 10000);
  for (const Case& c : cases) {
    // Each case starts from a sound four-byte REG_DWORD of 7, since the previous case deleted the
    // value.
    ASSERT_EQ(kOk, SetDword(key.handle, "DamagedValue", 7));
    const std::string update = std::string("UPDATE vals SET ") + c.change + " WHERE name = 'DamagedValue'";
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr)) << c.name;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    EXPECT_EQ(LONG(ERROR_BADDB),
              RegQueryValueExW(key.handle, u"DamagedValue", nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size))
        << c.name;
    // The typed read turns the damage into its default instead of an error.
    EXPECT_EQ(99u, tlx::win32::RegReadDword(key.handle, u"DamagedValue", 99)) << c.name;
    char16_t name[16];
    DWORD chars = 16;
    // size is reset because the query above may have changed it.
    size = sizeof(data);
    EXPECT_EQ(LONG(ERROR_BADDB),
              RegEnumValueW(key.handle, 0, name, &chars, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size))
        << c.name;
    // A damaged value can still be deleted, which clears the way for the next case.
    ASSERT_EQ(kOk, RegDeleteValueA(key.handle, "DamagedValue"));
  }
  sqlite3_close(db);
}

// Key rows that no call of the registry writes are refused as a damaged hive
// too: a name that does not open its key again (empty, with the separator,
// too long) and a key that is no child of its parent's (a key below itself,
// where walking the tree would never end).
TEST(Registry, KeyRowsTheRegistryCannotWriteAreADamagedHive) {
  Key key(TestKeyPath());
  Key child(TestKeyPath() + "\\Child");
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open((g_registryFolder.path() / "HKEY_CURRENT_USER.db").c_str(), &db));
  sqlite3_busy_timeout(db, 10000);
  auto exec = [db](const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); };
  const std::string testName = testing::UnitTest::GetInstance()->current_test_info()->name();
  // SQL subqueries that find the rows of the test's key and of its Child, the latter matched both
  // by name and by parent.
  const std::string own = "(SELECT id FROM keys WHERE name = '" + testName + "')";
  const std::string below = "(SELECT id FROM keys WHERE name = 'Child' AND parent = " + own + ")";
  // Enumerates the first subkey of Child, which has none until a row is planted below it.
  auto firstChild = [&child] {
    char name[300];
    DWORD chars = sizeof(name);
    return RegEnumKeyExA(child.handle, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
  };
  // An empty name, one holding the separator, and one of 256 characters. The folded column gets
  // upper() of each name.
  for (const std::string& name : {std::string(), std::string("a\\b"), std::string(256, 'x')}) {
    ASSERT_EQ(SQLITE_OK, exec("INSERT INTO keys(parent, name, folded) VALUES(" + below + ", '" + name + "', upper('" +
                              name + "'))"));
    EXPECT_EQ(LONG(ERROR_BADDB), firstChild()) << name.size();
    // Removes the planted row, so the next case and the check below start with Child empty again.
    ASSERT_EQ(SQLITE_OK, exec("DELETE FROM keys WHERE parent = " + below));
  }
  // Once the bad rows are gone, enumeration works again and finds no subkey.
  EXPECT_EQ(kNoMoreItems, firstChild());

  // The test's key moved below its own child.
  ASSERT_EQ(SQLITE_OK, exec("UPDATE keys SET parent = " + below + " WHERE id = " + own));
  // Child now has its own parent below it, and enumerating it reports a damaged hive.
  EXPECT_EQ(LONG(ERROR_BADDB), firstChild());
  HKEY loop = nullptr;
  // Opening through the loop is refused in the same way.
  EXPECT_EQ(LONG(ERROR_BADDB), RegOpenKeyExA(child.handle, testName.c_str(), 0, KEY_READ, &loop));
  sqlite3_close(db);
}

TEST(Registry, EnumerationOrderIsStable) {
  Key key(TestKeyPath());
  // Each child Key closes its handle at the end of its statement, while the key itself stays.
  for (const char* name : {"beta", "Alpha", "gamma"}) Key child(TestKeyPath() + "\\" + name);
  // The values are first written in the order second, First, third.
  for (const char* name : {"second", "First", "third"}) ASSERT_EQ(kOk, SetDword(key.handle, name, 1));
  ASSERT_EQ(kOk, SetDword(key.handle, "SECOND", 2));  // rewriting keeps the place and the case

  std::vector<std::string> keys;
  for (DWORD i = 0;; ++i) {
    char name[16];
    DWORD chars = sizeof(name);
    const LONG status = RegEnumKeyExA(key.handle, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == kNoMoreItems) break;
    ASSERT_EQ(kOk, status);
    keys.push_back(name);
  }
  // Subkeys come back sorted by name in any case, not in the order they were made.
  EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "gamma"}), keys);

  std::vector<std::u16string> values;
  for (DWORD i = 0;; ++i) {
    char16_t name[16];
    DWORD chars = 16;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    const LONG status =
        RegEnumValueW(key.handle, i, name, &chars, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
    if (status == kNoMoreItems) break;
    ASSERT_EQ(kOk, status);
    EXPECT_EQ(REG_DWORD, type);
    values.push_back(name + std::u16string(u"=") + char16_t(u'0' + data));
  }
  // Values come back in the order of their first write and with the case of that write.
  EXPECT_EQ((std::vector<std::u16string>{u"second=2", u"First=1", u"third=1"}), values);

  char tiny[5];  // "Alpha" needs six characters with its terminator
  DWORD chars = sizeof(tiny);
  // Five chars cannot hold "Alpha" with its NUL.
  EXPECT_EQ(kMoreData, RegEnumKeyExA(key.handle, 0, tiny, &chars, nullptr, nullptr, nullptr, nullptr));
  DWORD type = 0;
  BYTE small[2];
  DWORD size = sizeof(small);
  char name[16];
  chars = sizeof(name);
  // The name fits, but two bytes cannot hold the DWORD, so size reports the 4 needed.
  EXPECT_EQ(kMoreData, RegEnumValueA(key.handle, 0, name, &chars, nullptr, &type, small, &size));
  EXPECT_EQ(4u, size);
}

TEST(Registry, DeletingValuesAndKeys) {
  Key key(TestKeyPath());
  Key child(TestKeyPath() + "\\Child");
  Key grandChild(TestKeyPath() + "\\Child\\Grand");
  ASSERT_EQ(kOk, SetDword(key.handle, "Value", 1));
  ASSERT_EQ(kOk, SetDword(grandChild.handle, "Value", 1));

  // Value names match in any case, so "VALUE" removes "Value".
  EXPECT_EQ(kOk, RegDeleteValueA(key.handle, "VALUE"));
  EXPECT_EQ(kNotFound, RegDeleteValueA(key.handle, "Value"));
  EXPECT_EQ(kDenied, RegDeleteKeyA(key.handle, "Child")) << "a key with subkeys stays";
  // A nested path in another case deletes the leaf key once it has no subkeys.
  EXPECT_EQ(kOk, RegDeleteKeyW(key.handle, u"child\\grand"));
  EXPECT_EQ(kNotFound, RegDeleteKeyA(key.handle, "Child\\Grand"));

  // The handle of a deleted key fails cleanly, even after a key of the same
  // name is made again.
  DWORD value = 0;
  DWORD size = sizeof(value);
  // The handle refers to the deleted key itself, not to its path.
  EXPECT_EQ(LONG(ERROR_KEY_DELETED), SetDword(grandChild.handle, "Value", 2));
  Key again(TestKeyPath() + "\\Child\\Grand");
  // Creating the path again makes a new key, not the old one.
  EXPECT_TRUE(again.created);
  // The old handle stays tied to the deleted key, and the new key starts with no values.
  EXPECT_EQ(LONG(ERROR_KEY_DELETED),
            RegQueryValueExA(grandChild.handle, "Value", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size));
  EXPECT_EQ(kNotFound,
            RegQueryValueExA(again.handle, "Value", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size));
}

TEST(Registry, AccessIsCheckedPerHandle) {
  Key key(TestKeyPath());
  HKEY readOnly = nullptr;
  // This handle has KEY_READ alone, while key.handle has full access to the same key.
  ASSERT_EQ(kOk, RegOpenKeyExA(HKEY_CURRENT_USER, TestKeyPath().c_str(), 0, KEY_READ, &readOnly));
  EXPECT_EQ(kDenied, SetDword(readOnly, "Value", 1));
  EXPECT_EQ(kDenied, RegDeleteValueA(readOnly, "Value"));
  HKEY child = nullptr;
  EXPECT_EQ(kDenied, RegCreateKeyExA(readOnly, "Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
  ASSERT_EQ(kOk, SetDword(key.handle, "Value", 1));
  // A read through the read-only handle sees a value written through another handle.
  EXPECT_EQ(1u, tlx::win32::RegReadDword(readOnly, u"Value", 0));
  EXPECT_EQ(kOk, RegCloseKey(readOnly));
  // Once closed, the handle is invalid rather than merely denied.
  EXPECT_EQ(LONG(ERROR_INVALID_HANDLE), SetDword(readOnly, "Value", 1));
}

TEST(Registry, ThreadsSharingOneKeyLoseNothing) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 60;
  Key key(TestKeyPath());
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread opens its own handle every round, writes its own value, then reads it back
    // through the shared key.handle. A write must therefore be visible through another handle at
    // once.
    threads.emplace_back([&, t] {
      const std::string name = "thread" + std::to_string(t);
      for (int round = 1; round <= kRounds; ++round) {
        HKEY own = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, TestKeyPath().c_str(), 0, KEY_ALL_ACCESS, &own) != kOk ||
            SetDword(own, name.c_str(), static_cast<DWORD>(round)) != kOk ||
            tlx::win32::RegReadDword(key.handle, tlx::win32::Utf8ToUtf16(name).c_str(), 0) != DWORD(round)) {
          ++failures;
        }
        char enumerated[32];
        DWORD chars = sizeof(enumerated);
        // Enumerating index 0 must succeed, since the key holds at least this thread's value by
        // now.
        if (RegEnumValueA(own, 0, enumerated, &chars, nullptr, nullptr, nullptr, nullptr) != kOk) ++failures;
        RegCloseKey(own);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Any failed open, write, read-back or enumeration in any thread counts.
  EXPECT_EQ(0, failures.load());
  // The last round wrote kRounds, so each thread's value ends at 60.
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(DWORD(kRounds),
              tlx::win32::RegReadDword(key.handle, tlx::win32::Utf8ToUtf16("thread" + std::to_string(t)).c_str(), 0));
  }
}

// The helper writes DWORD values name0, name1, ... under a key and prints each
// index once its write has committed.
std::vector<std::string> WriterArguments(const std::string& key, const std::string& prefix, int count) {
  return {"registry-write", key, prefix, std::to_string(count)};
}

TEST(RegistryProcesses, TwoWritersOfOneHiveLoseNothing) {
  constexpr int kCount = 150;
  ChildProcess first("win32_services_helper", WriterArguments(TestKeyPath(), "a", kCount));
  ChildProcess second("win32_services_helper", WriterArguments(TestKeyPath(), "b", kCount));
  ASSERT_TRUE(first.started() && second.started());
  // Both write at once while this process reads.
  Key key(TestKeyPath());
  // The results are ignored, since the reads only load the hive while it is being written.
  for (int i = 0; i < 20; ++i) tlx::win32::RegReadDword(key.handle, u"a0", 0);
  // Both writers must finish with exit status 0.
  EXPECT_EQ(0, first.Wait(60000));
  EXPECT_EQ(0, second.Wait(60000));
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kCount; ++i) {
      const std::u16string name = tlx::win32::Utf8ToUtf16(prefix + std::to_string(i));
      // 0xFFFFFFFF as the default tells a missing value apart from a0 and b0, which hold 0.
      EXPECT_EQ(DWORD(i), tlx::win32::RegReadDword(key.handle, name.c_str(), 0xFFFFFFFF)) << prefix << i;
    }
  }
}

TEST(RegistryProcesses, AWriterKilledMidLoopLeavesEveryCommittedValue) {
  ChildProcess writer("win32_services_helper", WriterArguments(TestKeyPath(), "v", -1));
  ASSERT_TRUE(writer.started());
  int committed = -1;
  // Reads printed indexes until one of at least 40 has committed. An empty line means the helper's
  // output ended before that.
  while (committed < 40) {
    const std::string line = writer.ReadLine();
    ASSERT_FALSE(line.empty()) << "the writer stopped early";
    committed = std::stoi(line);
  }
  writer.Kill();
  // 128 + 9 is the shell convention for a process ended by signal 9, SIGKILL.
  EXPECT_EQ(128 + 9, writer.Wait());
  sqlite3* db = nullptr;
  // The database is opened read-only so the check cannot change the file.
  ASSERT_EQ(SQLITE_OK, sqlite3_open_v2((g_registryFolder.path() / "HKEY_CURRENT_USER.db").c_str(), &db,
                                       SQLITE_OPEN_READONLY, nullptr));
  sqlite3_stmt* check = nullptr;
  // integrity_check returns a single row "ok" for an undamaged database.
  ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr));
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
  EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
  sqlite3_finalize(check);
  sqlite3_close(db);

  Key key(TestKeyPath());
  ASSERT_EQ(kOk, key.status);
  // Every index up to the last one reported must hold its own number. Writes cut off by the kill
  // are not checked.
  for (int i = 0; i <= committed; ++i) {
    EXPECT_EQ(DWORD(i), tlx::win32::RegReadDword(key.handle, tlx::win32::Utf8ToUtf16("v" + std::to_string(i)).c_str(),
                                                 0xFFFFFFFF))
        << i;
  }
}

TEST(RegistryProcesses, AFileThatIsNoHiveIsRefused) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    DWORD expected;
  };
  // Garbage bytes and a SQLite database of other tables are refused with ERROR_BADDB, while an
  // empty file or no file at all gives a usable hive.
  const Case cases[] = {
      {"garbage", [](const std::filesystem::path& file) { std::ofstream(file) << std::string(4096, 'x'); },
       ERROR_BADDB},
      {"another program's database",
       [](const std::filesystem::path& file) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE other(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       ERROR_BADDB},
      {"an empty file", [](const std::filesystem::path& file) { std::ofstream{file}; }, ERROR_SUCCESS},
      {"no file", [](const std::filesystem::path&) {}, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    // Each case gets a fresh folder holding only the HKEY_LOCAL_MACHINE.db made by its lambda.
    c.make(folder.path() / "HKEY_LOCAL_MACHINE.db");
    // A fresh process, as a process opens each hive once.
    ChildProcess probe("win32_services_helper", {"registry-probe", folder.path().string()});
    // The probe prints, as a line, the status it got when opening the hive.
    EXPECT_EQ(std::to_string(c.expected), probe.ReadLine()) << c.name;
  }
}

}  // namespace
