// The preset remote database read from its four region tables: each case a
// region and the records it gives.
#include "rcn_database_fixture.h"

namespace {

// One region's table texts, whether load should succeed, which record kinds to print, and the text
// those records must give.
struct TableCase {
  const char* name;
  RcnRegionTables tables;
  // BOOL, so it compares directly with what load returns.
  BOOL loaded;
  std::vector<std::string> kinds;  // the records compared
  // Compared whole with records(db_, kinds).
  std::string expected;
};

// The FALSE cases still expect the records read before the failure, so a failing load keeps its
// earlier records. The expected keys pad maker and number, as in 5 and 11 giving 00050011; 12345
// stays whole in 000512345, and a kind-0 preset's key carries both set numbers, as in
// 000500100020. 512 hex characters are kept, while 514 give an empty code.
const TableCase kTableCases[] = {
    {"CommentLinesAreSkippedWholeInMakersAndCutInCodes",
     {.makers = "// a comment\n@M|Alpha|5\nOne|VCR|10 // a model with a comment is a comment\nTwo|VCR|11\n",
      .codes = "@M|5\n@N|11\nPLAY|HEX|0a0b // the rest is cut\n// POWER|HEX|0c0d\n\n   \n"},
     TRUE, {"maker", "model", "code"},
     "maker 5 Alpha\nmodel 0 5/11 kind 1 Two key 00050011\ncode 5/11 PLAY HEX 0a0b\n"},
    {"AMakerLineWithoutANameLeavesItsModelsToTheMakerBefore",
     {.makers = "One|VCR|1\n@M|Alpha|5\nTwo|VCR|2\n@M||\nThree|DVD|3\n@M\nFour|VCR|4\n@M|Beta\nFive|VCR|5\n"},
     TRUE, {"maker", "model"},
     "maker 5 Alpha\nmaker 0 Beta\nmodel 0 5/2 kind 1 Two key 00050002\nmodel 1 5/3 kind 2 Three key 00050003\n"
     "model 2 5/4 kind 1 Four key 00050004\nmodel 3 0/5 kind 1 Five key 00000005\n"},
    {"AModelOfAnUnknownKindIsDroppedWithoutTakingAnAllIndex",
     {.makers = "@M|Alpha|5\nOdd|NOPE|1\n|VCR|2\nNone|\nFine|VCR|3\n"},
     TRUE, {"model"},
     "model 0 5/2 kind 1  key 00050002\nmodel 1 5/3 kind 1 Fine key 00050003\n"},
    {"KindZeroPresetsReferToTwoCodeSetsAndAreKeyedByTheirNumbers",
     {.makers = "@M|Alpha|5\nCombo|SET|3|Deck|VCR|10|Screen|TV|20\nBad|SET|4|Deck|VCR|10|Screen|NOPE|20\n"
                "Short|SET|5|Deck|VCR|10\nTen|VCR|12345\n"},
     TRUE, {"model", "set"},
     "model 0 5/3 kind 0 Combo key 000500100020\nmodel 1 5/12345 kind 1 Ten key 000512345\n"
     "set 0 10 kind 1 Deck\nset 0 20 kind 21 Screen\n"},
    {"FormatHeadersSetTheFormatValuesThatLaterHeadersKeep",
     {.codes = "@M|5|1\n@N|10|2a1b\nA|FMT|ff\n@N|11\nB|FMT|ee\n@F|3\nC|FMT|dd\n@G|4\nD|FMT|cc\n@M|6\nE|FMT|bb\n"
               "@N|12|zz\nF|FMT|aa\n"},
     TRUE, {"code"},
     "code 5/10 A FMT 011b2aff00\ncode 5/11 B FMT 011b2aee00\ncode 5/11 C FMT 031b2add00\n"
     "code 5/11 D FMT 030400cc00\ncode 6/11 E FMT 030400bb00\ncode 6/12 F FMT 030000aa00\n"},
    {"ExtraCodesFollowACommandAndSwitchItsMode",
     {.codes = "@M|5\n@N|10\nA|FMT|01\nA|x|02\nP|PAIR|0102\nP|PAIR|0304|0506\nH|HEX|0a|0b||0c\nF|FMT|01|02\n"},
     TRUE, {"code", "extra"},
     "code 5/10 A FMT+ 0000000100\ncode 5/10 P PAIR+ 0102\ncode 5/10 H HEX 0a\ncode 5/10 F FMT 0000000100\n"
     "extra 5/10 A FMT+ 0000000200\nextra 5/10 P PAIR+ 0304\nextra 5/10 H HEX 0b\nextra 5/10 H HEX \n"
     "extra 5/10 H HEX 0c\n"},
    {"AKnownCommandOnALineOfFewerThanThreeFieldsIsANewCode",
     {.codes = "@M|5\n@N|10\nK|HEX|0102\nK|HEX\nK\n"},
     TRUE, {"code", "extra"},
     "code 5/10 K HEX 0102\ncode 5/10 K HEX \ncode 5/10 K  \n"},
    {"CodeTextsThatAreNotWholeBytesGiveEmptyCodes",
     {.codes = "@M|5\n@N|10\nA|HEX|0a1b2\nB|HEX|0a1b\nC|HEX|0g\nD|HEX|" + std::string(514, 'a') + "\nE|HEX|" +
               std::string(512, 'b') + "\n"},
     TRUE, {"code"},
     "code 5/10 A HEX \ncode 5/10 B HEX 0a1b\ncode 5/10 C HEX \ncode 5/10 D HEX \ncode 5/10 E HEX " +
         std::string(512, 'b') + "\n"},
    {"RawBlocksGiveEntriesOfTheirHeadersMakerAndModel",
     {.rawCodes = "title line\n1|5|10|7|2\nOPEN|1|first|with more\n// a comment\nCLOSE|2|second\n3|6|11|0|0\n"
                  "STOP|3|third\n"},
     TRUE, {"code"},
     "code 5/10 OPEN   raw 1,7,2,1 first|with more\ncode 5/10 CLOSE   raw 1,7,2,2 second\n"
     "code 6/11 STOP   raw 3,0,0,3 third\n"},
    {"ARawHeaderWithAFieldMissingFailsTheLoad",
     {.rawCodes = "title\n1|5|10|7|1\nOPEN|1|first\n2|5|10||1\nCLOSE|2|second\n"},
     FALSE, {"code"}, "code 5/10 OPEN   raw 1,7,1,1 first\n"},
    {"ARawBlockCutShortFailsTheLoad",
     {.rawCodes = "title\n1|5|10|7|3\nOPEN|1|first\n"}, FALSE, {"code"}, "code 5/10 OPEN   raw 1,7,3,1 first\n"},
    {"AMissingTableFailsTheLoadAndKeepsWhatWasRead",
     {.makers = "@M|Alpha|5\n", .kindPairs = std::nullopt}, FALSE, {"maker"}, "maker 5 Alpha\n"},
    {"AMakersTableWhoseOnlyLineHasNoBreakKeepsIt",
     {.makers = "@M|Alpha|5", .codes = "@M|5\n@N|1\nA|HEX|01", .kindPairs = "// none", .rawCodes = "t\n1|5|1|0|1\nB|2|two",
      .unbroken = true},
     TRUE, {"maker", "code"}, "maker 5 Alpha\ncode 5/1 A HEX 01\ncode 5/1 B   raw 1,0,1,2 two\n"},
};

// Lets gtest print a failing case by its name.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// Combines the database fixture's load and db_ with the parameter.
class RcnTables : public RcnDatabaseTest, public testing::WithParamInterface<TableCase> {};

TEST_P(RcnTables, LoadGivesTheRecords) {
  const TableCase& c = GetParam();
  EXPECT_EQ(load(c.tables), c.loaded);
  // The records are checked even when the load failed, to show what was kept.
  EXPECT_EQ(records(db_, c.kinds), c.expected);
}

// Each case's name becomes its test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, RcnTables, testing::ValuesIn(kTableCases),
                         [](const auto& info) { return std::string(info.param.name); });

using RcnKindPairs = RcnDatabaseTest;

// Each case loads one preset made of a VCR set and a TV set with a different pairs text. In the
// expected texts only the first escaped break becomes a line break and only when it is not
// leading, everything after the third field is kept, the comment is cut leaving "Named ", and the
// reversed TV|VCR line is passed over in favour of the next line.
TEST_F(RcnKindPairs, APairsTextGivesTheDeviceTextOfPresetsOfThosePairsOfKinds) {
  struct Case {
    const char* pairs;
    BOOL loaded;
    const char* text;  // of a preset of a VCR set and a TV set; null: none
  };
  const Case cases[] = {
      {"VCR|TV|Recorder\\nand TV|more\n", TRUE, "Recorder\nand TV|more"},
      {"TV|VCR|Reversed\nVCR|TV|Second\\n\\nline\n", TRUE, "Second\n\\nline"},
      {"VCR|TV|\\nAt the start\n", TRUE, "\\nAt the start"},
      {"VCR\n|TV|No first name\nVCR|TV|Named // comment\n", TRUE, "Named "},
      {"DVD|TV|Other kinds\n", TRUE, nullptr},
      {"VCR|TV|Kept\nVCR|NOPE|Unknown\n", FALSE, "Kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    EXPECT_EQ(load({.makers = "@M|Alpha|5\nCombo|SET|1|Deck|VCR|10|Screen|TV|20\n", .kindPairs = c.pairs}), c.loaded);
    // Starting from "stale" shows that the call leaves the text empty when it finds none.
    std::u16string text = u"stale";
    // True only when the pairs text gives a device text for this preset.
    EXPECT_EQ(db_.tlxRcnGetDeviceText(1, 1, 0, text), c.text != nullptr);
    EXPECT_EQ(utf8(text), c.text ? c.text : "");
  }
}

using RcnLoad = RcnDatabaseTest;

// The first load has no module at all. The second has the four region tables but a section text
// without a separator, and it must still fail and leave the maker list empty.
TEST_F(RcnLoad, FailsWithoutAResourceHandleOrTheTextsThatGiveTheTablesTheirStructure) {
  EXPECT_FALSE(db_.tlxRcnLoad());  // no module is the resource handle

  tlx::resources::ModuleBuilder builder;
  builder.String(21081, kSection);  // no separator
  for (UINT id : {20862u, 20863u, 21128u, 20864u}) builder.Resource("TLXPC_RCN_SET_FILE", id, packTable("@M|A|1", false));
  mfc_test::FixtureModule module(builder);
  EXPECT_FALSE(db_.tlxRcnLoad());
  EXPECT_TRUE(db_.pGetMakerList().empty());
}

}  // namespace
