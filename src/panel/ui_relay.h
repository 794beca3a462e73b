// CTlxPcPanelUiRelay: a hidden window of the user-interface thread that
// carries the controller thread's calls of the cursor hider there, in order.
// Calls still queued when the window goes are dropped, so none reaches a
// hider that is gone.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcPanelMouseWatch;

class CTlxPcPanelUiRelay : public CWnd {
 public:
  explicit CTlxPcPanelUiRelay(CTlxPcPanelMouseWatch& cursorHider) : m_cursorHider(cursorHider) {}

  // Makes the window; user-interface thread.
  BOOL bCreate();
  // The cursor hider's OnMouseMove(x, y) on the user-interface thread. Any
  // thread; FALSE when the window is gone.
  BOOL bPostMouseMove(int x, int y);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CTlxPcPanelMouseWatch& m_cursorHider;
};
