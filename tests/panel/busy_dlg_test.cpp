// The busy dialog offscreen on the JP region's template, over a controller
// that records its requests: the splash with the version and its time, the
// progress texts from another thread, the cancel button and the keys, the
// window manager's close, the transparency, the wait in mode 6 in simulated
// time, and callbacks that come after a run.
#include "panel/busy_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <thread>

#include "busy_fakes.h"
#include "dialogs_fixture.h"
#include "mfc/resources.h"
#include "win32/text.h"

namespace panel_test {
namespace {

using mfc_test::PumpUntil;
using Log = std::vector<std::string>;

constexpr int kCancel = 21563;
constexpr QRgb kVersionGrey = 0xFFB4B4B4;

class BusyDialog : public DialogFixture {
 protected:
  int Run(int mode, int transparency, const std::function<void()>& during) {
    return RunWith(dialog, [&] { return dialog.nRun(mode, transparency); }, during);
  }
  // Calls the controller's callbacks from a thread of their own, as the
  // controller and the stream do, and waits until they returned.
  static void FromThread(const std::function<void()>& call) { std::thread(call).join(); }
  // Where keys go: the focus, else the dialog.
  QWidget* KeyTarget() {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : dialog.GetWidget();
  }
  CString ProgressText() { return dialog.GetDlgItem(kProgressText)->GetWindowTextString(); }
  // Whether a rectangle of the picture holds more than one colour.
  static bool Drawn(const QImage& shot, const CRect& rect) {
    const QRgb first = shot.pixel(rect.left, rect.top);
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) {
        if (shot.pixel(x, y) != first) return true;
      }
    }
    return false;
  }
  CRect ControlRect(int id) {
    CRect rect;
    dialog.GetDlgItem(id)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    return rect;
  }

  RegionBundle resources;
  BusyLog log;
  FakeBusyRequests controller{log};
  CTlxPcPanelBusyDlg dialog{controller};
};

// The splash: picture 11075 without a caption, the version in grey at
// (15, 135); start-up done within the splash time keeps it until the time is
// over or Enter ends it.
TEST_F(BusyDialog, TheSplashShowsItsPictureAndTheVersion) {
  QImage picture;
  ASSERT_TRUE(tlx::mfc::LoadResourceImage(11075, &picture));
  picture = picture.convertToFormat(QImage::Format_RGB32);
  // Where the text at (15, 135) may touch, its smoothing included.
  const QRect versionBox(13, 131, 242, 24);
  const int result = Run(0, 100, [&] {
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), picture.width());
    EXPECT_EQ(client.Height(), picture.height());
    EXPECT_FALSE(dialog.GetStyle() & WS_CAPTION);
    EXPECT_FALSE(dialog.GetDlgItem(kCancel)->IsWindowVisible());
    EXPECT_FALSE(dialog.GetDlgItem(kProgressText)->IsWindowVisible());
    const QImage shot = Grab(dialog);
    ASSERT_EQ(shot.size(), picture.size());
    int outsideDifferent = 0;
    int grey = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        if (versionBox.contains(x, y)) {
          grey += shot.pixel(x, y) == kVersionGrey;
        } else {
          outsideDifferent += shot.pixel(x, y) != picture.pixel(x, y);
        }
      }
    }
    EXPECT_EQ(outsideDifferent, 0);
    EXPECT_GT(grey, 20);

    FromThread([&] { controller.StartUpDone(0); });
    mfc_test::PumpFor(50);
    EXPECT_TRUE(dialog.IsWindowVisible());  // the splash time runs on
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.Take(), Log{"StartUp"});
}

// Start-up that takes longer than the splash time ends the run when it is
// done; Escape during it has nothing to skip.
TEST_F(BusyDialog, ALongStartUpEndsTheSplashWhenItIsDone) {
  const int result = Run(0, 100, [&] {
    collab.clock.Advance(3000);
    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    mfc_test::PumpFor(50);
    EXPECT_TRUE(dialog.IsWindowVisible());
    FromThread([&] { controller.StartUpDone(13); });
  });
  EXPECT_EQ(result, 13);
}

// Connecting: progress texts from another thread show; letters, Escape,
// Alt+F4 and the window manager's close end nothing; Enter or Space on the
// focused cancel button cancels, and the cancelled connection ends with 0.
TEST_F(BusyDialog, ConnectingShowsProgressAndOnlyTheCancelButtonEndsIt) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    const int result = Run(2, 100, [&] {
      EXPECT_EQ(ProgressText().ToUtf8(), "Please wait...");
      FromThread([&] { controller.Progress(u"Connecting to the base station..."); });
      ASSERT_TRUE(PumpUntil([&] { return ProgressText().ToUtf8() == "Connecting to the base station..."; }));
      const QImage shot = Grab(dialog);
      EXPECT_TRUE(Drawn(shot, ControlRect(kProgressText)));
      EXPECT_TRUE(Drawn(shot, ControlRect(kCancel)));

      QTest::keyClick(KeyTarget(), Qt::Key_A);
      QTest::keyClick(KeyTarget(), Qt::Key_Escape);
      QTest::keyClick(KeyTarget(), Qt::Key_F4, Qt::AltModifier);
      dialog.GetWidget()->close();
      dialog.SendMessage(WM_CLOSE);
      mfc_test::PumpFor(50);
      EXPECT_TRUE(dialog.IsWindowVisible());
      EXPECT_EQ(log.Entries(), Log{"Connect"});

      ASSERT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(kCancel)->GetWidget());
      QTest::keyClick(KeyTarget(), key);
      EXPECT_FALSE(dialog.GetDlgItem(kCancel)->IsWindowVisible());
      FromThread([&] { controller.ConnectDone(24); });
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Take(), (Log{"Connect", "Disconnect", "Abort"}));
  }
}

// Shutting down: no cancel button, and Enter does nothing.
TEST_F(BusyDialog, ShuttingDownOffersNoCancel) {
  const int result = Run(1, 100, [&] {
    EXPECT_FALSE(dialog.GetDlgItem(kCancel)->IsWindowVisible());
    EXPECT_FALSE(Drawn(Grab(dialog), ControlRect(kCancel)));
    EXPECT_EQ(ProgressText().ToUtf8(), "Please wait...");
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    QTest::keyClick(KeyTarget(), Qt::Key_Space);
    mfc_test::PumpFor(50);
    EXPECT_TRUE(dialog.IsWindowVisible());
    FromThread([&] { controller.CleanupDone(0); });
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.Take(), Log{"Cleanup"});
}

TEST_F(BusyDialog, TheTransparencyIsTheWindowsOpacity) {
  for (const int transparency : {50, 100}) {
    Run(3, transparency, [&] {
      EXPECT_NEAR(dialog.GetWidget()->windowOpacity(), transparency == 50 ? 127 / 255.0 : 1.0, 1e-6);
      FromThread([&] { controller.DisconnectDone(0); });
    });
  }
}

// Mode 6 in simulated time: the eleventh poll, at 33 s, ends the wait with
// 0; the cancel button ends it with 2.
TEST_F(BusyDialog, WaitingForTheCheckPollsEveryThreeSeconds) {
  int result = Run(6, 100, [&] {
    EXPECT_EQ(ProgressText().ToUtf8(), "Waiting for the base station to finish registering...");
    for (int poll = 0; poll < 11; ++poll) collab.clock.Advance(3000);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.Take(), Log(11, "PreProcess"));

  result = Run(6, 100, [&] {
    collab.clock.Advance(3000);
    dialog.GetDlgItem(kCancel)->GetWidget()->setFocus();
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
  });
  EXPECT_EQ(result, kBusyCancelledWait);
  EXPECT_TRUE(collab.clock.Timers().empty());
}

// A reconnection shows the cancel button again for its connection, and
// callbacks after the run find the dialog in step 0.
TEST_F(BusyDialog, AReconnectionAndCallbacksAfterTheRun) {
  const int result = Run(4, 100, [&] {
    EXPECT_FALSE(dialog.GetDlgItem(kCancel)->IsWindowVisible());
    FromThread([&] { controller.DisconnectDone(0); });
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetDlgItem(kCancel)->IsWindowVisible(); }));
    EXPECT_EQ(collab.clock.Sleeps(), std::vector<DWORD>{1500});
    FromThread([&] { controller.ConnectDone(0); });
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(log.Take(), (Log{"Disconnect", "Connect"}));
  FromThread([&] {
    controller.ConnectDone(5);
    controller.Progress(u"late");
  });
  mfc_test::PumpFor(20);
  EXPECT_EQ(log.Take(), Log{});
}

}  // namespace
}  // namespace panel_test
