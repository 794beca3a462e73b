/*
 * Builds the shared panel dialog on CDialog, passing drawing, failure handling and hot keys to
 * free functions and the panel host. The error record m_errInfo is filled either from the host
 * after a failed hot key or by the help handler, and vFailurePath hands that record on.
 * m_bListMenuOpen links bTrackListMenu to OnShowWindow, and m_bStayingBelow keeps the z-order pass
 * in OnWindowPosChanged from re-entering itself.
 */
#include "panel/panel_base_dlg.h"

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel/collaborators.h"
#include "panel/failure_path.h"
#include "panel/hot_keys.h"
#include "panel/panel_draw.h"

IMPLEMENT_DYNAMIC(CTlxPcPanelBaseDlg, CDialog)

namespace {

// Module, class and id of the record OnHelpInfo writes when its post fails; its line comes from
// m_nHelpLine.
constexpr int kPanelModule = 1;
constexpr int kHelpPostClass = 3;
constexpr int kPostFailedId = 1;

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcPanelBaseDlg, CDialog)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_SHOWWINDOW()
  ON_WM_HELPINFO()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CTlxPcPanelBaseDlg::CTlxPcPanelBaseDlg(UINT templateId, UINT backgroundId, int helpLine)
    : CDialog(templateId), m_nBackgroundId(backgroundId), m_nHelpLine(helpLine) {}

BOOL CTlxPcPanelBaseDlg::bCreateWindow(CWnd* movie) {
  m_pOwnerWnd = movie;
  return Create(m_nIDTemplate, movie);
}

void CTlxPcPanelBaseDlg::vSetTransparency(int percent) {
  if (GetStyle() & WS_CHILD) return;
  SetLayeredWindowAttributes(0, TlxPcPanelAlpha(percent), LWA_ALPHA);
}

BOOL CTlxPcPanelBaseDlg::PreTranslateMessage(MSG* msg) {
  CWnd* main = AfxGetMainWnd();
  // The context-menu key is consumed even with no main window, so the dialog never processes it.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_APPS) {
    if (main != nullptr) {
      main->SetActiveWindow();
      main->PostMessage(WM_TLXAPP_CONTEXTMENU, 0, 0);
    }
    return TRUE;
  }
  if (bPanelIsAltF4(*msg)) {
    if (main != nullptr) main->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (CTlxPcPanelHost* panel = TlxPcPanelGetHost()) {
    // 1 means the host handled the key; 2 means it failed, so its error record is copied before
    // the failure path; any other value falls through to CDialog's dialog-key handling.
    switch (panel->nHotKeyEvent(msg)) {
      case 1:
        return TRUE;
      case 2:
        panel->vGetLastErrorInfo(m_errInfo);
        vFailurePath();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::PreTranslateMessage(msg);
}

void CTlxPcPanelBaseDlg::vFailurePath() { TlxPcPanelFailurePath(m_errInfo); }

BOOL CTlxPcPanelBaseDlg::bTrackListMenu(CMenu* popup, int x, int y) {
  m_bListMenuOpen = TRUE;
  // TrackPopupMenu runs a modal loop, so the flag is set only while the menu is up.
  BOOL shown = popup->TrackPopupMenu(TPM_RIGHTBUTTON, x, y, this);
  m_bListMenuOpen = FALSE;
  return shown;
}

void CTlxPcPanelBaseDlg::vMoveCtrl(CWnd& control, int x, int y) {
  CRect client;
  control.GetClientRect(&client);
  control.MoveWindow(x, y, client.Width(), client.Height());
}

BOOL CTlxPcPanelBaseDlg::bDrawBitmap(CDC* dc, UINT id, int x, int y) { return TlxPcPanelDrawBitmap(dc, id, x, y); }

void CTlxPcPanelBaseDlg::vDrawText(CDC* dc, int x, int y, const CString& text, UINT faceId, int height,
                                   COLORREF colour) {
  TlxPcPanelDrawFaceText(dc, GetFont(), x, y, text, faceId, height, colour);
}

void CTlxPcPanelBaseDlg::vDrawText(CDC* dc, const RECT& rect, UINT format, const CString& text, UINT faceId,
                                   int height, COLORREF colour) {
  TlxPcPanelDrawFaceTextIn(dc, GetFont(), rect, format, text, faceId, height, colour);
}

int CTlxPcPanelBaseDlg::OnCreate(LPCREATESTRUCT cs) {
  const int result = CDialog::OnCreate(cs);
  // Hidden even if the template is visible; CDialog's result is returned unchanged.
  ShowWindow(SW_HIDE);
  return result;
}

// Reports the background as erased, leaving all painting to OnPaint.
BOOL CTlxPcPanelBaseDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CTlxPcPanelBaseDlg::OnPaint() {
  CPaintDC dc(this);
  // CPaintDC validates the area even when there is no bitmap to draw.
  if (m_nBackgroundId != 0) bDrawBitmap(&dc, m_nBackgroundId, 0, 0);
}

void CTlxPcPanelBaseDlg::OnWindowPosChanged(WINDOWPOS* pos) {
  CDialog::OnWindowPosChanged(pos);
  // SetWindowPos inside the z-order pass raises another position change; the flag stops that
  // nested call from starting the pass again.
  if (m_bStayingBelow) return;
  m_bStayingBelow = TRUE;
  vStayBelowDialogs();
  m_bStayingBelow = FALSE;
}

void CTlxPcPanelBaseDlg::vStayBelowDialogs() {
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  if (panel == nullptr) return;
  constexpr UINT kZOrderOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
  auto placeAfter = [this](const CWnd* dialog) {
    if (dialog != nullptr) SetWindowPos(dialog, 0, 0, 0, 0, kZOrderOnly);
  };
  CTlxPcPanelWizardPort* wizard = panel->pGetWizard();
  CTlxPcPanelSetUpPort* setUp = panel->pGetSetUp();
  CTlxPcPanelRemoconPort* remocon = panel->pGetRemocon();
  // The connect dialog takes precedence: the return skips the settings and remote checks.
  if (wizard != nullptr && wizard->bIsShowConnectDialog()) {
    placeAfter(wizard->pGetConnectDlgHWnd());
    return;
  }
  // Each placeAfter call places the window again, so with settings open and the remote window
  // shown, the window ends up right after the remote window.
  if (setUp != nullptr && setUp->bGetSetUpDispFlag()) {
    placeAfter(remocon != nullptr && remocon->bIsShowRcnCustomDlg() ? remocon->pGetCustomRcnDlgHWnd()
                                                                     : setUp->pGetSetUpDlgHWnd());
  }
  if (remocon != nullptr && remocon->bGetRcnDlgDispFlag()) placeAfter(remocon->pGetRcnDlgHWnd());
}

void CTlxPcPanelBaseDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  // Acts only on a hide while the list menu is open.
  if (show || !m_bListMenuOpen) return;
  EndMenu();
  if (CWnd* main = AfxGetMainWnd()) main->SetActiveWindow();
}

BOOL CTlxPcPanelBaseDlg::OnHelpInfo(HELPINFO*) {
  CWnd* main = AfxGetMainWnd();
  // A missing main window and a failed post both lead to the failure path; TRUE is returned either
  // way.
  if (main == nullptr || !main->PostMessage(WM_TLXAPP_OPENSUPPORT, 0, 0)) {
    m_errInfo.vSetErrInfo(kPanelModule, kHelpPostClass, m_nHelpLine, kPostFailedId, 0);
    vFailurePath();
  }
  return TRUE;
}

void CTlxPcPanelBaseDlg::OnMouseMove(UINT flags, CPoint point) {
  CDialog::OnMouseMove(flags, point);
  // Only the left button alone drags: with left and right held, the masked flags are
  // MK_LBUTTON|MK_RBUTTON, which is not MK_LBUTTON, so nothing is posted.
  if ((flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != MK_LBUTTON) return;
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr) return;
  // WM_NCLBUTTONDOWN carries screen coordinates, so the client point is converted first.
  ClientToScreen(&point);
  main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}
