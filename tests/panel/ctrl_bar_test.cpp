// The control bar on the JP bundle over a player frame: what it shows at
// each width, connected and muted or not; what each button and menu command
// posts, and the failure path of a refused post; the context menu; the
// restart; the slider and the volume buttons; keys, the grip and the
// maximised player.
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <thread>

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_img_send_cmd_btn.h"
#include "common/tlx_pc_cmn_system.h"
#include "messages/tlx_pc_message.h"
#include "overlay_fixture.h"
#include "panel/panel_thread.h"
#include "resources/module_builder.h"
#include "support/exit_recorder.h"
#include "support/fixture_module.h"
#include "win32/synch.h"

namespace overlay_test {
namespace {

constexpr UINT kWmSliderNotify = 0x509;
constexpr UINT kAbout = 0xE140;  // the application's About command

// The TV-tuner flag for a while.
class Tuner {
 public:
  explicit Tuner(bool on) : previous_(GetTVTunerEnabled()) { SetTVTunerEnabled(on); }
  ~Tuner() { SetTVTunerEnabled(previous_); }

 private:
  bool previous_;
};

class CtrlBar : public OverlayFixture {
 protected:
  // A bar `width` pixels wide over the frame's movie window, shown.
  CTlxPcPanelCtrlBarDlg& Bar(int width = 600) {
    frame->Move(100, 120, width - 4, 300);
    bar_ = std::make_unique<CTlxPcPanelCtrlBarDlg>();
    EXPECT_TRUE(bar_->bCreateWindow(&frame->Movie()));
    bar_->vPlace(frame->MovieArea());
    bar_->vShow(TRUE);
    Settle();
    return *bar_;
  }
  void TearDown() override {
    if (bar_ != nullptr) bar_->vDestroyWindow();
    bar_.reset();
  }
  CWnd& Control(int id) { return *bar_->GetDlgItem(id); }
  void Command(int id) { bar_->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0); }
  // The sequence of the host's last extend request; 0 when there is none.
  uint64_t LastExtend() {
    const std::vector<PanelCall> calls = fakes.host.Log().CallsOf("bNotifyExtendTimer");
    return calls.empty() ? 0 : calls.back().sequence;
  }

  std::unique_ptr<CTlxPcPanelCtrlBarDlg> bar_;
};

// The bar's strip, stretched across it: every column as its first.
std::function<QRgb(QPoint)> Strip() {
  const QImage strip = ChainImage(11029);
  return [strip](QPoint p) { return strip.pixel(0, p.y()); };
}

// At each width, connected and muted or not, each shown control shows its
// picture at its place and the strip covers the rest.
TEST_F(CtrlBar, ShowsEachControlsPictureAtItsPlace) {
  const struct {
    int width;
    bool tuner;
  } widths[] = {{300, true}, {400, false}, {600, true}};
  for (const auto& w : widths) {
    Tuner tuner(w.tuner);
    CTlxPcPanelCtrlBarDlg& bar = Bar(w.width);
    const SCtrlBarLayout layout = CtrlBarLayout(w.width, w.tuner, false);
    for (const bool connected : {false, true}) {
      for (const bool muted : {false, true}) {
        SCOPED_TRACE(std::to_string(w.width) + (connected ? " connected" : "") + (muted ? " muted" : ""));
        bar.vSetConnected(connected);
        bar.vSetVolume(6200, muted);
        Settle();
        const QImage shot = Grab(bar);
        ASSERT_EQ(shot.size(), QSize(w.width, 42));
        const auto picture = [&](UINT id, int x, int y) { return PictureMismatches(shot, id, QPoint(x, y), Strip()); };
        // Where a hidden control would be, right of the left group and left
        // of the grip, the strip shows.
        const int leftEnd = w.tuner ? 303 : 245;
        const QRect room(leftEnd, 0, layout.grip - leftEnd, 42);
        const auto strip = [&](int x, int y, int cx, int cy) {
          return AreaMismatches(shot, QRect(x, y, cx, cy).intersected(room), Strip());
        };
        EXPECT_EQ(picture(connected ? 11056 : 11052, 14, 0), 0);
        EXPECT_EQ(picture(11035, 72, 0), 0);
        EXPECT_EQ(picture(11031, 130, 0), 0);
        if (w.tuner) {
          EXPECT_EQ(picture(11064, 188, 0), 0);
          // At 300 the bar's edge cuts the settings button.
          if (layout.grip >= leftEnd) {
            EXPECT_EQ(picture(11039, 246, 0), 0);
          }
        } else {
          EXPECT_EQ(picture(11039, 188, 0), 0);
          EXPECT_EQ(AreaMismatches(shot, QRect(245, 0, 57, 42), Strip()), 0) << "no sound-channel button";
        }
        if (layout.muteShown) {
          EXPECT_EQ(picture(muted ? 11072 : 11068, layout.mute, 0), 0);
        } else {
          EXPECT_EQ(strip(layout.mute, 0, 42, 42), 0) << "mute hidden";
        }
        if (layout.volumeShown) {
          EXPECT_EQ(picture(11043, layout.volumeDown, 0), 0);
          EXPECT_EQ(picture(11047, layout.volumeUp, 0), 0);
        } else {
          EXPECT_EQ(strip(layout.volumeDown, 0, 14, 42), 0) << "volume down hidden";
          EXPECT_EQ(strip(layout.volumeUp, 0, 21, 42), 0) << "volume up hidden";
        }
        if (layout.sliderShown) {
          // The filled part up to the thumb at 10, the track after it.
          const QImage filled = ChainImage(11009), track = ChainImage(11010);
          EXPECT_EQ(shot.pixel(layout.slider + 2, kCtrlBarSliderY + 5), filled.pixel(2, 5));
          EXPECT_EQ(shot.pixel(layout.slider + 170, kCtrlBarSliderY + 5), track.pixel(170, 5));
        } else {
          EXPECT_FALSE(Control(11004).IsWindowVisible());
        }
        if (layout.grip >= leftEnd) {
          EXPECT_EQ(picture(11027, layout.grip, kCtrlBarGripY), 0);
        }
        // Between the left group and the first control of the right group.
        const int right = layout.sliderShown ? layout.mute : layout.muteShown ? layout.mute
                                                         : layout.volumeShown ? layout.volumeDown
                                                                              : layout.grip;
        if (right > leftEnd) {
          EXPECT_EQ(AreaMismatches(shot, QRect(leftEnd, 0, right - leftEnd, 42), Strip()), 0);
        }
        EXPECT_EQ(strip(0, 0, 14, 42), 0) << "the strip left of the buttons";
      }
    }
    TearDown();
  }
}

// Every button and menu command asks the controller to keep the windows
// first (the sound channel does not) and then posts its message.
TEST_F(CtrlBar, EachCommandPostsItsMessageAfterTheExtendRequest) {
  Tuner tuner(true);
  Bar();
  const struct {
    int command;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool extends;
  } cases[] = {
      {21562, WM_TLXAPP_CONNECT, 0, 0, true},      {21575, WM_TLXAPP_SHOWREMOCON, TRUE, 0, true},
      {21572, WM_TLXAPP_MULTISOUND, 0, 0, false},  {21574, WM_TLXAPP_BITRATE, 0, 0, true},
      {21549, WM_TLXAPP_SETTING, 0, 0, true},      {21573, WM_TLXAPP_MUTE, 0, 0, true},
      {21570, WM_TLXAPP_SETVOLUME, 0, 2, true},    {21571, WM_TLXAPP_SETVOLUME, 0, 1, true},
      {21585, WM_TLXAPP_TOPMOST, 0, 0, true},      {21565, WM_TLXAPP_OPENSUPPORT, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    main.Clear();
    fakes.host.Log().Clear();
    Command(c.command);
    ASSERT_TRUE(main.WaitFor(c.message));
    const RecordingMainWnd::Message posted = Posted(c.message)[0];
    EXPECT_EQ(posted.wParam, c.wParam);
    EXPECT_EQ(posted.lParam, c.lParam);
    EXPECT_EQ(LastExtend() != 0, c.extends);
    if (c.extends) {
      EXPECT_LT(LastExtend(), posted.sequence);
    }
  }
  // Connected, the connect button disconnects; with the remote window shown
  // the remote button closes it; help asks for the support page.
  bar_->vSetConnected(TRUE);
  fakes.remocon.bShowRcnWindow(12, POINT{0, 0});
  main.Clear();
  Command(21562);
  Command(21575);
  HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 0, bar_->m_hWnd, 0, {0, 0}};
  bar_->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_OPENSUPPORT));
  EXPECT_EQ(Posted(WM_TLXAPP_DISCONNECT).size(), 1u);
  ASSERT_EQ(Posted(WM_TLXAPP_SHOWREMOCON).size(), 1u);
  EXPECT_EQ(Posted(WM_TLXAPP_SHOWREMOCON)[0].wParam, static_cast<WPARAM>(FALSE));
}

// A refused post stops the player: message 20942 with the command's record,
// and, as the main window refuses the quit as well, the process ends.
TEST_F(CtrlBar, ARefusedPostTakesTheFailurePathWithItsLine) {
  Bar();
  tlx::test::ExitRecorder exits;
  main.RefusePosts(true);
  const struct {
    int command;
    const char* record;
  } cases[] = {{21562, "(1-2-708-2)"},  {21575, "(1-2-738-2)"},  {21572, "(1-2-756-2)"},  {21574, "(1-2-776-2)"},
               {21549, "(1-2-799-2)"},  {21573, "(1-2-887-2)"},  {21585, "(1-2-1183-2)"}, {21565, "(1-3-1196-1)"},
               {21570, "(1-2-828-2)"},  {21571, "(1-2-817-2)"}};
  size_t boxes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    presenter->Answer(IDOK);
    Command(c.command);
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return presenter->shown().size() > boxes; }));
    const tlx::messages::MessageBoxRequest box = presenter->shown()[boxes++];
    EXPECT_EQ(box.id, 20942u);
    EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(box.record.toStdString(), c.record);
  }
  // The slider's post and a connected bar's disconnect.
  presenter->Answer(IDOK);
  bar_->SendMessage(kWmSliderNotify, 0, 0);
  bar_->vSetConnected(TRUE);
  presenter->Answer(IDOK);
  Command(21562);
  ASSERT_EQ(presenter->shown().size(), boxes + 2);
  EXPECT_EQ(presenter->shown()[boxes].record.toStdString(), "(1-2-1083-2)");
  EXPECT_EQ(presenter->shown()[boxes + 1].record.toStdString(), "(1-2-718-2)");
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>(boxes + 2, static_cast<UINT>(-1)));
  main.RefusePosts(false);
}

// The button menu cannot be built without menu 20871: message 20942 with its
// record, then the player is asked to quit.
TEST_F(CtrlBar, AButtonMenuThatCannotBeBuiltStopsThePlayer) {
  QFile file(TLX_REGION_SOURCE "/dialogs/20842.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  tlx::resources::ModuleBuilder builder;
  builder.Resource("dialogs", 20842, file.readAll());
  builder.String(20951, "IPAexGothic");
  bundle.reset();
  mfc_test::FixtureModule module(builder);
  Bar();
  presenter->Answer(IDOK);
  Command(21568);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_QUIT));
  ASSERT_TRUE(OnlyBox().has_value());
  EXPECT_EQ(OnlyBox()->id, 20942u);
  EXPECT_EQ(OnlyBox()->record.toStdString(), "(1-3-1279-1)");
  TearDown();
}

// Menu 20870 at the point: its texts, the top-most mark, the items of
// disabled buttons grayed, the sound channel only with a tuner; a command
// chosen reaches the bar's handler.
TEST_F(CtrlBar, TheContextMenuOffersTheButtonsCommands) {
  for (const LANGID language : {LANGID{1033}, LANGID{1041}}) {
    SCOPED_TRACE(language);
    UiLanguage ui(language);
    Tuner tuner(true);
    CTlxPcPanelCtrlBarDlg& bar = Bar();
    bar.vEnableRemocon(FALSE);
    bar.vEnableVolume(FALSE);
    fakes.host.Answers().Set("bGetTopMostWindowStatus", TRUE);
    MenuRecorder menu;
    EXPECT_TRUE(bar.bShowContextMenu(POINT{200, 300}));
    ASSERT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.at.x, 200);
    EXPECT_EQ(menu.at.y, 300);
    const std::vector<std::u16string> english = {u"Connect / Disconnect", u"Remote control", u"Picture quality",
                                                 u"Sound channel",        u"Settings",       u"Mute",
                                                 u"Volume up",            u"Volume down",    u"Always on top",
                                                 u"Support",              u"About Telvara Player"};
    const std::vector<std::u16string> japanese = {u"接続／切断", u"リモコン",       u"画質",      u"音声切替",
                                                  u"設定",       u"消音",           u"音量を上げる", u"音量を下げる",
                                                  u"常に手前に表示", u"サポート", u"バージョン情報"};
    EXPECT_EQ(menu.Texts(), language == 1033 ? english : japanese);
    for (UINT id : {21575u, 21571u, 21570u, 21573u}) EXPECT_TRUE(menu.Item(id)->grayed) << id;
    for (UINT id : {21562u, 21574u, 21572u, 21549u, 21585u, 21565u, kAbout}) EXPECT_FALSE(menu.Item(id)->grayed) << id;
    EXPECT_TRUE(menu.Item(21585)->checked);
    EXPECT_FALSE(menu.Item(21573)->checked);
    TearDown();
  }
  Tuner tuner(false);
  fakes.host.Answers().Set("bGetTopMostWindowStatus", FALSE);
  CTlxPcPanelCtrlBarDlg& bar = Bar();
  MenuRecorder menu;
  menu.choice = 21571;
  main.Clear();
  bar.bShowContextMenu(POINT{10, 10});
  EXPECT_EQ(menu.Item(21572), nullptr) << "no sound channel without a tuner";
  EXPECT_FALSE(menu.Item(21585)->checked);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETVOLUME));
  EXPECT_EQ(Posted(WM_TLXAPP_SETVOLUME)[0].lParam, 1);
}

// The restart closes the tool windows (all but the first only when the
// remote control agrees), then disconnects and says why (kinds 0 and 1) or
// reconnects (kind 2) on the user-interface thread.
TEST_F(CtrlBar, TheRestartClosesTheToolWindowsAndDisconnectsOrReconnects) {
  Bar();
  // Windows titled as the tool windows, counting the closes they are asked.
  class ToolWnd : public CWnd {
   public:
    explicit ToolWnd(const CString& title) { CreateEx(0, nullptr, title.GetString(), WS_POPUP, 0, 0, 50, 50, nullptr, 0); }
    int closes = 0;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message != WM_CLOSE) return CWnd::WindowProc(message, wParam, lParam);
      ++closes;
      return 0;
    }
  };
  std::vector<std::unique_ptr<ToolWnd>> tools;
  for (UINT id : {20947u, 20957u, 20958u, 20959u}) {
    CString title;
    title.LoadString(id);
    tools.push_back(std::make_unique<ToolWnd>(title));
  }
  auto closed = [&](size_t n) { return tools[n]->closes; };
  // Asked from another thread, as the controller asks; the remote control
  // does not agree: only the first window closes.
  fakes.remocon.Answers().Queue("bDestroyRemoteWindow", {FALSE});
  std::thread([this] { bar_->bRequestRestart(0); }).join();
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return closed(0) == 1; }));
  Settle();
  EXPECT_EQ(closed(1) + closed(2) + closed(3), 0);
  EXPECT_EQ(fakes.host.Log().Count("nRunBusy"), 0);

  const struct {
    int kind;
    int busyResult;
    bool wizardShown;
    int mode;
    UINT message;  // 0: none
    const char* record;
  } cases[] = {{0, 0, false, 3, 20892, ""},
               {1, 9, false, 3, 20876, "(1-6-221-0)"},
               {0, 0, true, 3, 20892, ""},
               {2, 0, false, 4, 0, ""},
               {2, 7, false, 4, 20892, "(1-6-221-0)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.busyResult));
    presenter = std::make_shared<tlx::messages::ScriptedPresenter>();
    tlx::messages::SetPresenter(presenter);
    fakes.host.Log().Clear();
    fakes.wizard.Log().Clear();
    fakes.host.SetLastError(CTlxPcCmnErrInfo(1, 6, 221, 0, 0));
    fakes.host.Answers().Queue("nRunBusy", {c.busyResult});
    fakes.wizard.Answers().Set("bIsShowWizard", c.wizardShown);
    for (auto& tool : tools) tool->closes = 0;
    fakes.remocon.Answers().Queue("bDestroyRemoteWindow", {TRUE});
    if (c.message != 0) presenter->Answer(IDOK);
    std::thread([this, &c] { bar_->bRequestRestart(c.kind); }).join();
    ASSERT_TRUE(mfc_test::PumpUntil([this] { return fakes.host.Log().Count("nRunBusy") > 0; }));
    Settle();
    for (size_t n = 0; n < tools.size(); ++n) EXPECT_EQ(closed(n), 1) << n;
    const std::vector<std::string> order = fakes.host.Log().Names();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "bCloseRemocon");
    EXPECT_EQ(fakes.host.Log().CallsOf("nRunBusy")[0].values[0], c.mode);
    if (c.message == 0) {
      EXPECT_TRUE(presenter->shown().empty());
    } else {
      ASSERT_TRUE(OnlyBox().has_value());
      EXPECT_EQ(OnlyBox()->id, c.message);
      EXPECT_EQ(OnlyBox()->style, static_cast<UINT>(MB_ICONEXCLAMATION));
      EXPECT_EQ(OnlyBox()->record.toStdString(), c.record);
      EXPECT_EQ(OnlyBox()->owner, c.wizardShown ? main.m_hWnd : nullptr);
      EXPECT_TRUE(OnlyBox()->text.startsWith(c.message == 20892 ? "The connection to the base station"
                                                                 : "The home network"))
          << OnlyBox()->text.toStdString();
    }
    EXPECT_EQ(fakes.wizard.Log().Count("vNotifyAutoDisconnected"), c.kind == 2 ? 0 : 1);
  }
}

// Volume 6200 puts the slider at 10; a click at position 15 asks for 15.
TEST_F(CtrlBar, TheSliderShowsTheVolumeAndAsksForAPosition) {
  CTlxPcPanelCtrlBarDlg& bar = Bar();
  auto& slider = static_cast<CTlxPcCmnImgSliderCtrl&>(Control(11004));
  bar.vSetVolume(6200, FALSE);
  Settle();
  EXPECT_EQ(slider.GetPos(), 10);
  main.Clear();
  const int pixelsPerStep = 180 / kCtrlBarSliderMax;
  QTest::mouseClick(slider.GetWidget(), Qt::LeftButton, {}, QPoint(15 * pixelsPerStep + 1, 5));
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETVOLUME));
  EXPECT_EQ(Posted(WM_TLXAPP_SETVOLUME).back().lParam, 15 * 65536 + 3);
  EXPECT_EQ(slider.GetPos(), 15);
}

// Through the real panel: the slider at its last notch plays both streams at
// 10000.
TEST_F(CtrlBar, TheLastNotchPlaysAtFullVolume) {
  UseRealPanel();
  CTlxPcCmnErrInfo error;
  CTlxPcPanelIf* panel = CTlxPcPanelIf::pCreate(&frame->Movie(), u"3.0.1", error);
  ASSERT_NE(panel, nullptr) << error.nGetLine();
  CTlxPcPanelThread::pGetInstance()->vChangeState(PANEL_STATE_TV_SHOWN);
  CTlxPcPanelCtrlBarDlg& bar = *windows.bar;
  bar.vPlace(frame->MovieArea());
  bar.vShow(TRUE);
  Settle();
  auto& slider = static_cast<CTlxPcCmnImgSliderCtrl&>(*bar.GetDlgItem(11004));
  QTest::mouseClick(slider.GetWidget(), Qt::LeftButton, {}, QPoint(179, 5));
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETVOLUME));
  // The main frame hands the command on.
  ASSERT_TRUE(panel->bNotifySetVolume(static_cast<int>(Posted(WM_TLXAPP_SETVOLUME).back().lParam)));
  HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(CTlxPcPanelThread::pGetInstance()->bPostMarker(done));
  ASSERT_TRUE(mfc_test::PumpUntil([done] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; }));
  CloseHandle(done);
  for (tlx::test::FakePanelStream* stream : {&fakes.ravix, &fakes.file}) {
    const std::vector<PanelCall> calls = stream->Log().CallsOf("bSetVolume");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().values[0], 10000);
  }
  EXPECT_EQ(panel->lGetVolume(), 10000);
}

// A held volume button presses again at each tick of its repeat timer, every
// 200 ms (its default would be a second).
TEST_F(CtrlBar, AHeldVolumeButtonRepeatsEvery200Milliseconds) {
  Bar();
  frame->Frame().GetWidget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame->Frame().GetWidget()));
  CWnd& up = Control(21583);
  main.Clear();
  QElapsedTimer held;
  held.start();
  QTest::mousePress(up.GetWidget(), Qt::LeftButton, {}, QPoint(5, 20));
  qint64 last = 0;
  for (int presses = 2; presses <= 4; ++presses) {
    ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETVOLUME, presses));
    const qint64 now = held.elapsed();
    EXPECT_GE(now - last, 180) << presses;
    EXPECT_LT(now - last, 1000) << presses;
    last = now;
  }
  QTest::mouseRelease(up.GetWidget(), Qt::LeftButton, {}, QPoint(5, 20));
  for (const RecordingMainWnd::Message& m : Posted(WM_TLXAPP_SETVOLUME)) EXPECT_EQ(m.lParam, 1);
}

// Alt+F4 closes the player, the context-menu key asks the main window for
// the menu, Alt+Space for the system menu, and other keys go to the panel.
TEST_F(CtrlBar, KeysGoToTheMainWindowOrThePanel) {
  CTlxPcPanelCtrlBarDlg& bar = Bar();
  frame->Frame().GetWidget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame->Frame().GetWidget()));
  QWidget* focus = Control(21549).GetWidget();
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
  QTest::keyClick(focus, Qt::Key_Space, Qt::AltModifier);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SYSMENU));
  ASSERT_EQ(Posted(WM_SYSCOMMAND).size(), 1u);
  EXPECT_EQ(Posted(WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_TRUE(bar.IsWindowVisible());
  // Alt+Space reaching the bar as a system command asks the same.
  bar.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
  EXPECT_TRUE(main.WaitFor(WM_TLXAPP_SYSMENU, 2));
  QTest::keyClick(focus, Qt::Key_Menu);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_CONTEXTMENU));
}

// The grip sizes the player from the bottom-right corner while it is not
// maximised; a maximised player fills the screen without its border.
TEST_F(CtrlBar, TheGripSizesThePlayerAndAMaximisedPlayerFillsTheScreen) {
  CTlxPcPanelCtrlBarDlg& bar = Bar(600);
  QWidget* w = bar.GetWidget();
  auto move = [&](QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  };
  move(QPoint(595, 40), Qt::NoButton);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeFDiagCursor);
  EXPECT_EQ(PictureMismatches(Grab(bar), 11028, QPoint(586, 28)), 0) << "the grip's hover picture";
  move(QPoint(595, 40), Qt::LeftButton);
  ASSERT_TRUE(main.WaitFor(WM_NCLBUTTONDOWN));
  EXPECT_EQ(Posted(WM_NCLBUTTONDOWN)[0].wParam, static_cast<WPARAM>(HTBOTTOMRIGHT));
  const QPoint global = w->mapToGlobal(QPoint(595, 40));
  EXPECT_EQ(Posted(WM_NCLBUTTONDOWN)[0].lParam, MAKELPARAM(global.x(), global.y()));
  move(QPoint(300, 20), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Settle();
  EXPECT_EQ(Posted(WM_NCLBUTTONDOWN).size(), 1u) << "the bar does not drag the player";

  // Maximised at the screen grown by 4 on each side: nothing to move, no grip.
  main.SetMaximised(true);
  const CRect full = ScreenRect(main);
  ASSERT_TRUE(IsZoomed(main.m_hWnd));
  frame->Move(100, 120, 500, 300);
  bar.vPlace(frame->MovieArea());
  Settle();
  EXPECT_EQ(ScreenRect(main), full);
  EXPECT_FALSE(Control(21566).IsWindowVisible());
  main.Clear();
  move(QPoint(bar.GetWidget()->width() - 3, 40), Qt::LeftButton);
  Settle();
  EXPECT_TRUE(Posted(WM_NCLBUTTONDOWN).empty());
  // Maximised elsewhere by the window system, which holds it there: the
  // bar's request leaves it maximised and asks nothing more.
  main.GetWidget()->setGeometry(10, 10, 300, 200);
  main.GetWidget()->setWindowState(Qt::WindowMaximized);
  Settle();
  ASSERT_TRUE(IsZoomed(main.m_hWnd));
  const CRect held = ScreenRect(main);
  ASSERT_NE(held, full);
  bar.vPlace(RECT{0, 0, 400, 300});
  Settle();
  EXPECT_TRUE(IsZoomed(main.m_hWnd));
  EXPECT_EQ(ScreenRect(main), held);
  main.SetMaximised(false);
}

// The connect dialog's button stands in the connect button's place until it
// is pressed (the dialog closes); a change of the bar's size, as full screen
// and back make, keeps the dialog and moves it with the bar.
TEST_F(CtrlBar, TheConnectDialogsButtonTakesTheConnectButtonsPlace) {
  CTlxPcPanelCtrlBarDlg& bar = Bar();
  RECT window;
  bar.vGetWindowRect(window);
  EXPECT_EQ(CRect(window), ScreenRect(bar));
  const std::vector<PanelCall> moves = fakes.wizard.Log().CallsOf("vMoveConnectDialog");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().values, (std::vector<intptr_t>{window.left, window.top, window.right, window.bottom}));
  const RECT area = frame->MovieArea();
  EXPECT_EQ(CRect(window), CRect(area.left - 2, area.bottom - 40, area.right + 2, area.bottom + 2));

  bar.vShowConnectDlgButton(TRUE);
  Settle();
  EXPECT_FALSE(Control(21562).IsWindowVisible());
  EXPECT_TRUE(Control(11431).IsWindowVisible());
  EXPECT_EQ(PictureMismatches(Grab(bar), 11081, QPoint(14, 0), Strip()), 0);
  fakes.wizard.Log().Clear();
  Command(11431);
  EXPECT_EQ(fakes.wizard.Log().CallsOf("bShowConnectDialog")[0].values, (std::vector<intptr_t>{0}));
  EXPECT_TRUE(Control(21562).IsWindowVisible());
  EXPECT_FALSE(Control(11431).IsWindowVisible());

  // Sized with or without the wizard, the dialog stays and follows the bar.
  for (const bool wizard : {true, false}) {
    bar.vShowConnectDlgButton(TRUE);
    fakes.wizard.Answers().Set("bIsShowWizard", wizard);
    fakes.wizard.Log().Clear();
    frame->Move(100, 120, wizard ? 500 : 520, 300);
    bar.vPlace(frame->MovieArea());
    Settle();
    EXPECT_TRUE(Control(11431).IsWindowVisible()) << "wizard " << wizard;
    EXPECT_EQ(fakes.wizard.Log().Count("bShowConnectDialog"), 0) << "wizard " << wizard;
    bar.vGetWindowRect(window);
    const std::vector<PanelCall> followed = fakes.wizard.Log().CallsOf("vMoveConnectDialog");
    ASSERT_FALSE(followed.empty());
    EXPECT_EQ(followed.back().values, (std::vector<intptr_t>{window.left, window.top, window.right, window.bottom}));
  }
}

}  // namespace
}  // namespace overlay_test
