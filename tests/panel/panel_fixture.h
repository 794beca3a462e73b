// What the controller's tests share: the panel made through its facade over
// the panel's fakes and the link library's stand-in, a movie window, the
// recording main window and scripted message boxes; a wait for everything
// posted to the controller before; the state forced and the records cleared;
// the region's bundle for the texts the panel shows.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "messages/presenter.h"
#include "mfc/afxwin.h"
#include "panel/panel_thread.h"
#include "panel/tlx_pc_panel_if.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/fake_panel_collaborators.h"
#include "support/fake_tlx_bcf.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"
#include "win32/synch.h"

namespace panel_test {

using tlx::test::FakePanelCollaborators;
using tlx::test::PanelCall;
using tlx::test::PanelCallLog;
using tlx::test::RecordingMainWnd;

// Five channel entries: (number shown, number tuned, label).
inline std::vector<tlx::test::FakeSetUpPort::Channel> FiveChannels() {
  return {{1, 101, u"One"}, {2, 102, u"Two"}, {3, 103, u""}, {4, 104, u"Four"}, {5, 105, u"Five"}};
}

// What a completion the busy dialog hands to the controller heard.
struct Completion {
  bool called = false;
  BOOL ok = FALSE;
  int errorId = -1;
  static void OnDone(BOOL ok, int errorId, void* user) {
    auto* completion = static_cast<Completion*>(user);
    completion->called = true;
    completion->ok = ok;
    completion->errorId = errorId;
  }
};

// The JP region's bundle as the resource handle while it lives, in the
// language given (1033 or 1041).
class RegionBundle {
 public:
  explicit RegionBundle(const char* language = "1033") {
    setenv("TLX_UI_LANGUAGE", language, 1);
    region_ = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    EXPECT_NE(region_, nullptr);
    previous_ = AfxGetResourceHandle();
    if (region_ != nullptr) AfxSetResourceHandle(region_);
    // The windows' strings come through the same chain.
    tlx::resources::InstallWindowResources();
  }
  ~RegionBundle() {
    AfxSetResourceHandle(previous_);
    if (region_ != nullptr) TlxPcFreeResourceLibrary(region_);
    unsetenv("TLX_UI_LANGUAGE");
  }
  RegionBundle(const RegionBundle&) = delete;
  RegionBundle& operator=(const RegionBundle&) = delete;

 private:
  HINSTANCE region_ = nullptr;
  HINSTANCE previous_ = nullptr;
};

class PanelFixture : public ::testing::Test {
 protected:
  PanelFixture() {
    mfc_test::EnsureApp();
    main = std::make_unique<RecordingMainWnd>();
    movie.CreateEx(0, nullptr, u"movie", WS_POPUP, 100, 100, 640, 360, nullptr, 0);
    movie.ShowWindow(SW_SHOWNA);
    collab.setUp.SetChannels(FiveChannels());
    collab.setUp.SetBaseInfo(u"127.0.0.1", 5100, u"base-1");
    previousPresenter = tlx::messages::SetPresenter(presenter);
  }
  ~PanelFixture() override {
    CTlxPcCmnErrInfo ignored;
    CTlxPcPanelIf::bDelete(ignored);
    tlx::messages::SetPresenter(previousPresenter);
    movie.DestroyWindow();
  }

  // The panel made; fails the test when it cannot be.
  CTlxPcPanelIf& Create() {
    CTlxPcCmnErrInfo error;
    CTlxPcPanelIf* panel = CTlxPcPanelIf::pCreate(&movie, u"3.0.1", error);
    if (panel == nullptr) ADD_FAILURE() << "pCreate failed at line " << error.nGetLine();
    return *panel;
  }
  static CTlxPcPanelThread& Controller() { return *CTlxPcPanelThread::pGetInstance(); }

  // The streams given the controller's callbacks, as its start-up gives
  // them: notify, TV status and restart to the live stream, the file's
  // restart to the file stream.
  void AttachCallbacks() {
    collab.ravix.bInitialize(&CTlxPcPanelThread::OnStreamNotify, &CTlxPcPanelThread::OnStreamTvStatus,
                             &CTlxPcPanelThread::OnStreamRestart, nullptr, &Controller());
    collab.file.bInitialize(nullptr, nullptr, &CTlxPcPanelThread::OnFileRestart, nullptr, &Controller());
  }
  // Returns once the controller has handled everything posted before, the
  // user-interface thread running meanwhile, and the user-interface thread
  // has handled what the controller posted it meanwhile (posts are handled
  // in their order).
  static bool Sync() {
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const bool done = Controller().bPostMarker(event) &&
                mfc_test::PumpUntil([event] { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; });
    CloseHandle(event);
    if (!done) return false;
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [reached] { *reached = true; }, Qt::QueuedConnection);
    return mfc_test::PumpUntil([reached] { return *reached; });
  }
  // Posts a thread message and waits until it is handled.
  static void Post(UINT message, WPARAM wParam, LPARAM lParam) {
    ASSERT_TRUE(Controller().PostThreadMessage(message, wParam, lParam));
    ASSERT_TRUE(Sync());
  }
  // The state entered and what entering it recorded cleared.
  void ForceState(int code) {
    Controller().vChangeState(code);
    ClearLogs();
  }
  // The channel index set through a channel command in a playing state.
  void SetIndex(int index) {
    Controller().vChangeState(PANEL_STATE_TV_SHOWN);
    Post(WM_TLXPANEL_SETCHINDEX, 0, index);
  }
  void ClearLogs() {
    for (PanelCallLog* log : Logs()) log->Clear();
    main->Clear();
  }
  // Every fake's log, for "no call at all" (the busy runner's while it
  // stands in for the busy dialog).
  std::vector<PanelCallLog*> Logs() {
    std::vector<PanelCallLog*> logs = {
        &collab.ravix.Log(),           &collab.file.Log(),           &collab.setUp.Log(),
        &collab.wizard.Log(),          &collab.remocon.Log(),        &collab.windows.chDisp->Log(),
        &collab.windows.ctrlBar->Log(), &collab.windows.channel->Log(), &collab.windows.cursorHider->Log(),
        &collab.screenSaver.Log()};
    if (collab.windows.busy != nullptr) logs.push_back(&collab.windows.busy->Log());
    return logs;
  }
  size_t CallCount() {
    size_t count = 0;
    for (PanelCallLog* log : Logs()) count += log->Calls().size();
    return count;
  }
  std::vector<intptr_t> Values(PanelCallLog& log, std::string_view name, size_t which = 0) {
    std::vector<PanelCall> calls = log.CallsOf(name);
    return which < calls.size() ? calls[which].values : std::vector<intptr_t>{-999};
  }

  tlx::test::FakeTlxBcf bcf;
  FakePanelCollaborators collab;
  std::unique_ptr<RecordingMainWnd> main;
  CWnd movie;
  std::shared_ptr<tlx::messages::ScriptedPresenter> presenter = std::make_shared<tlx::messages::ScriptedPresenter>();
  std::shared_ptr<tlx::messages::Presenter> previousPresenter;
};

}  // namespace panel_test
