// The controller's life: creation, the thread, the tear-down, and the posts
// and callbacks that reach the thread.
#include "panel/panel_thread.h"

#include <memory>
#include <new>

#include "common/tlx_pc_cmn_region.h"
#include "panel/collaborators.h"
#include "panel/hide_watch.h"
#include "panel/mouse_watch.h"
#include "panel/panel_log.h"
#include "panel/ui_call.h"
#include "panel/ui_relay.h"
#include "win32/process.h"
#include "win32/synch.h"
#include "win32/threads.h"

// Registers the class for RUNTIME_CLASS, which pCreate passes to AfxBeginThread.
IMPLEMENT_DYNCREATE(CTlxPcPanelThread, CWinThread)

namespace {

// The single controller while it exists.
std::atomic<CTlxPcPanelThread*> g_controller{nullptr};

// How long the tear-down waits for the controller thread.
constexpr DWORD kJoinMs = 10000;

// Error ids of the creation steps.
constexpr int kIdThread = 1;
// The ids written as the fourth field of (1, 6, line, id). The line passed with each is the fixed
// value the record carries for that step.
constexpr int kIdWinsock = 4;
constexpr int kIdCom = 5;
constexpr int kIdStream = 6;
constexpr int kIdRemocon = 7;
constexpr int kIdInterface = 8;
constexpr int kIdChDisp = 15;
constexpr int kIdCtrlBar = 16;
constexpr int kIdPanel = 17;
// The busy dialog has no line of its own in the panel's record: it is made
// last of the panel's objects.
constexpr int kLineBusy = 627;

}  // namespace

CTlxPcPanelThread::CTlxPcPanelThread() = default;

CTlxPcPanelThread::~CTlxPcPanelThread() = default;

// Null before pCreate succeeds and again once bDestroy has run.
CTlxPcPanelThread* CTlxPcPanelThread::pGetInstance() { return g_controller.load(); }

// Null at whichever step is missing: no application object, no main window, or no window handle.
HWND CTlxPcPanelThread::hMainWindow() {
  CWinApp* app = AfxGetApp();
  CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
  return main != nullptr ? main->GetSafeHwnd() : nullptr;
}

HWND CTlxPcPanelThread::hLastActivePopup() {
  CWnd* main = CWnd::FromHandle(hMainWindow());
  CWnd* popup = main != nullptr ? main->GetLastActivePopup() : nullptr;
  return popup != nullptr ? popup->GetSafeHwnd() : nullptr;
}

// A second call answers the existing controller and leaves `error` untouched. Each failure below
// undoes the earlier steps in reverse order.
CTlxPcPanelThread* CTlxPcPanelThread::pCreate(CWnd* movie, CTlxPcCmnErrInfo& error) {
  if (CTlxPcPanelThread* existing = g_controller.load()) return existing;
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  // Answers null, so that `return fail(...)` is the failure return.
  auto fail = [&error](int line, int id) {
    error.vSetErrInfo(1, 6, line, id, 0);
    return nullptr;
  };
  // The optional hook can make this step fail on purpose. When it answers true for 474, no thread
  // is created.
  const bool threadFails = table.bCreateStepFails && table.bCreateStepFails(474);
  CWinThread* thread = threadFails ? nullptr
                                   : AfxBeginThread(RUNTIME_CLASS(CTlxPcPanelThread), THREAD_PRIORITY_NORMAL, 0,
                                                    CREATE_SUSPENDED);
  if (thread == nullptr) return fail(474, kIdThread);
  auto* self = static_cast<CTlxPcPanelThread*>(thread);
  // The object must outlive its thread: vAbandon or bDestroy deletes it, never the thread's end.
  self->m_bAutoDelete = FALSE;

  // The thread is still suspended. vAbandon marks it abandoned, so InitInstance answers FALSE and
  // ExitInstance skips the COM and Winsock clean-up that is done here instead.
  if (table.nWSAStartup() != 0) {
    self->vAbandon();
    return fail(489, kIdWinsock);
  }
  if (FAILED(table.hCoInitialize())) {
    table.nWSACleanup();
    self->vAbandon();
    return fail(502, kIdCom);
  }
  // bCreateParts has already written the failing step's record. bDestroyParts frees the partial
  // objects without saving, and its own failures go to `ignored` so that the first record stays in
  // `error`.
  if (!self->bCreateParts(movie, error)) {
    CTlxPcCmnErrInfo ignored;
    CTlxPcPanelUiCall::Instance().vClose();
    self->bDestroyParts(FALSE, ignored);
    table.vCoUninitialize();
    table.nWSACleanup();
    self->vAbandon();
    return nullptr;
  }

  // The poll feeds both watchers only once bCreateParts has made them.
  self->m_pPoll->vAddWatcher(self->m_pCursorHider);
  self->m_pPoll->vAddWatcher(self->m_pHideWatch);
  self->m_pHideWatch->vActivate();
  self->m_pMovieWnd = movie;
  // The state is set to 0x001 before the controller is published and the thread resumed, so the
  // first message the thread handles already finds the initial row.
  self->vChangeState(PANEL_STATE_INITIAL);
  g_controller = self;
  self->ResumeThread();
  return self;
}

// Each object is stored in its member before it is checked, so bDestroyParts can free whatever was
// made before a failure. Steps run in the order declared in the header.
BOOL CTlxPcPanelThread::bCreateParts(CWnd* movie, CTlxPcCmnErrInfo& error) {
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  CTlxPcPanelWindowFactory& windows = *table.pWindows;
  auto fail = [&error](int line, int id) {
    error.vSetErrInfo(1, 6, line, id, 0);
    return FALSE;
  };
  // The hook check for the controller's own allocations; without a hook, nothing fails.
  auto ownStepFails = [&table](int line) { return table.bCreateStepFails && table.bCreateStepFails(line); };

  CString registryPath;
  TlxPcCmnGetRegistryPath(registryPath);
  if ((m_pRavix = table.pCreateRavixStream(registryPath.GetString())) == nullptr) return fail(516, kIdStream);
  if ((m_pFile = table.pCreateFileStream()) == nullptr) return fail(525, kIdStream);
  // A factory missing from the collaborator table fails the same way as one that answers null.
  if (!table.pCreateRemocon || (m_pRemocon = table.pCreateRemocon()) == nullptr) return fail(534, kIdRemocon);
  if (!table.pCreateSetUp || (m_pSetUp = table.pCreateSetUp()) == nullptr) return fail(542, kIdInterface);
  if (!table.pCreateWizard || (m_pWizard = table.pCreateWizard()) == nullptr) return fail(550, kIdInterface);

  if ((m_pChDisp = windows.pCreateChDisp()) == nullptr) return fail(558, kIdChDisp);
  if (!m_pChDisp->bCreateWindow(movie)) return fail(563, kIdChDisp);
  if ((m_pCtrlBar = windows.pCreateCtrlBar()) == nullptr) return fail(571, kIdCtrlBar);
  if (!m_pCtrlBar->bCreateWindow(movie)) return fail(576, kIdCtrlBar);
  if ((m_pChannel = windows.pCreateChannel()) == nullptr) return fail(584, kIdPanel);
  if (!m_pChannel->bCreateWindow(movie)) return fail(589, kIdPanel);
  // The three panel windows in display, bar and channel order, which both watchers are given.
  CTlxPcPanelOverlayIf* const overlays[] = {m_pChDisp, m_pCtrlBar, m_pChannel};

  // The cursor hider, with the window that hands it, and the settings, the
  // controller's calls.
  if ((m_pCursorHider = windows.pCreateCursorHider()) == nullptr) return fail(598, kIdPanel);
  m_pRelay = new (std::nothrow) CTlxPcPanelUiRelay(*m_pCursorHider, *m_pSetUp);
  if (m_pRelay == nullptr || !m_pRelay->bCreate()) return fail(598, kIdPanel);
  for (CTlxPcPanelOverlayIf* overlay : overlays) m_pCursorHider->vAddWindow(overlay->pGetWnd());

  // When the hook fails this step, m_pHideWatch keeps its null initial value and the check below
  // fails.
  if (!ownStepFails(608)) m_pHideWatch = new (std::nothrow) CTlxPcPanelHideWatch(*this);
  if (m_pHideWatch == nullptr) return fail(608, kIdPanel);
  for (CTlxPcPanelOverlayIf* overlay : overlays) m_pHideWatch->vAddWindow(overlay->pGetWnd());

  if (!ownStepFails(619)) m_pPoll = new (std::nothrow) CTlxPcPanelMousePoll(*table.pClock);
  if (m_pPoll == nullptr || !m_pPoll->bStart()) return fail(619, kIdPanel);

  if ((m_pBusy = windows.pCreateBusy(*this)) == nullptr) return fail(kLineBusy, kIdPanel);
  return TRUE;
}

// The poll is stopped before the watchers it calls are deleted, and each window is destroyed
// before its object is deleted. Every member is reset to null, so what a partial creation never
// made is skipped.
BOOL CTlxPcPanelThread::bDestroyParts(BOOL save, CTlxPcCmnErrInfo& error) {
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  BOOL result = TRUE;
  // Unlike the creation lambdas, this one does not return. The tear-down goes on, and a later
  // failure overwrites the record.
  auto fail = [&](int line, int id) {
    error.vSetErrInfo(1, 6, line, id, 0);
    result = FALSE;
  };

  if (m_pPoll != nullptr) m_pPoll->vStop();
  delete std::exchange(m_pPoll, nullptr);
  delete std::exchange(m_pHideWatch, nullptr);
  if (m_pRelay != nullptr) m_pRelay->DestroyWindow();
  delete std::exchange(m_pRelay, nullptr);
  delete std::exchange(m_pCursorHider, nullptr);
  auto destroyOverlay = [](auto*& overlay) {
    if (overlay == nullptr) return;
    overlay->vDestroyWindow();
    delete std::exchange(overlay, nullptr);
  };
  destroyOverlay(m_pChDisp);
  destroyOverlay(m_pCtrlBar);
  destroyOverlay(m_pChannel);

  if (m_pSetUp != nullptr) {
    // Saving needs the settings port, so it runs before m_pSetUp is cleared and the port deleted.
    if (save) vSaveValues();
    m_pSetUp = nullptr;
    // Ports are deleted through the collaborator table rather than with delete.
    if (!table.bDeleteSetUp()) fail(767, 10);
  }
  if (m_pWizard != nullptr) {
    m_pWizard = nullptr;
    if (!table.bDeleteWizard()) fail(777, 10);
  }
  if (m_pRemocon != nullptr) {
    m_pRemocon = nullptr;
    if (!table.bDeleteRemocon()) fail(788, 9);
  }
  // Both streams go the same way: cleaned up only when saving, then handed to vDeleteStream with
  // their member already null.
  for (CTlxPcStmModeIf** stream : {&m_pRavix, &m_pFile}) {
    if (*stream == nullptr) continue;
    if (save) (*stream)->bCleanup();
    table.vDeleteStream(std::exchange(*stream, nullptr));
  }
  delete std::exchange(m_pBusy, nullptr);
  return result;
}

// The thread is still suspended. Resuming it runs InitInstance, which answers FALSE at once. The
// object is deleted only if the thread ends within 10000 ms; otherwise it is left to the thread.
void CTlxPcPanelThread::vAbandon() {
  m_bAbandoned = true;
  ResumeThread();
  if (JoinOrDetach(kJoinMs)) delete this;
}

// m_bClosing is set first so callbacks and vPostFailed drop from here on, and the poll stops so it
// asks for no more hide-timer messages.
BOOL CTlxPcPanelThread::bDestroy(CTlxPcPanelThread* controller, CTlxPcCmnErrInfo& error) {
  const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
  BOOL result = TRUE;
  controller->m_bClosing = true;
  controller->m_pPoll->vStop();
  // From here the user-interface thread waits for the controller thread: a
  // call the controller waits to have run there ends unanswered.
  CTlxPcPanelUiCall::Instance().vClose();
  // What was posted before is handled first: WM_QUIT comes after it.
  if (!controller->PostThreadMessage(WM_QUIT, 0, 0)) {
    error.vSetErrInfo(1, 6, 817, 3, 0);
    result = FALSE;
  }
  // The join is attempted even when WM_QUIT could not be posted. g_controller is cleared whichever
  // way the join goes.
  const BOOL joined = controller->JoinOrDetach(kJoinMs);
  g_controller = nullptr;
  if (!joined) {
    TlxPcPanelLog("the controller thread did not end within %u ms; its objects are left to it", kJoinMs);
    error.vSetErrInfo(1, 6, 817, 3, 0);
    table.vCoUninitialize();
    return FALSE;
  }
  // The parts are freed only after the join, so the controller thread no longer touches them.
  // Saving is on here, unlike the creation failure path.
  if (!controller->bDestroyParts(TRUE, error)) result = FALSE;
  delete controller;
  // Pairs with pCreate's hCoInitialize; the earlier return path makes the same call.
  table.vCoUninitialize();
  return result;
}

// FALSE ends the thread before it handles any message.
BOOL CTlxPcPanelThread::InitInstance() { return m_bAbandoned ? FALSE : TRUE; }

// The timer is killed on the thread that owns it. An abandoned thread skips COM and Winsock, since
// pCreate has already undone them.
int CTlxPcPanelThread::ExitInstance() {
  vKillHideTimer();
  if (!m_bAbandoned) {
    const STLXPC_PANEL_COLLABORATORS& table = TlxPcPanelGetCollaborators();
    table.vCoUninitialize();
    table.nWSACleanup();
  }
  return CWinThread::ExitInstance();
}

// m_nThreadID is the controller thread's id, so this is true only on that thread.
bool CTlxPcPanelThread::bOnThread() const { return GetCurrentThreadId() == m_nThreadID; }

// `dispose` goes with the message, so its heap record can be freed when the thread ends before
// taking it. A failed post writes (1, 6, line, 2).
BOOL CTlxPcPanelThread::bPost(UINT message, WPARAM wParam, LPARAM lParam, int line, MessageDisposer dispose) {
  if (PostThreadMessage(message, wParam, lParam, std::move(dispose))) return TRUE;
  vSetErrInfo(line, 2);
  return FALSE;
}

// Unlike bPost, a failure here writes no record; the caller only sees FALSE.
BOOL CTlxPcPanelThread::bPostMarker(HANDLE event) {
  return PostThreadMessage(WM_TLXPANEL_MARKER, 0, reinterpret_cast<LPARAM>(event));
}

// While closing, failed posts are expected and ignored. Otherwise the process ends with exit code
// 0xFFFFFFFF (UINT of -1).
void CTlxPcPanelThread::vPostFailed() {
  if (m_bClosing) return;
  TlxPcPanelLog("a post of the panel failed; the player ends");
  ExitProcess(static_cast<UINT>(-1));
}

// Runs column 19 directly on the calling thread instead of posting: `event` becomes wParam, `ok`
// lParam.
void CTlxPcPanelThread::OnStreamNotify(int event, void* user, int ok, int errorId) {
  auto* self = static_cast<CTlxPcPanelThread*>(user);
  if (self->m_bClosing) return;
  self->bRunCell(kPanelColumnNotify, SPanelEvent{static_cast<WPARAM>(event), ok, errorId});
}

// Posted, so it is handled on the controller thread as column 20 with `kind` in wParam and `value`
// in lParam.
void CTlxPcPanelThread::OnStreamTvStatus(int kind, int value, void* user) {
  auto* self = static_cast<CTlxPcPanelThread*>(user);
  if (self->m_bClosing) return;
  if (!self->PostThreadMessage(WM_TLXPANEL_TVEVENT, static_cast<WPARAM>(kind), value)) self->vPostFailed();
}

void CTlxPcPanelThread::OnStreamRestart(int reason, void* user) {
  auto* self = static_cast<CTlxPcPanelThread*>(user);
  if (self->m_bClosing) return;
  if (!self->PostThreadMessage(WM_TLXPANEL_GRAPHRESTART, static_cast<WPARAM>(reason), 0)) self->vPostFailed();
}

// The file's graph: 0 the display changed (disconnect), 2 rebuild and play
// again, 3 the file ended (play it again from its start).
void CTlxPcPanelThread::OnFileRestart(int reason, void* user) {
  auto* self = static_cast<CTlxPcPanelThread*>(user);
  if (self->m_bClosing) return;
  UINT message;
  WPARAM wParam = 0;
  // Reasons other than 0, 2 and 3 are dropped. For example, reason 3 posts WM_TLXAPP_PLAYFILE with
  // wParam 1, and reason 2 posts it with wParam 0.
  switch (reason) {
    case 0:
      message = WM_TLXAPP_DISCONNECT;
      break;
    case 2:
      message = WM_TLXAPP_PLAYFILE;
      break;
    case 3:
      message = WM_TLXAPP_PLAYFILE;
      wParam = 1;
      break;
    default:
      return;
  }
  // These go to the main window, not to the controller thread.
  if (!::PostMessage(hMainWindow(), message, wParam, 0)) self->vPostFailed();
}

// --- The busy dialog's requests ---

BOOL CTlxPcPanelThread::bRequestStartUp(DoneProc done, void* user) {
  {
    // The completion is stored before the post, so the handler on the controller thread finds it.
    // A failed post leaves it stored.
    std::lock_guard lock(m_lock);
    m_pStartUpDone = done;
  }
  return bPost(WM_TLXPANEL_INITIALIZE, reinterpret_cast<WPARAM>(user), 0, 1580);
}

BOOL CTlxPcPanelThread::bRequestCleanup(DoneProc done, void* user) {
  {
    std::lock_guard lock(m_lock);
    m_pCleanupDone = done;
  }
  return bPost(WM_TLXPANEL_CLEANUP, reinterpret_cast<WPARAM>(user), 0, 1592);
}

BOOL CTlxPcPanelThread::bRequestConnect(DoneProc done, ProgressProc progress, void* user) {
  {
    // The progress callback and the user pointer are shared with the disconnect request; the later
    // request's values win.
    std::lock_guard lock(m_lock);
    m_pConnectDone = done;
    m_pProgress = progress;
    m_pUser = user;
  }
  return bPost(WM_TLXPANEL_CONNECT, reinterpret_cast<WPARAM>(user), 0, 1606);
}

BOOL CTlxPcPanelThread::bRequestDisconnect(DoneProc done, ProgressProc progress, void* user) {
  // Asked first, outside m_lock (which is never held across a stream call), and before the
  // disconnect message is posted.
  m_pRavix->vAbortConnectionAsync();
  {
    std::lock_guard lock(m_lock);
    m_pDisconnectDone = done;
    m_pProgress = progress;
    m_pUser = user;
  }
  return bPost(WM_TLXPANEL_DISCONNECT, reinterpret_cast<WPARAM>(user), 0, 1621);
}

void CTlxPcPanelThread::vAbortConnection() { m_pRavix->vAbortConnection(); }

void CTlxPcPanelThread::vNotifyAutoDisconnected() { m_pWizard->vNotifyAutoDisconnected(); }

BOOL CTlxPcPanelThread::bIsPreProcessDone() { return m_pSetUp->nConnectPreProcess() == kPanelPreProcessFound ? TRUE : FALSE; }

// Copied under m_lock, since any thread may write the record at the same time.
void CTlxPcPanelThread::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) {
  std::lock_guard lock(m_lock);
  info = m_errInfo;
}

void CTlxPcPanelThread::vSetErrInfo(int line, int errorId) {
  std::lock_guard lock(m_lock);
  m_errInfo.vSetErrInfo(1, 6, line, errorId, 0);
}

void CTlxPcPanelThread::vCopyErrInfo(const CTlxPcCmnErrInfo& info) {
  std::lock_guard lock(m_lock);
  m_errInfo = info;
}
