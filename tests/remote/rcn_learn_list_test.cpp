// What the custom remote window teaches, apart from the window: the entries
// of a kind's keys, what a remote holds already merged into them, and the
// remote written into its learned file, read back through the store, the
// Python twin of the format and the database; a save that fails keeps the
// remote saved before.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "rcn_fixture_database.h"
#include "remote/data/rcd_codec.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_learn_list.h"
#include "scoped_env.h"
#include "support/no_file_writes.h"

namespace {

constexpr int kTuner = 19;  // a kind with a function row of three keys

std::u16string TextOrEmpty(int id) { return id == -1 ? std::u16string() : tlxRcnLoadString(id); }

RcnIrCode Code(std::initializer_list<uint8_t> bytes) {
  const std::vector<uint8_t> v(bytes);
  RcnIrCode code;
  code.set(v.data(), static_cast<int>(v.size()));
  return code;
}

// A button buffer of the given (command, caption) rows of kind 1, the rest
// empty.
struct Rows {
  RcnButtonRow rows[kRcnButtonBufferRows];
  explicit Rows(std::initializer_list<std::pair<int, int>> commands) {
    for (RcnButtonRow& row : rows) row = RcnButtonRow{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int n = 0;
    for (auto [command, caption] : commands) {
      rows[n] = RcnButtonRow{kVcr, 0, 21529 + n, command, 8, 108, 20516, 20517, caption};
      ++n;
    }
  }
};

class LearnList : public FixtureDatabaseTest {
 protected:
  // The "User" slot of `kind` and its learned file's name.
  int slotOf(int kind) {
    for (const auto& model : db_.models()) {
      if (model->makerId == kRcnCustomMakerId && model->kind == kind) return model->allIndex;
    }
    return -1;
  }
  std::u16string fileOf(int slot) { return db_.tlxRcnGetCustomFileName(1, 2, slot); }

  // The slot's learned remote as the database loaded again (with the files
  // of the store) reads it: its name, its kind and its codes (hexadecimal)
  // by command; no name when the database finds none.
  struct Learned {
    std::u16string name;
    int kind = -1;
    std::map<std::u16string, std::string> codes;
  };
  Learned reloaded(int slot) {
    db_.tlxRcnClear();
    EXPECT_TRUE(db_.tlxRcnLoad());
    Learned learned;
    const int index = db_.tlxRcnGetCustomFileIndex(1, 2, slot);
    EXPECT_NE(index, -1) << "the database reads no learned file";
    if (index == -1 || !db_.tlxRcnGetCustomLabel(index, learned.name)) return learned;
    int kinds[2];
    for (const RcnButtonItem& item : db_.tlxRcnGetButtonTable(index, kinds)) {
      learned.codes[item.command] = toHex(item.code.data(), static_cast<size_t>(item.code.length()));
    }
    learned.kind = kinds[0];
    return learned;
  }
};

TEST_F(LearnList, EntriesAreTheKindsKeysInRowOrderThenItsFunctionRowThenPower) {
  RcnButtonRow rows[kRcnButtonBufferRows];
  RcnLabelRow labels[kRcnLabelBufferRows];
  tlxRcnLayoutLookup(kTuner, rows, labels);
  RcnLearnList list;
  list.vBuild(kTuner, rows, u"Tuner", u"custom.rcd");
  EXPECT_EQ(list.kindName(), TextOrEmpty(tlxRcnFindKindRow(kTuner)->nameId));

  std::vector<std::pair<std::u16string, std::u16string>> expected;
  for (const RcnButtonRow& row : rows) {
    if (row.kind == -1) break;
    expected.emplace_back(TextOrEmpty(row.commandId), TextOrEmpty(row.captionId));
  }
  for (const RcnTopButtonRow* row = kRcnTopButtonTable; row->kind != -1; ++row) {
    if (row->kind == kTuner) expected.emplace_back(TextOrEmpty(row->commandId), TextOrEmpty(row->captionId));
  }
  expected.emplace_back(TextOrEmpty(kRcnPowerCommandId), u"");
  ASSERT_EQ(list.entries().size(), expected.size());
  for (size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(list.entries()[n].command, expected[n].first) << n;
    EXPECT_EQ(list.entries()[n].caption, expected[n].second) << n;
    EXPECT_EQ(list.entries()[n].learned, 0);
  }

  // A full buffer keeps the first hundred entries: the power entry is left out.
  Rows full({});
  for (int n = 0; n < kRcnButtonBufferRows; ++n) full.rows[n] = RcnButtonRow{kVcr, 0, 21529, 21013, 0, 0, 0, 0, -1};
  list.vBuild(kVcr, full.rows, u"Full", u"custom.rcd");
  EXPECT_EQ(list.entries().size(), RcnLearnList::kMaxEntries);
  EXPECT_EQ(list.entries().back().command, TextOrEmpty(21013));
}

TEST_F(LearnList, TheFirstEntryOfACommandTakesWhatTheRemoteHolds) {
  Rows rows({{21013, 21174}, {21011, 21175}, {21013, -1}});
  RcnLearnList list;
  list.vBuild(kVcr, rows.rows, u"Mine", u"custom.rcd");
  const std::u16string play = TextOrEmpty(21013);
  const std::u16string stop = TextOrEmpty(21011);
  list.vMerge({
      {kVcr, play, u"1", Code({0x01, 0x02}), u"Go", 1},
      {kVcr, play, u"1", Code({0x03}), u"", 1},  // keeps "Go", its code wins
      {kVcr, stop, u"1", RcnIrCode(), u"Halt", 1},
      {kVcr, u"NOT_A_KEY", u"1", Code({0x09}), u"x", 1},
  });
  const std::vector<RcnLearnEntry>& e = list.entries();
  EXPECT_EQ(e[0].caption, u"Go");
  EXPECT_EQ(e[0].code.bytes(), std::vector<uint8_t>{0x03});
  EXPECT_EQ(e[0].learned, 1);
  EXPECT_EQ(e[1].caption, u"Halt");
  EXPECT_TRUE(e[1].code.empty());
  EXPECT_EQ(e[1].learned, 0);
  EXPECT_EQ(e[2].caption, u"") << "the later entry of PLAY is left as it was";
  EXPECT_TRUE(e[2].code.empty());

  // An update goes to the first entry too; an empty caption or code leaves
  // what the entry has.
  list.vUpdate(stop, u"", Code({0x07}), 1);
  list.vUpdate(play, u"Play!", RcnIrCode(), 1);
  EXPECT_EQ(e[1].caption, u"Halt");
  EXPECT_EQ(e[1].code.bytes(), std::vector<uint8_t>{0x07});
  EXPECT_EQ(e[0].caption, u"Play!");
  EXPECT_EQ(e[0].code.bytes(), std::vector<uint8_t>{0x03});
  EXPECT_TRUE(e[2].code.empty());
}

TEST_F(LearnList, TheSavedFileHoldsEachCommandOnceAndReadsBackInTheTwinAndTheDatabase) {
  const int slot = slotOf(kVcr);
  ASSERT_NE(slot, -1);
  const std::u16string file = fileOf(slot);
  ASSERT_FALSE(file.empty());
  // PLAY twice: the learned code of its first entry must survive the
  // reload.
  Rows rows({{21013, 21174}, {21011, 21175}, {21013, 21174}, {21038, -1}});
  RcnLearnList list;
  list.vBuild(kVcr, rows.rows, u"My video", file);
  list.vUpdate(TextOrEmpty(21013), u"Go", Code({0x01, 0xA2, 0xB3}), 1);
  list.vUpdate(TextOrEmpty(21011), u" ", RcnIrCode(), 0);  // an emptied caption
  list.vUpdate(TextOrEmpty(kRcnPowerCommandId), u"", Code({0x0F}), 1);
  ASSERT_TRUE(list.bSave());

  const std::string path = tlxUtf8Of(rcdJoinedPath(file));
  const std::string key = kRcdRemoteCodeKey;
  const std::string ours = transcript(tlxUtf16Of(path), key);
  const std::string header = "header 256|My video|" + tlxUtf8Of(list.kindName()) + "||121|" +
                             tlxUtf8Of(TextOrEmpty(kRcnCustomMakeNameId)) + "|";
  EXPECT_NE(ours.find(header), std::string::npos) << ours;
  const std::string codes = "code " + tlxUtf8Of(TextOrEmpty(21013)) + "|Go|01a2b3\n" +
                            "code " + tlxUtf8Of(TextOrEmpty(21011)) + "| |\n" +
                            "code " + tlxUtf8Of(TextOrEmpty(21038)) + "||\n" +
                            "code " + tlxUtf8Of(TextOrEmpty(kRcnPowerCommandId)) + "||0f\nend 18\nchecksum 3|";
  EXPECT_NE(ours.find(codes), std::string::npos) << ours;
  EXPECT_NE(ours.find("|0\nstop 19"), std::string::npos) << "the checksum passes: " << ours;
  const PeerResult twin = runTwin("rcd_twin.py", "transcript " + path + " " + key);
  ASSERT_EQ(twin.status, 0);
  EXPECT_EQ(twin.out, ours);

  // The database opens the sealed codes with the key the link library gives,
  // not with the one the transcript used.
  setDecodingKey("");
  Learned learned = reloaded(slot);
  EXPECT_EQ(learned.name, u"My video");
  EXPECT_EQ(learned.kind, kVcr);
  EXPECT_EQ(learned.codes[TextOrEmpty(21013)], "01a2b3");
  EXPECT_EQ(learned.codes[TextOrEmpty(kRcnPowerCommandId)], "0f");
  EXPECT_EQ(learned.codes[TextOrEmpty(21011)], "");
}

// A taught remote's file names the user's maker alike whichever language
// saved it, and the database of the other language reads it as that
// maker's, under the maker's name in that language: no maker of the file's
// own name comes of it.
TEST_F(LearnList, ASavedRemoteStaysTheUsersMakersInTheOtherLanguage) {
  const int slot = slotOf(kVcr);
  ASSERT_NE(slot, -1);
  const struct {
    const char* saved;
    const char* read;
    const char16_t* maker;
  } cases[] = {
      {"1033", "1041", u"ユーザー"},
      {"1041", "1033", u"User"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    Rows rows({{21013, -1}});
    RcnLearnList list;
    {
      const ScopedEnv language("TLX_UI_LANGUAGE", c.saved);
      list.vBuild(kVcr, rows.rows, u"Mine", fileOf(slot));
      ASSERT_TRUE(list.bSave());
    }
    const ScopedEnv language("TLX_UI_LANGUAGE", c.read);
    EXPECT_EQ(reloaded(slot).name, u"Mine");
    std::u16string maker;
    std::u16string model;
    ASSERT_TRUE(db_.tlxRcnGetModelNames(db_.tlxRcnGetCustomFileIndex(1, 2, slot), maker, model));
    EXPECT_EQ(maker, c.maker);
    std::vector<int> users;
    for (const auto& m : db_.pGetMakerList()) {
      if (m->name == u"User" || m->name == c.maker) users.push_back(m->makerId);
    }
    EXPECT_EQ(users, std::vector<int>{kRcnCustomMakerId});
  }
}

TEST_F(LearnList, ASaveIntoAFolderThatCannotBeMadeFails) {
  // The store's folder lies below a regular file.
  writeWhole(store_.path() / "TL", "in the way");
  rcdStore().folder = tlxUtf16Of((store_.path() / "TL" / "RC_DATA").string() + "/");
  Rows rows({{21013, -1}});
  RcnLearnList list;
  list.vBuild(kVcr, rows.rows, u"Mine", u"custom0001.rcd");
  EXPECT_FALSE(list.bSave());
  std::filesystem::remove(store_.path() / "TL");
  EXPECT_TRUE(list.bSave());
  EXPECT_TRUE(std::filesystem::exists(store_.path() / "TL" / "RC_DATA" / "custom0001.rcd"));
}

// A save that cannot write (no file may grow: the file-size limit stands in
// for a full disk) is reported, and the remote saved before stays as it was
// and loads as before; nothing is left beside it.
TEST_F(LearnList, AFailedSaveKeepsTheRemoteSavedBefore) {
  const int slot = slotOf(kVcr);
  const std::u16string file = fileOf(slot);
  ASSERT_FALSE(file.empty());
  Rows rows({{21013, 21174}});
  RcnLearnList list;
  list.vBuild(kVcr, rows.rows, u"My video", file);
  list.vUpdate(TextOrEmpty(21013), u"Go", Code({0x01, 0xA2}), 1);
  ASSERT_TRUE(list.bSave());
  const std::string path = tlxUtf8Of(rcdJoinedPath(file));
  const std::string saved = readWhole(path);

  list.vSetName(u"Renamed");
  list.vUpdate(TextOrEmpty(21013), u"Stop", Code({0x09}), 1);
  {
    const tlx::test::NoFileWrites full;
    EXPECT_FALSE(list.bSave());
  }
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrWrite);
  EXPECT_EQ(readWhole(path), saved);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(store_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{tlxUtf8Of(file)});

  Learned learned = reloaded(slot);
  EXPECT_EQ(learned.name, u"My video");
  EXPECT_EQ(learned.codes[TextOrEmpty(21013)], "01a2");
}

}  // namespace
