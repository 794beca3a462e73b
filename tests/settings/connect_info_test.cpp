// The connection history: its registry form, the ten-entry list, matching,
// and the records it keeps with their reference counts.
#include "settings/tlx_pc_setup_connect_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings_fixture.h"

namespace {

using settings_test::SetRaw;
using settings_test::SettingsTest;
using settings_test::TextData;
using settings_test::Value;

using ConnectHistory = SettingsTest;

struct Base {
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO record;
};

Base MakeBase(const char16_t* id, const char16_t* address, const char16_t* port, int extra = 0,
              bool flag = false) {
  Base base;
  base.entry = CONNECTHISTORY_ENTRY{address, port, id, extra, flag};
  base.record.strBaseId = id;
  base.record.strIpAddr = address;
  base.record.strPortNum = port;
  base.record.strNickName = CString(u"nick of ") + CString(id) + CString(address);
  return base;
}

// The list as (id, address, port, extra, flag) texts, most recent first.
std::vector<std::string> Entries(const CTlxPcSetupConnectInfo& history) {
  std::vector<std::string> entries;
  CONNECTHISTORY_ENTRY entry;
  for (int i = 0; history.bGetHistory(i, entry, nullptr); ++i) {
    entries.push_back(entry.strBaseId.ToUtf8() + "|" + entry.strIpAddr.ToUtf8() + "|" + entry.strPortNum.ToUtf8() +
                      "|" + std::to_string(entry.nExtra) + "|" + (entry.bExtra ? "1" : "0"));
  }
  return entries;
}

// Three entries are written as three lines of five columns, and their
// records into "set0" to "set2" with their identity; no entries, no text.
TEST_F(ConnectHistory, SaveWritesTheTextAndTheRecords) {
  CTlxPcSetupConnectInfo history;
  ASSERT_TRUE(history.bSave());
  EXPECT_EQ(TextData(u""), Value(ApplicationKey().GetKey(), u"ConnectHistory").data);

  const Base bases[] = {MakeBase(u"A", u"10.0.0.1", u"55", -1, false), MakeBase(u"B", u"host.example", u"5021", 7, true),
                        MakeBase(u"", u"10.0.0.3", u"80")};
  for (const Base& base : bases) EXPECT_TRUE(history.bAddHistory(base.entry, base.record));
  ASSERT_TRUE(history.bSave());

  EXPECT_EQ(TextData(u"\t10.0.0.3\t80\t0\t0\nB\thost.example\t5021\t7\t1\nA\t10.0.0.1\t55\t-1\t0\n"),
            Value(ApplicationKey().GetKey(), u"ConnectHistory").data);
  for (int i = 0; i < 3; ++i) {
    const Base& base = bases[2 - i];
    CString name;
    name.Format(u"set%d", i);
    std::unique_ptr<CTlxPcCmnRegKey> subkey(ApplicationKey().OpenKey(name, KEY_READ));
    ASSERT_NE(nullptr, subkey) << i;
    BASESETINFO loaded;
    loaded.Load(subkey.get());
    EXPECT_TRUE(loaded.strBaseId == base.record.strBaseId) << i;
    EXPECT_TRUE(loaded.strIpAddr == base.record.strIpAddr) << i;
    EXPECT_TRUE(loaded.strPortNum == base.record.strPortNum) << i;
    EXPECT_TRUE(loaded.strNickName == base.record.strNickName) << i;
  }
  EXPECT_EQ(nullptr, std::unique_ptr<CTlxPcCmnRegKey>(ApplicationKey().OpenKey(u"set3", KEY_READ)));

  // A second history reads it all back.
  CTlxPcSetupConnectInfo reread;
  ASSERT_TRUE(reread.bLoad());
  EXPECT_EQ(Entries(history), Entries(reread));
  BASESETINFO record;
  CONNECTHISTORY_ENTRY entry;
  ASSERT_TRUE(reread.bGetHistory(1, entry, &record));
  EXPECT_TRUE(record.strNickName == bases[1].record.strNickName);
}

// A TAB or a line feed in an id, address or port would read back as other
// columns or another entry: such an entry and its record are not written,
// the others are, and the list in memory keeps it. A CR reads back as it is.
TEST_F(ConnectHistory, AnEntryThatWouldNotReadBackIsLeftOut) {
  struct Row {
    const char* what;
    Base middle;
    bool written;
  };
  const Row rows[] = {
      {"TAB in the id", MakeBase(u"I\tD", u"10.0.0.2", u"55"), false},
      {"entry in the id", MakeBase(u"X\n10.9.9.9\t1\t0\t0", u"10.0.0.2", u"55"), false},
      {"LF in the address", MakeBase(u"M", u"10.0.0.2\n", u"55"), false},
      {"TAB in the port", MakeBase(u"M", u"10.0.0.2", u"55\t9"), false},
      {"CR in the address", MakeBase(u"M", u"10.0.0.2\r", u"55"), true},
  };
  const Base first = MakeBase(u"A", u"10.0.0.1", u"55");
  const Base last = MakeBase(u"C", u"10.0.0.3", u"80", 4, true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CTlxPcSetupConnectInfo history;
    for (const Base* base : {&first, &row.middle, &last}) history.bAddHistory(base->entry, base->record);
    const std::vector<std::string> listed = Entries(history);
    ASSERT_TRUE(history.bSave());
    EXPECT_EQ(listed, Entries(history));

    CTlxPcSetupConnectInfo reread;
    ASSERT_TRUE(reread.bLoad());
    std::vector<std::string> expected = listed;
    if (!row.written) expected.erase(expected.begin() + 1);
    EXPECT_EQ(expected, Entries(reread));
    CONNECTHISTORY_ENTRY entry;
    BASESETINFO record;
    for (int i = 0; reread.bGetHistory(i, entry, nullptr); ++i) {
      ASSERT_TRUE(reread.bGetHistory(i, entry, &record)) << i;
      EXPECT_TRUE(record.strNickName == CString(u"nick of ") + entry.strBaseId + entry.strIpAddr) << i;
    }
    // The record of an entry left out is not written either.
    int subkeys = 0;
    for (int i = 0; i < CONNECTHISTORY_MAX; ++i) {
      CString name;
      name.Format(u"set%d", i);
      subkeys += std::unique_ptr<CTlxPcCmnRegKey>(ApplicationKey().OpenKey(name, KEY_READ)) != nullptr;
    }
    EXPECT_EQ(static_cast<int>(expected.size()), subkeys);
  }
}

// An eleventh base drops the oldest and releases its record; the next save
// leaves no trace of it.
TEST_F(ConnectHistory, AnEleventhBaseDropsTheOldest) {
  CTlxPcSetupConnectInfo history;
  std::vector<Base> bases;
  for (int i = 0; i <= CONNECTHISTORY_MAX; ++i) {
    CString id;
    id.Format(u"B%d", i);
    bases.push_back(MakeBase(id, u"10.0.0.1", u"55"));
  }
  for (int i = 0; i < CONNECTHISTORY_MAX; ++i) history.bAddHistory(bases[i].entry, bases[i].record);
  // What an earlier save left for the oldest base.
  std::unique_ptr<CTlxPcCmnRegKey> earlier(ApplicationKey().CreateKey(u"set9"));
  SetRaw(earlier->GetKey(), u"BaseId", REG_SZ, TextData(u"B0"));
  SetRaw(earlier->GetKey(), u"Rate", REG_DWORD, settings_test::DwordData(6));
  earlier.reset();
  history.bAddHistory(bases[10].entry, bases[10].record);

  const std::vector<std::string> entries = Entries(history);
  ASSERT_EQ(10u, entries.size());
  EXPECT_EQ("B10|10.0.0.1|55|0|0", entries.front());
  EXPECT_EQ("B1|10.0.0.1|55|0|0", entries.back());
  EXPECT_FALSE(history.bReleaseBaseSetInfo(u"B0"));  // no longer kept

  ASSERT_TRUE(history.bSave());
  std::unique_ptr<CTlxPcCmnRegKey> last(ApplicationKey().OpenKey(u"set9", KEY_READ));
  ASSERT_NE(nullptr, last);
  EXPECT_EQ(TextData(u"B1"), Value(last->GetKey(), u"BaseId").data);
  EXPECT_EQ(settings_test::DwordData(4), Value(last->GetKey(), u"Rate").data);  // made anew
}

// A base already listed moves to the front; nothing is dropped and its
// record is replaced, keeping its count.
TEST_F(ConnectHistory, ReAddingMovesToTheFront) {
  CTlxPcSetupConnectInfo history;
  const Base a = MakeBase(u"A", u"10.0.0.1", u"55");
  const Base b = MakeBase(u"", u"10.0.0.2", u"80");
  const Base c = MakeBase(u"C", u"10.0.0.3", u"80");
  for (const Base* base : {&a, &b, &c}) history.bAddHistory(base->entry, base->record);
  Base again = b;
  again.record.strNickName = u"renamed";
  history.bAddHistory(again.entry, again.record);
  EXPECT_EQ((std::vector<std::string>{"|10.0.0.2|80|0|0", "C|10.0.0.3|80|0|0", "A|10.0.0.1|55|0|0"}),
            Entries(history));
  BASESETINFO record;
  CONNECTHISTORY_ENTRY entry;
  ASSERT_TRUE(history.bGetHistory(0, entry, &record));
  EXPECT_TRUE(record.strNickName == CString(u"renamed"));
  EXPECT_EQ(1, record.nRefCount);
}

// What a load makes of the stored text.
TEST_F(ConnectHistory, LoadReadsTheTextAsFarAsItGoes) {
  const std::u16string longField(10000, u'x');
  std::u16string twelve;
  for (int i = 0; i < 12; ++i) twelve += u"B" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\t1.1.1.1\t1\t0\t0\n";
  struct Row {
    std::u16string text;
    std::vector<std::string> entries;
  };
  const std::string longText(10000, 'x');
  const std::vector<Row> rows = {
      {u"", {}},
      {u"\nA\t1.1.1.1\t55\t3\t1\n", {}},
      {u"A\t1.1.1.1\t55\t3\t1\n\nB\t2.2.2.2\t66\t0\t0\n", {"A|1.1.1.1|55|3|1"}},
      {u"A\t1.1.1.1\n", {"A|1.1.1.1||0|0"}},
      {u"A\t1.1.1.1\t55\t3\t1", {"A|1.1.1.1|55|3|1"}},
      {u"A\t1.1.1.1\t55\tseven\tyes\nB\t2.2.2.2\t66\t12abc\t-3\n", {"A|1.1.1.1|55|0|0", "B|2.2.2.2|66|12|1"}},
      {u"A\t1.1.1.1\t55\t99999999999\t1\textra\n", {"A|1.1.1.1|55|2147483647|1"}},
      {longField + u"\t" + longField + u"\t" + longField + u"\n", {longText + "|" + longText + "|" + longText + "|0|0"}},
  };
  for (const Row& row : rows) {
    SetRaw(ApplicationKey().GetKey(), u"ConnectHistory", REG_SZ, TextData(row.text));
    CTlxPcSetupConnectInfo history;
    ASSERT_TRUE(history.bLoad());
    EXPECT_EQ(row.entries, Entries(history)) << CString(row.text.substr(0, 60).c_str()).ToUtf8();
  }

  SetRaw(ApplicationKey().GetKey(), u"ConnectHistory", REG_SZ, TextData(twelve));
  CTlxPcSetupConnectInfo history;
  ASSERT_TRUE(history.bLoad());
  const std::vector<std::string> entries = Entries(history);
  ASSERT_EQ(10u, entries.size());
  EXPECT_EQ("Bj|1.1.1.1|1|0|0", entries.back());
}

// A subkey's record is kept when it has an address; a subkey without one,
// or no subkey, leaves its entry without a record.
TEST_F(ConnectHistory, LoadKeepsTheRecordsOfTheSubkeys) {
  SetRaw(ApplicationKey().GetKey(), u"ConnectHistory", REG_SZ,
         TextData(u"A\t10.0.0.1\t55\t0\t0\nE\t10.0.0.2\t55\t0\t0\nM\t10.0.0.3\t55\t0\t0\n"));
  Base a = MakeBase(u"A", u"10.0.0.1", u"55");
  a.record.nRate = 6;
  std::unique_ptr<CTlxPcCmnRegKey> set0(ApplicationKey().CreateKey(u"set0"));
  a.record.Save(set0.get(), true);
  Base e = MakeBase(u"E", u"", u"55");
  std::unique_ptr<CTlxPcCmnRegKey> set1(ApplicationKey().CreateKey(u"set1"));
  e.record.Save(set1.get(), true);

  CTlxPcSetupConnectInfo history;
  ASSERT_TRUE(history.bLoad());
  BASESETINFO record;
  CONNECTHISTORY_ENTRY entry;
  ASSERT_TRUE(history.bGetHistory(0, entry, &record));
  EXPECT_EQ(6, record.nRate);
  EXPECT_EQ(1, record.nRefCount);
  EXPECT_FALSE(history.bGetHistory(1, entry, &record));  // empty address: not kept
  EXPECT_TRUE(entry.strBaseId == CString(u"E"));
  EXPECT_FALSE(history.bGetHistory(2, entry, &record));  // no subkey
  EXPECT_TRUE(history.bGetHistory(2, entry, nullptr));
  EXPECT_FALSE(history.bGetHistory(3, entry, nullptr));
  EXPECT_FALSE(history.bGetHistory(-1, entry, nullptr));
}

// Which entry a probe finds: an id wins; without one, address and port,
// each compared on its own.
TEST_F(ConnectHistory, Matching) {
  struct Probe {
    const char16_t* address;
    int port;
    const char16_t* id;
  };
  struct Row {
    const char* what;
    std::vector<Base> entries;  // oldest first
    Probe probe;
    int found;  // index in the list (most recent first), -1 none
  };
  const std::vector<Row> rows = {
      {"an id wins", {MakeBase(u"ID1", u"10.0.0.1", u"55"), MakeBase(u"", u"10.0.0.9", u"1")}, {u"10.9.9.9", 1, u"ID1"}, 1},
      {"address and port", {MakeBase(u"", u"10.0.0.2", u"80"), MakeBase(u"", u"10.0.0.3", u"80")}, {u"10.0.0.2", 80, u""}, 1},
      {"no separator trick", {MakeBase(u"", u"10.0.0.15", u"5")}, {u"10.0.0.1", 55, u""}, -1},
      {"ids only", {MakeBase(u"ID1", u"10.0.0.1", u"55")}, {u"10.0.0.1", 55, u""}, -1},
      {"unknown id", {MakeBase(u"ID1", u"10.0.0.1", u"55")}, {u"10.0.0.1", 55, u"ID2"}, -1},
      {"empty address", {MakeBase(u"", u"", u"0")}, {u"", 55, u""}, -1},
      {"port 0", {MakeBase(u"", u"10.0.0.1", u"0")}, {u"10.0.0.1", 0, u""}, -1},
  };
  for (const Row& row : rows) {
    CTlxPcSetupConnectInfo history;
    for (const Base& base : row.entries) history.bAddHistory(base.entry, base.record);
    CONNECTHISTORY_ENTRY found;
    BASESETINFO record;
    const BOOL result = history.bFindHistory(row.probe.address, row.probe.port, row.probe.id, found, &record);
    EXPECT_EQ(row.found >= 0, result != FALSE) << row.what;
    if (row.found < 0 || !result) continue;
    CONNECTHISTORY_ENTRY listed;
    history.bGetHistory(row.found, listed, nullptr);
    EXPECT_TRUE(found.strIpAddr == listed.strIpAddr && found.strBaseId == listed.strBaseId) << row.what;
    EXPECT_TRUE(record.strIpAddr == listed.strIpAddr) << row.what;
  }
}

// Records are counted: a store of a known key keeps its count, a release
// of the last reference frees it, and releasing what is gone does nothing.
TEST_F(ConnectHistory, RecordReferences) {
  CTlxPcSetupConnectInfo history;
  Base a = MakeBase(u"A", u"10.0.0.1", u"55");
  history.vStoreBaseSetInfo(a.record);
  a.record.strNickName = u"again";
  a.record.nRefCount = 7;  // the count kept is the stored one's
  history.vStoreBaseSetInfo(a.record);
  history.bAddHistory(a.entry, a.record);
  BASESETINFO record;
  CONNECTHISTORY_ENTRY entry;
  ASSERT_TRUE(history.bGetHistory(0, entry, &record));
  EXPECT_EQ(1, record.nRefCount);
  EXPECT_TRUE(record.strNickName == CString(u"again"));

  EXPECT_TRUE(history.bReleaseBaseSetInfo(u"A"));
  EXPECT_FALSE(history.bReleaseBaseSetInfo(u"A"));
  EXPECT_FALSE(history.bGetHistory(0, entry, &record));
  EXPECT_TRUE(history.bGetHistory(0, entry, nullptr));
  EXPECT_FALSE(history.bReleaseBaseSetInfo(u"never"));

  // A removed entry's record stays kept until released.
  Base b = MakeBase(u"B", u"10.0.0.2", u"55");
  history.bAddHistory(b.entry, b.record);
  history.vRemoveHistory(0);
  EXPECT_EQ((std::vector<std::string>{"A|10.0.0.1|55|0|0"}), Entries(history));
  EXPECT_TRUE(history.bReleaseBaseSetInfo(u"B"));
}

// Re-keying an entry to its record's identity.
TEST_F(ConnectHistory, UpdateHistoryEntry) {
  // Unchanged identity: nothing happens.
  {
    CTlxPcSetupConnectInfo history;
    Base a = MakeBase(u"A", u"10.0.0.1", u"55");
    history.bAddHistory(a.entry, a.record);
    a.record.strNickName = u"other";
    EXPECT_FALSE(history.bUpdateHistoryEntry(a.entry, a.record));
    BASESETINFO record;
    CONNECTHISTORY_ENTRY entry;
    ASSERT_TRUE(history.bGetHistory(0, entry, &record));
    EXPECT_FALSE(record.strNickName == CString(u"other"));
  }
  // A base that got an id: the entry takes it, the record moves to the new
  // key and the old key's record is released.
  {
    CTlxPcSetupConnectInfo history;
    const Base n = MakeBase(u"", u"10.0.0.2", u"80");
    const Base a = MakeBase(u"A", u"10.0.0.1", u"55");
    history.bAddHistory(n.entry, n.record);
    history.bAddHistory(a.entry, a.record);
    Base named = n;
    named.record.strBaseId = u"NEW";
    EXPECT_TRUE(history.bUpdateHistoryEntry(n.entry, named.record));
    EXPECT_EQ((std::vector<std::string>{"A|10.0.0.1|55|0|0", "NEW|10.0.0.2|80|0|0"}), Entries(history));
    BASESETINFO record;
    CONNECTHISTORY_ENTRY entry;
    ASSERT_TRUE(history.bGetHistory(1, entry, &record));
    EXPECT_TRUE(record.strBaseId == CString(u"NEW"));
    EXPECT_FALSE(history.bReleaseBaseSetInfo(u"10.0.0.2:80"));
  }
  // An entry that is not listed: the release is done all the same.
  {
    CTlxPcSetupConnectInfo history;
    const Base a = MakeBase(u"A", u"10.0.0.1", u"55");
    history.bAddHistory(a.entry, a.record);
    const Base gone = MakeBase(u"GONE", u"10.0.0.5", u"1");
    history.vStoreBaseSetInfo(gone.record);
    Base moved = gone;
    moved.record.strBaseId = u"X";
    EXPECT_FALSE(history.bUpdateHistoryEntry(gone.entry, moved.record));
    EXPECT_FALSE(history.bReleaseBaseSetInfo(u"GONE"));
    EXPECT_FALSE(history.bReleaseBaseSetInfo(u"X"));
    EXPECT_EQ((std::vector<std::string>{"A|10.0.0.1|55|0|0"}), Entries(history));
  }
}

TEST_F(ConnectHistory, RemoveOutsideTheListRemovesNothing) {
  CTlxPcSetupConnectInfo history;
  history.vRemoveHistory(0);
  history.vRemoveHistory(-1);
  EXPECT_TRUE(Entries(history).empty());
  const Base a = MakeBase(u"A", u"10.0.0.1", u"55");
  const Base b = MakeBase(u"B", u"10.0.0.2", u"55");
  history.bAddHistory(a.entry, a.record);
  history.bAddHistory(b.entry, b.record);
  history.vRemoveHistory(2);
  history.vRemoveHistory(-1);
  EXPECT_EQ(2u, Entries(history).size());
  history.vRemoveHistory(0);
  EXPECT_EQ((std::vector<std::string>{"A|10.0.0.1|55|0|0"}), Entries(history));
  EXPECT_FALSE(history.bSaveBaseSetInfo(&ApplicationKey(), 1));
  EXPECT_FALSE(history.bSaveBaseSetInfo(nullptr, 0));
}

}  // namespace
