// The channel, volume, quality, settings and remote-window operations through
// the facade and the controller's messages: what the streams, the settings,
// the windows and the message boxes are asked.
#include <algorithm>
#include <functional>
#include <utility>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "panel_fixture.h"

namespace panel_test {
namespace {

using Ints = std::vector<intptr_t>;

class PanelOperations : public PanelFixture {
 protected:
  // The place of a message the main window got among the fakes' calls.
  uint64_t Sent(UINT command) {
    for (const RecordingMainWnd::Message& message : main->MessagesOf(WM_SYSCOMMAND)) {
      if (message.wParam == command) return message.sequence;
    }
    return 0;
  }
  std::vector<uint64_t> SentAll(UINT command) {
    std::vector<uint64_t> sent;
    for (const RecordingMainWnd::Message& message : main->MessagesOf(WM_SYSCOMMAND)) {
      if (message.wParam == command) sent.push_back(message.sequence);
    }
    return sent;
  }
  static std::tuple<int, int, int, int> Record(CTlxPcPanelIf& panel) {
    CTlxPcCmnErrInfo error;
    panel.vGetLastErrorInfo(error);
    return {error.nGetProId(), error.nGetClassId(), error.nGetLine(), error.nGetErrId()};
  }
  // A quality result as the dialog hands it over.
  static WPARAM Result(const STLXPC_PANEL_BITRATE& values) {
    return reinterpret_cast<WPARAM>(new STLXPC_PANEL_BITRATE(values));
  }
};

// Selecting an index: the picture fits its aspect first, the inputs are
// selected by source, a TV entry by the number tuned, and the channel panel
// marks whatever index it is.
TEST_F(PanelOperations, SelectingAnIndexTunesAndShowsIt) {
  Create();
  struct Case {
    int index;
    Ints select;   // bSetSelectChannel, empty for none
    Ints display;  // vSetChannel: kind, number, name given; empty for none
    std::u16string name;
  };
  const Case cases[] = {
      {12, {1, 1, 0, 1}, {2, 0, 0}, u""},
      {13, {2, 1, 0, 1}, {3, 0, 0}, u""},
      {3, {0, 3, 104, 1}, {1, 4, 1}, u"Four"},
      {2, {0, 3, 103, 1}, {1, 3, 0}, u""},  // an empty label is passed as none
      {-1, {}, {1, -1, 0}, u""},             // nothing to tune
      {9, {}, {1, -1, 0}, u""},              // an entry the list does not have
      {20, {}, {}, u""},                     // outside every range: only the panel's mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ForceState(PANEL_STATE_TV_SHOWN);
    Post(WM_TLXPANEL_SETCHINDEX, 0, c.index);
    std::vector<PanelCall> select = collab.ravix.Log().CallsOf("bSetSelectChannel");
    std::vector<PanelCall> shown = collab.windows.chDisp->Log().CallsOf("vSetChannel");
    if (c.select.empty()) {
      EXPECT_TRUE(select.empty());
    } else {
      ASSERT_EQ(select.size(), 1u);
      EXPECT_EQ(select[0].values, c.select);
      EXPECT_LT(Sent(SC_TLXAPP_FITASPECT), select[0].sequence) << "the aspect is fitted first";
      EXPECT_NE(select[0].thread, std::this_thread::get_id()) << "on the controller thread";
    }
    if (c.display.empty()) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].values, c.display);
      EXPECT_EQ(shown[0].text, c.name);
    }
    EXPECT_EQ(Values(collab.windows.channel->Log(), "bSelect"), (Ints{c.index}));
    EXPECT_EQ(Values(collab.setUp.Log(), "vSetSelectChannel"), (Ints{c.index}));
  }
}

TEST_F(PanelOperations, TheChannelPanelIsFilledFromTheSettings) {
  CTlxPcPanelIf& panel = Create();
  collab.remocon.SetVideoText(2, u"Recorder");
  SetIndex(12);
  ClearLogs();
  ASSERT_TRUE(panel.bNotifyUpdateRemocon());
  std::vector<tlx::test::FakeChannel::Entry> entries = collab.windows.channel->Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(std::make_tuple(entries[3].index, entries[3].number, entries[3].secondNumber, entries[3].name),
            std::make_tuple(3, 104, 4, std::u16string(u"Four")));
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.selected; }));
  std::vector<PanelCall> inputs = collab.windows.channel->Log().CallsOf("bSetInput");
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].values, (Ints{12, TRUE}));
  EXPECT_EQ(inputs[0].text, u"") << "input 1 has no device: an empty name";
  EXPECT_EQ(inputs[1].values, (Ints{13, FALSE}));
  EXPECT_EQ(inputs[1].text, u"Recorder");
  EXPECT_EQ(collab.windows.channel->Log().Count("bFinish"), 1);

  // An index beyond the list is none any more.
  SetIndex(3);
  collab.setUp.SetChannels({{1, 101, u"One"}});
  ASSERT_TRUE(panel.bNotifyUpdateRemocon());
  EXPECT_EQ(panel.nGetChIndex(), -1);
  collab.setUp.SetChannels(FiveChannels());

  // Each refusal with its line; a channel the settings cannot read with
  // theirs.
  const std::pair<std::function<void()>, int> failures[] = {
      {[&] { collab.windows.channel->Answers().Queue("nAddChannel", {TRUE, TRUE, 136}); }, 2304},
      {[&] { collab.windows.channel->Answers().Queue("bSetInput", {FALSE}); }, 2325},
      {[&] { collab.windows.channel->Answers().Queue("bSetInput", {TRUE, FALSE}); }, 2339},
      {[&] { collab.windows.channel->Answers().Queue("bFinish", {FALSE}); }, 2347},
  };
  for (const auto& [inject, line] : failures) {
    inject();
    EXPECT_FALSE(panel.bNotifyUpdateRemocon()) << line;
    EXPECT_EQ(Record(panel), std::make_tuple(1, 6, line, 18));
  }
  collab.setUp.Fail("bGetChInfo", CTlxPcCmnErrInfo(4, 1, 580, 3, 0), 1);
  EXPECT_FALSE(panel.bNotifyUpdateRemocon());
  EXPECT_EQ(Record(panel), std::make_tuple(4, 1, 580, 3));
}

TEST_F(PanelOperations, TheQualityDialogGetsTheValuesInUse) {
  CTlxPcPanelIf& panel = Create();
  collab.setUp.SetBaseInfo(u"192.0.2.7", 5021, u"base");
  collab.wizard.bShowConnectDialog(5, nullptr);
  collab.remocon.bShowRcnWindow(1, POINT{30, 40});
  ClearLogs();
  ASSERT_TRUE(panel.bSetBitrate());
  EXPECT_EQ(collab.remocon.Log().Count("bCloseRcnWindow"), 1);
  EXPECT_EQ(Values(collab.wizard.Log(), "bShowConnectDialog"), (Ints{0}));
  EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "vShowConnectDlgButton"), (Ints{FALSE}));
  EXPECT_EQ(collab.windows.BitrateLog().Count("nRun"), 1);
  EXPECT_EQ(collab.windows.Lifetimes().Count("delete Bitrate"), 1) << "the dialog lives while it runs";

  // A remote window that cannot be closed stops it.
  collab.remocon.Fail("bCloseRcnWindow", CTlxPcCmnErrInfo(9, 1, 44, 2, 0));
  EXPECT_FALSE(panel.bSetBitrate());
  EXPECT_EQ(Record(panel), std::make_tuple(9, 1, 44, 2));
  EXPECT_EQ(collab.windows.BitrateLog().Count("nRun"), 1);
}

// The dialog is given the values in use and the base station to measure; a
// base station the settings cannot name leaves its record and the dialog
// still runs.
TEST_F(PanelOperations, TheQualityDialogIsToldTheValuesAndTheBaseStation) {
  CTlxPcPanelIf& panel = Create();
  ASSERT_TRUE(panel.bNotifySetBitrate(Result({3007, 0, 128000, 44100, 640, 480, 15, 1}), 0));
  collab.setUp.SetBaseInfo(u"192.0.2.7", 5021, u"base");
  collab.setUp.Answers().Set("bGetAutoBitrateAvail", FALSE);
  ASSERT_TRUE(panel.bSetBitrate());
  tlx::test::PanelCallLog& dialog = collab.windows.BitrateLog();
  EXPECT_EQ(dialog.Names(), (std::vector<std::string>{"vSetValues", "vSetBaseStation", "nRun"}));
  EXPECT_EQ(Values(dialog, "vSetValues"), (Ints{3007, 0, FALSE, 44100, 128000, 640, 480, 15, 1, TRUE}));
  EXPECT_EQ(Values(dialog, "vSetBaseStation"), (Ints{5021}));
  EXPECT_EQ(dialog.CallsOf("vSetBaseStation")[0].text, u"192.0.2.7");

  collab.setUp.Fail("bGetRavixBaseInfo", CTlxPcCmnErrInfo(4, 3, 700, 6, 0));
  ASSERT_TRUE(panel.bSetBitrate());
  EXPECT_EQ(dialog.Count("nRun"), 2);
  EXPECT_EQ(Record(panel), std::make_tuple(4, 3, 700, 6));

  collab.windows.Fail("pCreateBitrate");
  EXPECT_FALSE(panel.bSetBitrate());
  EXPECT_EQ(Record(panel), std::make_tuple(1, 6, 1021, 17));
}

// A quality result: only the preset with automatic bit rate off applies
// live while connected (reconnecting when the base station answers 1);
// anything more reconnects while connected and is stored while not; the
// frame rate is never stored; each result is the controller's own copy.
TEST_F(PanelOperations, AQualityResultAppliesAsItsChangesAsk) {
  CTlxPcPanelIf& panel = Create();
  const STLXPC_PANEL_BITRATE start{5, 1, 48000, 24000, 320, 240, 30, 1};
  const STLXPC_PANEL_BITRATE manual{5, 0, 48000, 24000, 320, 240, 30, 1};
  struct Case {
    const char* what;
    int state;
    STLXPC_PANEL_BITRATE before;
    STLXPC_PANEL_BITRATE result;
    int bitrateOut;      // what the base station answers a live change
    bool live;           // bSetBitrate on the stream
    bool reconnect;      // busy dialog mode 4
    int storedCode;      // bSetLastRate, -1 none
  };
  const Case cases[] = {
      {"preset, automatic off, connected", 0x100, manual, {1005, 0, 48000, 24000, 320, 240, 30, 1}, 0, true, false,
       1005},
      {"preset, automatic off, connected, answer 1", 0x101, manual, {3005, 0, 48000, 24000, 320, 240, 30, 1}, 1, true,
       true, 3005},
      {"preset, automatic off, not connected", 0x010, manual, {1003, 0, 48000, 24000, 320, 240, 30, 1}, 0, false,
       false, 1003},
      {"preset, automatic on", 0x100, start, {1005, 1, 48000, 24000, 320, 240, 30, 1}, 1, false, false, -1},
      {"custom to preset, connected", 0x110, {1007, 0, 48000, 24000, 320, 240, 30, 1}, manual, 0, false, true, 5},
      {"a stream value, connected", 0x102, start, {5, 1, 128000, 44100, 320, 240, 30, 1}, 0, false, true, 5},
      {"a stream value, not connected", 0x300, start, {5, 1, 128000, 44100, 640, 480, 15, 0}, 0, false, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForceState(PANEL_STATE_IDLE);
    ASSERT_TRUE(panel.bNotifySetBitrate(Result(c.before), 0));
    ForceState(c.state);
    collab.ravix.SetOut("bitrateOut", c.bitrateOut);
    ASSERT_TRUE(panel.bNotifySetBitrate(Result(c.result), 0));
    std::vector<PanelCall> live = collab.ravix.Log().CallsOf("bSetBitrate");
    EXPECT_EQ(live.size(), c.live ? 1u : 0u);
    if (c.live && !live.empty()) {
      EXPECT_EQ(live[0].values, (Ints{c.result.nCode, 1}));
    }
    EXPECT_EQ(collab.windows.busy->Log().CallsOf("nRun").size(), c.reconnect ? 1u : 0u);
    if (c.reconnect) {
      EXPECT_EQ(Values(collab.windows.busy->Log(), "nRun"), (Ints{4, 100}));
    }
    EXPECT_EQ(Values(collab.setUp.Log(), "bSetLastRate"), (c.storedCode < 0 ? Ints{-999} : Ints{c.storedCode}));
    EXPECT_EQ(collab.setUp.Log().Count("vSetVFrate"), 0);
    if (c.storedCode >= 0) {
      // The stream values pushed, in order, without the frame rate.
      std::vector<std::string> pushed;
      for (const std::string& name : collab.setUp.Log().Names()) {
        if (name.rfind("vSet", 0) == 0 && name != "vSetAutoBitRate") pushed.push_back(name);
      }
      EXPECT_EQ(pushed, (std::vector<std::string>{"vSetASampleRate", "vSetABitRate", "vSetVWidth", "vSetVHeight",
                                                   "vSetUseAVC", "vSetIsAVCAvail"}));
    }
  }
  // A live change the base station refuses is recorded with its line.
  ForceState(PANEL_STATE_IDLE);
  ASSERT_TRUE(panel.bNotifySetBitrate(Result(manual), 0));
  ForceState(PANEL_STATE_TV_SHOWN);
  collab.ravix.Answers().Queue("bSetBitrate", {FALSE});
  EXPECT_TRUE(panel.bNotifySetBitrate(Result({1005, 0, 48000, 24000, 320, 240, 30, 1}), 0));
  EXPECT_EQ(Record(panel), std::make_tuple(1, 6, 1065, 14));
  EXPECT_TRUE(collab.windows.busy->Log().CallsOf("nRun").empty());
}

// Two results in a row: each is applied with its own values (the dialog
// hands over a copy each time) and each copy is freed once (ASan).
TEST_F(PanelOperations, TwoQualityResultsInARowEachApplyTheirOwn) {
  CTlxPcPanelIf& panel = Create();
  ForceState(PANEL_STATE_TV_SHOWN);
  ASSERT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 128000, 44100, 320, 240, 30, 1}), 0));
  ASSERT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 48000, 24000, 640, 480, 30, 1}), 0));
  EXPECT_EQ(collab.setUp.Log().CallsOf("vSetABitRate")[0].values, (Ints{128000}));
  EXPECT_EQ(collab.setUp.Log().CallsOf("vSetABitRate")[1].values, (Ints{48000}));
  EXPECT_EQ(collab.setUp.Log().CallsOf("vSetVWidth")[1].values, (Ints{640}));
  EXPECT_EQ(collab.windows.busy->Log().Count("nRun"), 2);
}

// A busy dialog whose run hands the controller what `during` does, once, as
// its modal loop does with the quality dialog's Apply clicked meanwhile; it
// records the modes it runs and how deeply runs nest.
class ApplyingBusy : public CTlxPcPanelBusyIf {
 public:
  int nRun(int mode, int) override {
    modes.push_back(mode);
    deepest = std::max(deepest, ++depth);
    if (std::function<void()> action = std::exchange(during, nullptr)) action();
    --depth;
    return 0;
  }

  std::function<void()> during;
  std::vector<int> modes;
  int depth = 0;
  int deepest = 0;
};

// The controller with an applying busy dialog, and the widths written.
class PanelBusyApplies : public PanelOperations {
 protected:
  CTlxPcPanelIf& CreateApplying() {
    collab.windows.busyMaker = [this](CTlxPcPanelBusyRequests&) -> CTlxPcPanelBusyIf* {
      return busy = new ApplyingBusy;
    };
    CTlxPcPanelIf& panel = Create();
    EXPECT_NE(busy, nullptr);
    return panel;
  }
  Ints WidthsWritten() {
    Ints widths;
    for (const PanelCall& call : collab.setUp.Log().CallsOf("vSetVWidth")) widths.push_back(call.values[0]);
    return widths;
  }

  ApplyingBusy* busy = nullptr;
};

// Applies made while the reconnection runs write nothing then and start no
// run of their own; when it has ended, the newest of them is written and
// reconnected once.
TEST_F(PanelBusyApplies, AQualityAppliedWhileItsReconnectionRunsFollowsIt) {
  CTlxPcPanelIf& panel = CreateApplying();
  ASSERT_NE(busy, nullptr);
  ForceState(PANEL_STATE_TV_SHOWN);
  busy->during = [&] {
    const size_t written = collab.setUp.Log().Calls().size();
    EXPECT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 48000, 24000, 640, 480, 30, 1}), 0));
    EXPECT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 48000, 24000, 352, 288, 30, 1}), 0));
    EXPECT_EQ(collab.setUp.Log().Calls().size(), written) << "the settings untouched while the reconnection runs";
  };
  ASSERT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 128000, 44100, 320, 240, 30, 1}), 0));
  EXPECT_EQ(busy->deepest, 1) << "no run inside another";
  EXPECT_EQ(busy->modes, (std::vector<int>{4, 4}));
  EXPECT_EQ(WidthsWritten(), (Ints{320, 352})) << "the first and the newest, each once";
}

// Every busy run holds an Apply back the same way: a connection, a
// disconnection or the control bar's reconnection (run on its own, not by a
// quality change) reads the settings as the reconnection does. Once it has
// ended, the newest Apply is written, here without a connection to renew.
TEST_F(PanelBusyApplies, AQualityAppliedWhileAnyBusyRunRunsFollowsIt) {
  CTlxPcPanelIf& panel = CreateApplying();
  ASSERT_NE(busy, nullptr);
  for (const int mode : {kPanelBusyConnect, kPanelBusyDisconnect, kPanelBusyReconnect}) {
    SCOPED_TRACE(mode);
    const int newest = 320 + 16 * mode;  // a width of its own for each run
    ForceState(PANEL_STATE_IDLE);
    collab.setUp.Log().Clear();
    busy->modes.clear();
    busy->deepest = 0;
    busy->during = [&] {
      EXPECT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 48000, 24000, 640, 480, 30, 1}), 0));
      EXPECT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 48000, 24000, newest, 288, 30, 1}), 0));
      EXPECT_TRUE(collab.setUp.Log().Calls().empty()) << "the settings untouched while the run lasts";
    };
    CTlxPcPanelThread::pGetInstance()->nRunBusy(mode);
    EXPECT_EQ(busy->deepest, 1);
    EXPECT_EQ(busy->modes, (std::vector<int>{mode}));
    EXPECT_EQ(WidthsWritten(), (Ints{newest})) << "the newest only, once the run has ended";
  }
}

TEST_F(PanelOperations, AFailedReconnectionSaysTheConnectionWasLost) {
  CTlxPcPanelIf& panel = Create();
  ForceState(PANEL_STATE_TV_SHOWN);
  collab.windows.busy->SetResult(4, 24);
  presenter->Answer(IDOK);
  ASSERT_TRUE(panel.bNotifySetBitrate(Result({5, 1, 128000, 44100, 320, 240, 30, 1}), 0));
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_EQ(presenter->shown()[0].id, 20892u);
  EXPECT_EQ(presenter->shown()[0].style, MB_ICONEXCLAMATION);
  EXPECT_EQ(presenter->shown()[0].owner, main->m_hWnd) << "the main window without a pop-up of its own";
}

TEST_F(PanelOperations, TheSettingsWindowAndWhatFollowsIt) {
  CTlxPcPanelIf& panel = Create();
  collab.setUp.SetPicture(1, 2, 3, 4, 5);
  struct Case {
    const char* what;
    int state;
    int index;
    bool colourChanged;
    int shownWith;       // bShowSetWindow's argument
    int indexAfter;
    bool connected;
    int remoteButton;    // vEnableRemocon, -1 none
  };
  const Case cases[] = {
      {"idle", 0x010, 3, false, TRUE, 3, false, -1},
      {"idle, none", 0x010, -1, false, TRUE, -1, false, -1},
      {"playing a channel", 0x100, 4, false, FALSE, 4, true, FALSE},
      {"playing an input, colour system changed", 0x110, 12, true, FALSE, 12, true, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetIndex(c.index);
    ForceState(c.state);
    collab.setUp.Answers().Set("bIsColorSystemChanged", c.colourChanged);
    ASSERT_TRUE(panel.bSetting());
    EXPECT_EQ(Values(collab.setUp.Log(), "vSetSelectChannel"), (Ints{c.index}));
    EXPECT_EQ(Values(collab.setUp.Log(), "bShowSetWindow"), (Ints{c.shownWith}));
    EXPECT_EQ(panel.nGetChIndex(), c.indexAfter);
    EXPECT_EQ(collab.windows.channel->Log().Count("bFinish"), 1) << "the channel panel is filled again";
    EXPECT_EQ(Values(collab.ravix.Log(), "bSetPictureCtrl"), (c.connected ? Ints{1, 2, 3, 4, 5} : Ints{-999}));
    EXPECT_EQ(collab.ravix.Log().CallsOf("bSetSelectChannel").size(), c.connected && c.index >= 0 ? 1u : 0u);
    if (c.connected) {
      EXPECT_EQ(collab.ravix.Log().CallsOf("bSetSelectChannel")[0].values[1], c.index == 12 ? 0 : 3);
    }
    EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "vEnableRemocon"),
              (c.remoteButton < 0 ? Ints{-999} : Ints{c.remoteButton}));
    EXPECT_EQ(collab.windows.busy->Log().Count("nRun"), c.colourChanged ? 1 : 0);
    const std::vector<uint64_t> fits = SentAll(SC_TLXAPP_FITASPECT);
    ASSERT_FALSE(fits.empty());
    EXPECT_GT(fits.back(), collab.windows.channel->Log().CallsOf("bFinish")[0].sequence) << "the aspect last";
  }

  // An index the list no longer has becomes the first entry; none stays.
  SetIndex(4);
  collab.setUp.SetChannels({{1, 101, u"One"}});
  ForceState(PANEL_STATE_IDLE);
  ASSERT_TRUE(panel.bSetting());
  EXPECT_EQ(panel.nGetChIndex(), 0);

  collab.setUp.Fail("bShowSetWindow", CTlxPcCmnErrInfo(4, 2, 310, 1, 0));
  EXPECT_FALSE(panel.bSetting());
  EXPECT_EQ(Record(panel), std::make_tuple(4, 2, 310, 1));
}

// The remote window shows where the remote control last had it, else where
// the panel remembered it, else beside the player; only for an input with a
// remote set, and message 22265 only when asked for.
TEST_F(PanelOperations, TheRemoteWindowOfAnInput) {
  CTlxPcPanelIf& panel = Create();
  SetIndex(12);
  ASSERT_TRUE(panel.bShowRemocon(TRUE));
  RECT mainRect;
  main->GetWindowRect(&mainRect);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int expectX = std::clamp<int>(mainRect.right + 209 < screenWidth ? mainRect.right : screenWidth - 209, 0,
                                      std::max(0, screenWidth - 209));
  EXPECT_EQ(Values(collab.remocon.Log(), "bShowRcnWindow"),
            (Ints{1, expectX, std::clamp<int>(mainRect.top, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - 511))}));

  // Closing remembers where it was; showing again uses what the remote
  // control reports first.
  *collab.remocon.bGetRcnDispPos() = POINT{15, 25};
  ASSERT_TRUE(panel.bShowRemocon(FALSE));
  *collab.remocon.bGetRcnDispPos() = POINT{-1, -1};
  ASSERT_TRUE(panel.bShowRemocon(TRUE));
  EXPECT_EQ(Values(collab.remocon.Log(), "bShowRcnWindow", 1), (Ints{1, 15, 25}));

  // An input without a remote: the message when asked for, TRUE either way.
  SetIndex(13);
  collab.remocon.Answers().Set("bIsRcnSet", FALSE);
  presenter->Answer(IDOK);
  EXPECT_TRUE(Controller().bShowRemocon(FALSE));
  EXPECT_TRUE(presenter->shown().empty());
  EXPECT_TRUE(panel.bShowRemocon(TRUE));
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_EQ(presenter->shown()[0].id, 22265u);
  EXPECT_EQ(presenter->shown()[0].owner, movie.m_hWnd);
  EXPECT_EQ(collab.remocon.Log().Count("bShowRcnWindow"), 2);

  // A TV channel has no remote window.
  SetIndex(3);
  EXPECT_TRUE(panel.bShowRemocon(TRUE));
  EXPECT_EQ(collab.remocon.Log().Count("bShowRcnWindow"), 2);

  SetIndex(12);
  collab.remocon.Answers().Set("bIsRcnSet", TRUE);
  collab.remocon.Fail("bShowRcnWindow", CTlxPcCmnErrInfo(9, 1, 120, 4, 0));
  EXPECT_FALSE(panel.bShowRemocon(TRUE));
  EXPECT_EQ(Record(panel), std::make_tuple(9, 1, 120, 4));
}

// The values of the last run: damaged ones load as their defaults, a failed
// load keeps the defaults and says so; the end saves them up to the first
// failure.
TEST_F(PanelOperations, TheValuesOfTheLastRunLoadAndSave) {
  CTlxPcPanelIf& panel = Create();
  collab.setUp.Fail("bLoad", CTlxPcCmnErrInfo(4, 1, 1200, 9, 0));
  presenter->Answer(IDOK);
  EXPECT_FALSE(Controller().bLoadValues());
  ASSERT_EQ(presenter->shown().size(), 1u);
  EXPECT_EQ(presenter->shown()[0].id, 20921u);
  EXPECT_EQ(presenter->shown()[0].record.toStdString(), "(4-1-1200-9)");
  EXPECT_EQ(presenter->shown()[0].owner, nullptr);
  EXPECT_EQ(panel.lGetVolume(), 10000);
  EXPECT_EQ(panel.nGetChIndex(), -1);

  for (auto [volume, channel, loadedVolume, loadedChannel] :
       {std::tuple{20000, 99, 10000, -1}, std::tuple{4300, 13, 10000, 13}, std::tuple{6200, 4, 6200, 4}}) {
    collab.setUp.Answers().Set("vGetLastVolumeInfo", volume);
    collab.setUp.Answers().Set("nGetSelectChannel", channel);
    EXPECT_TRUE(Controller().bLoadValues());
    EXPECT_EQ(panel.lGetVolume(), loadedVolume) << volume;
    EXPECT_EQ(panel.nGetChIndex(), loadedChannel) << channel;
  }
  EXPECT_EQ(presenter->shown().size(), 1u);

  ClearLogs();
  Controller().vSaveValues();
  EXPECT_EQ(collab.setUp.Log().Names(), (std::vector<std::string>{"bSetLastVolume", "vSetSelectChannel",
                                                                   "bSetLastRemoconWindowPoint", "bSave"}));
  EXPECT_EQ(Values(collab.setUp.Log(), "bSetLastVolume"), (Ints{6200}));
  ClearLogs();
  collab.setUp.Fail("bSetLastVolume", CTlxPcCmnErrInfo(4, 1, 1500, 2, 0));
  Controller().vSaveValues();
  EXPECT_EQ(collab.setUp.Log().Names(), (std::vector<std::string>{"bSetLastVolume", "vGetLastErrorInfo"}));
  EXPECT_EQ(Record(panel), std::make_tuple(4, 1, 1500, 2));
}

// Damaged stream values of the last run load, each on its own, as the
// settings' defaults (code 4, 24000 Hz, 48000 bit/s, 320 x 240, 30 frames):
// the quality dialog and the next connection see them. Values at the ends
// of their ranges load as stored.
TEST_F(PanelOperations, DamagedStreamValuesLoadAsTheSettingsDefaults) {
  CTlxPcPanelIf& panel = Create();
  ForceState(PANEL_STATE_IDLE);
  // Stored values unlike the defaults: code, sample rate, audio bit rate,
  // width, height, frame rate.
  const Ints stored{1003, 44100, 128000, 160, 120, 15};
  const char* const getters[] = {"nGetLastRate", "nGetASampleRate", "nGetABitRate",
                                 "nGetVWidth",   "nGetVHeight",     "nGetVFrate"};
  struct Case {
    const char* getter;
    int value;
    Ints loaded;
  };
  const Ints defaultCode{4, 44100, 128000, 160, 120, 15};
  const Ints defaultSize{1003, 44100, 128000, 320, 240, 15};
  const Case cases[] = {
      {"nGetLastRate", 8, defaultCode},  // step 8 reaches the next block's presets
      {"nGetLastRate", 1000, defaultCode},  // step 0
      {"nGetLastRate", -3, defaultCode},
      {"nGetLastRate", 3011, defaultCode},  // 3010 kbit/s
      {"nGetLastRate", 50005, defaultCode},
      {"nGetLastRate", 3007, {3007, 44100, 128000, 160, 120, 15}},
      {"nGetLastRate", 1, {1, 44100, 128000, 160, 120, 15}},
      {"nGetASampleRate", -1, {1003, 24000, 128000, 160, 120, 15}},
      {"nGetASampleRate", 96000, {1003, 24000, 128000, 160, 120, 15}},
      {"nGetASampleRate", 48000, {1003, 48000, 128000, 160, 120, 15}},
      {"nGetASampleRate", 0, {1003, 0, 128000, 160, 120, 15}},
      {"nGetABitRate", -48000, {1003, 44100, 48000, 160, 120, 15}},
      {"nGetABitRate", 512000, {1003, 44100, 48000, 160, 120, 15}},
      {"nGetABitRate", 256000, {1003, 44100, 256000, 160, 120, 15}},
      {"nGetVWidth", 1920, defaultSize},
      {"nGetVWidth", -1, defaultSize},
      {"nGetVWidth", 720, {1003, 44100, 128000, 720, 120, 15}},
      {"nGetVHeight", 1080, defaultSize},
      {"nGetVHeight", -240, defaultSize},
      {"nGetVHeight", 288, {1003, 44100, 128000, 160, 288, 15}},
      {"nGetVFrate", 60, {1003, 44100, 128000, 160, 120, 30}},
      {"nGetVFrate", -5, {1003, 44100, 128000, 160, 120, 30}},
      {"nGetVFrate", 0, {1003, 44100, 128000, 160, 120, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.getter) + " " + std::to_string(c.value));
    for (size_t i = 0; i < stored.size(); ++i) {
      collab.setUp.Answers().Set(getters[i], static_cast<int>(stored[i]));
    }
    collab.setUp.Answers().Set(c.getter, c.value);
    ASSERT_TRUE(Controller().bLoadValues());
    collab.windows.BitrateLog().Clear();
    ASSERT_TRUE(panel.bSetBitrate());
    const Ints shown = Values(collab.windows.BitrateLog(), "vSetValues");
    ASSERT_EQ(shown.size(), 10u);
    // code, sample rate, audio bit rate, width, height, frame rate
    EXPECT_EQ((Ints{shown[0], shown[3], shown[4], shown[5], shown[6], shown[7]}), c.loaded);
  }
}

// The facade's own operations.
TEST_F(PanelOperations, TheFacadeForwardsAndAnswers) {
  CTlxPcPanelIf& panel = Create();
  EXPECT_TRUE(panel.bSetMovieSize(SIZE{640, 360}));
  EXPECT_EQ(Values(collab.ravix.Log(), "bSetMoviePosition"), (Ints{0, 0, 640, 360}));
  EXPECT_EQ(Values(collab.file.Log(), "bSetMoviePosition"), (Ints{0, 0, 640, 360}));
  collab.file.SetErrInfo(CTlxPcCmnErrInfo(2, 2, 130, 13, 0));
  collab.file.Answers().Queue("bSetMoviePosition", {FALSE});
  EXPECT_FALSE(panel.bSetMovieSize(SIZE{640, 360}));
  EXPECT_EQ(Record(panel), std::make_tuple(2, 2, 130, 13));

  ForceState(PANEL_STATE_IDLE);
  DWORD video = 7, audio = 7;
  int input = 7;
  EXPECT_TRUE(panel.bGetActualBitrate(video, audio));
  EXPECT_EQ(std::make_pair(video, audio), std::make_pair(0u, 0u));
  EXPECT_TRUE(panel.bGetVideoIn(input));
  EXPECT_EQ(input, -1);
  EXPECT_FALSE(panel.bIsRanMovie());
  ForceState(PANEL_STATE_VIDEO_PINNED);
  collab.ravix.SetOut("videoBitrate", 900);
  collab.ravix.SetOut("videoIn", 2);
  EXPECT_TRUE(panel.bGetActualBitrate(video, audio));
  EXPECT_EQ(video, 900u);
  EXPECT_TRUE(panel.bGetVideoIn(input));
  EXPECT_EQ(input, 2);
  EXPECT_TRUE(panel.bIsRanMovie());

  EXPECT_TRUE(panel.bNotifyShowConnectBtn(true));
  EXPECT_EQ(Values(collab.windows.ctrlBar->Log(), "vShowConnectDlgButton"), (Ints{FALSE}));
  EXPECT_TRUE(panel.bNotifyShowBusyDialog(40));
  EXPECT_TRUE(panel.bQuit(nullptr)) << "no quit in a playing state here: the connect sequence's";
  ForceState(PANEL_STATE_IDLE);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  EXPECT_TRUE(panel.bQuit(&placement));
  EXPECT_EQ(collab.setUp.Log().Count("bSetLastMainWindowPosInfo"), 1);
  EXPECT_EQ(Values(collab.windows.busy->Log(), "nRun"), (Ints{1, 40})) << "shut-down with the parameter";
  collab.windows.busy->SetResult(1, 24);
  EXPECT_FALSE(panel.bQuit(nullptr));

  EXPECT_EQ(panel.nGetAspect(), 0);
  panel.vSetRemoconMain(main->m_hWnd);
  EXPECT_EQ(Values(collab.remocon.Log(), "vSetMainWindow"), (Ints{reinterpret_cast<intptr_t>(main->m_hWnd)}));
  int error = 0;
  collab.remocon.SetCaptureError(5);
  collab.remocon.Fail("bStartCapture", CTlxPcCmnErrInfo());
  EXPECT_FALSE(panel.bStartCapture(&error));
  EXPECT_EQ(error, 5);
  EXPECT_FALSE(panel.bIsDownCtrlKey());
}

}  // namespace
}  // namespace panel_test
