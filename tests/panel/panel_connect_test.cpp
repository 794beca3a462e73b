// Connecting, through the controller's real entry points: the connect
// sequence as the busy dialog asks for it (the base station's address and
// port, the monitor record the link library gets, the stream parameters a
// line speed gives, what the started stream reports and what the base
// station is told), and the connect request on the user-interface thread
// (the connect dialog, the check before a connection, the message a failed
// connection shows and the automatic registration in simulated time).
#include <cstring>

#include "messages/tlx_pc_message.h"

#include "panel_fixture.h"

namespace panel_test {
namespace {

using tlx::messages::MessageBoxRequest;

class PanelConnect : public PanelFixture {
 protected:
  void SetUp() override {
    Create();
    AttachCallbacks();
    ForceState(PANEL_STATE_IDLE);
  }
  // The connect sequence as the busy dialog's connect asks for it.
  Completion RunSequence() {
    Completion done;
    EXPECT_TRUE(Controller().bRequestConnect(&Completion::OnDone, nullptr, &done));
    EXPECT_TRUE(Sync());
    return done;
  }
  // The stream parameters of the next connection, stored as a quality
  // result applied while not connected (a first result unlike it makes sure
  // the second changes more than the code).
  void SetQuality(const STLXPC_PANEL_BITRATE& quality) {
    STLXPC_PANEL_BITRATE other = quality;
    other.nFrameRate = quality.nFrameRate + 1;
    for (const STLXPC_PANEL_BITRATE& record : {other, quality}) {
      CTlxPcPanelIf::pGetInstance()->bNotifySetBitrate(reinterpret_cast<WPARAM>(new STLXPC_PANEL_BITRATE(record)), 0);
    }
  }
  // The code, automatic flag and AVC availability the controller holds, as
  // the quality dialog is given them.
  std::vector<intptr_t> HeldQuality() {
    collab.windows.BitrateLog().Clear();
    CTlxPcPanelIf::pGetInstance()->bSetBitrate();
    const std::vector<intptr_t> values = Values(collab.windows.BitrateLog(), "vSetValues");
    return values.size() == 10 ? std::vector<intptr_t>{values[0], values[1], values[9]} : values;
  }
  // The connect dialog open, as when the user chose a base station there.
  void OpenConnectDialog() {
    collab.wizard.bShowConnectDialog(5, nullptr);
    ClearLogs();
  }
  std::vector<int> BusyModes() {
    std::vector<int> modes;
    for (const PanelCall& call : collab.windows.busy->Log().CallsOf("nRun")) modes.push_back(call.values[0]);
    return modes;
  }
  std::vector<UINT> Shown(size_t from = 0) {
    std::vector<UINT> ids;
    const std::vector<MessageBoxRequest> shown = presenter->shown();
    for (size_t i = from; i < shown.size(); ++i) ids.push_back(shown[i].id);
    return ids;
  }
};

// --- The connect sequence ---

struct AddressCase {
  const char16_t* address;
  int port;
  int line;  // 0: the stream runs
};

TEST_F(PanelConnect, TheBaseStationIsCheckedBeforeTheStreamIsTouched) {
  const AddressCase cases[] = {
      {u"127.0.0.1", 5020, 3360}, {u"127.0.0.1", 6000, 3360}, {u"127.0.0.1", 5021, 0},
      {u"127.0.0.1", 5999, 0},    {u"", 5100, 3356},          {u"", 6000, 3356},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.port << " " << (c.address[0] == 0 ? "empty" : "address"));
    ForceState(PANEL_STATE_IDLE);
    collab.setUp.SetBaseInfo(c.address, c.port, u"base-1");
    const size_t writes = bcf.CallsOf("tlxAnetMgrAPI_SetConfig").size();
    const Completion done = RunSequence();
    CTlxPcCmnErrInfo error;
    Controller().vGetLastErrorInfo(error);
    if (c.line != 0) {
      EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
      EXPECT_TRUE(done.called);
      EXPECT_FALSE(done.ok);
      EXPECT_EQ(done.errorId, 19);
      EXPECT_EQ(error.nGetLine(), c.line);
      EXPECT_EQ(error.nGetProId(), 1);
      EXPECT_EQ(error.nGetClassId(), 6);
      EXPECT_EQ(collab.ravix.Log().Calls().size(), 0u);
      EXPECT_EQ(bcf.CallsOf("tlxAnetMgrAPI_SetConfig").size(), writes);
    } else {
      EXPECT_EQ(Controller().nGetState(), PANEL_STATE_CONNECTING);
      EXPECT_FALSE(done.called);  // the stream's events tell the outcome
      EXPECT_EQ(Values(collab.ravix.Log(), "vSetServerAddress"), std::vector<intptr_t>{c.port});
      EXPECT_EQ(collab.ravix.Log().Count("bRunMovie"), 1);
    }
  }
}

TEST_F(PanelConnect, AFailedSettingsReadStopsWithTheSettingsRecord) {
  collab.setUp.Fail("bGetRavixBaseInfo", CTlxPcCmnErrInfo(10, 3, 480, 12, 0));
  const Completion done = RunSequence();
  EXPECT_EQ(done.errorId, 12);
  CTlxPcCmnErrInfo error;
  Controller().vGetLastErrorInfo(error);
  EXPECT_EQ(error.nGetLine(), 480);
  EXPECT_EQ(collab.ravix.Log().Calls().size(), 0u);
}

// The 68 bytes the link library reads for the internet link: kind 49, the
// port's text at 4, the address at 16 in 52 bytes with its terminator, and
// nothing else set.
TEST_F(PanelConnect, TheMonitorRecordIsExactlyItsFields) {
  struct RecordCase {
    std::u16string address;
    int port;
    std::string portText;
    std::string addressBytes;
  };
  // 17 characters of three bytes each fill 51 bytes; an 18th would not fit.
  std::string wideBytes;
  for (int i = 0; i < 17; ++i) wideBytes += "\xE3\x81\x82";
  const RecordCase cases[] = {
      {u"127.0.0.1", 5100, "5100", "127.0.0.1"},
      {u"base.local.test", 5999, "5999", "base.local.test"},
      {std::u16string(60, u'h'), 5021, "5021", std::string(51, 'h')},
      {std::u16string(18, u'\u3042'), 5021, "5021", wideBytes},
  };
  for (const RecordCase& c : cases) {
    const std::u16string& address = c.address;
    SCOPED_TRACE(c.addressBytes);
    ForceState(PANEL_STATE_IDLE);
    collab.setUp.SetBaseInfo(address, c.port, u"");
    RunSequence();
    const std::vector<tlx::test::FakeTlxBcfCall> writes = bcf.CallsOf("tlxAnetMgrAPI_SetConfig");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().ints, (std::vector<int>{2, 6, 1}));
    std::string expected(68, '\0');
    expected[0] = 49;
    std::memcpy(&expected[4], c.portText.data(), c.portText.size());
    std::memcpy(&expected[16], c.addressBytes.data(), c.addressBytes.size());
    EXPECT_EQ(writes.back().bytes, expected);
    // The stream itself is given the whole address.
    EXPECT_EQ(collab.ravix.Log().CallsOf("vSetServerAddress").back().text, address);
  }
}

struct SpeedCase {
  int answer;  // the speed test: 200 measured, -1 failed
  int kbps;
  int code, audioBitrate, sampleRate, width, height, frameRate;
};

// With automatic bit rate the line speed picks the rate (500, 1000 or 3000)
// and, for a preset step, the sound and picture; a custom step keeps its
// own values. A failed measurement counts as 0; the speed compares unsigned.
TEST_F(PanelConnect, TheLineSpeedPicksTheStreamParameters) {
  const STLXPC_PANEL_BITRATE preset{1003, 1, 64000, 32000, 352, 288, 15, 1};
  const STLXPC_PANEL_BITRATE custom{1007, 1, 64000, 32000, 352, 288, 15, 1};
  const SpeedCase presetCases[] = {
      {200, 0, 503, 48000, 24000, 0, 0, 0},          {200, 2000, 503, 48000, 24000, 0, 0, 0},
      {200, 2001, 1003, 128000, 44100, 0, 0, 0},     {200, 10000, 1003, 128000, 44100, 0, 0, 0},
      {200, 10001, 3003, 128000, 44100, 640, 240, 0}, {-1, 50000, 503, 48000, 24000, 0, 0, 0},
      {200, -5, 3003, 128000, 44100, 640, 240, 0},
  };
  const SpeedCase customCases[] = {
      {200, 0, 507, 64000, 32000, 352, 288, 15},     {200, 2000, 507, 64000, 32000, 352, 288, 15},
      {200, 2001, 1007, 64000, 32000, 352, 288, 15}, {200, 10000, 1007, 64000, 32000, 352, 288, 15},
      {200, 10001, 3007, 64000, 32000, 352, 288, 15}, {-1, 50000, 507, 64000, 32000, 352, 288, 15},
  };
  collab.setUp.Answers().Set("nGetColorSystem", 3);
  for (const auto& [quality, cases] : {std::pair{preset, std::vector<SpeedCase>(std::begin(presetCases),
                                                                                   std::end(presetCases))},
                                        std::pair{custom, std::vector<SpeedCase>(std::begin(customCases),
                                                                                   std::end(customCases))}}) {
    for (const SpeedCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "code " << quality.nCode << " speed " << c.answer << "/" << c.kbps);
      ForceState(PANEL_STATE_IDLE);
      SetQuality(quality);
      collab.windows.Answers().Set("nSpeedTest", c.answer);
      collab.windows.Answers().Set("rateKbps", c.kbps);
      ClearLogs();
      collab.windows.Log().Clear();
      RunSequence();
      EXPECT_EQ(Values(collab.ravix.Log(), "bRunMovie"),
                (std::vector<intptr_t>{3, c.code, 1, c.audioBitrate, c.sampleRate, c.width, c.height, c.frameRate, 1}));
      // The address and port are read again for the measurement.
      EXPECT_EQ(collab.setUp.Log().Count("bGetRavixBaseInfo"), 2);
      const std::vector<PanelCall> tests = collab.windows.Log().CallsOf("nSpeedTest");
      ASSERT_EQ(tests.size(), 1u);
      EXPECT_EQ(tests[0].values, std::vector<intptr_t>{5100});
      EXPECT_EQ(tests[0].text, u"127.0.0.1");
    }
  }
  // Without automatic bit rate nothing is measured.
  ForceState(PANEL_STATE_IDLE);
  SetQuality(STLXPC_PANEL_BITRATE{1003, 0, 64000, 32000, 352, 288, 15, 0});
  collab.windows.Log().Clear();
  ClearLogs();
  RunSequence();
  EXPECT_EQ(collab.windows.Log().Count("nSpeedTest"), 0);
  EXPECT_EQ(Values(collab.ravix.Log(), "bRunMovie"),
            (std::vector<intptr_t>{3, 1003, 0, 64000, 32000, 352, 288, 15, 0}));
}

struct StartedCase {
  const char* what;
  STLXPC_PANEL_BITRATE quality;
  int avcAvailable, autoAvailable;
  std::vector<intptr_t> held;  // code, automatic flag, AVC available after
  int autoCleared;             // vSetAutoBitRate(0) in the settings
};

// What a started stream reports is kept: a custom code without AVC falls
// back to step 5 with automatic bit rate in the controller only; no
// automatic bit rate at the base station clears the flag in both.
TEST_F(PanelConnect, WhatTheStreamReportsIsKept) {
  const StartedCase cases[] = {
      {"AVC and automatic bit rate available", {1007, 0, 64000, 32000, 352, 288, 15, 1}, 1, 1, {1007, 0, 1}, 0},
      {"a custom code without AVC", {1007, 0, 64000, 32000, 352, 288, 15, 1}, 0, 1, {1005, 1, 0}, 0},
      {"a preset without AVC", {1003, 0, 64000, 32000, 352, 288, 15, 1}, 0, 1, {1003, 0, 0}, 0},
      {"no automatic bit rate", {1003, 1, 64000, 32000, 352, 288, 15, 1}, 1, 0, {1003, 0, 1}, 1},
      {"a custom code without either", {1007, 0, 64000, 32000, 352, 288, 15, 1}, 0, 0, {1005, 0, 0}, 1},
  };
  for (const StartedCase& c : cases) {
    SCOPED_TRACE(c.what);
    ForceState(PANEL_STATE_IDLE);
    SetQuality(c.quality);
    collab.ravix.SetOut("avcAvailable", c.avcAvailable);
    collab.ravix.SetOut("autoAvailable", c.autoAvailable);
    collab.windows.Answers().Set("rateKbps", 5000);
    ClearLogs();
    RunSequence();
    EXPECT_EQ(Values(collab.setUp.Log(), "vSetIsAVCAvail"), std::vector<intptr_t>{c.avcAvailable});
    EXPECT_EQ(Values(collab.setUp.Log(), "vSetAutoBitrateAvail"), std::vector<intptr_t>{c.autoAvailable});
    EXPECT_EQ(collab.setUp.Log().Count("vSetAutoBitRate"), c.autoCleared);
    EXPECT_EQ(collab.setUp.Log().Count("bSetLastRate"), 0);
    EXPECT_EQ(HeldQuality(), c.held);
  }
}

// Then the bar is laid out again, the picture values go to the base station
// offline when it takes them, the stored channel is selected with flushing,
// the tuner line goes to the stream and the main window hears (1).
TEST_F(PanelConnect, AStartedStreamTellsTheBaseStationAndTheMainWindow) {
  collab.setUp.SetPicture(11, 12, 13, 14, 6);
  collab.setUp.vSetSelectChannel(3);
  collab.setUp.SetTunerLine(3, u"TV:1-62,113-163");
  ClearLogs();
  RunSequence();
  EXPECT_EQ(collab.windows.ctrlBar->Log().Count("vLayOutShown"), 1);
  ASSERT_EQ(bcf.CallsOf("tlxTvMgr_SetPictureCtrlOffline").size(), 1u);
  EXPECT_EQ(bcf.CallsOf("tlxTvMgr_SetPictureCtrlOffline")[0].ints, (std::vector<int>{11, 12, 13, 14, 6}));
  EXPECT_EQ(Values(collab.ravix.Log(), "bSetSelectChannel"), (std::vector<intptr_t>{0, 3, 104, 1}));
  EXPECT_EQ(Controller().nGetChIndex(), 3);
  EXPECT_EQ(Values(collab.ravix.Log(), "bSetupTVParams"), std::vector<intptr_t>{3});
  EXPECT_EQ(collab.ravix.Log().CallsOf("bSetupTVParams")[0].text, u"TV:1-62,113-163");
  ASSERT_TRUE(main->WaitFor(WM_TLXAPP_CONNECTED));
  const auto connected = main->MessagesOf(WM_TLXAPP_CONNECTED);
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(connected[0].wParam, 1u);
  // The tuner line goes before the run, the selection after it.
  const std::vector<std::string> names = collab.ravix.Log().Names();
  EXPECT_LT(std::find(names.begin(), names.end(), "bSetupTVParams"), std::find(names.begin(), names.end(), "bRunMovie"));
  EXPECT_LT(std::find(names.begin(), names.end(), "bRunMovie"),
            std::find(names.begin(), names.end(), "bSetSelectChannel"));

  // A base station without picture control, and a line without a usable
  // tuner, get neither.
  ForceState(PANEL_STATE_IDLE);
  collab.setUp.Answers().Set("bGetPictureControlAvail", FALSE);
  collab.setUp.SetTunerLine(128, u"TV:none");
  RunSequence();
  EXPECT_EQ(bcf.CallsOf("tlxTvMgr_SetPictureCtrlOffline").size(), 1u);
  EXPECT_EQ(collab.ravix.Log().Count("bSetupTVParams"), 0);
}

TEST_F(PanelConnect, AStreamThatDoesNotRunGoesBackToIdleWithItsRecord) {
  collab.ravix.Answers().Set("bRunMovie", FALSE);
  collab.ravix.SetErrInfo(CTlxPcCmnErrInfo(2, 1, 1210, 24, 0));
  const Completion done = RunSequence();
  EXPECT_EQ(Controller().nGetState(), PANEL_STATE_IDLE);
  EXPECT_TRUE(done.called);
  EXPECT_FALSE(done.ok);
  EXPECT_EQ(done.errorId, 24);
  CTlxPcCmnErrInfo error;
  Controller().vGetLastErrorInfo(error);
  EXPECT_EQ(error.nGetLine(), 1210);
  EXPECT_EQ(main->MessagesOf(WM_TLXAPP_CONNECTED).size(), 0u);
}

// --- The connect request ---

TEST_F(PanelConnect, WithoutTheConnectDialogTheRequestOpensItOverTheBar) {
  collab.windows.ctrlBar->vPlace(RECT{100, 100, 740, 460});
  ClearLogs();
  EXPECT_TRUE(CTlxPcPanelIf::pGetInstance()->bConnect());
  EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "vShowConnectDlgButton"), std::vector<intptr_t>{1});
  EXPECT_EQ(Values(collab.wizard.Log(), "bShowConnectDialog"), (std::vector<intptr_t>{5, 100, 420, 740, 460}));
  EXPECT_EQ(collab.setUp.Log().Count("nConnectPreProcess"), 0);
  EXPECT_TRUE(BusyModes().empty());
}

TEST_F(PanelConnect, WithTheConnectDialogTheRequestConnects) {
  // The wizard's own connect dialog stays open.
  collab.wizard.Answers().Set("bIsShowWizard", TRUE);
  OpenConnectDialog();
  CTlxPcPanelIf::pGetInstance()->bConnect();
  EXPECT_EQ(collab.wizard.Log().Count("bShowConnectDialog"), 0);
  EXPECT_EQ(BusyModes(), std::vector<int>{2});

  // Otherwise it closes, the bar shows its connect button, the channel panel
  // is filled and the channel shown.
  collab.wizard.Answers().Set("bIsShowWizard", FALSE);
  OpenConnectDialog();
  CTlxPcPanelIf::pGetInstance()->bConnect();
  EXPECT_EQ(Values(collab.wizard.Log(), "bShowConnectDialog"), std::vector<intptr_t>{0});
  EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "vShowConnectDlgButton"), std::vector<intptr_t>{0});
  EXPECT_EQ(collab.windows.channel->Entries().size(), 5u);
  EXPECT_EQ(collab.windows.chDisp->Log().Count("vSetChannel"), 1);
  EXPECT_EQ(BusyModes(), std::vector<int>{2});

  // With no base station in the history nothing is tried.
  collab.setUp.Answers().Set("nGetBasHistorySize", 0);
  OpenConnectDialog();
  CTlxPcPanelIf::pGetInstance()->bConnect();
  EXPECT_EQ(collab.setUp.Log().Count("nConnectPreProcess"), 0);
  EXPECT_EQ(collab.windows.channel->Log().Count("vClear"), 0);
  EXPECT_TRUE(BusyModes().empty());
}

// A channel index past the list is none when the request shows it.
TEST_F(PanelConnect, AnIndexPastTheListIsNone) {
  SetIndex(4);
  collab.setUp.SetChannels({{1, 101, u"One"}, {2, 102, u"Two"}});
  ForceState(PANEL_STATE_IDLE);
  OpenConnectDialog();
  CTlxPcPanelIf::pGetInstance()->bConnect();
  EXPECT_EQ(Controller().nGetChIndex(), -1);
  EXPECT_EQ(Values(collab.windows.chDisp->Log(), "vSetChannel"), (std::vector<intptr_t>{0, 0, 0}));
}

TEST_F(PanelConnect, TheCheckBeforeAConnectionDecidesWhatRuns) {
  struct Case {
    int found;
    int waitResult;
    std::vector<int> modes;
  };
  const Case cases[] = {{0, 0, {}}, {1, 0, {2}}, {4, 0, {2}}, {2, 0, {6, 2}}, {2, 2, {6}}, {3, 0, {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "found " << c.found << ", wait " << c.waitResult);
    collab.setUp.Answers().Set("nConnectPreProcess", c.found);
    collab.windows.busy->SetResult(6, c.waitResult);
    OpenConnectDialog();
    CTlxPcPanelIf::pGetInstance()->bConnect();
    EXPECT_EQ(BusyModes(), c.modes);
    EXPECT_EQ(collab.setUp.Log().Count("nConnectPreProcess"), 1);
  }
  EXPECT_EQ(presenter->unexpected(), 0);
}

struct FailureCase {
  int changeStateError;
  int errorId;
  UINT message;
  bool withRecord;
};

// A connection that failed says why by the stream's change-state error,
// owned by the main window's last active pop-up; only "could not connect"
// and "could not play" carry the controller's record.
TEST_F(PanelConnect, AFailedConnectionSaysWhy) {
  const FailureCase cases[] = {
      {-1, 4, 20878, true},  {0, 24, 20940, true},  {0, 4, 20878, true},   {1, 4, 20880, false},
      {2, 4, 20882, false},  {3, 4, 20889, false},  {4, 4, 20889, false},  {5, 4, 20885, false},
      {6, 4, 20882, false},  {9, 4, 20884, false},  {10, 4, 20883, false}, {11, 4, 20885, false},
      {12, 4, 20888, false}, {13, 4, 20878, true},
  };
  collab.windows.busy->SetResult(2, 4);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "change-state error " << c.changeStateError << ", id " << c.errorId);
    collab.ravix.Answers().Set("GetChangeStateError", c.changeStateError);
    Controller().vSetErrInfo(1210, c.errorId);
    OpenConnectDialog();
    const size_t before = presenter->shown().size();
    presenter->Answer(IDOK);
    EXPECT_TRUE(CTlxPcPanelIf::pGetInstance()->bConnect());
    const std::vector<MessageBoxRequest> shown = presenter->shown();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().id, c.message);
    EXPECT_EQ(shown.back().style, MB_ICONEXCLAMATION);
    EXPECT_EQ(shown.back().record, c.withRecord ? QString("(1-6-1210-%1)").arg(c.errorId) : QString());
    EXPECT_EQ(shown.back().owner, main->GetSafeHwnd());
    EXPECT_EQ(collab.setUp.Log().Count("nRegisterAuto"), 0);
  }
  EXPECT_EQ(presenter->unexpected(), 0);
}

struct RegisterCase {
  const char* what;
  std::vector<intptr_t> registrations;    // what nRegisterAuto answers in turn
  std::vector<intptr_t> changeStateErrors;  // the first asks for the registration
  std::vector<int> answers;               // the message boxes' buttons
  std::vector<UINT> messages;
  int checks;     // nConnectPreProcess calls
  std::vector<int> modes;  // busy dialog runs
};

// A base station that asks to be registered again (change-state error 7 or
// 8) is registered automatically: silently for 10 s of the panel's clock,
// asking again a second after each silent refusal; a registration goes
// back to the check before a connection once the wait for it ends.
TEST_F(PanelConnect, TheAutomaticRegistrationRunsAsTheBaseStationAnswers) {
  const std::vector<intptr_t> tenSilent(10, 7);
  std::vector<intptr_t> silentThenRefused = tenSilent;
  silentThenRefused.push_back(2);
  std::vector<intptr_t> silentThenSilent = tenSilent;
  silentThenSilent.push_back(7);
  const RegisterCase cases[] = {
      {"silent refusals, then one with its message", silentThenRefused, {8}, {}, {}, 1, {2}},
      {"a silent refusal after 10 s is a failure", silentThenSilent, {8}, {}, {20887}, 1, {2}},
      {"registered: connect again", {0}, {7}, {}, {}, 2, {2, 6, 2}},
      {"not in registration mode: OK tries again", {3}, {7, 1}, {IDOK}, {20907}, 2, {2, 2}},
      {"not in registration mode: Cancel stops", {3}, {7, 1}, {IDCANCEL}, {20907}, 1, {2}},
      {"setup mode, registered before", {4}, {8, 3}, {}, {20887}, 1, {2}},
      {"no base station, not registered", {5}, {7, 1}, {}, {20880}, 1, {2}},
      {"no base station", {5}, {7, 2}, {}, {20887}, 1, {2}},
      {"refused, the registration removed", {6}, {8, 8}, {}, {20887}, 1, {2}},
      {"refused", {6}, {8, 1}, {}, {20880}, 1, {2}},
      {"refused with the settings' message", {2}, {7}, {}, {}, 1, {2}},
  };
  // A failed connection, then (when the registration leads back to it) one
  // that works.
  collab.windows.busy->SetResult(2, 0);
  for (const RegisterCase& c : cases) {
    SCOPED_TRACE(c.what);
    collab.windows.busy->QueueResults(2, {4});
    collab.setUp.Answers().Queue("nRegisterAuto", c.registrations);
    collab.ravix.Answers().Queue("GetChangeStateError", c.changeStateErrors);
    for (int answer : c.answers) presenter->Answer(answer);
    // The other boxes have only OK.
    for (size_t i = c.answers.size(); i < c.messages.size(); ++i) presenter->Answer(IDOK);
    OpenConnectDialog();
    const size_t before = presenter->shown().size();
    const size_t sleeps = collab.clock.Sleeps().size();
    CTlxPcPanelIf::pGetInstance()->bConnect();
    EXPECT_EQ(Shown(before), c.messages);
    EXPECT_EQ(collab.setUp.Log().Count("nConnectPreProcess"), c.checks);
    EXPECT_EQ(BusyModes(), c.modes);
    // Every call without an owner, a wait or a record; silent for 10 s.
    const std::vector<PanelCall> calls = collab.setUp.Log().CallsOf("nRegisterAuto");
    ASSERT_EQ(calls.size(), c.registrations.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].values, (std::vector<intptr_t>{0, 0, 0, i < 10}));
    }
    // A second between silent refusals.
    const std::vector<DWORD> slept = collab.clock.Sleeps();
    EXPECT_EQ(std::vector<DWORD>(slept.begin() + static_cast<std::ptrdiff_t>(sleeps), slept.end()),
              std::vector<DWORD>(c.registrations.size() > 1 ? 10 : 0, 1000));
    if (c.messages.size() == 1 && c.messages[0] == 20907) {
      const MessageBoxRequest box = presenter->shown().back();
      EXPECT_EQ(box.style, 65u);
      EXPECT_EQ(box.owner, main->GetSafeHwnd());
    }
  }
  EXPECT_EQ(presenter->unexpected(), 0);
}

}  // namespace
}  // namespace panel_test
