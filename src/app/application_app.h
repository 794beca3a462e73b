// CTlxPcApplicationApp: the player's application. Its start lets one player
// run per user and runtime folder, starts what the windows need and makes
// the main frame; its one command opens the about box. Its exit code is 0,
// or kExitRunFailed once a failure path of the shell ran.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcApplicationApp : public CWinApp {
 public:
  CTlxPcApplicationApp();
  BOOL InitInstance() override;
  int ExitInstance() override;
  // A failure path ended the start or the run.
  void vSetRunFailed();

 protected:
  // ID_APP_ABOUT: the about box.
  void OnAppAbout();
  DECLARE_MESSAGE_MAP()

 private:
  // Creates the single-instance mutex into `mutex`. FALSE when another
  // player runs and this start may not make a second one: the notice is
  // shown and the running player's window restored and activated.
  BOOL bCheckSingleInstance(HANDLE& mutex);

  bool m_bRunFailed = false;
};
