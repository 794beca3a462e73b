/*
 * Exposes the panel to the host application through a single CTlxPcPanelIf held in g_facade, which
 * owns the controller thread. pCreate builds the facade and the thread together, and bDelete tears
 * them down together. pGetInstance reports the facade only while its thread pointer is set. Each
 * operation does one of three things: it calls the thread's collaborators directly, runs a facade
 * column of the state table in the calling thread through bRunFacadeColumn, or posts a WM_TLXPANEL
 * message with bPost, handing any heap record to the controller along with a freeing function. The
 * host class lets the panel windows reach the same facade and controller.
 */
#include "panel/tlx_pc_panel_if.h"

#include <memory>
#include <new>

#include "panel/collaborators.h"
#include "panel/facade_host.h"
#include "panel/hot_keys.h"
#include "panel/mouse_watch.h"
#include "panel/panel_thread.h"

namespace {

// The single facade while it exists.
CTlxPcPanelIf* g_facade = nullptr;

// The facade as the panel windows reach it.
class CTlxPcPanelFacadeHost final : public CTlxPcPanelHost {
 public:
  // These calls forward to g_facade or the controller. TlxPcPanelFacadeHost hands this host out
  // only while pGetInstance reports a facade that has a thread.
  int nHotKeyEvent(MSG* msg) override { return g_facade->nHotKeyEvent(msg); }
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override { g_facade->vGetLastErrorInfo(info); }
  CTlxPcPanelSetUpPort* pGetSetUp() override { return Controller().pSetUp(); }
  CTlxPcPanelWizardPort* pGetWizard() override { return Controller().pWizard(); }
  CTlxPcPanelRemoconPort* pGetRemocon() override { return Controller().pRemocon(); }
  BOOL bNotifyExtendTimer() override { return g_facade->bNotifyExtendTimer(); }
  BOOL bGetTopMostWindowStatus() override { return g_facade->bGetTopMostWindowStatus(); }
  BOOL bCloseRemocon() override { return Controller().bCloseRemocon(); }
  int nRunBusy(int mode) override { return Controller().nRunBusy(mode); }

 private:
  // The controller is reached through its own instance, not through g_facade's m_pThread.
  static CTlxPcPanelThread& Controller() { return *CTlxPcPanelThread::pGetInstance(); }
};

// This matches the freeing callback that bPost takes. The LPARAM is ignored, and deleting a zero
// wParam does nothing.
template <typename Record>
void FreeRecord(WPARAM record, LPARAM) {
  delete reinterpret_cast<Record*>(record);
}

}  // namespace

CTlxPcPanelHost* TlxPcPanelFacadeHost() {
  // The host is a function-local static built once. Null is returned while no facade with a live
  // thread exists.
  static CTlxPcPanelFacadeHost host;
  return CTlxPcPanelIf::pGetInstance() != nullptr ? &host : nullptr;
}

// --- Life ---

CTlxPcPanelIf* CTlxPcPanelIf::pCreate(CWnd* movie, const WCHAR* version, CTlxPcCmnErrInfo& error) {
  // A second create returns the existing facade and leaves `error` and the version untouched.
  if (g_facade != nullptr) return g_facade;
  auto* facade = new (std::nothrow) CTlxPcPanelIf;
  if (facade == nullptr) {
    // An allocation failure is reported through `error` with fixed codes, and no facade is
    // registered.
    error.vSetErrInfo(1, 0, 47, 1, 0);
    return nullptr;
  }
  // g_facade is set before the thread is created, so code run during CTlxPcPanelThread::pCreate
  // can find it. pGetInstance still returns null until m_pThread is set.
  g_facade = facade;
  facade->m_strVersion = CString(version);
  facade->m_pThread = CTlxPcPanelThread::pCreate(movie, error);
  // If the thread fails, the facade is unregistered and deleted, and `error` keeps what the
  // thread's pCreate put there.
  if (facade->m_pThread == nullptr) {
    g_facade = nullptr;
    delete facade;
    return nullptr;
  }
  return facade;
}

CTlxPcPanelIf* CTlxPcPanelIf::pGetInstance() {
  return g_facade != nullptr && g_facade->m_pThread != nullptr ? g_facade : nullptr;
}

BOOL CTlxPcPanelIf::bDelete(CTlxPcCmnErrInfo& error) {
  CTlxPcPanelIf* facade = g_facade;
  if (facade == nullptr) return TRUE;
  // The thread pointer is cleared before bDestroy runs, so pGetInstance already reports no facade
  // during the teardown.
  const BOOL result = CTlxPcPanelThread::bDestroy(std::exchange(facade->m_pThread, nullptr), error);
  // The facade is deleted whatever bDestroy returns, and that result is passed back.
  g_facade = nullptr;
  delete facade;
  return result;
}

CTlxPcPanelIf::~CTlxPcPanelIf() = default;

// --- Operations ---

BOOL CTlxPcPanelIf::bSetMovieSize(const SIZE& size) {
  // The live stream is resized first, then the file player, both to the same size at the origin.
  // The first failure records its error and stops the loop, so the file player is left unchanged
  // when the live stream fails.
  for (CTlxPcStmModeIf* stream : {m_pThread->pRavix(), m_pThread->pFile()}) {
    if (!stream->bSetMoviePosition(0, 0, size.cx, size.cy)) {
      m_pThread->vTakeErrInfo(*stream);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CTlxPcPanelIf::bGetMovieSize(SIZE& size) {
  long width = 0;
  long height = 0;
  // Only the live stream is asked for the video size. On failure `size` keeps its old value.
  if (!m_pThread->pRavix()->bGetVideoSize(width, height)) {
    m_pThread->vTakeErrInfo(*m_pThread->pRavix());
    return FALSE;
  }
  size.cx = static_cast<LONG>(width);
  size.cy = static_cast<LONG>(height);
  return TRUE;
}

void CTlxPcPanelIf::vSetTopMostWindowStatus(BOOL topMost) { m_pThread->pSetUp()->vSetIsTopWindow(topMost); }

BOOL CTlxPcPanelIf::bGetTopMostWindowStatus() { return m_pThread->pSetUp()->bGetIsTopWindow(); }

BOOL CTlxPcPanelIf::bIsRanMovie() { return bPanelConnected(m_pThread->nGetState()) ? TRUE : FALSE; }

BOOL CTlxPcPanelIf::bIsShowPanelWindow() { return m_pThread->pChDisp()->bIsVisible(); }

BOOL CTlxPcPanelIf::bInit(WINDOWPLACEMENT* placement) {
  // The placement pointer travels as wParam to the handler of the init column.
  return m_pThread->bRunFacadeColumn(kPanelColumnInit, reinterpret_cast<WPARAM>(placement));
}

BOOL CTlxPcPanelIf::bQuit(WINDOWPLACEMENT* placement) {
  return m_pThread->bRunFacadeColumn(kPanelColumnQuit, reinterpret_cast<WPARAM>(placement));
}

BOOL CTlxPcPanelIf::bInitialEntry() {
  // The returned status is not used, and bInitialEntry always reports TRUE.
  m_pThread->pSetUp()->nGetEntryRegistStatus();
  return TRUE;
}

// The channel panel keeps whether it shows.
BOOL CTlxPcPanelIf::bMovePanelWindow(const RECT& area) {
  m_pThread->pChDisp()->vPlace(area);
  m_pThread->pCtrlBar()->vPlace(area);
  CTlxPcPanelChannelIf* channel = m_pThread->pChannel();
  CWnd* window = channel->pGetWnd();
  // The channel panel is laid out with its current visibility, so moving it never shows or hides
  // it. A missing window counts as hidden.
  channel->vLayOut(area, window != nullptr && IsWindowVisible(window->GetSafeHwnd()));
  return TRUE;
}

BOOL CTlxPcPanelIf::bShowContextMenu(const POINT& point) {
  m_pThread->pCtrlBar()->bShowContextMenu(point);
  return TRUE;
}

BOOL CTlxPcPanelIf::bSetStandby() { return m_pThread->bRunFacadeColumn(kPanelColumnStandby, 0); }

BOOL CTlxPcPanelIf::bSysCommand(UINT command, LPARAM lParam) {
  // The handler's result never reaches this caller, because PreTranslateMessage discards it.
  return m_pThread->bPost(WM_TLXPANEL_SYSCOMMAND, command, lParam, 1755);
}

BOOL CTlxPcPanelIf::bConnect() { return m_pThread->bRunFacadeColumn(kPanelColumnConnect, 0); }

BOOL CTlxPcPanelIf::bDisconnect() { return m_pThread->bRunFacadeColumn(kPanelColumnDisconnect, 0); }

BOOL CTlxPcPanelIf::bPlayFileSrc(int mode) {
  return m_pThread->bRunFacadeColumn(kPanelColumnPlayFile, static_cast<WPARAM>(mode));
}

BOOL CTlxPcPanelIf::bSetBitrate() { return m_pThread->bSetBitrate(); }

BOOL CTlxPcPanelIf::bSetting() { return m_pThread->bSetting(); }

BOOL CTlxPcPanelIf::bShowRemocon(BOOL show) {
  return show ? m_pThread->bShowRemocon(TRUE) : m_pThread->bCloseRemocon();
}

BOOL CTlxPcPanelIf::bNotifyShowPanelWindow() { return m_pThread->bPost(WM_TLXPANEL_SHOWPANEL, 0, 0, 1736); }

BOOL CTlxPcPanelIf::bNotifyShowBusyDialog(int transparency) {
  // The transparency is only stored here. nRunBusy reads it at the next busy run.
  m_pThread->vSetBusyParameter(transparency);
  return TRUE;
}

BOOL CTlxPcPanelIf::bNotifySetVolume(int command) {
  return m_pThread->bPost(WM_TLXPANEL_SETVOLUME, 0, command, 1632);
}

BOOL CTlxPcPanelIf::bNotifySetMultiSound() { return m_pThread->bPost(WM_TLXPANEL_SETMULTISOUND, 0, 0, 1724); }

BOOL CTlxPcPanelIf::bNotifySetChIndex(int type, int value) {
  return m_pThread->bPost(WM_TLXPANEL_SETCHINDEX, static_cast<WPARAM>(type), value, 1643);
}

BOOL CTlxPcPanelIf::bNotifySetChNumber(CTlxPcCmnWmNotifySetChNumber* record) {
  // After a successful post the controller owns the record and frees it in vDispatchMessage. If
  // posting fails the record is deleted here, so it is freed once either way.
  if (m_pThread->bPost(WM_TLXPANEL_SETCHNUMBER, reinterpret_cast<WPARAM>(record), 0, 1707,
                       &FreeRecord<CTlxPcCmnWmNotifySetChNumber>)) {
    return TRUE;
  }
  delete record;
  return FALSE;
}

BOOL CTlxPcPanelIf::bNotifyRemoteButton(int pressed, int repeat) {
  return m_pThread->bPost(WM_TLXPANEL_REMOTEBUTTON, static_cast<WPARAM>(pressed), repeat, 1688);
}

BOOL CTlxPcPanelIf::bNotifyExtendTimer() { return m_pThread->bPost(WM_TLXPANEL_EXTENDTIMER, 0, 0, 1766); }

BOOL CTlxPcPanelIf::bNotifyUpdateRemocon() { return m_pThread->bFillChannelPanel(); }

BOOL CTlxPcPanelIf::bNotifyRedrawWindow() {
  m_pThread->pChDisp()->vRedrawNow();
  m_pThread->pCtrlBar()->vRedrawNow();
  return TRUE;
}

BOOL CTlxPcPanelIf::bNotifyShowConnectBtn(bool show) {
  m_pThread->pCtrlBar()->vShowConnectDlgButton(show ? FALSE : TRUE);
  return TRUE;
}

BOOL CTlxPcPanelIf::bNotifySetPictureCtrl(WPARAM record, LPARAM unused) {
  // The hand-over works as in bNotifySetChNumber: once posted, the controller frees the record,
  // and on failure it is freed here.
  if (m_pThread->bPost(WM_TLXPANEL_SETPICTURECTRL, record, unused, 1655, &FreeRecord<STLXPC_SETUP_PICTURE>)) {
    return TRUE;
  }
  FreeRecord<STLXPC_SETUP_PICTURE>(record, unused);
  return FALSE;
}

BOOL CTlxPcPanelIf::bNotifySetBitrate(WPARAM record, LPARAM) {
  return m_pThread->bNotifySetBitrate(reinterpret_cast<STLXPC_PANEL_BITRATE*>(record));
}

BOOL CTlxPcPanelIf::bGetActualBitrate(DWORD& video, DWORD& audio) {
  // Both rates read 0 when nothing is running. The stream's own result is ignored and TRUE is
  // returned.
  video = 0;
  audio = 0;
  if (bIsRanMovie()) m_pThread->pRavix()->bGetActualBitrate(video, audio);
  return TRUE;
}

BOOL CTlxPcPanelIf::bGetVideoIn(int& input) {
  // When nothing is running, input is -1 and the call returns TRUE. When running, the stream's
  // result is returned.
  if (bIsRanMovie()) return m_pThread->pRavix()->bGetVideoIn(input);
  input = -1;
  return TRUE;
}

void CTlxPcPanelIf::vGetVersion(CString& version) { version = m_strVersion; }

void CTlxPcPanelIf::vGetLastErrorInfo(CTlxPcCmnErrInfo& info) { m_pThread->vGetLastErrorInfo(info); }

int CTlxPcPanelIf::nHotKeyEvent(MSG* msg) {
  if (msg == nullptr) return 0;
  const int state = m_pThread->nGetState();
  // Playing covers the connected states and file play, and PanelHotKey uses it to decide whether
  // playback keys act.
  const bool playing = bPanelConnected(state) || state == PANEL_STATE_FILEPLAY;
  const UINT key = static_cast<UINT>(msg->wParam);
  const bool upOrDown = msg->message == WM_KEYDOWN && (key == VK_UP || key == VK_DOWN);
  // Up and down key-downs are flagged as channel keys only when the settings' alternate
  // channel-change key option is on.
  const bool alterChChangeKey = upOrDown && m_pThread->pSetUp()->bIsAlterChChangeKey();
  HWND main = CTlxPcPanelThread::hMainWindow();
  // maximised is set only for system key-downs while the main window is zoomed.
  const bool maximised = msg->message == WM_SYSKEYDOWN && main != nullptr && IsZoomed(main);
  const SPanelKey hotKey = PanelHotKey(*msg, bIsDownCtrlKey() != FALSE, playing, alterChChangeKey, maximised);
  switch (hotKey.action) {
    case ePanelKeyAction::kNone:
      break;
    // The volume keys take the same posted path as bNotifySetVolume, with 2 for down, 1 for up and
    // 0 to toggle mute.
    case ePanelKeyAction::kVolumeDown:
      bNotifySetVolume(2);
      break;
    case ePanelKeyAction::kVolumeUp:
      bNotifySetVolume(1);
      break;
    case ePanelKeyAction::kMuteToggle:
      bNotifySetVolume(0);
      break;
    case ePanelKeyAction::kBitrate:
      bSetBitrate();
      break;
    case ePanelKeyAction::kSetting:
      bSetting();
      break;
    case ePanelKeyAction::kRemocon:
      // The remote-control key toggles the dialog: it closes it when shown and shows it otherwise.
      if (m_pThread->pRemocon()->bGetRcnDlgDispFlag()) {
        m_pThread->bCloseRemocon();
      } else {
        m_pThread->bShowRemocon(TRUE);
      }
      break;
    case ePanelKeyAction::kConnect:
      bConnect();
      break;
    case ePanelKeyAction::kDisconnect:
      bDisconnect();
      break;
    case ePanelKeyAction::kClose:
      ::PostMessage(main, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    // The channel keys go to the main window as WM_TLXAPP_SETCHINDEX, with type 1 for next and 2
    // for previous, not straight to the controller.
    case ePanelKeyAction::kNextChannel:
      ::PostMessage(main, WM_TLXAPP_SETCHINDEX, 1, 0);
      break;
    case ePanelKeyAction::kPreviousChannel:
      ::PostMessage(main, WM_TLXAPP_SETCHINDEX, 2, 0);
      break;
    case ePanelKeyAction::kMaximize:
      ::PostMessage(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    case ePanelKeyAction::kRestore:
      ::PostMessage(main, WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
  }
  // PanelHotKey's answer is returned unchanged, whatever the action did.
  return hotKey.answer;
}

void CTlxPcPanelIf::vStartCtrlMouse() { m_pThread->pCursorHider()->vActivate(); }

void CTlxPcPanelIf::vEndCtrlMouse() { m_pThread->pCursorHider()->vDeactivate(); }

BOOL CTlxPcPanelIf::bIsMuting() { return m_pThread->bIsMuting(); }

long CTlxPcPanelIf::lGetVolume() { return m_pThread->nGetVolume(); }

int CTlxPcPanelIf::nGetChIndex() { return m_pThread->nGetChIndex(); }

int CTlxPcPanelIf::nGetLastTvIndex() { return m_pThread->nGetLastTvIndex(); }

BOOL CTlxPcPanelIf::bSaveLastExecTime() { return m_pThread->pSetUp()->bSaveLastExecTime(); }

BOOL CTlxPcPanelIf::bSetVerCurrentToReg(CString version) { return m_pThread->pSetUp()->bSetVerCurrentToReg(version); }

// This query alone checks for a missing thread, and it returns -1 in that case.
int CTlxPcPanelIf::nGetAspect() { return m_pThread != nullptr ? m_pThread->pSetUp()->nGetAspect() : -1; }

void CTlxPcPanelIf::vSetRemoconMain(HWND window) { m_pThread->pRemocon()->vSetMainWindow(window); }

BOOL CTlxPcPanelIf::bOpenCapture(HWND window, UINT message, int* error, BOOL flag) {
  return m_pThread->pRemocon()->bOpenCapture(window, message, error, flag);
}

BOOL CTlxPcPanelIf::bCloseCapture(int* error) { return m_pThread->pRemocon()->bCloseCapture(error); }

BOOL CTlxPcPanelIf::bStartCapture(int* error) { return m_pThread->pRemocon()->bStartCapture(error); }

BOOL CTlxPcPanelIf::bCancelCapture(int* error) { return m_pThread->pRemocon()->bCancelCapture(error); }

// GetKeyState sets the high bit, so the SHORT is negative, while Ctrl was down as of the current
// message.
BOOL CTlxPcPanelIf::bIsDownCtrlKey() { return GetKeyState(VK_CONTROL) < 0 ? TRUE : FALSE; }
