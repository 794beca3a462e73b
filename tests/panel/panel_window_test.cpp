// The panel windows' base through a fixture dialog derived from it, offscreen,
// with the recording main window, the fake ports and the fake panel.
#include "panel/panel_base_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/presenter.h"
#include "messages/tlx_pc_message.h"
#include "support/exit_recorder.h"
#include "support/fake_panel_collaborators.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"

namespace {

using mfc_test::PumpUntil;
using tlx::messages::ScriptedPresenter;
using tlx::test::ExitRecorder;
using tlx::test::FakePanelCollaborators;
using tlx::test::RecordingMainWnd;

constexpr UINT kTemplate = 900;
constexpr UINT kBackground = 901;
constexpr UINT kPicture = 902;
constexpr UINT kFace = 903;
constexpr int kButton = 10;
constexpr int kHelpLine = 501;
const QColor kBackgroundColour(0x20, 0x60, 0xA0);
const QColor kPictureColour(0xC0, 0x30, 0x30);

QByteArray Template() {
  return "{\"id\": 900, \"caption\": \"\", \"size\": [240, 120], \"style\": {\"caption\": false},"
         " \"font\": {\"face\": \"DejaVu Sans\", \"size\": 9},"
         " \"controls\": [{\"id\": 10, \"class\": \"Button\", \"text\": \"Go\", \"rect\": [150, 80, 60, 24],"
         " \"style\": " +
         QByteArray::number(static_cast<qulonglong>(WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON)) + "}]}";
}

// A panel window over the base: it records the z-order placements it gets
// after the first position change and lets the tests reach the base's
// protected tools.
class FixturePanelDlg : public CTlxPcPanelBaseDlg {
 public:
  FixturePanelDlg() : CTlxPcPanelBaseDlg(kTemplate, kBackground, kHelpLine) {}
  std::vector<HWND> placedAfter;
  bool drawPicture = false;

  using CTlxPcPanelBaseDlg::bTrackListMenu;
  using CTlxPcPanelBaseDlg::vFailurePath;
  using CTlxPcPanelBaseDlg::vMoveCtrl;
  CTlxPcCmnErrInfo& Record() { return m_errInfo; }

 protected:
  void OnWindowPosChanged(WINDOWPOS* pos) override {
    if ((pos->flags & SWP_NOZORDER) == 0) placedAfter.push_back(pos->hwndInsertAfter);
    CTlxPcPanelBaseDlg::OnWindowPosChanged(pos);
  }
  void OnPaint() override {
    if (!drawPicture) return CTlxPcPanelBaseDlg::OnPaint();
    CPaintDC dc(this);
    bDrawBitmap(&dc, kBackground, 0, 0);
    bDrawBitmap(&dc, kPicture, 10, 10);
    vDrawText(&dc, 10, 60, CString(u"WWW"), kFace, 20, RGB(0xFF, 0xFF, 0xFF));
  }
};

class PanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    mfc_test::EnsureApp();
    tlx::resources::ModuleBuilder builder;
    builder.Resource("dialogs", kTemplate, Template());
    builder.Resource("IMAGE", kBackground, mfc_test::SolidPng(240, 120, kBackgroundColour));
    builder.Resource("IMAGE", kPicture, mfc_test::SolidPng(20, 20, kPictureColour));
    builder.String(kFace, "DejaVu Sans");
    fixtures_ = std::make_unique<mfc_test::FixtureModule>(builder);
    presenter_ = std::make_shared<ScriptedPresenter>();
    previousPresenter_ = tlx::messages::SetPresenter(presenter_);
    movie_.CreateEx(0, nullptr, u"movie", WS_POPUP, 0, 0, 400, 300, nullptr, 0);
    ASSERT_TRUE(dlg_.bCreateWindow(&movie_));
  }
  void TearDown() override {
    if (dlg_.m_hWnd != nullptr) dlg_.DestroyWindow();
    tlx::messages::SetPresenter(previousPresenter_);
    EXPECT_EQ(presenter_->unexpected(), 0);
  }
  // Shows the window active, with the focus on its button, so keys reach it.
  void Activate() {
    dlg_.ShowWindow(SW_SHOW);
    dlg_.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.GetWidget()));
    dlg_.GetDlgItem(kButton)->SetFocus();
  }
  QWidget* Focus() { return dlg_.GetDlgItem(kButton)->GetWidget(); }

  RecordingMainWnd main_;
  FakePanelCollaborators fakes_;
  std::unique_ptr<mfc_test::FixtureModule> fixtures_;
  std::shared_ptr<ScriptedPresenter> presenter_;
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
  CWnd movie_;
  FixturePanelDlg dlg_;
};

TEST_F(PanelWindow, StartsHiddenAndPaintsItsBackgroundWithoutErasing) {
  EXPECT_FALSE(dlg_.IsWindowVisible());
  dlg_.ShowWindow(SW_SHOWNA);
  QImage shot = dlg_.GetWidget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(3, 3), kBackgroundColour);
  EXPECT_EQ(shot.pixelColor(120, 40), kBackgroundColour);
}

// The drawing tools: a bitmap by id at its place and size, a text in the
// face of a string in bold over what is drawn; a control moved keeps its size.
TEST_F(PanelWindow, DrawsBitmapsAndTextsAndMovesControlsKeepingTheirSize) {
  dlg_.drawPicture = true;
  dlg_.ShowWindow(SW_SHOWNA);
  QImage shot = dlg_.GetWidget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(9, 9), kBackgroundColour);
  EXPECT_EQ(shot.pixelColor(10, 10), kPictureColour);
  EXPECT_EQ(shot.pixelColor(29, 29), kPictureColour);
  EXPECT_EQ(shot.pixelColor(30, 30), kBackgroundColour);
  int white = 0;
  for (int y = 60; y < 85; ++y) {
    for (int x = 10; x < 80; ++x) white += shot.pixelColor(x, y) == Qt::white;
  }
  EXPECT_GT(white, 30) << "the text shows over the background";

  CWnd& button = *dlg_.GetDlgItem(kButton);
  dlg_.vMoveCtrl(button, 20, 30);
  CRect moved, dialog;
  button.GetWindowRect(&moved);
  dlg_.GetWindowRect(&dialog);
  EXPECT_EQ(moved.left - dialog.left, 20);
  EXPECT_EQ(moved.top - dialog.top, 30);
  EXPECT_EQ(moved.Size(), CSize(60, 24));
}

// Alt+F4 closes the player, not the window; the context-menu key activates
// the main window and asks it for the menu; every other key goes to the
// panel first, whose answer 1 takes it.
TEST_F(PanelWindow, KeysGoToTheMainWindowOrToThePanel) {
  Activate();
  QTest::keyClick(Focus(), Qt::Key_F4, Qt::AltModifier);
  ASSERT_TRUE(main_.WaitFor(WM_SYSCOMMAND));
  EXPECT_EQ(main_.MessagesOf(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
  EXPECT_TRUE(IsWindow(dlg_.m_hWnd));
  EXPECT_TRUE(dlg_.IsWindowVisible());

  QTest::keyClick(Focus(), Qt::Key_Menu);
  ASSERT_TRUE(main_.WaitFor(WM_TLXAPP_CONTEXTMENU));
  EXPECT_EQ(QApplication::activeWindow(), main_.GetWidget());

  Activate();
  fakes_.host.Log().Clear();
  fakes_.host.Answers().Set("nHotKeyEvent", 1);
  QTest::keyClick(Focus(), Qt::Key_A);
  QTest::keyClick(Focus(), Qt::Key_Escape);
  std::vector<std::vector<intptr_t>> keys;
  for (const tlx::test::PanelCall& call : fakes_.host.Log().CallsOf("nHotKeyEvent")) {
    if (call.values[0] == WM_KEYDOWN) keys.push_back({call.values[1]});
  }
  EXPECT_EQ(keys, (std::vector<std::vector<intptr_t>>{{'A'}, {VK_ESCAPE}}));
  EXPECT_TRUE(dlg_.IsWindowVisible()) << "Escape, taken by the panel, does not end the dialog";
  EXPECT_TRUE(main_.MessagesOf(WM_TLXAPP_QUIT).empty());
}

// The panel's answer 2 stops the player: message 20942 with the panel's
// last error, then WM_TLXAPP_QUIT; when the main window refuses it, the
// process ends with -1.
TEST_F(PanelWindow, AFailedHotKeyStopsThePlayer) {
  ExitRecorder exits;
  Activate();
  fakes_.host.SetLastError(CTlxPcCmnErrInfo(2, 1, 454, 4, 0));
  fakes_.host.Answers().Set("nHotKeyEvent", 2);
  presenter_->Answer(IDOK);
  QTest::keyPress(Focus(), Qt::Key_B);
  ASSERT_TRUE(main_.WaitFor(WM_TLXAPP_QUIT));
  ASSERT_EQ(presenter_->shown().size(), 1u);
  EXPECT_EQ(presenter_->shown()[0].id, 20942u);
  EXPECT_EQ(presenter_->shown()[0].style, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(presenter_->shown()[0].record, "(2-1-454-4)");
  EXPECT_TRUE(exits.Recorded().empty());

  main_.RefusePosts(true);
  presenter_->Answer(IDOK);
  dlg_.vFailurePath();
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});
  EXPECT_EQ(presenter_->shown().size(), 2u);
  main_.RefusePosts(false);
}

// After a position change the window goes below the player's dialogs, as the
// ports report them.
TEST_F(PanelWindow, StaysBelowThePlayersDialogs) {
  struct Case {
    const char* what;
    bool connect, settings, custom, remote;
    std::vector<int> after;  // 0 connect, 1 settings, 2 custom, 3 remote
  } cases[] = {
      {"none", false, false, false, false, {}},
      {"connect dialog", true, false, false, false, {0}},
      {"connect dialog over all", true, true, true, true, {0}},
      {"settings window", false, true, false, false, {1}},
      {"custom remote of the settings", false, true, true, false, {2}},
      {"custom remote alone", false, false, true, false, {}},
      {"remote window", false, false, false, true, {3}},
      {"settings, then remote", false, true, false, true, {1, 3}},
  };
  CWnd dialogs[4];
  for (CWnd& dialog : dialogs) dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP, 0, 0, 50, 50, nullptr, 0);
  for (const Case& c : cases) {
    fakes_.wizard.SetConnectDialog(&dialogs[0]);
    fakes_.wizard.bShowConnectDialog(c.connect ? 5 : 0, nullptr);
    fakes_.setUp.SetSetUpWindow(c.settings ? &dialogs[1] : nullptr);
    fakes_.remocon.SetCustomDialog(c.custom ? &dialogs[2] : nullptr);
    fakes_.remocon.SetRemoteWindow(&dialogs[3]);
    c.remote ? fakes_.remocon.bShowRcnWindow(1, POINT{0, 0}) : fakes_.remocon.bCloseRcnWindow();
    dlg_.placedAfter.clear();
    dlg_.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    std::vector<HWND> expected;
    for (int index : c.after) expected.push_back(dialogs[index].m_hWnd);
    EXPECT_EQ(dlg_.placedAfter, expected) << c.what;
  }
  fakes_.hostBound = false;
  dlg_.placedAfter.clear();
  dlg_.SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(dlg_.placedAfter.empty()) << "without a panel nothing is asked";
}

// Hidden while its list menu is open, the window closes the menu and makes
// the main window active.
TEST_F(PanelWindow, HidingWithTheMenuOpenClosesItAndActivatesTheMainWindow) {
  Activate();
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 100, u"Channel 8");
  bool hiddenWhileOpen = false;
  QTimer::singleShot(50, [this, &hiddenWhileOpen] {
    hiddenWhileOpen = QApplication::activePopupWidget() != nullptr;
    dlg_.ShowWindow(SW_HIDE);
  });
  EXPECT_TRUE(dlg_.bTrackListMenu(&menu, 60, 60));
  EXPECT_TRUE(hiddenWhileOpen);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(PumpUntil([this] { return QApplication::activeWindow() == main_.GetWidget(); }));
}

// A drag with only the left button moves the player; help asks for the
// support page; a help request the main window refuses stops the player
// with the window's help line.
TEST_F(PanelWindow, DragsThePlayerAndAsksForHelp) {
  dlg_.ShowWindow(SW_SHOWNA);
  QWidget* w = dlg_.GetWidget();
  for (Qt::MouseButtons held : {Qt::MouseButtons(Qt::LeftButton | Qt::RightButton), Qt::MouseButtons(Qt::LeftButton)}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 20), w->mapToGlobal(QPointF(30, 20)), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }
  ASSERT_TRUE(main_.WaitFor(WM_NCLBUTTONDOWN));
  std::vector<RecordingMainWnd::Message> drags = main_.MessagesOf(WM_NCLBUTTONDOWN);
  ASSERT_EQ(drags.size(), 1u) << "both buttons held: no drag";
  EXPECT_EQ(drags[0].wParam, static_cast<WPARAM>(HTCAPTION));
  const QPoint global = w->mapToGlobal(QPoint(30, 20));
  EXPECT_EQ(drags[0].lParam, MAKELPARAM(global.x(), global.y()));

  HELPINFO help{sizeof(HELPINFO), HELPINFO_WINDOW, 0, dlg_.m_hWnd, 0, {0, 0}};
  EXPECT_TRUE(dlg_.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help)));
  EXPECT_TRUE(main_.WaitFor(WM_TLXAPP_OPENSUPPORT));

  ExitRecorder exits;
  main_.RefusePosts(true);
  presenter_->Answer(IDOK);
  dlg_.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
  ASSERT_EQ(presenter_->shown().size(), 1u);
  EXPECT_EQ(presenter_->shown()[0].record, "(1-3-501-1)");
  EXPECT_EQ(exits.Recorded(), std::vector<UINT>{static_cast<UINT>(-1)});
  main_.RefusePosts(false);
}

// A window of its own takes the opacity asked for; a child has none.
TEST_F(PanelWindow, TransparencyOfATopLevelWindowOnly) {
  dlg_.vSetTransparency(50);
  EXPECT_NEAR(dlg_.GetWidget()->windowOpacity(), 127 / 255.0, 0.002);
  dlg_.vSetTransparency(100);
  EXPECT_DOUBLE_EQ(dlg_.GetWidget()->windowOpacity(), 1.0);
  dlg_.ModifyStyle(WS_POPUP, WS_CHILD);
  dlg_.vSetTransparency(30);
  EXPECT_DOUBLE_EQ(dlg_.GetWidget()->windowOpacity(), 1.0);
}

}  // namespace
