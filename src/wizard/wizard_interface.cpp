/*
 * Keeps one wizard interface object, made and deleted on the user-interface thread, that runs the
 * modal wizard and owns the connect dialog shown above the player's bar. Opening the connect
 * dialog first asks the start-up rules whether to play the stored file, connect at once, show the
 * dialog, or show it and run the wizard over it. The wizard runs from a frame and pages built
 * fresh for each run and freed when it ends, while `m_pFrame` lets connection notices reach the
 * current page meanwhile. Notices from other threads are carried to the user-interface thread by
 * the relay.
 */
#include <cassert>
#include <new>
#include <vector>

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "settings/tlx_pc_setup_if.h"
#include "win32/threads.h"
#include "wizard/connect_dlg_port.h"
#include "wizard/page_creators.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_common_page.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_interface_rules.h"
#include "wizard/wizard_notify_relay.h"

namespace {

// The modes of bShowConnectDialog, also the wParam of WM_TLXAPP_CONNECTDIALOG; any other mode is
// ignored.
constexpr int kConnectDialogClose = 0;
constexpr int kConnectDialogOpen = 5;
constexpr DWORD kConnectDialogFadeMs = 100;
constexpr DWORD kAwBlend = 0x00080000;  // AW_BLEND: fade
// The size the main window takes while the wizard runs, centred on where it was.
constexpr int kWizardWidth = 800;
constexpr int kWizardHeight = 600;

// Without a main window the message is dropped.
void PostToMainWindow(UINT message, WPARAM wParam) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(message, wParam, 0);
}

// Held as the dialog opens, at the start before any key reached the player.
bool ControlDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

// Set by pCreate and cleared by bDelete; every later pCreate returns the same object.
CTlxPcWizardIF* CTlxPcWizardIF::m_pSelf = nullptr;

CTlxPcWizardIF::CTlxPcWizardIF() = default;

CTlxPcWizardIF::~CTlxPcWizardIF() = default;

// --- Lifetime ---

CTlxPcWizardIF* CTlxPcWizardIF::pCreate() {
  if (m_pSelf != nullptr) return m_pSelf;
  // On failed allocation nothing is kept, so a later pCreate tries again.
  auto* self = new (std::nothrow) CTlxPcWizardIF;
  if (self == nullptr) return nullptr;
  // Every vAssertUiThread and every notice compares against this thread: notices on it are
  // delivered at once, others go through the relay.
  self->m_dwUiThread = GetCurrentThreadId();
  auto relay = std::make_unique<CTlxPcWzdNotifyRelay>(*self);
  // Without the relay, notices from other threads still set the flag.
  if (relay->bCreate()) self->m_pRelay = std::move(relay);
  m_pSelf = self;
  return self;
}

CTlxPcWizardIF* CTlxPcWizardIF::pGetInstance() { return m_pSelf; }

BOOL CTlxPcWizardIF::bDelete() {
  if (m_pSelf == nullptr) return TRUE;
  m_pSelf->vAssertUiThread();
  // Closing the dialog first also ends a wizard run over it.
  if (m_pSelf->m_pConnectDlg != nullptr) m_pSelf->vDestroyConnectDialog();
  delete m_pSelf;
  m_pSelf = nullptr;
  return TRUE;
}

void CTlxPcWizardIF::vAssertUiThread() const {
  // Checked only in builds with assertions on; release builds do not check.
  assert(GetCurrentThreadId() == m_dwUiThread && "the wizard interface is used off the user-interface thread");
}

// --- The wizard ---

BOOL CTlxPcWizardIF::bShowWizard(CWnd* parent) {
  vAssertUiThread();
  auto frame = std::make_unique<CTlxPcWzdFrameDlg>(parent);
  // Only the pointer is kept, for notices and for ending the run when the connect dialog goes.
  m_pFrame = frame.get();
  m_hWizardParent = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  m_bWizardShown = true;

  // The pages are created in table order and handed to the frame as raw pointers, so they are held
  // here until after the frame is gone.
  std::vector<std::unique_ptr<CTlxPcWzdAbsPageDlg>> pages;
  for (const SWzdPageRow& row : TlxPcWzdPageTable()) pages.push_back(TlxPcWzdCreatePage(row));
  for (const auto& page : pages) frame->bAddWizardPage(page.get());
  frame->bSelectPage(WZD_PAGE_01);

  CWnd* main = AfxGetMainWnd();
  if (main != nullptr) {
    main->ShowWindow(SW_RESTORE);
    CRect window;
    main->GetWindowRect(&window);
    // Example: a window of 1024 by 768 at (100, 50) becomes 800 by 600 at (212, 134).
    main->MoveWindow(window.left + (window.Width() - kWizardWidth) / 2,
                     window.top + (window.Height() - kWizardHeight) / 2, kWizardWidth, kWizardHeight);
  }

  // Blocks until the wizard ends; notices on this thread reach its pages meanwhile.
  frame->DoModal();

  if (main != nullptr) main->SendMessage(WM_TLXAPP_REDRAW, 0, 0);
  // The parent may have gone while the wizard ran: it is found by its handle.
  if (CWnd* over = m_hWizardParent != nullptr ? CWnd::FromHandle(m_hWizardParent) : nullptr) {
    over->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  }
  // The frame goes first, then the pages it pointed to.
  frame.reset();
  m_pFrame = nullptr;
  m_hWizardParent = nullptr;
  m_bWizardShown = false;
  while (!pages.empty()) pages.pop_back();
  return TRUE;
}

BOOL CTlxPcWizardIF::bIsShowWizard() const { return m_bWizardShown ? TRUE : FALSE; }

BOOL CTlxPcWizardIF::bLaunchWizard() {
  vAssertUiThread();
  // With no connect dialog there is nothing to run the wizard over; it still answers TRUE.
  if (m_pConnectDlg == nullptr) return TRUE;
  m_pConnectDlg->vStopDiscovery();
  CWnd* dialog = m_pConnectDlg->pGetWnd();
  // The handle tells, after the run, whether this is still the same dialog.
  const HWND over = dialog->GetSafeHwnd();
  bShowWizard(dialog);
  // The dialog may have been closed meanwhile (and another opened).
  if (m_pConnectDlg == nullptr || m_pConnectDlg->pGetWnd()->GetSafeHwnd() != over) return TRUE;
  dialog->ShowWindow(SW_HIDE);
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  // Connected during the wizard: the dialog is closed; a known base station: the player is asked
  // to open it again; otherwise it shows again as it was.
  if (bIsConnecting()) {
    PostToMainWindow(WM_TLXAPP_CONNECTDIALOG, kConnectDialogClose);
  } else if (setUp != nullptr && setUp->nGetBasHistorySize() > 0) {
    PostToMainWindow(WM_TLXAPP_CONNECTDIALOG, kConnectDialogOpen);
  } else {
    dialog->ShowWindow(SW_SHOW);
  }
  return TRUE;
}

// --- The connect dialog ---

BOOL CTlxPcWizardIF::bShowConnectDialog(int mode, const RECT* anchor) {
  vAssertUiThread();
  if (mode == kConnectDialogClose) {
    if (m_pConnectDlg == nullptr) return TRUE;
    CWnd* dialog = m_pConnectDlg->pGetWnd();
    // The fade plays only while not connected; when connected the dialog just hides.
    if (!bIsConnecting()) dialog->AnimateWindow(kConnectDialogFadeMs, AW_HIDE | kAwBlend);
    dialog->ShowWindow(SW_HIDE);
    vDestroyConnectDialog();
    return TRUE;
  }
  if (mode != kConnectDialogOpen) return TRUE;
  // A second open request leaves the existing dialog alone and answers FALSE.
  if (m_pConnectDlg != nullptr) return FALSE;

  // A dialog that cannot be made is not kept: the start-up decision still
  // runs, nothing shows, and a later call may try again.
  m_pConnectDlg = TlxPcWzdCreateConnectDlg();
  const BOOL created = m_pConnectDlg != nullptr ? TRUE : FALSE;

  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  CTlxPcSetUpDataManager* settings = pGetDataMng();
  CString fileName;
  SWzdStartUpFacts facts;
  facts.bFileNameSet = setUp != nullptr && setUp->bGetMediaFileName(fileName) && !fileName.IsEmpty();
  facts.nHistorySize = setUp != nullptr ? setUp->nGetBasHistorySize() : 0;
  // Lambdas, so each key and the setting are read only when the decision asks for them.
  facts.leftControlDown = [] { return ControlDown(VK_LCONTROL); };
  facts.rightControlDown = [] { return ControlDown(VK_RCONTROL); };
  facts.autoConnect = [settings] { return settings != nullptr && settings->bIsAutoConnect(); };
  const EWzdStartUp decision = TlxPcWzdDecideStartUp(facts);

  // The stored name stays for the player; a dialog made here is kept hidden, and the answer only
  // tells whether it was made.
  if (decision == EWzdStartUp::kPlayFile) {
    PostToMainWindow(WM_TLXAPP_PLAYFILE, 0);
    return created;
  }
  if (setUp != nullptr) setUp->bSetMediaFileName(CString());
  if (decision == EWzdStartUp::kConnect) {
    PostToMainWindow(WM_TLXAPP_CONNECT, 0);
    return created;
  }
  if (!created) return FALSE;
  vMoveConnectDialog(anchor);
  m_pConnectDlg->pGetWnd()->ShowWindow(SW_SHOW);
  // With an empty history the wizard runs at once and this call returns only after it ends.
  if (decision == EWzdStartUp::kShowDialogAndWizard) bLaunchWizard();
  return TRUE;
}

void CTlxPcWizardIF::vMoveConnectDialog(const RECT* anchor) {
  vAssertUiThread();
  if (m_pConnectDlg == nullptr) return;
  // A null anchor reuses the one stored from the last call.
  if (anchor != nullptr) m_rcAnchor = *anchor;
  POINT top{m_rcAnchor.left, m_rcAnchor.top};
  if (CWnd* main = AfxGetMainWnd()) main->ScreenToClient(&top);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Only the anchor's top, in the main window's client coordinates, limits the list's height; the
  // placement itself uses screen coordinates.
  m_rcConnectDlg = TlxPcWzdPlaceConnectDialog(top.y, m_rcAnchor, m_pConnectDlg->nGetListCount(), screen);
  CWnd* dialog = m_pConnectDlg->pGetWnd();
  dialog->MoveWindow(&m_rcConnectDlg);
  // The player going full screen comes to the front; without a window
  // manager nothing keeps the dialog above it then, so it is brought to the
  // front again, without taking the keyboard.
  dialog->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

CWnd* CTlxPcWizardIF::pGetConnectDlgHWnd() {
  vAssertUiThread();
  return m_pConnectDlg != nullptr ? m_pConnectDlg->pGetWnd() : nullptr;
}

void CTlxPcWizardIF::vSetShowConnectDialog(BOOL shown) { m_bShowConnectDlg = shown ? 1 : 0; }

BOOL CTlxPcWizardIF::bIsShowConnectDialog() const { return m_bShowConnectDlg != 0 ? TRUE : FALSE; }

void CTlxPcWizardIF::vDestroyConnectDialog() {
  // Taken out first, so the interface has no dialog from here on; callers check that one exists,
  // and the object is freed when this returns even if its window is already gone.
  std::unique_ptr<CTlxPcWzdConnectDlgPort> dialog = std::move(m_pConnectDlg);
  CWnd* window = dialog->pGetWnd();
  if (window == nullptr || window->GetSafeHwnd() == nullptr) return;
  // The wizard over the dialog ends as a cancel does; its run returns once
  // the message that closes the dialog has been handled.
  if (m_pFrame != nullptr && m_hWizardParent == window->GetSafeHwnd()) m_pFrame->vEndWizard();
  window->DestroyWindow();
}

// --- Connection notices ---

void CTlxPcWizardIF::vNotifyConnected() {
  // The flag is set before delivery, on whatever thread calls.
  m_bConnected = 1;
  if (GetCurrentThreadId() == m_dwUiThread) {
    vDeliverConnected();
  } else if (m_pRelay != nullptr) {
    m_pRelay->bPost(CTlxPcWzdNotifyRelay::kConnected);
  }
}

// Only the flag changes; no page is told.
void CTlxPcWizardIF::vNotifyDisconnected() { m_bConnected = 0; }

// Unlike vNotifyConnected, the connection flag is left as it is.
void CTlxPcWizardIF::vNotifyAutoDisconnected() {
  if (GetCurrentThreadId() == m_dwUiThread) {
    vDeliverAutoDisconnected();
  } else if (m_pRelay != nullptr) {
    m_pRelay->bPost(CTlxPcWzdNotifyRelay::kAutoDisconnected);
  }
}

BOOL CTlxPcWizardIF::bIsConnecting() const { return m_bConnected != 0 ? TRUE : FALSE; }

void CTlxPcWizardIF::vDeliverConnected() {
  if (m_pFrame == nullptr) return;
  // Only a common page hears the notice; with no frame or another page it is dropped.
  if (auto* page = dynamic_cast<CTlxPcWzdPageCmnDlg*>(m_pFrame->pGetCurrentPage())) page->vNotifyConnected();
}

void CTlxPcWizardIF::vDeliverAutoDisconnected() {
  if (m_pFrame == nullptr) return;
  if (auto* page = dynamic_cast<CTlxPcWzdPageCmnDlg*>(m_pFrame->pGetCurrentPage())) {
    page->vNotifyAutoDisconnected();
  }
}

// --- Settings and errors ---

CTlxPcSetUpDataManager* CTlxPcWizardIF::pGetDataMng() {
  CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance();
  return setUp != nullptr ? setUp->pGetDataMng() : nullptr;
}

void CTlxPcWizardIF::pSetLastErrorInfo(CTlxPcCmnErrInfo* info) {
  vAssertUiThread();
  // Only the pointer is kept; nothing here frees it, so the object must outlive later reads.
  m_pLastErrInfo = info;
}

void CTlxPcWizardIF::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) {
  vAssertUiThread();
  if (m_pLastErrInfo == nullptr) return;
  // Four fields are copied and the last is given as 0; with nothing stored `info` is left
  // unchanged.
  info.vSetErrInfo(m_pLastErrInfo->nGetProId(), m_pLastErrInfo->nGetClassId(), m_pLastErrInfo->nGetLine(),
                   m_pLastErrInfo->nGetErrId(), 0);
}

// Always 0.
int CTlxPcWizardIF::nGetLastErrorCode() { return 0; }
