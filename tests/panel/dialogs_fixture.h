// What the dialogs' window tests share: the JP region's bundle as the
// resources (the common library's pictures come with its own), the panel's
// fakes with the simulated clock, the recording main window, and a modal run
// with the test's steps done once its window is up.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <memory>

#include "mfc/afxwin.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/fake_panel_collaborators.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"

namespace panel_test {

// The JP region's bundle as the process's resources while the object lives,
// in the UI language given (0: as the environment says).
class RegionResources {
 public:
  explicit RegionResources(const char* language = nullptr) {
    if (language != nullptr) setenv("TLX_UI_LANGUAGE", language, 1);
    module_ = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    EXPECT_NE(module_, nullptr);
    previous_ = AfxGetResourceHandle();
    AfxSetResourceHandle(module_);
    tlx::resources::InstallWindowResources();
  }
  ~RegionResources() {
    AfxSetResourceHandle(previous_);
    if (module_ != nullptr) TlxPcFreeResourceLibrary(module_);
    unsetenv("TLX_UI_LANGUAGE");
  }
  RegionResources(const RegionResources&) = delete;
  RegionResources& operator=(const RegionResources&) = delete;

 private:
  HINSTANCE module_ = nullptr;
  HINSTANCE previous_ = nullptr;
};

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
