// What the wizard decides without a window, as tables: the start-up
// decision, the connect dialog's place, the map of pages walked as a user
// walks it and rule by rule, the network and model tests, the common
// answers, and where the common page puts its texts and images.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mfc/controls.h"
#include "mfc/wnd.h"
#include "wizard/page_graph.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_interface_rules.h"
#include "wizard/wizard_layout.h"

namespace {

// --- The start-up decision ---

enum class Ctrl { kNone, kLeft, kRight };

// One row of the start-up table: whether a file name is set, which Ctrl key is down, the
// auto-connect setting, the history size and the decision expected.
struct StartUpCase {
  bool file;
  Ctrl ctrl;
  bool autoConnect;
  int history;
  EWzdStartUp expected;
};

// As the rows read: with a file set, any Ctrl key or auto-connect plays the file, e.g. {true,
// kNone, true, 0} gives kPlayFile. Without either, or without a file, an empty history shows the
// dialog and the wizard. With a history of 2, a Ctrl key or auto-connect connects, and neither
// shows only the dialog.
TEST(WizardStartUp, TruthTable) {
  using E = EWzdStartUp;
  const StartUpCase cases[] = {
      {false, Ctrl::kNone, false, 0, E::kShowDialogAndWizard},
      {false, Ctrl::kNone, false, 2, E::kShowDialog},
      {false, Ctrl::kNone, true, 0, E::kShowDialogAndWizard},
      {false, Ctrl::kNone, true, 2, E::kConnect},
      {false, Ctrl::kLeft, false, 0, E::kShowDialogAndWizard},
      {false, Ctrl::kLeft, false, 2, E::kConnect},
      {false, Ctrl::kLeft, true, 0, E::kShowDialogAndWizard},
      {false, Ctrl::kLeft, true, 2, E::kConnect},
      {false, Ctrl::kRight, false, 0, E::kShowDialogAndWizard},
      {false, Ctrl::kRight, false, 2, E::kConnect},
      {false, Ctrl::kRight, true, 0, E::kShowDialogAndWizard},
      {false, Ctrl::kRight, true, 2, E::kConnect},
      {true, Ctrl::kNone, false, 0, E::kShowDialogAndWizard},
      {true, Ctrl::kNone, false, 2, E::kShowDialog},
      {true, Ctrl::kNone, true, 0, E::kPlayFile},
      {true, Ctrl::kNone, true, 2, E::kPlayFile},
      {true, Ctrl::kLeft, false, 0, E::kPlayFile},
      {true, Ctrl::kLeft, false, 2, E::kPlayFile},
      {true, Ctrl::kLeft, true, 0, E::kPlayFile},
      {true, Ctrl::kLeft, true, 2, E::kPlayFile},
      {true, Ctrl::kRight, false, 0, E::kPlayFile},
      {true, Ctrl::kRight, false, 2, E::kPlayFile},
      {true, Ctrl::kRight, true, 0, E::kPlayFile},
      {true, Ctrl::kRight, true, 2, E::kPlayFile},
  };
  for (const StartUpCase& c : cases) {
    SWzdStartUpFacts facts;
    facts.bFileNameSet = c.file;
    facts.nHistorySize = c.history;
    // The enum lets at most one of the two keys be down in a case.
    facts.leftControlDown = [&c] { return c.ctrl == Ctrl::kLeft; };
    facts.rightControlDown = [&c] { return c.ctrl == Ctrl::kRight; };
    facts.autoConnect = [&c] { return c.autoConnect; };
    EXPECT_EQ(TlxPcWzdDecideStartUp(facts), c.expected)
        << "file " << c.file << " ctrl " << static_cast<int>(c.ctrl) << " auto " << c.autoConnect << " history "
        << c.history;
  }
}

// The test asks the left key, then the right one, then the setting, each
// only when needed, and not at all when neither a file nor a history
// needs it.
TEST(WizardStartUp, TheTestAsksInOrderAndOnlyAsFarAsNeeded) {
  // `asked` holds the letters of the callbacks in the order they must be called, e.g. "LR" when
  // the left key is up and the right one down, so the setting is never read.
  struct Case {
    bool file;
    int history;
    bool left, right, autoConnect;
    std::string asked;
  } cases[] = {
      {true, 0, true, true, true, "L"},
      {true, 0, false, true, true, "LR"},
      {true, 0, false, false, true, "LRA"},
      {false, 0, true, true, true, ""},
      {false, 3, false, false, false, "LRA"},
      // A file and a history with the test failing: asked for each.
      {true, 3, false, false, false, "LRALRA"},
  };
  for (const Case& c : cases) {
    std::string asked;
    SWzdStartUpFacts facts;
    facts.bFileNameSet = c.file;
    facts.nHistorySize = c.history;
    // Each callback appends its letter before answering, so `asked` records both the order and the
    // number of calls.
    facts.leftControlDown = [&] { asked += 'L'; return c.left; };
    facts.rightControlDown = [&] { asked += 'R'; return c.right; };
    facts.autoConnect = [&] { asked += 'A'; return c.autoConnect; };
    TlxPcWzdDecideStartUp(facts);
    EXPECT_EQ(asked, c.asked) << "file " << c.file << " history " << c.history;
  }
}

// --- The connect dialog's place ---

TEST(WizardConnectDialogPlace, TheListFitsTheRoomAboveItsAnchor) {
  // As the rows read: 32 pixels a row (3 rows give 96), at most 320 (10, 11 and 12 rows all give
  // 320), and none for zero or negative counts. The room above the anchor limits it: top 120 holds
  // one row, tops 70 to 101 none, 102 one again, while tops below 70 get the full 96.
  struct Case {
    int rows, top, height;
  } cases[] = {
      {12, 500, 320}, {3, 500, 96},
      {3, 120, 32},
      // Anchored in the top band: the room reckoned unsigned is huge.
      {3, 50, 96}, {3, 69, 96},
      {3, 70, 0}, {3, 101, 0}, {3, 102, 32},
      {0, 500, 0}, {-1, 500, 0}, {10, 500, 320}, {11, 500, 320},
  };
  for (const auto& c : cases) {
    // The anchor's top comes first, the row count second.
    EXPECT_EQ(TlxPcWzdConnectListHeight(c.top, c.rows), c.height) << c.rows << " rows, top " << c.top;
  }
}

// The window: one pixel left of the anchor, 289 wide, the list and 36
// pixels below it, ending on the anchor's top (screen coordinates, which may
// differ from the client ones the room is reckoned in); moved only as far as
// it takes to lie wholly on the screen.
TEST(WizardConnectDialogPlace, TheWindowSitsOnItsAnchorWhollyOnTheScreen) {
  const RECT screen{0, 0, 1600, 1000};
  // Traced for "inside": left 300 - 1 = 299, right 299 + 289 = 588, bottom on the anchor's top
  // 700, top 700 - (96 + 36) = 568. Past the right edge the right side is pulled back to 1600 and
  // the left follows to 1311; on a screen smaller than the window the top-left corner is kept on
  // the screen and the rest overhangs.
  struct Case {
    const char* what;
    RECT anchor;
    RECT screen;
    RECT placed;
  } cases[] = {
      {"inside", {300, 700, 400, 740}, screen, {299, 568, 588, 700}},
      {"a full-screen bar past the left edge", {-2, 958, 1602, 1000}, screen, {0, 826, 289, 958}},
      {"past the right edge", {1500, 700, 1700, 740}, screen, {1311, 568, 1600, 700}},
      {"above the top", {300, 100, 400, 140}, screen, {299, 0, 588, 132}},
      {"below the bottom", {300, 1100, 400, 1140}, screen, {299, 868, 588, 1000}},
      {"a screen away from the origin", {-2, 958, 1602, 1000}, {100, 50, 1700, 1050}, {100, 826, 389, 958}},
      {"a screen smaller than the window", {-2, 90, 200, 130}, {0, 0, 200, 100}, {0, 0, 289, 132}},
  };
  for (const auto& c : cases) {
    // The room is reckoned from the client top 500, so 3 rows always give a 96-pixel list and a
    // window 132 high, whatever the anchor's screen place.
    const RECT placed = TlxPcWzdPlaceConnectDialog(500, c.anchor, 3, c.screen);
    EXPECT_EQ(CRect(placed), CRect(c.placed)) << c.what;
  }
}

// --- The map of pages ---

// A user's walk through the map: each page keeps its targets and its input
// as the page object would, and the record is shared.
class Walk {
 public:
  // Every page starts from its table row's initial targets, which the rules may then change.
  Walk() {
    for (const SWzdPageRow& row : TlxPcWzdPageTable()) targets_[row.nPageId] = TlxPcWzdInitialTargets(row);
  }
  // The shared record the rules read and write across pages.
  STLXPC_WIZARD_INFO info;
  // The map creates a default input for a page on its first use.
  SWzdPageInput& Input(int page) { return inputs_[static_cast<UINT>(page)]; }
  SWzdPageTargets& Targets(int page) { return targets_[static_cast<UINT>(page)]; }

  // A page not on screen is asked with FALSE, which makes it answer the empty SWzdAnswer.
  SWzdAnswer Answer(int page, UINT button, bool visible = true) {
    return TlxPcWzdPageAnswer(static_cast<UINT>(page), button, visible ? TRUE : FALSE,
                              SWzdRuleState{info, Targets(page), Input(page)});
  }
  // Presses `button` on `page` and returns the value it leads to.
  int Press(int page, UINT button) {
    const SWzdAnswer answer = Answer(page, button);
    // A non-value answer fails the test, but its nValue is still returned.
    EXPECT_EQ(answer.eKind, SWzdAnswer::kValue) << page;
    return answer.nValue;
  }
  // Presses Next from page to page; the pages visited, the first included.
  std::vector<int> NextFrom(int page, int until) {
    std::vector<int> visited{page};
    while (page != until && page > 0 && visited.size() < 40) visited.push_back(page = Press(page, IDC_WZD_NEXT));
    return visited;
  }

 private:
  // Kept per page so that a rule that changes a page's targets is seen by later presses on it.
  std::map<UINT, SWzdPageTargets> targets_;
  std::map<UINT, SWzdPageInput> inputs_;
};

BASESETINFO LineBase(const char16_t* model, bool tv, int netInfo = 0) {
  BASESETINFO base;
  base.strBaseModelName = model;
  base.nNetInfo = netInfo;
  for (BASESETINFO_LINE& line : base.stLineInfo) line = BASESETINFO_LINE{};
  base.stLineInfo[0].nType = tv ? 0 : 1;
  base.stLineInfo[0].nBLI = 0;
  return base;
}

// HX-R20 found on page 03 makes the base kind OTHER, and a net test result of 0 leads from page 15
// to page 13.
TEST(WizardPageGraph, AFirstRunWithTheEasyRegistrationGoesThroughTheRemoteSearch) {
  Walk walk;
  walk.info.stBaseSetInfo = LineBase(u"HX-R20", true);
  walk.Input(WZD_PAGE_03).foundModels = {u"HX-R20"};
  walk.Input(WZD_PAGE_15).nNetTestResult = 0;
  EXPECT_EQ(walk.NextFrom(WZD_PAGE_01, WZD_PAGE_13),
            (std::vector<int>{WZD_PAGE_01, WZD_PAGE_02, WZD_PAGE_03, WZD_PAGE_04, WZD_PAGE_05, WZD_PAGE_06,
                              WZD_PAGE_07, WZD_PAGE_08, WZD_PAGE_09, WZD_PAGE_10, WZD_PAGE_11, WZD_PAGE_12,
                              WZD_PAGE_15, WZD_PAGE_13}));
  EXPECT_EQ(walk.info.nBaseKind, WZD_BASE_KIND_OTHER);
  EXPECT_EQ(walk.info.nRegistWay, WZD_REGIST_AUTO);
  EXPECT_EQ(walk.info.nRegistByFile, 0);
  EXPECT_EQ(walk.info.nRemoconWay, WZD_REMOCON_SEARCH);
  EXPECT_EQ(walk.info.nRemoconResult, WZD_REMOCON_RESULT_SEARCH);
  EXPECT_EQ(walk.Press(WZD_PAGE_13, IDC_WZD_NEXT), WZD_FINISH);
  // The outside-access test failed: page 14, which finishes.
  walk.Input(WZD_PAGE_15).nNetTestResult = -2;
  EXPECT_EQ(walk.Press(WZD_PAGE_15, IDC_WZD_NEXT), WZD_PAGE_14);
  EXPECT_EQ(walk.Press(WZD_PAGE_14, IDC_WZD_NEXT), WZD_FINISH);
}

// Checking page 04 chooses registration by file: 04, 32, 33, then 06 for a TV line and 07
// otherwise.
TEST(WizardPageGraph, RegistrationByFileSkipsTheEasyRegistration) {
  for (const bool tv : {true, false}) {
    Walk walk;
    walk.info.stBaseSetInfo = LineBase(u"HX-KT20", tv);
    walk.Input(WZD_PAGE_04).bChecked = TRUE;
    const int afterFile = tv ? WZD_PAGE_06 : WZD_PAGE_07;
    EXPECT_EQ(walk.NextFrom(WZD_PAGE_04, afterFile),
              (std::vector<int>{WZD_PAGE_04, WZD_PAGE_32, WZD_PAGE_33, afterFile}));
    EXPECT_EQ(walk.info.nRegistWay, WZD_REGIST_FILE);
    EXPECT_EQ(walk.info.nRegistByFile, 1);
    // The remote set-up is the manual choice.
    EXPECT_EQ(walk.Press(WZD_PAGE_07, IDC_WZD_NEXT), WZD_PAGE_51);
    EXPECT_EQ(walk.info.nRemoconWay, WZD_REMOCON_MANUAL);
  }
}

// HX-R1 is not of a supported family, so pages 05, 33 and 62 all lead to page 41, whose Back
// returns to 05.
TEST(WizardPageGraph, AnUnsupportedFamilyEndsAtPage41) {
  Walk walk;
  walk.info.stBaseSetInfo = LineBase(u"HX-R1", true);
  EXPECT_EQ(walk.Press(WZD_PAGE_05, IDC_WZD_NEXT), WZD_PAGE_41);
  EXPECT_EQ(walk.Press(WZD_PAGE_33, IDC_WZD_NEXT), WZD_PAGE_41);
  EXPECT_EQ(walk.Press(WZD_PAGE_62, IDC_WZD_NEXT), WZD_PAGE_41);
  EXPECT_EQ(walk.Press(WZD_PAGE_41, IDC_WZD_NEXT), WZD_FINISH);
  EXPECT_EQ(walk.Press(WZD_PAGE_41, IDC_WZD_BACK), WZD_PAGE_05);
}

// Net info 0x0C is a limited network, so page 05 leads through 63, 61 and 62 before the line's
// page.
TEST(WizardPageGraph, ALimitedNetworkGoesThroughItsPagesAndBackFromTheAreaPage) {
  for (const bool tv : {true, false}) {
    Walk walk;
    walk.info.stBaseSetInfo = LineBase(u"HX-R10", tv, 0x0C);
    const int afterNetwork = tv ? WZD_PAGE_06 : WZD_PAGE_07;
    EXPECT_EQ(walk.NextFrom(WZD_PAGE_05, afterNetwork),
              (std::vector<int>{WZD_PAGE_05, WZD_PAGE_63, WZD_PAGE_61, WZD_PAGE_62, afterNetwork}));
    EXPECT_EQ(walk.info.nLimitedNetwork, 1);
    EXPECT_TRUE(walk.Input(WZD_PAGE_61).bNextUsed);
    EXPECT_EQ(walk.Press(afterNetwork, IDC_WZD_BACK), WZD_PAGE_62) << tv;
  }
}

// Page 07's second button clears the remote set-up, then ends at 13 for a file registration and
// goes to the net test page 15 otherwise.
TEST(WizardPageGraph, SkippingTheRemoteSetUpOfAFileRegistrationEnds) {
  Walk walk;
  walk.info.stBaseSetInfo = LineBase(u"HX-R20", true);
  walk.info.nRegistByFile = 1;
  walk.info.nRemoconWay = WZD_REMOCON_SEARCH;
  walk.info.nRemoconResult = WZD_REMOCON_RESULT_SEARCH;
  EXPECT_EQ(walk.Press(WZD_PAGE_07, IDC_WZD_SECOND), WZD_PAGE_13);
  EXPECT_EQ(walk.info.nRemoconWay, WZD_REMOCON_NONE);
  EXPECT_EQ(walk.info.nRemoconResult, WZD_REMOCON_RESULT_SKIPPED);
  walk.info.nRegistByFile = 0;
  EXPECT_EQ(walk.Press(WZD_PAGE_07, IDC_WZD_SECOND), WZD_PAGE_15);
}

// As the rows read, the kind is FIRST only when models were found and all of them are HX-R1 or
// HX-Z11; any other model, or none, gives OTHER.
TEST(WizardPageRules, Page03TellsTheFirstModelsFromTheirSuccessors) {
  const struct {
    std::vector<CString> models;
    int kind;
  } cases[] = {
      {{}, WZD_BASE_KIND_OTHER},
      {{u"HX-R1"}, WZD_BASE_KIND_FIRST},
      {{u"HX-Z11"}, WZD_BASE_KIND_FIRST},
      {{u"HX-R1", u"HX-Z11"}, WZD_BASE_KIND_FIRST},
      // "HX-R1" begins "HX-R10", which is of a supported family.
      {{u"HX-R10"}, WZD_BASE_KIND_OTHER},
      {{u"HX-R1", u"HX-R10"}, WZD_BASE_KIND_OTHER},
      {{u"HX-R1", u"HX-KT20"}, WZD_BASE_KIND_OTHER},
      {{u"HX-R1", u"Other"}, WZD_BASE_KIND_OTHER},
  };
  for (const auto& c : cases) {
    Walk walk;
    walk.Input(WZD_PAGE_03).foundModels = c.models;
    EXPECT_EQ(walk.Press(WZD_PAGE_03, IDC_WZD_NEXT), WZD_PAGE_04);
    EXPECT_EQ(walk.info.nBaseKind, c.kind) << c.models.size();
    // Only Next looks at the search.
    Walk back;
    back.Input(WZD_PAGE_03).foundModels = c.models;
    back.Press(WZD_PAGE_03, IDC_WZD_BACK);
    EXPECT_EQ(back.info.nBaseKind, WZD_BASE_KIND_UNKNOWN);
  }
}

// Help leads to 36016 for the FIRST kind and to 36005 for the others. Next: an unsupported family
// goes to 41; a limited pattern (0x0C, or 0x03 on a non-TV line) to 63 with the flag kept; any
// other net info clears the flag and goes to 06 on a TV line or 07 otherwise. Every case clears
// nRegistByFile.
TEST(WizardPageRules, Page05HelpAndItsFourWayNext) {
  for (const auto& [kind, help] : {std::pair{WZD_BASE_KIND_FIRST, 36016}, {WZD_BASE_KIND_OTHER, 36005},
                                   {WZD_BASE_KIND_UNKNOWN, 36005}}) {
    Walk walk;
    walk.info.nBaseKind = kind;
    EXPECT_EQ(walk.Press(WZD_PAGE_05, IDC_WZD_HELP), help) << kind;
  }
  const struct {
    const char16_t* model;
    bool tv;
    int netInfo;
    int next;
    int limited;  // the flag afterwards; the case starts with 1
  } cases[] = {
      {u"HX-R1", true, 0x0C, WZD_PAGE_41, 1},  // an unsupported family leaves the flag alone
      {u"HX-R20", true, 0x0C, WZD_PAGE_63, 1},
      {u"HX-R20", false, 0x03, WZD_PAGE_63, 1},
      {u"HX-R20", true, 0x4C, WZD_PAGE_06, 0},  // the pattern with bit 6 is not limited
      {u"HX-R20", false, 0x00, WZD_PAGE_07, 0},
  };
  for (const auto& c : cases) {
    Walk walk;
    walk.info.stBaseSetInfo = LineBase(c.model, c.tv, c.netInfo);
    // Both flags start at 1 so that a clearing shows in the checks.
    walk.info.nLimitedNetwork = 1;
    walk.info.nRegistByFile = 1;
    EXPECT_EQ(walk.Press(WZD_PAGE_05, IDC_WZD_NEXT), c.next);
    EXPECT_EQ(walk.info.nLimitedNetwork, c.limited) << c.next;
    EXPECT_EQ(walk.info.nRegistByFile, 0);
  }
}

// Back from page 06: a file registration always returns to 33. The automatic one returns to 62
// only when the limited flag is 1 and the net info shows the pattern (0x0C, 0x03, 0x4F); 0x05 with
// the flag, or 0x0C without it, returns to 05.
TEST(WizardPageRules, Page06BackMatrix) {
  const struct {
    int way, netInfo, limited, back;
  } cases[] = {
      {WZD_REGIST_FILE, 0x00, 0, WZD_PAGE_33}, {WZD_REGIST_FILE, 0x0C, 1, WZD_PAGE_33},
      {WZD_REGIST_FILE, 0x03, 0, WZD_PAGE_33}, {WZD_REGIST_AUTO, 0x00, 0, WZD_PAGE_05},
      {WZD_REGIST_AUTO, 0x00, 1, WZD_PAGE_05}, {WZD_REGIST_AUTO, 0x0C, 0, WZD_PAGE_05},
      {WZD_REGIST_AUTO, 0x0C, 1, WZD_PAGE_62}, {WZD_REGIST_AUTO, 0x03, 1, WZD_PAGE_62},
      {WZD_REGIST_AUTO, 0x4F, 1, WZD_PAGE_62}, {WZD_REGIST_AUTO, 0x05, 1, WZD_PAGE_05},
  };
  for (const auto& c : cases) {
    Walk walk;
    walk.info.nRegistWay = c.way;
    walk.info.stBaseSetInfo.nNetInfo = c.netInfo;
    walk.info.nLimitedNetwork = c.limited;
    EXPECT_EQ(walk.Press(WZD_PAGE_06, IDC_WZD_BACK), c.back) << c.way << " " << c.netInfo << " " << c.limited;
  }
}

// Next chooses by the registration way: automatic goes to 08 with the search, file to 51 with the
// manual choice.
TEST(WizardPageRules, Page07NextBackAndSkip) {
  for (const auto& [way, next, remoteWay] : {std::tuple{WZD_REGIST_AUTO, WZD_PAGE_08, WZD_REMOCON_SEARCH},
                                             {WZD_REGIST_FILE, WZD_PAGE_51, WZD_REMOCON_MANUAL}}) {
    Walk walk;
    walk.info.nRegistWay = way;
    EXPECT_EQ(walk.Press(WZD_PAGE_07, IDC_WZD_NEXT), next);
    EXPECT_EQ(walk.info.nRemoconWay, remoteWay);
  }
  // Back from 07: a TV line returns to 06 either way; otherwise a file registration returns to 33,
  // and the automatic one to 62 only with the limited flag and the pattern, else to 05.
  const struct {
    int way;
    bool tv;
    int netInfo, limited, back;
  } backs[] = {
      {WZD_REGIST_FILE, true, 0, 0, WZD_PAGE_06},   {WZD_REGIST_FILE, false, 0x0C, 1, WZD_PAGE_33},
      {WZD_REGIST_AUTO, true, 0x0C, 1, WZD_PAGE_06}, {WZD_REGIST_AUTO, false, 0x0C, 1, WZD_PAGE_62},
      {WZD_REGIST_AUTO, false, 0x0C, 0, WZD_PAGE_05}, {WZD_REGIST_AUTO, false, 0x00, 1, WZD_PAGE_05},
  };
  for (const auto& c : backs) {
    Walk walk;
    walk.info.nRegistWay = c.way;
    walk.info.stBaseSetInfo = LineBase(u"HX-R20", c.tv, c.netInfo);
    walk.info.nLimitedNetwork = c.limited;
    EXPECT_EQ(walk.Press(WZD_PAGE_07, IDC_WZD_BACK), c.back) << c.way << " " << c.tv << " " << c.netInfo;
  }
}

// A checked page 04 means registration by file (page 32); a checked page 08 means the manual
// remote choice (page 51).
TEST(WizardPageRules, CheckBoxesOfPages04And08) {
  for (const BOOL checked : {FALSE, TRUE}) {
    Walk walk;
    walk.Input(WZD_PAGE_04).bChecked = checked;
    walk.Input(WZD_PAGE_08).bChecked = checked;
    EXPECT_EQ(walk.Press(WZD_PAGE_04, IDC_WZD_NEXT), checked ? WZD_PAGE_32 : WZD_PAGE_05);
    EXPECT_EQ(walk.info.nRegistWay, checked ? WZD_REGIST_FILE : WZD_REGIST_AUTO);
    EXPECT_EQ(walk.Press(WZD_PAGE_08, IDC_WZD_NEXT), checked ? WZD_PAGE_51 : WZD_PAGE_09);
    EXPECT_EQ(walk.info.nRemoconWay, checked ? WZD_REMOCON_MANUAL : WZD_REMOCON_SEARCH);
  }
}

// Next records the search as the remote result and goes on to 12; the second button records it
// skipped and goes to the net test page 15.
TEST(WizardPageRules, Page11NextAndSkip) {
  Walk walk;
  EXPECT_EQ(walk.Press(WZD_PAGE_11, IDC_WZD_NEXT), WZD_PAGE_12);
  EXPECT_EQ(walk.info.nRemoconResult, WZD_REMOCON_RESULT_SEARCH);
  EXPECT_EQ(walk.Press(WZD_PAGE_11, IDC_WZD_SECOND), WZD_PAGE_15);
  EXPECT_EQ(walk.info.nRemoconResult, WZD_REMOCON_RESULT_SKIPPED);
}

// Back returns to 15; Next finishes and marks the browser opened, after which the page answers
// nothing to any button.
TEST(WizardPageRules, Page14OpensOnceAndThenStays) {
  Walk walk;
  EXPECT_EQ(walk.Press(WZD_PAGE_14, IDC_WZD_BACK), WZD_PAGE_15);
  EXPECT_EQ(walk.Press(WZD_PAGE_14, IDC_WZD_NEXT), WZD_FINISH);
  EXPECT_TRUE(walk.Input(WZD_PAGE_14).bBrowserOpened);
  for (const UINT button : {IDC_WZD_NEXT, IDC_WZD_BACK, IDC_WZD_HELP, IDC_WZD_CANCEL}) {
    EXPECT_EQ(walk.Answer(WZD_PAGE_14, button), SWzdAnswer{}) << button;
  }
}

// Next goes to 13 only on result 0; -2 and 1 both go to 14.
TEST(WizardPageRules, Page15ResultAndBackCascade) {
  for (const auto& [result, next] : {std::pair{0, WZD_PAGE_13}, {-2, WZD_PAGE_14}, {1, WZD_PAGE_14}}) {
    Walk walk;
    walk.Input(WZD_PAGE_15).nNetTestResult = result;
    EXPECT_EQ(walk.Press(WZD_PAGE_15, IDC_WZD_NEXT), next) << result;
  }
  // The result is looked at before the way: a search result returns to 12 even with the manual
  // way, and a manual result returns to 54. When skipped, the search way returns to 11, the manual
  // way to 53, and no way to 53 only when the second maker choice is 0; WZD_CHOICE_NONE and 5 both
  // return to 07.
  const struct {
    int remoteResult, remoteWay, manualMaker2, back;
  } cases[] = {
      {WZD_REMOCON_RESULT_SEARCH, WZD_REMOCON_MANUAL, 0, WZD_PAGE_12},
      {WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_SEARCH, 0, WZD_PAGE_11},
      {WZD_REMOCON_RESULT_MANUAL, WZD_REMOCON_NONE, 0, WZD_PAGE_54},
      {WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_MANUAL, 0, WZD_PAGE_53},
      {WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_NONE, WZD_CHOICE_NONE, WZD_PAGE_07},
      {WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_NONE, 5, WZD_PAGE_07},
      {WZD_REMOCON_RESULT_SKIPPED, WZD_REMOCON_NONE, 0, WZD_PAGE_53},
  };
  for (const auto& c : cases) {
    Walk walk;
    walk.info.nRemoconResult = c.remoteResult;
    walk.info.nRemoconWay = c.remoteWay;
    walk.info.nRemoconChoice[WZD_CHOICE_MANUAL_MAKER2] = c.manualMaker2;
    EXPECT_EQ(walk.Press(WZD_PAGE_15, IDC_WZD_BACK), c.back) << c.remoteResult << " " << c.remoteWay;
  }
}

// Selection 0 on page 51 leads to 53 and resets the way to none; selection 4 leads to 52 and keeps
// the manual way.
TEST(WizardPageRules, ManualChoicePages51To54) {
  for (const auto& [selection, next, way] :
       {std::tuple{0, WZD_PAGE_53, WZD_REMOCON_NONE}, {4, WZD_PAGE_52, WZD_REMOCON_MANUAL}}) {
    Walk walk;
    walk.info.nRemoconWay = WZD_REMOCON_MANUAL;
    walk.Input(WZD_PAGE_51).nSelection = selection;
    EXPECT_EQ(walk.Press(WZD_PAGE_51, IDC_WZD_NEXT), next);
    EXPECT_EQ(walk.info.nRemoconWay, way);
  }
  // Back from 51 follows the registration way: 08 when automatic, 07 by file.
  for (const auto& [way, back] : {std::pair{WZD_REGIST_AUTO, WZD_PAGE_08}, {WZD_REGIST_FILE, WZD_PAGE_07}}) {
    Walk walk;
    walk.info.nRegistWay = way;
    EXPECT_EQ(walk.Press(WZD_PAGE_51, IDC_WZD_BACK), back);
  }

  // On page 53, Next with selection 3 leads to 54 and records the manual result; selection 0, or
  // the second button, records the remote set-up skipped and goes to 13 for a file registration
  // and to 15 otherwise.
  const struct {
    int selection;
    UINT button;
    int byFile, next, result;
  } page53[] = {
      {3, IDC_WZD_NEXT, 0, WZD_PAGE_54, WZD_REMOCON_RESULT_MANUAL},
      {0, IDC_WZD_NEXT, 0, WZD_PAGE_15, WZD_REMOCON_RESULT_SKIPPED},
      {0, IDC_WZD_NEXT, 1, WZD_PAGE_13, WZD_REMOCON_RESULT_SKIPPED},
      {3, IDC_WZD_SECOND, 0, WZD_PAGE_15, WZD_REMOCON_RESULT_SKIPPED},
      {3, IDC_WZD_SECOND, 1, WZD_PAGE_13, WZD_REMOCON_RESULT_SKIPPED},
  };
  for (const auto& c : page53) {
    Walk walk;
    walk.info.nRegistByFile = c.byFile;
    walk.info.nRemoconResult = WZD_REMOCON_RESULT_SEARCH;
    walk.Input(WZD_PAGE_53).nSelection = c.selection;
    EXPECT_EQ(walk.Press(WZD_PAGE_53, c.button), c.next) << c.selection << " " << c.button;
    EXPECT_EQ(walk.info.nRemoconResult, c.result);
  }
  // Back from 53 returns to 51 only when the first maker choice is 0, and to 52 for
  // WZD_CHOICE_NONE or any other value.
  for (const auto& [maker1, back] : {std::pair{0, WZD_PAGE_51}, {WZD_CHOICE_NONE, WZD_PAGE_52}, {7, WZD_PAGE_52}}) {
    Walk walk;
    walk.info.nRemoconChoice[WZD_CHOICE_MANUAL_MAKER1] = maker1;
    EXPECT_EQ(walk.Press(WZD_PAGE_53, IDC_WZD_BACK), back) << maker1;
  }
  for (const auto& [byFile, next] : {std::pair{0, WZD_PAGE_15}, {1, WZD_PAGE_13}}) {
    Walk walk;
    walk.info.nRegistByFile = byFile;
    EXPECT_EQ(walk.Press(WZD_PAGE_54, IDC_WZD_NEXT), next);
  }
}

// Pages 13 and 41 finish at once on either cancel button, but only while on screen; page 14 still
// asks before cancelling.
TEST(WizardPageRules, EndPagesFinishOnCancelWithoutAsking) {
  for (const int page : {WZD_PAGE_13, WZD_PAGE_41}) {
    for (const UINT cancel : {IDC_WZD_FRAME_CANCEL, IDC_WZD_CANCEL}) {
      Walk walk;
      EXPECT_EQ(walk.Answer(page, cancel), (SWzdAnswer{SWzdAnswer::kValue, WZD_FINISH})) << page << " " << cancel;
      EXPECT_EQ(walk.Answer(page, cancel, false), SWzdAnswer{}) << "not on screen";
    }
  }
  Walk walk;
  EXPECT_EQ(walk.Answer(WZD_PAGE_14, IDC_WZD_CANCEL).eKind, SWzdAnswer::kAskCancel);
}

// The common rule: Next and the second button both lead to the first target, Back to the second,
// Help to the third; both cancel buttons ask and stay, and any other button only stays.
TEST(WizardPageRules, CommonAnswers) {
  const SWzdPageTargets targets{30009, 30007, 36042};
  const struct {
    UINT button;
    SWzdAnswer answer;
  } cases[] = {
      {IDC_WZD_NEXT, {SWzdAnswer::kValue, 30009}},
      {IDC_WZD_SECOND, {SWzdAnswer::kValue, 30009}},
      {IDC_WZD_BACK, {SWzdAnswer::kValue, 30007}},
      {IDC_WZD_HELP, {SWzdAnswer::kValue, 36042}},
      {IDC_WZD_FRAME_CANCEL, {SWzdAnswer::kAskCancel, WZD_STAY}},
      {IDC_WZD_CANCEL, {SWzdAnswer::kAskCancel, WZD_STAY}},
      // The close button reaches a page as Cancel: on its own it is nothing.
      {IDC_WZD_CLOSE, {SWzdAnswer::kValue, WZD_STAY}},
      {IDOK, {SWzdAnswer::kValue, WZD_STAY}},
  };
  for (const auto& c : cases) EXPECT_EQ(TlxPcWzdCommonAnswer(c.button, targets), c.answer) << c.button;

  // A page that is not on screen answers nothing to anything, a page
  // without a rule answers as above.
  Walk walk;
  for (const auto& c : cases) {
    EXPECT_EQ(walk.Answer(WZD_PAGE_02, c.button, false), SWzdAnswer{}) << c.button;
    EXPECT_EQ(walk.Answer(WZD_PAGE_05, c.button, false), SWzdAnswer{}) << c.button;
  }
  // Page 02 has no rule of its own, so its table targets give 01 for Back and 36002 for Help.
  EXPECT_EQ(walk.Answer(WZD_PAGE_02, IDC_WZD_BACK), (SWzdAnswer{SWzdAnswer::kValue, WZD_PAGE_01}));
  EXPECT_EQ(walk.Answer(WZD_PAGE_02, IDC_WZD_HELP), (SWzdAnswer{SWzdAnswer::kValue, 36002}));
  EXPECT_EQ(walk.Answer(WZD_PAGE_01, IDC_WZD_BACK), SWzdAnswer{}) << "the first page has nothing behind it";
}

// As the rows read: the pattern holds when bits 0 and 1 are both set or bits 2 and 3 are both set
// (0x03, 0x0C, 0x0F), never for one bit of a pair (0x05, 0x0A, 0x46). A pattern counts as limited
// only with bit 6 clear, and as ready for page 61 only with it set, e.g. 0x0C limited and 0x4C
// ready.
TEST(WizardNetworkAndModels, Predicates) {
  const struct {
    int netInfo;
    bool pattern, limited, ready61;
  } cases[] = {
      {0x00, false, false, false}, {0x01, false, false, false}, {0x02, false, false, false},
      {0x03, true, true, false},   {0x04, false, false, false}, {0x08, false, false, false},
      {0x0C, true, true, false},   {0x05, false, false, false}, {0x0A, false, false, false},
      {0x0F, true, true, false},   {0x30, false, false, false}, {0x40, false, false, false},
      {0x43, true, false, true},   {0x4C, true, false, true},   {0x46, false, false, false},
      {0x7F, true, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TlxPcWzdNetPattern(c.netInfo), c.pattern) << c.netInfo;
    EXPECT_EQ(TlxPcWzdIsLimitedNetwork(c.netInfo), c.limited) << c.netInfo;
    EXPECT_EQ(TlxPcWzdIsNetReadyForPage61(c.netInfo), c.ready61) << c.netInfo;
  }
  // HX-R20, HX-R10 and HX-KT20 are supported even inside longer text; the match is case-sensitive,
  // so "hx-r20" fails, as do the empty name and the older models.
  const struct {
    const char16_t* model;
    bool supported;
  } models[] = {{u"HX-R20", true},   {u"HX-R10", true},  {u"HX-KT20", true}, {u"TLX HX-R10 B", true},
                {u"HX-R1", false},   {u"HX-Z11", false}, {u"HX-R2", false},  {u"", false},
                {u"hx-r20", false}};
  for (const auto& m : models) EXPECT_EQ(TlxPcWzdIsSupportedFamily(m.model), m.supported) << CString(m.model).ToUtf8();
}

// --- The common page's places ---

TEST(WizardLayout, TextSlotsTakeTheirColourAndTheWizardSizeUnlessGiven) {
  // A colour or size of 0 takes the slot's own colour and 180; given values are kept. Slot 35048
  // gets SS_RIGHT in place of any given alignment, so WS_VISIBLE | SS_CENTER comes back as
  // WS_VISIBLE | SS_RIGHT.
  const struct {
    UINT slot;
    DWORD style;
    COLORREF colour;
    int size;
    COLORREF expectColour;
    int expectSize;
    DWORD expectStyle;
  } cases[] = {
      {35042, WS_VISIBLE, 0, 0, 0x1A1A1A, 180, WS_VISIBLE},
      {35043, WS_VISIBLE, 0, 0, 0x666666, 180, WS_VISIBLE},
      {35045, WS_VISIBLE, 0, 0, 0x9E8800, 180, WS_VISIBLE},
      {35047, WS_VISIBLE, 0, 0, 0xFFFFFF, 180, WS_VISIBLE},
      {35042, WS_VISIBLE, 0x123456, 140, 0x123456, 140, WS_VISIBLE},
      // The input warning is red unless given, and always right-aligned.
      {35048, WS_VISIBLE, 0, 0, 0x0000FF, 180, WS_VISIBLE | SS_RIGHT},
      {35048, WS_VISIBLE | SS_CENTER, 0x00FF00, 0, 0x00FF00, 180, WS_VISIBLE | SS_RIGHT},
      // The header title's slot takes both values as given, zeros too.
      {35058, WS_VISIBLE, 0, 0, 0, 0, WS_VISIBLE},
      {35058, WS_VISIBLE, 0xFFFFFF, 180, 0xFFFFFF, 180, WS_VISIBLE},
  };
  for (const auto& c : cases) {
    const std::optional<SWzdTextLook> look = TlxPcWzdTextLook(c.slot, c.style, c.colour, c.size);
    ASSERT_TRUE(look) << c.slot;
    EXPECT_EQ(look->colour, c.expectColour) << c.slot;
    EXPECT_EQ(look->nSize, c.expectSize) << c.slot;
    EXPECT_EQ(look->dwStyle, c.expectStyle) << c.slot;
  }
  EXPECT_EQ(TlxPcWzdTextLook(35055, 0, 0, 0)->rect.top, 152);
  // Slots that hold images give no text look; 35057 is such a slot, while 35058 beside it is a
  // text slot.
  EXPECT_FALSE(TlxPcWzdTextLook(35037, 0, 0, 0)) << "an image slot";
  EXPECT_FALSE(TlxPcWzdTextLook(35057, 0, 0, 0)) << "the header band";
  EXPECT_TRUE(TlxPcWzdImageSlot(35057));
  EXPECT_FALSE(TlxPcWzdImageSlot(35058));
}

TEST(WizardLayout, StepImagesAndChannelLabels) {
  // Steps 0 and 1 both give 34130, steps 2 to 16 run one apart from 31069 to 31083, and steps
  // outside 0 to 16 give 0.
  for (const auto& [step, image] : {std::pair{0, 34130u}, {1, 34130u}, {2, 31069u}, {9, 31076u}, {16, 31083u},
                                    {17, 0u}, {-1, 0u}}) {
    EXPECT_EQ(TlxPcWzdStepImage(step), image) << step;
  }
  // Index 12 gives 34114 and 13 gives 34115; -1 gives 0, and the other indexes tried (0, 11, 14)
  // all give 34113.
  for (const auto& [index, label] : {std::pair{12, 34114u}, {13, 34115u}, {-1, 0u}, {0, 34113u}, {11, 34113u},
                                     {14, 34113u}}) {
    EXPECT_EQ(TlxPcWzdChannelLabel(index), label) << index;
  }
}

}  // namespace
