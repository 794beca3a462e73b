// The main frame's system messages: its size and place with the picture's
// aspect, activation, help, the system commands, the power and session
// notices, the keyboard, and the commands of other programs.
#include "app/main_frame.h"
#include "app/shell_failure.h"
#include "app/shell_ids.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_help.h"
#include "panel/tlx_pc_panel_if.h"

namespace {

// Line of the failure site: the support page's request could not be posted.
constexpr int kLineSupportPost = 844;

// nHotKeyEvent's answers.
constexpr int kKeyTaken = 1;
constexpr int kKeyFailed = 2;

CTlxPcPanelIf* Panel() { return CTlxPcPanelIf::pGetInstance(); }

SIZE Screen() { return SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DISPLAYCHANGE:
      m_wndView.vMovePanelWindows();
      break;
    case WM_WTSSESSION_CHANGE:
      if (wParam == WTS_CONSOLE_DISCONNECT || wParam == WTS_SESSION_LOCK) vStandby();
      break;
    case WM_SYSCOMMAND:
      // Alt+Space: the frame's own system menu, at its corner.
      if (wParam == SC_KEYMENU && lParam == ' ') {
        PostMessage(WM_TLXAPP_SYSMENU, 0, 0);
        return 1;
      }
      break;
    default:
      break;
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (CTlxPcPanelIf* panel = Panel()) {
    switch (panel->nHotKeyEvent(msg)) {
      case kKeyTaken:
        return TRUE;
      case kKeyFailed:
        vCheck(FALSE);
        return TRUE;
      default:
        break;
    }
  }
  return CFrameWnd::PreTranslateMessage(msg);
}

void CMainFrame::vStandby() {
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr || panel->bSetStandby()) return;
  panel->vGetLastErrorInfo(m_errInfo);
  vPostClose();
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM wParam, LPARAM) {
  switch (wParam) {
    case PBT_APMQUERYSUSPEND:
    case PBT_APMQUERYSTANDBY:
    case PBT_APMSUSPEND:
    case PBT_APMSTANDBY:
      vStandby();
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CMainFrame::OnCompacting(WPARAM, LPARAM) {
  Default();
  vShowAndClose(kIdsLowMemory, nullptr);
  return 0;
}

// In this layer WM_SIZE and WM_MOVE report what the window system did to the
// frame; its own SetWindowPos reports WM_WINDOWPOSCHANGED. The panel windows
// follow each.
void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return;
  if (type == SIZE_MAXIMIZED) {
    panel->vStartCtrlMouse();
  } else {
    panel->vEndCtrlMouse();
  }
  if (type == SIZE_MINIMIZED) return;
  CRect window;
  GetWindowRect(&window);
  MoveWindow(&window, TRUE);
  m_wndView.vMovePanelWindows();
}

void CMainFrame::OnMove(int x, int y) {
  CFrameWnd::OnMove(x, y);
  if (!IsIconic(m_hWnd)) m_wndView.vMovePanelWindows();
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* pos) {
  CFrameWnd::OnWindowPosChanged(pos);
  if (!IsIconic(m_hWnd)) m_wndView.vMovePanelWindows();
}

// While maximized the cursor hides when the mouse rests, as long as the
// player is the active window.
void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CFrameWnd::OnActivate(state, other, minimized);
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr || !IsZoomed(m_hWnd)) return;
  if (state == WA_INACTIVE) {
    panel->vEndCtrlMouse();
  } else if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
    panel->vStartCtrlMouse();
  }
}

void CMainFrame::OnActivateApp(BOOL active, DWORD threadId) {
  CFrameWnd::OnActivateApp(active, threadId);
  if (active) SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

// The help of one control is a topic of its own; any other help request
// opens the support page.
BOOL CMainFrame::OnHelpInfo(HELPINFO* info) {
  if (info != nullptr && info->iContextType == HELPINFO_WINDOW && info->iCtrlId == static_cast<int>(kHelpControl)) {
    TlxPcCmnHtmlHelpContext(kHelpContextControl);
  } else if (!PostMessage(WM_TLXAPP_OPENSUPPORT, 0, 0)) {
    m_errInfo.vSetErrInfo(0, 0, kLineSupportPost, 1, 0);
    vShowAndClose(kIdsGenericError, &m_errInfo);
  }
  return TRUE;
}

void CMainFrame::OnSysCommand(UINT id, LPARAM lParam) {
  CTlxPcPanelIf* panel = Panel();
  switch (id & 0xFFF0) {
    case SC_MAXIMIZE:
      if (panel != nullptr) panel->bSysCommand(id, lParam);
      Default();
      break;
    case SC_RESTORE:
      if (panel != nullptr) vCheck(panel->bSysCommand(id, lParam));
      Default();
      SendMessage(WM_SYSCOMMAND, SC_TLXAPP_FITASPECT, 0);
      break;
    case SC_TLXAPP_FITASPECT:
      vFitAspect();
      break;
    default:
      Default();
      break;
  }
}

STLXAPP_ASPECT CMainFrame::Aspect() const {
  CTlxPcPanelIf* panel = Panel();
  return FrameAspect(panel != nullptr ? panel->nGetAspect() : -1);
}

void CMainFrame::vFitAspect() {
  if (IsZoomed(m_hWnd)) {
    CRect client;
    m_wndView.GetClientRect(&client);
    m_wndView.MovieWnd().vFitMovieWindow(client);
    return;
  }
  if (IsIconic(m_hWnd)) return;
  CRect window;
  GetWindowRect(&window);
  const CRect fitted = SizingCorrection(WMSZ_RIGHT, window, Aspect(), Screen().cx);
  if (fitted != window) MoveWindow(&fitted, TRUE);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  const STLXAPP_TRACKING sizes =
      TrackingSizes(GetSystemMetrics(SM_CXFRAME), Aspect(), IsZoomed(m_hWnd) != FALSE, Screen());
  info->ptMinTrackSize = sizes.minSize;
  info->ptMaxTrackSize = sizes.maxSize;
  CFrameWnd::OnGetMinMaxInfo(info);
}

void CMainFrame::OnSizing(UINT side, LPRECT rect) {
  *rect = SizingCorrection(side, *rect, Aspect(), Screen().cx);
  CFrameWnd::OnSizing(side, rect);
}

// Other programs' commands, from WM_TLXAPP_STARTUP on.
BOOL CMainFrame::OnCopyData(CWnd* from, COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != TLXAPP_COPYDATA_ID) return TRUE;
  if (!m_bExtEnabled) return FALSE;
  m_extControl.bParseCommand(data->lpData, data->cbData, from != nullptr ? from->GetSafeHwnd() : nullptr);
  return TRUE;
}
