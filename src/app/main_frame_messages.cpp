// The main frame's messages from the player's libraries (WM_TLXAPP_): almost
// each is a request handed to the panel. Without a panel a message is
// dropped, and the record it carries freed.
#include "app/main_frame.h"
#include "app/shell_failure.h"
#include "app/shell_ids.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "link/tlx_bcf_api.h"
#include "messages/tlx_pc_message.h"
#include "mfc/shell.h"
#include "panel/tlx_pc_panel_if.h"
#include "remote/rcn_capture_session.h"
#include "wizard/tlx_pc_wizard_if.h"

namespace {

// WM_TLXAPP_CONNECTED's parameter once the connection stands.
constexpr WPARAM kConnectionEstablished = 8;
// WM_TLXAPP_CONNECTDIALOG: the connect dialog is done, or is to open again.
constexpr WPARAM kConnectDialogDone = 0;
constexpr WPARAM kConnectDialogReopen = 5;
// The wizard's connect-dialog modes: close it, or open it with the start-up
// decision.
constexpr int kConnectDialogClose = 0;
constexpr int kConnectDialogOpen = 5;
// The link library's session time-out during a quiet connect, in seconds.
constexpr int kQuietConnectTimeout = 5;
// The busy dialog's transparency: hidden during a quiet connect, else shown.
constexpr int kBusyHidden = 0;
constexpr int kBusyShown = 100;

CTlxPcPanelIf* Panel() { return CTlxPcPanelIf::pGetInstance(); }

// A heap record of a message, taken over from its sender.
template <typename Record>
std::unique_ptr<Record> TakeRecord(WPARAM wParam) {
  return std::unique_ptr<Record>(reinterpret_cast<Record*>(wParam));
}

}  // namespace

void CMainFrame::vCheck(BOOL answer) {
  if (answer) return;
  if (CTlxPcPanelIf* panel = Panel()) panel->vGetLastErrorInfo(m_errInfo);
  vShowAndClose(kIdsGenericError, &m_errInfo);
}

// Another program's request that the panel refuses in its state is answered
// to that program alone: the player goes on as it was. The player's own
// requests take the failure path. The requester is taken before the panel
// runs the request, whose busy dialog may handle further requests meanwhile.
void CMainFrame::vRequest(LPARAM origin, BOOL (CTlxPcPanelIf::*request)()) {
  const bool external = origin == TLXAPP_EXT_REQUEST;
  const HWND requester = external ? m_extControl.hTakeRequester() : nullptr;
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return;
  const BOOL answer = (panel->*request)();
  if (!external) {
    vCheck(answer);
    return;
  }
  if (answer) return;
  CTlxPcCmnErrInfo refusal;
  if ((panel = Panel()) != nullptr) panel->vGetLastErrorInfo(refusal);
  m_extControl.vReplyRefused(requester, refusal.nGetErrId());
}

LRESULT CMainFrame::OnQuit(WPARAM, LPARAM) {
  vSaveWindowPlacement();
  vPostClose();
  return 0;
}

LRESULT CMainFrame::OnSysMenu(WPARAM, LPARAM) {
  CRect window;
  GetWindowRect(&window);
  const POINT at = SystemMenuPoint(window, IsZoomed(m_hWnd) != FALSE);
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_SYSMENU, 0, MAKELPARAM(at.x, at.y));
  return 0;
}

LRESULT CMainFrame::OnContextMenuRequest(WPARAM, LPARAM) {
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return 0;
  CRect window;
  GetWindowRect(&window);
  // Without the cursor's position the centre of the frame.
  POINT cursor{window.left, window.top};
  GetCursorPos(&cursor);
  vCheck(panel->bShowContextMenu(ContextMenuPoint(cursor, window)));
  return 0;
}

// A quiet connect shows no busy dialog and no message, and gives the base
// station a short time to answer.
LRESULT CMainFrame::OnConnect(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) {
    vRequest(lParam, &CTlxPcPanelIf::bConnect);
    return 0;
  }
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return 0;
  panel->bNotifyShowBusyDialog(kBusyHidden);
  nTlxPcMessageSetShowFlag(0);
  TlxBcfApi().tlxRavixMgr_SetTimeout(kQuietConnectTimeout);
  panel->bConnect();
  TlxBcfApi().tlxRavixMgr_SetTimeout(0);
  panel->bNotifyShowBusyDialog(kBusyShown);
  nTlxPcMessageSetShowFlag(1);
  return 0;
}

LRESULT CMainFrame::OnDisconnect(WPARAM, LPARAM lParam) {
  vRequest(lParam, &CTlxPcPanelIf::bDisconnect);
  return 0;
}

LRESULT CMainFrame::OnSetChIndex(WPARAM wParam, LPARAM lParam) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bNotifySetChIndex(static_cast<int>(wParam), static_cast<int>(lParam)));
  return 0;
}

LRESULT CMainFrame::OnSetChNumber(WPARAM wParam, LPARAM) {
  auto record = TakeRecord<CTlxPcCmnWmNotifySetChNumber>(wParam);
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bNotifySetChNumber(record.release()));
  return 0;
}

LRESULT CMainFrame::OnSetVolume(WPARAM, LPARAM lParam) {
  CTlxPcPanelIf* panel = Panel();
  // A command beyond the panel's int would wrap into another one; it names
  // no slider position the panel has, so it is dropped here.
  if (panel == nullptr || lParam < INT32_MIN || lParam > INT32_MAX) return 0;
  vCheck(panel->bNotifySetVolume(static_cast<int>(lParam)));
  return 0;
}

LRESULT CMainFrame::OnMute(WPARAM, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bNotifySetVolume(0));
  return 0;
}

LRESULT CMainFrame::OnMultiSound(WPARAM, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bNotifySetMultiSound());
  return 0;
}

// The frame becomes the window the remote control's button notices go to.
LRESULT CMainFrame::OnShowRemocon(WPARAM wParam, LPARAM) {
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return 0;
  vCheck(panel->bShowRemocon(static_cast<BOOL>(wParam)));
  if ((panel = Panel()) != nullptr) panel->vSetRemoconMain(m_hWnd);
  return 0;
}

LRESULT CMainFrame::OnBitrate(WPARAM, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bSetBitrate());
  return 0;
}

LRESULT CMainFrame::OnSetting(WPARAM, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bSetting());
  return 0;
}

LRESULT CMainFrame::OnTopMost(WPARAM, LPARAM) {
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return 0;
  const BOOL topMost = panel->bGetTopMostWindowStatus();
  SetWindowPos(topMost ? &wndNoTopMost : &wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  panel->vSetTopMostWindowStatus(!topMost);
  return 0;
}

LRESULT CMainFrame::OnOpenSupport(WPARAM, LPARAM) {
  CString address;
  address.LoadString(kIdsSupportAddress);
  ShellExecute(nullptr, u"open", address.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
  return 0;
}

// The first connect, and external commands from now on.
LRESULT CMainFrame::OnStartUp(WPARAM, LPARAM) {
  if (!PostMessage(WM_TLXAPP_CONNECT, 0, 0)) {
    vStartUpFailed();
    return 0;
  }
  m_extControl.vSetWindow(m_hWnd);
  m_bExtEnabled = TRUE;
  return 0;
}

// Only the connection's establishment counts, once.
LRESULT CMainFrame::OnConnected(WPARAM wParam, LPARAM) {
  if (m_bConnected || wParam != kConnectionEstablished) return 0;
  m_bConnected = TRUE;
  m_extControl.vNotifyConnected();
  m_wndView.MovieWnd().vStartRefreshTimer();
  return 0;
}

LRESULT CMainFrame::OnDisconnected(WPARAM, LPARAM) {
  if (!m_bConnected) return 0;
  m_bConnected = FALSE;
  m_wndView.MovieWnd().vStopRefreshTimer();
  m_extControl.vNotifyDisconnected();
  return 0;
}

LRESULT CMainFrame::OnSetMovieParent(WPARAM wParam, LPARAM) {
  auto* parent = reinterpret_cast<CWnd*>(wParam);
  m_wndView.MovieWnd().SetParent(parent != nullptr ? parent : &m_wndView);
  return 0;
}

LRESULT CMainFrame::OnMoveMovie(WPARAM wParam, LPARAM lParam) {
  const auto* place = reinterpret_cast<const RECT*>(wParam);
  CRect area;
  if (place != nullptr) {
    area = *place;
  } else {
    m_wndView.GetWindowRect(&area);
    area.OffsetRect(-area.left, -area.top);
  }
  m_wndView.MovieWnd().SetWindowPos(&wndTop, area.left, area.top, area.Width(), area.Height(),
                                    static_cast<UINT>(lParam));
  return 0;
}

LRESULT CMainFrame::OnSetPictureCtrl(WPARAM wParam, LPARAM lParam) {
  auto record = TakeRecord<STLXPC_SETUP_PICTURE>(wParam);
  if (CTlxPcPanelIf* panel = Panel()) {
    vCheck(panel->bNotifySetPictureCtrl(reinterpret_cast<WPARAM>(record.release()), lParam));
  }
  return 0;
}

LRESULT CMainFrame::OnSetBitrate(WPARAM wParam, LPARAM lParam) {
  auto record = TakeRecord<STLXPC_PANEL_BITRATE>(wParam);
  if (CTlxPcPanelIf* panel = Panel()) {
    vCheck(panel->bNotifySetBitrate(reinterpret_cast<WPARAM>(record.release()), lParam));
  }
  return 0;
}

LRESULT CMainFrame::OnRemoteButton(WPARAM wParam, LPARAM lParam) {
  if (CTlxPcPanelIf* panel = Panel()) {
    vCheck(panel->bNotifyRemoteButton(static_cast<int>(wParam), static_cast<int>(lParam)));
  }
  return 0;
}

LRESULT CMainFrame::OnExtendTimer(WPARAM, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bNotifyExtendTimer());
  return 0;
}

LRESULT CMainFrame::OnEnableMovie(WPARAM wParam, LPARAM) {
  m_wndView.MovieWnd().vEnableMovie(static_cast<BOOL>(wParam));
  return 0;
}

LRESULT CMainFrame::OnUpdateRemocon(WPARAM, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bNotifyUpdateRemocon());
  return 0;
}

// The capture's code is the frame's copy: it is formatted, then freed.
LRESULT CMainFrame::OnCaptureData(WPARAM wParam, LPARAM lParam) {
  m_extControl.vNotifyCaptureData(wParam, reinterpret_cast<const BYTE*>(lParam));
  if (lParam != 0) RcnCaptureSession::FreePostedCode(lParam);
  return 0;
}

LRESULT CMainFrame::OnPlayFile(WPARAM wParam, LPARAM) {
  if (CTlxPcPanelIf* panel = Panel()) vCheck(panel->bPlayFileSrc(static_cast<int>(wParam)));
  return 0;
}

// The connect dialog is closed first; then the panel's connect button shows
// again, or the dialog opens anew. Without the wizard there is no dialog to
// close or open.
LRESULT CMainFrame::OnConnectDialog(WPARAM wParam, LPARAM) {
  CTlxPcPanelIf* panel = Panel();
  if (panel == nullptr) return 0;
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  if (wizard != nullptr && !wizard->bShowConnectDialog(kConnectDialogClose, nullptr)) {
    vCheck(FALSE);
    return 0;
  }
  if (wParam == kConnectDialogDone) {
    vCheck(panel->bNotifyShowConnectBtn(true));
  } else if (wParam == kConnectDialogReopen && wizard != nullptr) {
    vCheck(wizard->bShowConnectDialog(kConnectDialogOpen, nullptr));
  }
  return 0;
}
