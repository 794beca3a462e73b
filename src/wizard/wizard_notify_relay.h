// CTlxPcWzdNotifyRelay: a hidden window of the user-interface thread that
// carries the panel's connection notices from other threads to the wizard
// interface there, in the order they were posted. Notices still queued when
// the window goes are dropped.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcWizardIF;

class CTlxPcWzdNotifyRelay : public CWnd {
 public:
  enum ENotice : WPARAM { kConnected = 1, kAutoDisconnected = 2 };

  explicit CTlxPcWzdNotifyRelay(CTlxPcWizardIF& wizard) : m_wizard(wizard) {}

  // Makes the window; user-interface thread.
  BOOL bCreate();
  // Hands the notice to the user-interface thread. Any thread; FALSE when
  // the window is gone.
  BOOL bPost(ENotice notice);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CTlxPcWizardIF& m_wizard;
};
