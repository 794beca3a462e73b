// What the tests of the ports' adapters share: the settings and
// remote-control libraries as the player has them, over the fixture preset
// bundle (the JP region's bundle with made-up remotes) as the resource
// handle, a registry and a remote-code folder of the test process's own, the
// link library's stand-in, and scripted message boxes that note the thread
// each box showed on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "messages/presenter.h"
#include "panel/collaborators.h"
#include "panel/ui_call.h"
#include "remote/tlx_pc_remocon_if.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/child_process.h"
#include "support/fake_tlx_bcf.h"
#include "support/gui_app.h"
#include "win32/threads.h"

namespace panel_test {

// The scripted boxes with the thread each showed on.
class ThreadNotingPresenter : public tlx::messages::ScriptedPresenter {
 public:
  int Present(const tlx::messages::MessageBoxRequest& request) override {
    {
      std::lock_guard lock(threadsLock_);
      threads_.push_back(GetCurrentThreadId());
    }
    return ScriptedPresenter::Present(request);
  }
  std::vector<DWORD> Threads() const {
    std::lock_guard lock(threadsLock_);
    return threads_;
  }

 private:
  mutable std::mutex threadsLock_;
  std::vector<DWORD> threads_;
};

class AdaptersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mfc_test::EnsureApp();
    tlx::test::ProcessRegistryFolder();
    static const tlx::test::TempFolder remoteCodes;
    setenv("ALLUSERSPROFILE", remoteCodes.path().c_str(), 1);
    setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
    setenv("TLX_UI_LANGUAGE", "1033", 1);
    // The bundle stays the resource handle for the rest of the process.
    static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(nullptr, region);
    AfxSetResourceHandle(region);
    tlx::resources::InstallWindowResources();
  }
  AdaptersTest() {
    previousPresenter_ = tlx::messages::SetPresenter(presenter_);
    // The link library takes the monitored base station's record.
    bcf_.SetResult("tlxAnetMgrAPI_SetConfig", 1);
  }
  ~AdaptersTest() override {
    CTlxPcPanelUiCall::Instance().vClose();
    tlx::messages::SetPresenter(previousPresenter_);
  }

  static CTlxPcSetUpIF& S() { return *CTlxPcSetUpIF::pGetInstance(); }
  static CTlxPcSetUpDataManager& Model() { return *S().pGetDataMng(); }
  static CTlxPcRemoconIf& R() { return *CTlxPcRemoconIf::pGetInstance(); }
  // A base station added to the settings' history; false when it was not.
  static bool AddToHistory(const char16_t* address, int port, const char16_t* baseId, const char16_t* nickName) {
    BASESETINFO record;
    record.strBaseId = baseId;
    record.strIpAddr = address;
    record.SetPortNum(port);
    record.strNickName = nickName;
    CString portText;
    portText.Format(u"%d", port);
    // Saved as a connection saves it: the connect dialog's list reads the
    // history from the registry.
    return Model().GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{address, portText, baseId}, record) &&
           Model().GetConnInfo()->bSave();
  }

  tlx::test::FakeTlxBcf bcf_;
  std::shared_ptr<ThreadNotingPresenter> presenter_ = std::make_shared<ThreadNotingPresenter>();
  std::shared_ptr<tlx::messages::Presenter> previousPresenter_;
};

// The default collaborator table, also while a test's table is in use.
inline STLXPC_PANEL_COLLABORATORS DefaultCollaborators() {
  const STLXPC_PANEL_COLLABORATORS* installed = TlxPcPanelSetCollaborators(nullptr);
  STLXPC_PANEL_COLLABORATORS defaults = TlxPcPanelGetCollaborators();
  TlxPcPanelSetCollaborators(installed);
  return defaults;
}

}  // namespace panel_test
