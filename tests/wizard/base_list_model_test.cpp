// The base-station list's model with the real data manager, connection
// history and registry store: merges of discovered base stations as a table,
// preparing a connection to a known and to a new base station with its
// automatic nickname, forgetting rows (also the one that used to cost
// another base station its history entry), and where a click lands.
#include "wizard/base_list_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base_list_fixture.h"
#include "resources/module_builder.h"
#include "settings/tlx_pc_setup_reg_key.h"
#include "support/fake_tlx_bcf.h"
#include "win32/registry.h"
#include "wizard/wizard_ids.h"

namespace {

// A base station as a row or an answer shows it: "id|address|port".
struct Base {
  // Each field is a UTF-16 literal copied into the record; an empty id stands for a base station
  // whose history entry has no base id.
  const char16_t* id;
  const char16_t* address;
  const char16_t* port;
};

// Builds the record as a discovery answer would carry it: id, address, port and model name only,
// so the nickname and history flags keep whatever defaults BASESETINFO gives them.
BASESETINFO Record(const Base& base, const char16_t* model = u"") {
  BASESETINFO record;
  record.strBaseId = base.id;
  record.strIpAddr = base.address;
  record.strPortNum = base.port;
  record.strBaseModelName = model;
  return record;
}

std::string Identity(const BASESETINFO& record) {
  return record.strBaseId.ToUtf8() + "|" + record.strIpAddr.ToUtf8() + "|" + record.strPortNum.ToUtf8();
}

// Helpers that write the history through the fixture's data manager and read it back, either
// through a separate load of the registry or as the model's rows.
class BaseListModelTest : public BaseListFixture {
 protected:
  // The history holds these base stations, the first the most recent, each
  // record with a nickname of its own, in the registry too.
  void SetHistory(const std::vector<Base>& bases) {
    CTlxPcSetupConnectInfo* history = settings_->GetConnInfo();
    // Added in reverse, so the vector's first base station is added last and ends at index 0,
    // where the expectations below look for the most recent entry.
    for (auto base = bases.rbegin(); base != bases.rend(); ++base) {
      CONNECTHISTORY_ENTRY entry{base->address, base->port, base->id};
      BASESETINFO record = Record(*base);
      record.strNickName = CString(u"Nick ") + CString(base->address);
      history->bAddHistory(entry, record);
    }
    // Written to the registry so that StoredHistory's separate load sees the same entries.
    ASSERT_TRUE(settings_->SaveConnectHistory());
  }

  // The history as a fresh load of the registry gives it, each entry with
  // its kept record's identity ("-" when no record is kept).
  static std::vector<std::string> StoredHistory() {
    // A connection history of its own, not the data manager's, so only what has been saved to the
    // registry shows up here.
    CTlxPcSetupConnectInfo history;
    EXPECT_TRUE(history.bLoad());
    std::vector<std::string> entries;
    CONNECTHISTORY_ENTRY entry;
    // The first call only tests whether entry i exists and ends the loop when it does not; the
    // second asks for the kept record as well.
    for (int i = 0; history.bGetHistory(i, entry, nullptr); ++i) {
      BASESETINFO record;
      const bool kept = history.bGetHistory(i, entry, &record);
      entries.push_back(entry.strBaseId.ToUtf8() + "|" + entry.strIpAddr.ToUtf8() + "|" + entry.strPortNum.ToUtf8() +
                        " " + (kept ? Identity(record) : std::string("-")));
    }
    return entries;
  }

  // Each row as its identity plus its history flags as a number; in the cases below, 1 is a
  // history row, 2 a row added from an answer, and 3 a history row an answer has merged into.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int n = 0; n < model_->nGetCount(); ++n) {
      const BASESETINFO& record = model_->pGetRow(n)->record;
      rows.push_back(Identity(record) + " " + std::to_string(record.nHistoryFlags));
    }
    return rows;
  }

  // With no count the value is deleted, so the code under test finds it absent rather than zero.
  static void SetBaseCount(std::optional<DWORD> count) {
    std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
    ASSERT_NE(key, nullptr);
    if (count) {
      key->WriteDword(u"BaseCount", *count);
    } else {
      RegDeleteValueW(key->GetKey(), u"BaseCount");
    }
  }
  // A missing value reads as 12345, which no expectation uses, so a deleted value is never
  // mistaken for a written one.
  static DWORD BaseCount() {
    std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
    return key->ReadDword(u"BaseCount", 12345);
  }

  tlx::test::FakeTlxBcf link_;
};

// Rows come from the history only when LOAD_HISTORY is passed, in the history's order. A fill with
// ADD_FOUND alone leaves the list empty even though the registry still holds two entries.
TEST_F(BaseListModelTest, FillTakesTheHistoryInOrderOnlyWhenAsked) {
  SetHistory({{u"A", u"10.0.0.1", u"5021"}, {u"", u"10.0.0.2", u"5021"}});
  model_->vFill(WZD_BASELIST_LOAD_HISTORY);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A|10.0.0.1|5021 1", "|10.0.0.2|5021 1"}));
  EXPECT_EQ(BaseListModel::strRowText(model_->pGetRow(0)->record).ToUtf8(), "Nick 10.0.0.1");
  EXPECT_EQ(model_->pGetRow(1)->historyKey.ToUtf8(), "10.0.0.2:5021");
  model_->vFill(WZD_BASELIST_ADD_FOUND);
  EXPECT_TRUE(Rows().empty());
}

// selected is the row index passed to Merge, with -1 for no selection. In the outcome, redraw and
// appended are row indexes, -1 meaning none, and rowChanged says whether the selected row was the
// one that changed.
struct MergeCase {
  const char* name;
  std::vector<Base> history;
  int flags;
  Base found;
  int selected;
  std::vector<std::string> rows;  // after the merge
  int redraw;
  int appended;
  bool rowChanged;
  std::vector<std::string> stored;  // the history in the registry after the merge
};

TEST_F(BaseListModelTest, MergeTable) {
  const int kHist = WZD_BASELIST_LOAD_HISTORY;
  // kBoth also lets an answer with no matching row be appended.
  const int kBoth = WZD_BASELIST_LOAD_HISTORY | WZD_BASELIST_ADD_FOUND;
  const MergeCase cases[] = {
      {"base id matches; the selected row changed",
       {{u"A", u"10.0.0.1", u"5021"}, {u"B", u"10.0.0.2", u"5021"}}, kHist, {u"B", u"10.0.0.2", u"5021"}, 1,
       {"A|10.0.0.1|5021 1", "B|10.0.0.2|5021 3"}, 1, -1, true,
       {"A|10.0.0.1|5021 A|10.0.0.1|5021", "B|10.0.0.2|5021 B|10.0.0.2|5021"}},
      {"a row that is not selected changes without ROWCHANGED",
       {{u"A", u"10.0.0.1", u"5021"}, {u"B", u"10.0.0.2", u"5021"}}, kHist, {u"B", u"10.0.0.2", u"5021"}, 0,
       {"A|10.0.0.1|5021 1", "B|10.0.0.2|5021 3"}, 1, -1, false,
       {"A|10.0.0.1|5021 A|10.0.0.1|5021", "B|10.0.0.2|5021 B|10.0.0.2|5021"}},
      {"no base id: address and port, the later exact row preferred",
       {{u"A", u"10.0.0.1", u"5021"}, {u"", u"10.0.0.1", u"5021"}}, kHist, {u"", u"10.0.0.1", u"5021"}, -1,
       {"A|10.0.0.1|5021 1", "|10.0.0.1|5021 3"}, 1, -1, false,
       {"A|10.0.0.1|5021 A|10.0.0.1|5021", "|10.0.0.1|5021 |10.0.0.1|5021"}},
      {"a history row on another port gets a second row, also without the add flag",
       {{u"A", u"10.0.0.1", u"5021"}}, kHist, {u"A", u"10.0.0.1", u"6000"}, 0,
       {"A|10.0.0.1|5021 1", "A|10.0.0.1|6000 2"}, -1, 1, false, {"A|10.0.0.1|5021 A|10.0.0.1|5021"}},
      {"a later row with the new address and port: the answer is ignored",
       {{u"A", u"10.0.0.1", u"5021"}, {u"B", u"10.0.0.1", u"6000"}}, kHist, {u"A", u"10.0.0.1", u"6000"}, 0,
       {"A|10.0.0.1|5021 1", "B|10.0.0.1|6000 1"}, -1, -1, false,
       {"A|10.0.0.1|5021 A|10.0.0.1|5021", "B|10.0.0.1|6000 B|10.0.0.1|6000"}},
      {"a new address re-keys the history entry and saves it",
       {{u"A", u"10.0.0.1", u"5021"}, {u"", u"10.0.0.2", u"5021"}}, kHist, {u"C", u"10.0.0.2", u"5021"}, -1,
       {"A|10.0.0.1|5021 1", "C|10.0.0.2|5021 3"}, 1, -1, false,
       {"A|10.0.0.1|5021 A|10.0.0.1|5021", "C|10.0.0.2|5021 C|10.0.0.2|5021"}},
      {"an unknown base station is not added without the add flag",
       {{u"A", u"10.0.0.1", u"5021"}}, kHist, {u"D", u"10.0.0.4", u"5021"}, -1,
       {"A|10.0.0.1|5021 1"}, -1, -1, false, {"A|10.0.0.1|5021 A|10.0.0.1|5021"}},
      {"an unknown base station is added with the add flag",
       {{u"A", u"10.0.0.1", u"5021"}}, kBoth, {u"D", u"10.0.0.4", u"5021"}, -1,
       {"A|10.0.0.1|5021 1", "D|10.0.0.4|5021 2"}, -1, 1, false, {"A|10.0.0.1|5021 A|10.0.0.1|5021"}},
  };
  // SetUp runs again for each case, so it gets a fresh data manager and model over a newly saved
  // empty history, and no case sees another's rows or entries.
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetHistory(c.history);
    model_->vFill(c.flags);
    // Every answer carries the model name "HX-R10"; that name never shows in Rows, which compares
    // identities and flags only.
    const SWzdMergeOutcome outcome = model_->Merge(Record(c.found, u"HX-R10"), c.selected);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(outcome.nRedrawRow, c.redraw);
    EXPECT_EQ(outcome.nAppendedRow, c.appended);
    EXPECT_EQ(outcome.bRowChanged, c.rowChanged);
    EXPECT_EQ(StoredHistory(), c.stored);
  }
}

// Rows are appended in merge order, so row 0 is A. The row text takes the answer's reported
// nickname, and the icon follows the model: HX-R10 gets the second icon and HX-Z11 the first.
TEST_F(BaseListModelTest, AMergedRowShowsTheAnswersModelAndNickname) {
  model_->vFill(WZD_BASELIST_ADD_FOUND);
  BASESETINFO found = Record({u"A", u"10.0.0.1", u"5021"}, u"HX-R10");
  found.strReportedNickName = u"Study";
  model_->Merge(found, -1);
  BASESETINFO other = Record({u"B", u"10.0.0.2", u"5021"}, u"HX-Z11");
  model_->Merge(other, -1);
  EXPECT_EQ(BaseListModel::strRowText(model_->pGetRow(0)->record).ToUtf8(), "Study");
  EXPECT_EQ(BaseListModel::nRowIcon(model_->pGetRow(0)->record), WZD_BASELIST_ICON_SECOND);
  EXPECT_EQ(BaseListModel::nRowIcon(model_->pGetRow(1)->record), WZD_BASELIST_ICON_FIRST);
}

// B's row takes the new address from the merge, and connecting to it moves B to the front of the
// stored history under 10.0.0.9. The nickname is the history's, and the monitor settings are
// filled from the row.
TEST_F(BaseListModelTest, ConnectingToAKnownBaseStationKeepsItsRecord) {
  SetHistory({{u"A", u"10.0.0.1", u"5021"}, {u"B", u"10.0.0.2", u"5021"}});
  model_->vFill(WZD_BASELIST_LOAD_HISTORY);
  // The base station answers from a new address in the meantime.
  model_->Merge(Record({u"B", u"10.0.0.9", u"5021"}, u"HX-R10"), -1);
  // Set to a known value so that any use of the automatic number would show up as a change.
  SetBaseCount(7);
  BOOL wasInHistory = FALSE;
  ASSERT_TRUE(model_->bConnect(1, wasInHistory));
  EXPECT_TRUE(wasInHistory);
  EXPECT_EQ(StoredHistory(),
            (std::vector<std::string>{"B|10.0.0.9|5021 B|10.0.0.9|5021", "A|10.0.0.1|5021 A|10.0.0.1|5021"}));
  CONNECTHISTORY_ENTRY entry;
  BASESETINFO stored;
  ASSERT_TRUE(settings_->GetConnInfo()->bGetHistory(0, entry, &stored));
  EXPECT_EQ(stored.strNickName.ToUtf8(), "Nick 10.0.0.2") << "a known base station keeps its nickname";
  EXPECT_EQ(BaseCount(), 7u) << "no automatic number is used";
  const STLXPC_SETUP_PC_RAVIX_INFO monitor = settings_->objGetMonitorRavixPortInfo();
  EXPECT_EQ(monitor.nKind, 1);
  EXPECT_EQ(monitor.nPort, 5021);
  EXPECT_EQ(monitor.strIpAddr.ToUtf8(), "10.0.0.9");
  EXPECT_EQ(monitor.strBaseId.ToUtf8(), "B");
  EXPECT_EQ(monitor.strModelName.ToUtf8(), "HX-R10");
  // Only rows 0 and 1 exist, so bConnect fails and leaves the history as it was.
  EXPECT_FALSE(model_->bConnect(2, wasInHistory)) << "no such row";
}

TEST_F(BaseListModelTest, ConnectingToANewBaseStationNamesIt) {
  CString name;
  // The nickname's text comes from the JP bundle loaded in SetUpTestSuite.
  ASSERT_TRUE(name.LoadString(IDS_WZD_BASE_NICKNAME));
  struct CountCase {
    std::optional<DWORD> before;
    DWORD after;
  };
  // A missing count starts at 1, and 999 becomes 1000; from 1000 the count wraps back to 1.
  for (const CountCase& c : {CountCase{std::nullopt, 1}, CountCase{999, 1000}, CountCase{1000, 1}}) {
    SCOPED_TRACE(c.after);
    SetUp();
    SetBaseCount(c.before);
    model_->vFill(WZD_BASELIST_ADD_FOUND);
    model_->Merge(Record({u"N", u"10.0.0.5", u"5021"}), -1);
    // Starts as TRUE, so the FALSE expected below shows that bConnect wrote it.
    BOOL wasInHistory = TRUE;
    ASSERT_TRUE(model_->bConnect(0, wasInHistory));
    EXPECT_FALSE(wasInHistory);
    EXPECT_EQ(BaseCount(), c.after);
    CONNECTHISTORY_ENTRY entry;
    BASESETINFO stored;
    ASSERT_TRUE(settings_->GetConnInfo()->bGetHistory(0, entry, &stored));
    EXPECT_EQ(stored.strNickName.ToUtf8(), name.ToUtf8() + " " + std::to_string(c.after));
    EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"N|10.0.0.5|5021 N|10.0.0.5|5021"}));
  }
}

// A that has answered discovery keeps its row, now flagged 2 and without its base id, while its
// entry leaves the history. B never answered, so its row goes as well as its entry. Forgetting A's
// row again removes nothing, and index 5 is out of range.
TEST_F(BaseListModelTest, ForgetKeepsARowThatAnsweredAndDeletesOneThatDidNot) {
  SetHistory({{u"A", u"10.0.0.1", u"5021"}, {u"B", u"10.0.0.2", u"5021"}});
  model_->vFill(WZD_BASELIST_LOAD_HISTORY);
  model_->Merge(Record({u"A", u"10.0.0.1", u"5021"}), -1);
  EXPECT_EQ(model_->Forget(0), EWzdForget::kRowKept);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"|10.0.0.1|5021 2", "B|10.0.0.2|5021 1"}));
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"B|10.0.0.2|5021 B|10.0.0.2|5021"}));
  EXPECT_EQ(model_->Forget(1), EWzdForget::kRowDeleted);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"|10.0.0.1|5021 2"}));
  EXPECT_TRUE(StoredHistory().empty());
  EXPECT_EQ(model_->Forget(0), EWzdForget::kRowKept) << "a row without an entry removes none";
  EXPECT_EQ(model_->Forget(5), EWzdForget::kNone);
}

// Forgetting by the row's index once removed the entry of the base station
// behind it: after H0 (which also answered) is forgotten, its row stays and
// H1's entry moves up to index 0, so forgetting H1 (row 1) took H2's entry.
TEST_F(BaseListModelTest, ForgetRemovesTheRowsOwnEntryWhereverItStands) {
  SetHistory({{u"H0", u"10.0.0.1", u"5021"}, {u"H1", u"10.0.0.2", u"5021"}, {u"H2", u"10.0.0.3", u"5021"}});
  model_->vFill(WZD_BASELIST_LOAD_HISTORY);
  model_->Merge(Record({u"H0", u"10.0.0.1", u"5021"}), -1);
  ASSERT_EQ(model_->Forget(0), EWzdForget::kRowKept);
  ASSERT_EQ(model_->Forget(1), EWzdForget::kRowDeleted);
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"H2|10.0.0.3|5021 H2|10.0.0.3|5021"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"|10.0.0.1|5021 2", "H2|10.0.0.3|5021 1"}));

  // A row marked as the history's without holding an entry removes none.
  BASESETINFO marked = Record({u"H2", u"10.0.0.3", u"5021"});
  // A KEPT flag with no entry behind it: the row is deleted, and H2's real entry stays.
  marked.nHistoryFlags = BASESETINFO_HISTORY_KEPT;
  // nAdd returns the index of the new row, which here is the last one.
  const int added = model_->nAdd(marked);
  EXPECT_EQ(model_->Forget(added), EWzdForget::kRowDeleted);
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"H2|10.0.0.3|5021 H2|10.0.0.3|5021"}));
}

// The merge gives the id-less entry the base id A. Forget must then remove that re-keyed entry,
// not look for the entry under its old key.
TEST_F(BaseListModelTest, ForgetFollowsAnEntryAMergeReKeyed) {
  SetHistory({{u"", u"10.0.0.1", u"5021"}, {u"B", u"10.0.0.2", u"5021"}});
  model_->vFill(WZD_BASELIST_LOAD_HISTORY);
  model_->Merge(Record({u"A", u"10.0.0.1", u"5021"}), -1);
  ASSERT_EQ(StoredHistory(),
            (std::vector<std::string>{"A|10.0.0.1|5021 A|10.0.0.1|5021", "B|10.0.0.2|5021 B|10.0.0.2|5021"}));
  model_->Forget(0);
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"B|10.0.0.2|5021 B|10.0.0.2|5021"}));
}

// bUpdate moves the row to a new address and port and gives it a new nickname. Forget still finds
// and removes the entry the row was loaded from, and both bGet and bUpdate reject a row index
// beyond the list.
TEST_F(BaseListModelTest, UpdateAndGetKeepTheRowsHistoryEntry) {
  SetHistory({{u"A", u"10.0.0.1", u"5021"}});
  model_->vFill(WZD_BASELIST_LOAD_HISTORY);
  BASESETINFO record;
  CONNECTIONINFO connection;
  ASSERT_TRUE(model_->bGet(0, record, connection));
  EXPECT_EQ(connection.strIpAddr.ToUtf8(), "10.0.0.1");
  record.strNickName = u"Den";
  ASSERT_TRUE(model_->bUpdate(0, record, CONNECTIONINFO{u"10.0.0.7", u"5022", u"A"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A|10.0.0.7|5022 1"}));
  EXPECT_EQ(BaseListModel::strRowText(model_->pGetRow(0)->record).ToUtf8(), "Den");
  model_->Forget(0);
  EXPECT_TRUE(StoredHistory().empty()) << "the entry the row came from is forgotten";
  EXPECT_FALSE(model_->bGet(3, record, connection));
  EXPECT_FALSE(model_->bUpdate(3, record, connection));
}

// The fifth argument, 257, splits a row: a click left of x 257 connects and a click from 257 on
// opens the properties. The list spans y from 0 to rowHeight*rows, so y 95 is in the third row of
// 32 and y 96 is below it. Zero rows, a zero row height and a negative y all land nowhere.
TEST(BaseListClick, WhereAClickLands) {
  struct Case {
    int x, y, rowHeight, rows;
    EWzdListClick expected;
  };
  using C = EWzdListClick;
  const Case cases[] = {
      {10, 0, 32, 3, C::kConnect},    {256, 95, 32, 3, C::kConnect}, {257, 95, 32, 3, C::kProperty},
      {280, 40, 32, 3, C::kProperty}, {10, 96, 32, 3, C::kNone},     {10, 10, 32, 0, C::kNone},
      {10, 10, 0, 3, C::kNone},       {10, -1, 32, 3, C::kNone},
  };
  for (const Case& c : cases) {
    // Each failure prints the click's coordinates, since the cases have no names.
    EXPECT_EQ(TlxPcWzdListClick(c.x, c.y, c.rowHeight, c.rows, 257), c.expected) << c.x << "," << c.y;
  }
}

}  // namespace
