// What the dialogs' window tests share: the panel's fakes with the
// simulated clock, the recording main window, and a modal run with the
// test's steps done once its window is up. The JP region's bundle comes
// from the panel's fixture (the common library's pictures with its own).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "mfc/afxwin.h"
#include "panel_fixture.h"
#include "support/fake_panel_collaborators.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"

namespace panel_test {

// The busy dialog's line of progress text.
constexpr int kProgressText = 21638;

// The application before anything of the fixture is made.
struct WithApp {
  WithApp() { mfc_test::EnsureApp(); }
};

class DialogFixture : public ::testing::Test, private WithApp {
 protected:

  // Runs `run` (a modal run on this thread) and, once `dialog`'s window is up
  // and active, `during` on this thread; a run still open 20 s later is
  // ended and fails the test. Answers what `run` answered.
  template <typename Run>
  static auto RunWith(CDialog& dialog, Run run, const std::function<void()>& during) {
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (started || dialog.GetSafeHwnd() == nullptr || !dialog.IsWindowVisible()) return;
      started = true;
      dialog.GetWidget()->activateWindow();
      mfc_test::PumpUntil([&] { return dialog.GetWidget()->isActiveWindow(); }, 2000);
      during();
    });
    poll.start(5);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the dialog did not close";
      dialog.EndDialog(IDCANCEL);
    });
    watchdog.start(20000);
    return run();
  }
  // The window's picture as it is drawn now.
  static QImage Grab(CWnd& window) {
    return window.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  tlx::test::FakePanelCollaborators collab;
  tlx::test::RecordingMainWnd main;
};

}  // namespace panel_test
