// The preset remote database's queries over one region and three remote-code
// files: lists, names and ids, learned files, what a remote window shows and
// sends, and the list of files on offer.
#include <filesystem>

#include "rcn_database_fixture.h"
#include "support/named_pipe.h"

namespace {

// All-indexes: 0 Deck (5/10), 1 Combo (5/3: sets 10 VCR and 20 TV), 2 Player
// (5/11), 3 Slot A (121/1), 4 Slot B (121/2), 5 Tele (7/30), 6 Deck (7/31),
// then the files in name order: 7 My deck (121/1001, Slot A's learned file),
// 8 Loose (1000/1002), 9 Alpha TV (5/1003), 10 Alpha file (5/1004).
const RcnRegionTables kQueryRegion = {
    .makers = "@M|Alpha|5\nDeck|VCR|10\nCombo|SET|3|Deck set|VCR|10|Screen set|TV|20\nPlayer|DVD|11\n"
              "@M|Custom|121\nSlot A|VCR|1\nSlot B|DVD|2\n@M|Beta|7\nTele|TV|30\nDeck|VCR|31\n",
    .codes = "@M|5\n@N|10\nPOWER|HEX|0a0b|0c0d\nPLAY|HEX|01\nPOWER|HEX|0e0f\n"
             "@N|20\nPOWER|HEX|2020\nK|HEX|01\nK|FMT\nK|x|02\n@M|7\n@N|30\nPOWER|HEX|3030\n",
    .kindPairs = "VCR|TV|Deck and TV\n",
    .rawCodes = "raw codes\n"};

// Builds the header lines of a remote-code file; Make-Name is added only when makeName is
// non-null, and SetUp passes null for Loose, the file that names no maker.
std::vector<std::string> namedHeader(const char* type, const char* makeName, const char* name) {
  std::vector<std::string> lines = {"Name: " + std::string(name), "Type: " + std::string(type), "RCode-Encoding: hex"};
  if (makeName) lines.push_back("Make-Name: " + std::string(makeName));
  return lines;
}

// Renders each list item as "allIndex fileFlag name", so a failing expectation shows index, flag
// and displayed name together.
std::vector<std::string> listed(const RcnList<STLXPC_RCN_ONE_MAKER_MODEL_INFO>& list) {
  std::vector<std::string> out;
  for (const auto& item : list) {
    out.push_back(std::to_string(item->allIndex) + " " + std::to_string(item->fileFlag) + " " + utf8(item->name));
  }
  return out;
}

// One line per button: kind, command, mode, code in hex, label, raw flag; an empty label leaves
// two spaces, as in "1 PLAY HEX 01  0".
std::vector<std::string> buttonsOf(const std::vector<RcnButtonItem>& buttons) {
  std::vector<std::string> out;
  for (const RcnButtonItem& b : buttons) {
    out.push_back(std::to_string(b.kind) + " " + utf8(b.command) + " " + utf8(b.mode) + " " + hexOf(b.code) + " " +
                  utf8(b.label) + " " + std::to_string(b.raw));
  }
  return out;
}

// On a false return "none" goes first and the codes left in the vector follow; expectations of a
// lone "none" show a failed call leaves the vector empty.
std::vector<std::string> powerCodes(const CTlxPcRcnReadData& db, int allIndex, int set) {
  std::vector<RcnIrCode> codes = {RcnIrCode()};  // replaced by the answer
  std::vector<std::string> out;
  if (!db.tlxRcnGetPowerCodes(allIndex, codes, set)) out.push_back("none");
  for (const RcnIrCode& code : codes) out.push_back(hexOf(code));
  return out;
}

// Stores four remote-code files before loading the region, so the load reads them as models 7 to
// 10 after the seven presets.
class RcnQueries : public RcnDatabaseTest {
 protected:
  void SetUp() override {
    RcnDatabaseTest::SetUp();
    // custom0001.rcd is the learned file of slot number 1 of maker 121, which is Slot A, so it
    // appears as index 7 with make text "Custom".
    learned_ = rcdRemote(namedHeader("VCR", "Custom", "My deck"), {"POWER\tOn\t11", "PLAY\t\t12"});
    storeFile("custom0001.rcd", learned_);
    loose_ = rcdRemote(namedHeader("VCR", nullptr, "Loose"), {"PLAY\t\t21"});
    storeFile("o.rcd", loose_);
    storeFile("y.rcd", rcdRemote(namedHeader("TV", "Alpha", "Alpha TV"), {}));
    storeFile("z.rcd", rcdRemote(namedHeader("DVD", "Alpha", "Alpha file"), {"PLAY\t\t77"}));
    // The files must be in the store before this load, which is where they are read.
    ASSERT_TRUE(load(kQueryRegion));
    // Seven presets plus four files.
    ASSERT_EQ(db_.models().size(), 11u);
  }

  // loose_ is kept so the new-file test can compute the checksum of o.rcd's exact contents.
  std::string learned_;
  std::string loose_;
};

// For maker 5 the two files come first, then the presets in table order; Combo alone has fileFlag
// 0.
TEST_F(RcnQueries, MakerModelListsGiveFilesFirstAndMarkThePresetsThatHaveALearnedFile) {
  EXPECT_EQ(listed(db_.pGetMakerModelList(1, 1, 5)),
            (std::vector<std::string>{"9 1 Alpha TV", "10 1 Alpha file", "0 1   Deck", "1 0   Combo", "2 1   Player"}));
  // Slot A carries "+" because custom0001.rcd reads as a remote; Slot B has no learned file.
  EXPECT_EQ(listed(db_.pGetMakerModelList(2, 2, 121)), (std::vector<std::string>{"3 1 +Slot A", "4 1   Slot B"}));
  EXPECT_EQ(listed(db_.pGetMakerModelList(1, 1, 99)), std::vector<std::string>{});

  // A learned file that no longer opens, or whose header does not read.
  writeWhole(store_.path() / "custom0001.rcd", "not a remote\r\n");
  // Unreadable content drops the "+" just as a missing file does.
  EXPECT_EQ(listed(db_.pGetMakerModelList(1, 1, 121)), (std::vector<std::string>{"3 1   Slot A", "4 1   Slot B"}));
  std::filesystem::remove(store_.path() / "custom0001.rcd");
  EXPECT_EQ(listed(db_.pGetMakerModelList(1, 1, 121)), (std::vector<std::string>{"3 1   Slot A", "4 1   Slot B"}));
}

// Combo counts as a TV remote through its TV code set; for maker 5 the Get list puts the file
// first and the Set list puts the preset first. Maker 7's Deck is VCR and stays out.
TEST_F(RcnQueries, TvListsHoldTheRemotesOfTvKindsOrOfATvCodeSet) {
  EXPECT_TRUE(db_.pGetTvRcnMakerList().empty());
  EXPECT_EQ(listed(db_.pGetTvRcnMakerModelList(5)), (std::vector<std::string>{"9 1 Alpha TV", "1 0 Combo"}));
  EXPECT_EQ(listed(db_.pSetTvRcnMakerModelList(5)), (std::vector<std::string>{"1 0 Combo", "9 1 Alpha TV"}));
  EXPECT_EQ(listed(db_.pGetTvRcnMakerModelList(7)), (std::vector<std::string>{"5 1 Tele"}));
  EXPECT_EQ(listed(db_.pSetTvRcnMakerModelList(121)), std::vector<std::string>{});
}

TEST_F(RcnQueries, NamesAndIdsMapToEachOther) {
  std::u16string name;
  // Starts non-empty so the test shows a preset's second name is overwritten with an empty string.
  std::u16string second = u"stale";
  EXPECT_TRUE(db_.bGetMakeNameFromId(7, name));
  EXPECT_EQ(utf8(name), "Beta");
  EXPECT_FALSE(db_.bGetMakeNameFromId(99, name));
  // The first model of the maker with that number, a kind-0 preset through
  // its code sets.
  EXPECT_TRUE(db_.bGetModelNameFromId(5, 20, name, &second));
  // A preset gives an empty second name; the learned file below gives its Make-Name, "Custom".
  EXPECT_EQ(utf8(name) + "|" + utf8(second), "Combo|");
  EXPECT_TRUE(db_.bGetModelNameFromId(5, 10, name, &second));
  EXPECT_EQ(utf8(name), "Deck");
  EXPECT_TRUE(db_.bGetModelNameFromId(121, 1001, name, &second));
  EXPECT_EQ(utf8(name) + "|" + utf8(second), "My deck|Custom");
  // A null second-name pointer is accepted.
  EXPECT_TRUE(db_.bGetModelNameFromId(5, 1004, name, nullptr));
  EXPECT_FALSE(db_.bGetModelNameFromId(5, 99, name, &second));

  // Set number 20 resolves to Combo's index 1, like its model number would.
  EXPECT_EQ(db_.nGetAllIndexFromId(5, 20), 1);
  EXPECT_EQ(db_.nGetAllIndexFromId(7, 31), 6);
  EXPECT_EQ(db_.nGetAllIndexFromId(5, 99), -1);
  // 1 for a preset, 2 for a remote-code file.
  EXPECT_EQ(db_.nGetRemoteDataTypeFromId(5, 10), 1);
  EXPECT_EQ(db_.nGetRemoteDataTypeFromId(1000, 1002), 2);
  EXPECT_EQ(db_.nGetRemoteDataTypeFromId(5, 99), -1);

  int maker = 0;
  int number = 0;
  // Combo (5/3) reports set number 10, its first code set, not its model number 3.
  EXPECT_TRUE(db_.bGetMakeModelIdFromAllIndex(1, &maker, &number));
  EXPECT_EQ(std::make_pair(maker, number), std::make_pair(5, 10));
  EXPECT_TRUE(db_.bGetMakeModelIdFromAllIndex(8, &maker, &number));
  EXPECT_EQ(std::make_pair(maker, number), std::make_pair(1000, 1002));
  // 11 is one past the last index.
  EXPECT_FALSE(db_.bGetMakeModelIdFromAllIndex(11, &maker, &number));

  // Four-digit fields: maker 0005, then Combo's sets 0010 and 0020; out of range gives an empty
  // key.
  EXPECT_EQ(utf8(db_.strGetLastModelKey(1)), "000500100020");
  EXPECT_EQ(utf8(db_.strGetLastModelKey(11)), "");
  EXPECT_EQ(db_.nGetLastModelIdx(u"000500100020"), 1);
  // A file's key is maker 1000, its type and the file stem "o" of o.rcd.
  EXPECT_EQ(db_.nGetLastModelIdx(u"1000VCRo"), 8);
  EXPECT_EQ(db_.nGetLastModelIdx(u""), -1);
  // A key holding only the maker matches no model.
  EXPECT_EQ(db_.nGetLastModelIdx(u"0005"), -1);

  // Tele, a TV preset, reports kind 21, the kind the TV code set's buttons carry below.
  EXPECT_EQ(db_.tlxRcnGetModelKind(1), 0);
  EXPECT_EQ(db_.tlxRcnGetModelKind(5), 21);
  EXPECT_EQ(db_.tlxRcnGetModelKind(-1), -1);
  EXPECT_EQ(db_.bGetCheckSumStatus(7), 0);
  EXPECT_TRUE(db_.bCheckCustomRemoconMaker(121));
  EXPECT_FALSE(db_.bCheckCustomRemoconMaker(5));
  // 1 for a preset name and for the loose file's name; 0 for a custom slot and for a learned
  // file's name.
  EXPECT_EQ(db_.nCheckPresetModelName(u"Deck"), 1);
  EXPECT_EQ(db_.nCheckPresetModelName(u"Slot A"), 0);
  EXPECT_EQ(db_.nCheckPresetModelName(u"My deck"), 0);
  EXPECT_EQ(db_.nCheckPresetModelName(u"Loose"), 1);

  // The label of index 7 is its file's Name header; preset index 0 has none.
  EXPECT_TRUE(db_.tlxRcnGetCustomLabel(7, name));
  EXPECT_EQ(utf8(name), "My deck");
  EXPECT_FALSE(db_.tlxRcnGetCustomLabel(0, name));
  std::u16string makerName;
  EXPECT_TRUE(db_.tlxRcnGetModelNames(6, makerName, name));
  EXPECT_EQ(utf8(makerName) + "|" + utf8(name), "Beta|Deck");
}

TEST_F(RcnQueries, AllIndexFromNameLooksInTheMakersModelsOrWithCustomOnlyInTheFilesMakeTexts) {
  struct Case {
    const char16_t* maker;
    const char16_t* model;
    int customOnly;
    int allIndex;
  };
  // customOnly 1 searches only the files' make texts, so preset Deck is not found that way.
  const Case cases[] = {
      {u"Alpha", u"Deck", 0, 0},         {u"Beta", u"Deck", 0, 6},
      {u"Alpha", u"Combo", 0, -1},       // kind 0 is never named so
      {u"Alpha", u"Alpha file", 1, 10},  {u"Alpha", u"Deck", 1, -1},  // not from a file
      {u"Other", u"Loose", 1, 8},        // the make text of a file that names no maker
      {u"Other", u"Loose", 0, -1},       {u"Other", u"Another", 1, -1},
      {u"Nobody", u"Deck", 1, -1},       {u"Unnamed", u"Loose", 0, 8},
  };
  // SCOPED_TRACE tags each failure with its case.
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8(c.maker) + "/" + utf8(c.model) + "/" + std::to_string(c.customOnly));
    EXPECT_EQ(db_.nGetAllIndexFromName(c.maker, c.model, c.customOnly), c.allIndex);
  }
}

TEST_F(RcnQueries, AReloadNumbersTheModelsFromZeroAgain) {
  // Snapshot of every record table before clearing.
  const std::string before = records(db_, {"maker", "model", "set", "code", "extra"});
  db_.tlxRcnClear();
  EXPECT_TRUE(db_.models().empty());
  // After clearing, id lookups fail until the next load.
  EXPECT_EQ(db_.nGetAllIndexFromId(5, 20), -1);
  ASSERT_TRUE(db_.tlxRcnLoad());
  // Identical records after reloading mean the indexes restart from 0.
  EXPECT_EQ(records(db_, {"maker", "model", "set", "code", "extra"}), before);
}

TEST_F(RcnQueries, LearnedFilesAreNamedByTheSlotsNumberAndFoundWhileTheyRead) {
  // The file name is "custom" plus the slot's model number in four digits: index 3 is Slot A
  // (number 1), index 4 is Slot B (number 2).
  EXPECT_EQ(utf8(db_.tlxRcnGetCustomFileName(1, 1, 3)), "custom0001.rcd");
  EXPECT_EQ(utf8(db_.tlxRcnGetCustomFileName(2, 2, 4)), "custom0002.rcd");
  EXPECT_EQ(utf8(db_.tlxRcnGetCustomFileName(1, 1, -1)), "");
  EXPECT_EQ(db_.tlxRcnGetCustomFileIndex(1, 1, 3), 7);
  // The first two arguments do not change the result.
  EXPECT_EQ(db_.tlxRcnGetCustomFileIndex(2, 2, 3), 7);
  EXPECT_EQ(db_.tlxRcnGetCustomFileIndex(1, 1, 4), -1);  // no file
  EXPECT_EQ(db_.tlxRcnGetCustomFileIndex(1, 1, 0), -1);  // not the custom maker
  EXPECT_EQ(utf8(db_.strGetCustomRemoconLabel(1, 1, 3)), "My deck");
  EXPECT_EQ(utf8(db_.strGetCustomRemoconLabel(1, 1, 4)), "");
  // True only when the slot's file exists.
  EXPECT_TRUE(db_.bCheckCustomRemoconResetFile(1, 1, 3));
  EXPECT_FALSE(db_.bCheckCustomRemoconResetFile(1, 1, 4));
}

TEST_F(RcnQueries, ResettingALearnedFileEmptiesItsCodesAndLeavesAnEmptyFile) {
  // Before the reset, Slot A's first-set power code is the learned "11".
  ASSERT_EQ(powerCodes(db_, 7, 1), std::vector<std::string>{"11"});
  db_.vRestCustomRemoconFile(1, 1, 3);
  // Every code entry of maker 121 must be emptied, not only Slot A's.
  for (size_t at = 0; at < db_.codes().size(); ++at) {
    const RcnCodeEntry& code = *db_.codes()[at];
    if (code.makerId == 121) {
      EXPECT_TRUE(code.code.empty()) << utf8(code.command);
    }
  }
  EXPECT_EQ(powerCodes(db_, 7, 1), std::vector<std::string>{"none"});
  // The file is truncated to zero bytes, not removed, and an empty file is no longer found as
  // learned.
  EXPECT_EQ(std::filesystem::file_size(store_.path() / "custom0001.rcd"), 0u);
  EXPECT_EQ(db_.tlxRcnGetCustomFileIndex(1, 1, 3), -1);

  // A slot without a learned file gets an empty one; a negative index
  // changes nothing.
  db_.vRestCustomRemoconFile(1, 1, 4);
  EXPECT_EQ(std::filesystem::file_size(store_.path() / "custom0002.rcd"), 0u);
  db_.vRestCustomRemoconFile(1, 1, -1);
  // Five entries: the four stored files plus the new custom0002.rcd; the call with -1 created
  // nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store_.path()), {}), 5);
}

TEST_F(RcnQueries, DeviceTextsComeFromTheFileTheLearnedFileTheKindOrTheKindPair) {
  struct Case {
    int allIndex;
    BOOL found;
    const char* text;
  };
  const Case cases[] = {
      {1, TRUE, "Deck and TV"},     // kind 0: its sets' kinds
      {3, TRUE, "My deck"},         // the learned file's remote
      {10, TRUE, "Alpha file"},     // a file remote
      {0, TRUE, "Video recorder"},  // the kind's device text
      {4, TRUE, "Disc player"},     // a custom slot without a learned file
      {11, FALSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allIndex);
    // Starts as "stale" so the failing case shows the text is cleared.
    std::u16string text = u"stale";
    EXPECT_EQ(db_.tlxRcnGetDeviceText(1, 1, c.allIndex, text), c.found);
    EXPECT_EQ(utf8(text), c.text);
  }
}

TEST_F(RcnQueries, ButtonTablesListTheCodesOfTheModelOrItsCodeSetsWithTheirExtraCodes) {
  // Both kinds start at 7 so the test sees that every call writes both.
  int kinds[2] = {7, 7};
  // Combo's buttons come set by set, set 10's (kind 1) before set 20's (kind 21), with the FMT row
  // last and a zero code.
  EXPECT_EQ(buttonsOf(db_.tlxRcnGetButtonTable(1, kinds)),
            (std::vector<std::string>{"1 POWER HEX 0a0b  0", "1 POWER HEX 0c0d  0", "1 POWER HEX 0e0f  0",
                                      "1 PLAY HEX 01  0", "21 POWER HEX 2020  0", "21 K HEX 01  0",
                                      "21 K HEX 02  0", "21 K FMT 0000000000  0"}));
  // Each code set's kind is written in order.
  EXPECT_EQ(std::make_pair(kinds[0], kinds[1]), std::make_pair(1, 21));
  // A learned file's buttons carry mode "1", raw 1 and the label from the file's second column.
  EXPECT_EQ(buttonsOf(db_.tlxRcnGetButtonTable(7, kinds)),
            (std::vector<std::string>{"1 POWER 1 11 On 1", "1 PLAY 1 12  1"}));
  // A single-kind remote leaves the second kind -1.
  EXPECT_EQ(std::make_pair(kinds[0], kinds[1]), std::make_pair(1, -1));
  EXPECT_TRUE(db_.tlxRcnGetButtonTable(11, kinds).empty());
  // An invalid index sets both kinds to -1.
  EXPECT_EQ(std::make_pair(kinds[0], kinds[1]), std::make_pair(-1, -1));
}

TEST_F(RcnQueries, PowerCodesAreThoseOfTheFirstOrSecondCodeSet) {
  EXPECT_EQ(powerCodes(db_, 1, 1), (std::vector<std::string>{"0a0b", "0c0d", "0e0f"}));
  EXPECT_EQ(powerCodes(db_, 1, 2), std::vector<std::string>{"2020"});
  // A model with one code set answers set 2 with that set.
  EXPECT_EQ(powerCodes(db_, 0, 2), (std::vector<std::string>{"0a0b", "0c0d", "0e0f"}));  // one set
  EXPECT_EQ(powerCodes(db_, 5, 1), std::vector<std::string>{"3030"});
  // Slot B has no learned file and so no codes.
  EXPECT_EQ(powerCodes(db_, 4, 1), std::vector<std::string>{"none"});
  EXPECT_EQ(powerCodes(db_, 11, 1), std::vector<std::string>{"none"});
}

TEST_F(RcnQueries, NewFilesAreThoseNotReadYetUpToTheFirstReadFileWhichCountsWhenItChanged) {
  // The checksum as eight hex digits, the form the list's last column holds.
  const std::string checksum = [&] {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", checksumValue(loose_));
    return std::string(text);
  }();
  // Differs from the real checksum only in its last digit.
  const std::string changed = checksum.substr(0, 7) + (checksum[7] == '0' ? "1" : "0");
  // Writes the list and collects the names appended after "kept", which shows existing entries are
  // kept; the call is expected to return false each time.
  auto find = [&](const std::string& list) {
    writeWhole(store_.path() / "list.txt", list);
    std::vector<std::u16string> names = {u"kept"};
    EXPECT_FALSE(db_.bFindNewCustomFile(tlxUtf16Of((store_.path() / "list.txt").string()).c_str(), names));
    std::vector<std::string> out;
    for (const auto& name : names) out.push_back(utf8(name));
    return out;
  };
  // Fills columns three to eight, so the checksum lands in the ninth column.
  const std::string rest = "\t3\t4\t5\t6\t7\t8\t";
  // The "#" line, the too-short line and the unknown type are skipped; the UTF-8 name loses its
  // trailing spaces and CRLF; "O.RCD" matches o.rcd with an equal checksum, so reading stops there
  // and after.rcd is never listed.
  EXPECT_EQ(find("# new.rcd\tVCR" + rest + "0\n"
                 "neu\xC3\xA9.rcd\tVCR" + rest + "0  \r\n"
                 "short.rcd\tVCR\t3\n"
                 "odd.rcd\tNOPE" + rest + "0\n"
                 "O.RCD\tVCR" + rest + checksum + "\n"
                 "after.rcd\tVCR" + rest + "0\n"),
            (std::vector<std::string>{"kept", "neu\xC3\xA9.rcd"}));
  // A changed checksum lists o.rcd itself, and reading still stops there.
  EXPECT_EQ(find("o.rcd\tVCR" + rest + changed + "\nafter.rcd\tVCR" + rest + "0\n"),
            (std::vector<std::string>{"kept", "o.rcd"}));
  EXPECT_EQ(find(""), std::vector<std::string>{"kept"});
  std::vector<std::u16string> names;
  // A missing list adds nothing.
  EXPECT_FALSE(db_.bFindNewCustomFile(u"/nonexistent/list.txt", names));
  EXPECT_TRUE(names.empty());
  // A named pipe is not a file with lines: it is not waited on.
  tlx::test::NamedPipe pipe(store_.path() / "pipe.txt");
  // ReturnsAlone checks the call finishes without anything opening the pipe's other end.
  EXPECT_TRUE(pipe.ReturnsAlone([&] { db_.bFindNewCustomFile(tlxUtf16Of(pipe.name()).c_str(), names); }));
  EXPECT_TRUE(names.empty());
}

TEST(RcnRedirectFile, GivesTheRestOfTheFirstLineOfTheKey) {
  ScratchFolder folder;
  const std::u16string path = folder.wide("redirect.txt");
  // The commented line and the longer key "URLS" do not match; the first "URL" line wins, with
  // trailing spaces and CRLF trimmed.
  writeWhole(folder.path() / "redirect.txt",
             "# URL\tcommented\nURLS\tother key\nURL\thttp://example.invalid/\xC3\xA9  \r\nURL\tsecond\n");
  std::u16string value = u"unchanged";
  EXPECT_TRUE(CTlxPcRcnReadData::ParseRedirectFile(path.c_str(), "URL", value));
  EXPECT_EQ(utf8(value), "http://example.invalid/\xC3\xA9");
  value = u"unchanged";
  EXPECT_FALSE(CTlxPcRcnReadData::ParseRedirectFile(path.c_str(), "NONE", value));
  EXPECT_FALSE(CTlxPcRcnReadData::ParseRedirectFile(folder.wide("missing.txt").c_str(), "URL", value));
  EXPECT_FALSE(CTlxPcRcnReadData::ParseRedirectFile(path.c_str(), nullptr, value));
  // None of the failed calls touched the value.
  EXPECT_EQ(utf8(value), "unchanged");
}

}  // namespace
