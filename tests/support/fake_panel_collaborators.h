// The panel's collaborators for a test: fakes of everything the panel
// creates and asks, bound into a collaborator table that is in use while the
// object lives.
#pragma once

#include <memory>

#include "panel/collaborators.h"
#include "support/fake_panel_clock.h"
#include "support/fake_panel_ports.h"
#include "support/fake_panel_stream.h"
#include "support/fake_panel_windows.h"
#include "support/recording_screen_saver.h"

namespace tlx::test {

// The panel facade as the windows see it: records the keys handed to it
// (message, wParam, lParam) and answers "nHotKeyEvent" from its script (0
// unless set); its last error and the ports are what the test gives it. The
// controller's requests are recorded ("nRunBusy" with the mode) and answered
// from the script: "bNotifyExtendTimer" and "bCloseRemocon" TRUE,
// "bGetTopMostWindowStatus" FALSE and "nRunBusy" 0 unless set.
class FakePanelHost : public CTlxPcPanelHost {
 public:
  PanelCallLog& Log() { return log_; }
  ScriptedAnswers& Answers() { return answers_; }
  void SetLastError(const CTlxPcCmnErrInfo& info);
  void SetPorts(CTlxPcPanelSetUpPort* setUp, CTlxPcPanelWizardPort* wizard, CTlxPcPanelRemoconPort* remocon);

  int nHotKeyEvent(MSG* msg) override;
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override;
  CTlxPcPanelSetUpPort* pGetSetUp() override;
  CTlxPcPanelWizardPort* pGetWizard() override;
  CTlxPcPanelRemoconPort* pGetRemocon() override;
  BOOL bNotifyExtendTimer() override;
  BOOL bGetTopMostWindowStatus() override;
  BOOL bCloseRemocon() override;
  int nRunBusy(int mode) override;

 private:
  PanelCallLog log_;
  ScriptedAnswers answers_;
  std::mutex mutex_;
  CTlxPcCmnErrInfo lastError_;
  CTlxPcPanelSetUpPort* setUp_ = nullptr;
  CTlxPcPanelWizardPort* wizard_ = nullptr;
  CTlxPcPanelRemoconPort* remocon_ = nullptr;
};

// Installs a table of fakes: the two streams below (each handed out by its
// create while `fail...` is false, the live stream's create recording the
// registry path as its text; a delete is recorded in the stream's log and
// the object stays for the test to read), the three ports (create records in
// their logs and answers them unless `fail...` is set; delete answers its
// "bDelete" script, TRUE unless set), the window factory, the simulated
// clock and the host, which answers the ports; Winsock and COM recorded in `platform` ("WSAStartup",
// "WSACleanup", "CoInitialize", "CoUninitialize"), succeeding unless
// `failWSAStartup` or `failCoInitialize` is set; the creation step whose
// failure line is `failStep` (474, 608 or 619) failing. The screen saver
// goes to `screenSaver` meanwhile. Puts the previous table back when it goes.
class FakePanelCollaborators {
 public:
  FakePanelCollaborators();
  ~FakePanelCollaborators();
  FakePanelCollaborators(const FakePanelCollaborators&) = delete;
  FakePanelCollaborators& operator=(const FakePanelCollaborators&) = delete;

  FakePanelClock clock;
  FakePanelStream ravix{kTlxPcStmClassRavix};
  FakePanelStream file{kTlxPcStmClassFile};
  FakeSetUpPort setUp;
  FakeWizardPort wizard;
  FakeRemoconPort remocon;
  FakeWindowFactory windows;
  FakePanelHost host;
  bool failRavix = false;
  bool failFile = false;
  bool failSetUp = false;
  bool failWizard = false;
  bool failRemocon = false;
  // While false the table has no panel (the facade is not made yet).
  bool hostBound = true;
  PanelCallLog platform;
  bool failWSAStartup = false;
  bool failCoInitialize = false;
  int failStep = 0;
  ScreenSaverRecorder screenSaver;

 private:
  STLXPC_PANEL_COLLABORATORS table_;
  const STLXPC_PANEL_COLLABORATORS* previous_;
};

}  // namespace tlx::test
