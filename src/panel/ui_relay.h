// CTlxPcPanelUiRelay: a hidden window of the user-interface thread that
// carries the controller thread's calls of the cursor hider and of the
// settings there, in order. The settings are written on that thread (the
// quality dialog's result, the settings window), so they are read there
// too once no busy run holds those writes back. Calls still queued when the
// window goes are dropped, so none reaches a hider or settings that are gone.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcPanelMouseWatch;
class CTlxPcPanelSetUpPort;

class CTlxPcPanelUiRelay : public CWnd {
 public:
  CTlxPcPanelUiRelay(CTlxPcPanelMouseWatch& cursorHider, CTlxPcPanelSetUpPort& setUp)
      : m_cursorHider(cursorHider), m_setUp(setUp) {}

  // Makes the window; user-interface thread.
  BOOL bCreate();
  // The cursor hider's OnMouseMove(x, y) on the user-interface thread. Any
  // thread; FALSE when the window is gone.
  BOOL bPostMouseMove(int x, int y);
  // The settings' vNotifyRemoteSettingsToBase on the user-interface thread.
  // Any thread; FALSE when the window is gone.
  BOOL bPostRemoteSettingsToBase();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CTlxPcPanelMouseWatch& m_cursorHider;
  CTlxPcPanelSetUpPort& m_setUp;
};
