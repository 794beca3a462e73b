// What the remote set-up, search, network and end pages decide without a
// window, as tables: the remote index an input's choice replaces, page 07's
// offer to skip, the lists' preselection, what a captured code and a
// capture status lead to, the search frame's strips, page 61's check of the
// base stations found again, the pages' addresses and the final preview.
#include <gtest/gtest.h>

#include <vector>

#include "base_list_fixture.h"
#include "resources/module_builder.h"
#include "wizard/base_list_model.h"
#include "wizard/wizard_network_rules.h"
#include "wizard/wizard_remote_rules.h"

namespace {

// --- Remote indices ---

TEST(WizardRemoteRules, AnInputsChoiceReplacesOnlyItsFirstDevicesIndex) {
  struct Case {
    int input;
    int allIndex;
    std::vector<int> expected;
    int notifyArg;
  };
  const Case cases[] = {
      {WZD_INPUT_1, 17, {17, 11, 12, 13}, 0},
      {WZD_INPUT_2, 17, {10, 11, 17, 13}, 1},
      {WZD_INPUT_1, -1, {-1, 11, 12, 13}, 0},
      {WZD_INPUT_2, -1, {10, 11, -1, 13}, 1},
  };
  for (const Case& c : cases) {
    int indices[BASESETINFO_REMOCON_MAX] = {10, 11, 12, 13};
    TlxPcWzdReplaceRemoconIndex(indices, c.input, c.allIndex);
    EXPECT_EQ(c.expected, std::vector<int>(indices, indices + BASESETINFO_REMOCON_MAX)) << c.input;
    EXPECT_EQ(c.notifyArg, TlxPcWzdRemoconNotifyArg(c.input));
  }
}

TEST(WizardRemoteRules, ChoiceSlotsFollowTheInput) {
  const SWzdChoiceSlots one = TlxPcWzdChoiceSlots(WZD_INPUT_1);
  const SWzdChoiceSlots two = TlxPcWzdChoiceSlots(WZD_INPUT_2);
  EXPECT_EQ(WZD_CHOICE_FOUND_MAKER1, one.eFoundMaker);
  EXPECT_EQ(WZD_CHOICE_MANUAL_MODEL1, one.eManualModel);
  EXPECT_EQ(WZD_CHOICE_FOUND_MODEL2, two.eFoundModel);
  EXPECT_EQ(WZD_CHOICE_MANUAL_MAKER2, two.eManualMaker);
}

// --- Page 07 ---

TEST(WizardRemoteRules, Page07OffersTheSkipByRemoteSetThenTuner) {
  struct Case {
    int index1;       // device 1 of input 1
    int index2;       // device 2 of input 1: never counts
    int index3;       // device 1 of input 2
    bool tuner;
    SWzdSkipOffer expected;
  };
  const Case cases[] = {
      {5, -1, -1, false, {TRUE, 34026}},
      {-1, -1, 7, false, {TRUE, 34026}},
      {5, -1, -1, true, {TRUE, 34026}},
      {-1, 4, -1, true, {TRUE, 34027}},
      {-1, -1, -1, true, {TRUE, 34027}},
      {-1, 4, -1, false, {FALSE, 0}},
  };
  for (const Case& c : cases) {
    BASESETINFO base;
    base.nRemoconIndex[0] = c.index1;
    base.nRemoconIndex[1] = c.index2;
    base.nRemoconIndex[2] = c.index3;
    base.stLineInfo[0].nType = c.tuner ? 0 : 1;
    base.stLineInfo[0].nBLI = 0;
    for (int line = 1; line < BASESETINFO_LINE_MAX; ++line) base.stLineInfo[line].nType = 1;
    EXPECT_EQ(c.expected, TlxPcWzdPage07Skip(base)) << c.index1 << " " << c.index3 << " " << c.tuner;
  }
}

// --- Preselection ---

TEST(WizardRemoteRules, MakerPreselectionRecordWinsElseCurrentRemoteElseFirst) {
  const std::vector<int> makers = {0, 3, 8, 12};
  struct Case {
    int manual;
    int current;
    int position;
  };
  const Case cases[] = {
      {8, 12, 2},                              // the record's maker wins
      {0, 12, 0},                              // "no equipment" chosen before
      {WZD_CHOICE_NONE, 12, 3},                // else the current remote's maker
      {WZD_CHOICE_NONE, WZD_CHOICE_NONE, 0},   // no remote: the first
      {5, 12, 0},                              // a maker no longer listed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.position, TlxPcWzdPositionOf(makers, TlxPcWzdMakerToPreselect(c.manual, c.current)))
        << c.manual << " " << c.current;
  }
}

TEST(WizardRemoteRules, ModelPreselection) {
  struct Case {
    int manualMaker;
    int kept;
    int currentMaker;
    int currentModel;
    SWzdModelPick expected;
  };
  const Case cases[] = {
      {WZD_CHOICE_NONE, 4, 3, 9, {3, 9}},   // no manual maker: the current remote, kept ignored
      {6, 4, 3, 9, {6, 4}},                 // manual maker with a kept model
      {6, WZD_CHOICE_NONE, 3, 9, {6, 9}},   // manual maker, nothing kept: the current model
      {WZD_CHOICE_NONE, WZD_CHOICE_NONE, WZD_CHOICE_NONE, WZD_CHOICE_NONE, {WZD_CHOICE_NONE, WZD_CHOICE_NONE}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TlxPcWzdModelToPreselect(c.manualMaker, c.kept, c.currentMaker, c.currentModel));
  }
}

// --- The search ---

TEST(WizardRemoteRules, CapturedCodeOutcome) {
  struct Case {
    int count;
    std::vector<int> result;
    std::vector<int> found;
    SWzdCodeOutcome expected;
  };
  const Case cases[] = {
      {0, {}, {1, 2}, {true, false}},                     // nothing matched: the list stays
      {-1, {}, {}, {true, false}},
      {1, {1, 2}, {1, 2}, {false, false}},                // the same result: not stored
      {1, {1, 2}, {1, 2, 3, 4}, {false, true}},           // narrowed
      {2, {1, 2, 3, 5}, {1, 2, 3, 4}, {false, true}},     // same length, other pair
      {1, {1, 2}, {}, {false, true}},                     // the first code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TlxPcWzdCodeOutcome(c.count, c.result, c.found)) << c.count;
  }
}

TEST(WizardRemoteRules, CaptureStatusShowsAndRestarts) {
  struct Case {
    int status;
    SWzdCaptureStatus expected;
  };
  const Case cases[] = {
      {0, {}}, {1, {}}, {2, {22264, false, false}}, {3, {22264, false, false}},
      {4, {0, true, true}}, {5, {0, false, true}}, {6, {}}, {-1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, TlxPcWzdCaptureStatus(c.status)) << c.status;
}

TEST(WizardRemoteRules, FrameStripsSurroundTheListFivePixelsWide) {
  const auto strips = TlxPcWzdFrameStrips(RECT{410, 151, 748, 407});
  const RECT expected[] = {{405, 146, 753, 151}, {405, 407, 753, 412}, {405, 151, 410, 407}, {748, 151, 753, 407}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i].left, strips[i].left) << i;
    EXPECT_EQ(expected[i].top, strips[i].top) << i;
    EXPECT_EQ(expected[i].right, strips[i].right) << i;
    EXPECT_EQ(expected[i].bottom, strips[i].bottom) << i;
  }
}

// --- Network and end pages ---

class WizardNetworkRules : public BaseListFixture {
 protected:
  void SetUp() override {
    BaseListFixture::SetUp();
    model_->vFill(WZD_BASELIST_ADD_FOUND);
  }

  struct Found {
    const char16_t* id;
    const char16_t* address;
    int netInfo;
    const char16_t* port = u"80";
  };
  static BASESETINFO Record(const Found& found) {
    BASESETINFO record;
    record.strBaseId = found.id;
    record.strIpAddr = found.address;
    record.strPortNum = found.port;
    record.nNetInfo = found.netInfo;
    return record;
  }
  // The history holds `kept`, listed first; the base station answering on
  // another port becomes a second row of the same base id.
  void KeepInHistory(const Found& kept) {
    CONNECTHISTORY_ENTRY entry{kept.address, kept.port, kept.id};
    settings_->GetConnInfo()->bAddHistory(entry, Record(kept));
    ASSERT_TRUE(settings_->SaveConnectHistory());
    model_->vFill(WZD_BASELIST_LOAD_HISTORY | WZD_BASELIST_ADD_FOUND);
  }
  void Add(const Found& found) { model_->Merge(Record(found), -1); }
};

TEST_F(WizardNetworkRules, Page61ReadinessAndTheRememberedAddress) {
  struct Case {
    std::vector<Found> kept;
    std::vector<Found> rows;
    bool ready;
    const char16_t* address;
    int lastRow;
  };
  const Case cases[] = {
      {{}, {}, false, u"", -1},
      {{}, {{u"B1", u"10.0.0.5", 0x0C}}, false, u"10.0.0.5", 0},       // the pattern without bit 6
      {{}, {{u"B1", u"10.0.0.5", 0x4C}}, true, u"10.0.0.5", 0},        // with bit 6
      {{}, {{u"B1", u"10.0.0.5", 0x43}}, true, u"10.0.0.5", 0},        // the other pattern
      {{}, {{u"B1", u"10.0.0.5", 0x40}}, false, u"10.0.0.5", 0},       // bit 6 alone
      {{}, {{u"B2", u"10.0.0.6", 0x4C}}, false, u"", -1},              // another base: not counted
      {{}, {{u"B2", u"10.0.0.6", 0x4C}, {u"B1", u"10.0.0.5", 0x4C}}, true, u"10.0.0.5", 1},
      // Two rows of the base (a kept one and an answer on another port):
      // both ready is not ready; the last row's address is remembered.
      {{{u"B1", u"10.0.0.5", 0x4C}}, {{u"B1", u"10.0.0.7", 0x4C, u"81"}}, false, u"10.0.0.7", 1},
      {{{u"B1", u"10.0.0.5", 0x0C}}, {{u"B1", u"10.0.0.7", 0x4C, u"81"}}, true, u"10.0.0.7", 1},
  };
  for (const Case& c : cases) {
    SetUp();
    for (const Found& kept : c.kept) KeepInHistory(kept);
    for (const Found& found : c.rows) Add(found);
    const SWzdBaseRows rows = TlxPcWzdBaseRows(*model_, u"B1");
    EXPECT_EQ(c.ready, TlxPcWzdPage61Ready(rows)) << c.rows.size();
    EXPECT_EQ(CString(c.address), rows.strAddress) << c.rows.size();
    EXPECT_EQ(c.lastRow, rows.nLastRow) << c.rows.size();
  }
}

TEST(WizardNetworkUrls, WithAndWithoutAFoundAddress) {
  EXPECT_EQ(CString(u"http://10.0.0.5/wlan.htm"), TlxPcWzdWlanUrl(u"10.0.0.5"));
  EXPECT_EQ(CString(u"http:///wlan.htm"), TlxPcWzdWlanUrl(u""));
  EXPECT_EQ(CString(u"http://10.0.0.5/"), TlxPcWzdBaseWebUrl(u"10.0.0.5", u"192.168.1.9"));
  EXPECT_EQ(CString(u"http://192.168.1.9/"), TlxPcWzdBaseWebUrl(u"", u"192.168.1.9"));
}

TEST(WizardEndPreview, TruthTable) {
  struct Case {
    int result;
    int way;
    int areaChanged;
    int selected;
    SWzdPreview expected;
  };
  const int kSkipped = WZD_REMOCON_RESULT_SKIPPED;
  const Case cases[] = {
      {WZD_REMOCON_RESULT_SEARCH, WZD_REMOCON_SEARCH, 1, 3, {13, 13}},
      {WZD_REMOCON_RESULT_MANUAL, WZD_REMOCON_NONE, 0, 12, {13, 13}},
      {kSkipped, WZD_REMOCON_SEARCH, 1, 3, {12, 12}},
      {kSkipped, WZD_REMOCON_MANUAL, 0, 13, {12, 12}},
      {kSkipped, WZD_REMOCON_NONE, 0, 3, {3, 3}},
      {kSkipped, WZD_REMOCON_NONE, 1, 3, {0, 3}},    // a channel of the old area
      {kSkipped, WZD_REMOCON_NONE, 1, 12, {12, 12}},
      {kSkipped, WZD_REMOCON_NONE, 1, 13, {13, 13}},
  };
  for (const Case& c : cases) {
    STLXPC_WIZARD_INFO info;
    info.nRemoconResult = c.result;
    info.nRemoconWay = c.way;
    info.nChAreaChanged = c.areaChanged;
    EXPECT_EQ(c.expected, TlxPcWzdEndPreview(info, c.selected)) << c.result << c.way << c.areaChanged << c.selected;
  }
}

}  // namespace
