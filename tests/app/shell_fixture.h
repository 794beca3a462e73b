// What the shell's window tests share: the application started as the entry
// starts it, over the panel's fakes (streams, settings, wizard, remote
// control, the panel's windows) with the real panel, the region's bundle of
// the build, scripted message boxes, a runtime folder of the test's own, and
// the process's end, the restart and the system move recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/application_app.h"
#include "app/main_frame.h"
#include "app/shell_seams.h"
#include "messages/presenter.h"
#include "mfc/afxwin.h"
#include "panel/panel_thread.h"
#include "panel/tlx_pc_panel_if.h"
#include "resources/module_builder.h"
#include "support/child_process.h"
#include "support/exit_recorder.h"
#include "support/fake_panel_collaborators.h"
#include "support/gui_app.h"
#include "support/panel_sync.h"
#include "win32/synch.h"

namespace app_test {

// The window's rectangle on the screen.
inline CRect WindowRect(CWnd* wnd) {
  CRect rect;
  wnd->GetWindowRect(&rect);
  return rect;
}

using tlx::messages::MessageBoxRequest;
using tlx::messages::ScriptedPresenter;
using tlx::test::TempFolder;

// The panel's windows with a busy dialog that runs the controller's steps,
// so the panel's start-up, connect and disconnect do what they do in the
// player; `onRun` sees each run start.
class DrivenWindows : public tlx::test::FakeWindowFactory {
 public:
  std::function<void(int mode, int transparency)> onRun;

  CTlxPcPanelBusyIf* pCreateBusy(CTlxPcPanelBusyRequests& controller) override {
    CTlxPcPanelBusyIf* made = FakeWindowFactory::pCreateBusy(controller);
    if (busy == nullptr) return made;
    busy->DriveController();
    return new Observed(*this, made);
  }

 private:
  class Observed : public CTlxPcPanelBusyIf {
   public:
    Observed(DrivenWindows& owner, CTlxPcPanelBusyIf* runner) : owner_(owner), runner_(runner) {}
    int nRun(int mode, int transparency) override {
      if (owner_.onRun) owner_.onRun(mode, transparency);
      return runner_->nRun(mode, transparency);
    }

   private:
    DrivenWindows& owner_;
    std::unique_ptr<CTlxPcPanelBusyIf> runner_;
  };
};

class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture() {
    mfc_test::EnsureApp();
    tlx::test::ProcessRegistryFolder();
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // The frame hears no login manager of the machine's.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (runtime.path() / "no-system-bus").string()).c_str(), 1);
    tlx::resources::InstallWindowResources();
    previousPresenter = tlx::messages::SetPresenter(presenter);
    previousRelauncher = TlxAppSetRelauncher([this](const CString& program) {
      relaunched.push_back(program);
      return relaunchStarts;
    });
    tlx::mfc::SetSystemMoveHook([this](HWND window) { moved.push_back(window); });
    app = std::make_unique<CTlxPcApplicationApp>();
  }
  ~ShellFixture() override {
    if (CMainFrame* frame = Frame()) frame->DestroyWindow();
    app.reset();
    tlx::mfc::SetSystemMoveHook({});
    TlxAppSetRelauncher(std::move(previousRelauncher));
    TlxAppSetVersionReader({});
    tlx::messages::SetPresenter(previousPresenter);
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

  // The application's start as the entry runs it, then the events it posted
  // to itself.
  BOOL Start() {
    const BOOL started = app->InitInstance();
    mfc_test::PumpFor(20);
    return started;
  }
  // The main frame while it exists.
  CMainFrame* Frame() {
    CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
    return main != nullptr && IsWindow(main->GetSafeHwnd()) ? static_cast<CMainFrame*>(main) : nullptr;
  }
  CTlxPcAppMovieWnd& Movie() { return Frame()->View().MovieWnd(); }
  // Lets events run until the frame is gone.
  bool WaitForFrameGone() { return mfc_test::PumpUntil([this] { return Frame() == nullptr; }); }
  static CTlxPcPanelThread& Controller() { return *CTlxPcPanelThread::pGetInstance(); }
  static bool SyncController() { return tlx::test::SyncPanelController(); }
  // The message ids shown, in order.
  std::vector<UINT> Shown() const {
    std::vector<UINT> ids;
    for (const MessageBoxRequest& box : presenter->shown()) ids.push_back(box.id);
    return ids;
  }
  // The placements the panel saved.
  std::vector<tlx::test::PanelCall> Saved() { return collab.setUp.Log().CallsOf("bSetLastMainWindowPosInfo"); }

  TempFolder runtime;
  tlx::test::FakePanelCollaborators collab;
  tlx::test::ExitRecorder exits;
  std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
  std::shared_ptr<tlx::messages::Presenter> previousPresenter;
  TlxAppRelauncher previousRelauncher;
  std::vector<CString> relaunched;
  bool relaunchStarts = true;
  std::vector<HWND> moved;
  std::unique_ptr<CTlxPcApplicationApp> app;
};

}  // namespace app_test
