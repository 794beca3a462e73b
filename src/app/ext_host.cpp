/*
 * Connects the external commands to the running player. Posts go to the frame window set by
 * vSetFrame, and panel queries go through one adapter object that forwards each call to the panel
 * facade's current instance.
 */
#include "app/ext_host.h"

#include "panel/tlx_pc_panel_if.h"

BOOL CTlxPcAppFrameExtHost::bPostToFrame(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hFrame, message, wParam, lParam);
}

CTlxPcAppExtPanel* CTlxPcAppFrameExtHost::pPanel() {
  // The instance is looked up on each call rather than kept, so a panel that appeared or went away
  // since the last command is seen. Every caller gets the same adapter object.
  m_panel.m_pPanel = CTlxPcPanelIf::pGetInstance();
  return m_panel.m_pPanel != nullptr ? &m_panel : nullptr;
}

int CTlxPcAppFrameExtHost::Panel::nGetChIndex() { return m_pPanel->nGetChIndex(); }
int CTlxPcAppFrameExtHost::Panel::nGetLastTvIndex() { return m_pPanel->nGetLastTvIndex(); }
BOOL CTlxPcAppFrameExtHost::Panel::bIsMuting() { return m_pPanel->bIsMuting(); }
long CTlxPcAppFrameExtHost::Panel::lGetVolume() { return m_pPanel->lGetVolume(); }
BOOL CTlxPcAppFrameExtHost::Panel::bIsRanMovie() { return m_pPanel->bIsRanMovie(); }
void CTlxPcAppFrameExtHost::Panel::vGetVersion(CString& version) { m_pPanel->vGetVersion(version); }

BOOL CTlxPcAppFrameExtHost::Panel::bOpenCapture(HWND window, UINT message, int* error, BOOL flag) {
  return m_pPanel->bOpenCapture(window, message, error, flag);
}
BOOL CTlxPcAppFrameExtHost::Panel::bCloseCapture(int* error) { return m_pPanel->bCloseCapture(error); }
BOOL CTlxPcAppFrameExtHost::Panel::bStartCapture(int* error) { return m_pPanel->bStartCapture(error); }
BOOL CTlxPcAppFrameExtHost::Panel::bCancelCapture(int* error) { return m_pPanel->bCancelCapture(error); }
