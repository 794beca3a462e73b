// Stopping: the disconnect request, standby and shut-down while playing on
// the user-interface thread, the stop and the cancel on the controller
// thread, the stream's progress while it stops and the stop's result.
#include "messages/tlx_pc_message.h"
#include "panel/failure_path.h"
#include "panel/panel_thread.h"
#include "panel/tool_windows.h"

namespace {

constexpr UINT kDisconnectQuestion = 20890;
constexpr UINT kConnectionLostMessage = 20892;
constexpr UINT kDisconnectingText = 20946;

// The stream's notify events while it stops.
constexpr int kEventStopBegin = 2;
constexpr int kEventStopEnd = 3;
constexpr int kEventStopped = 9;

}  // namespace

// --- The user-interface thread ---

void CTlxPcPanelThread::vCloseRemoconOrQuit() {
  if (bCloseRemocon()) return;
  CTlxPcCmnErrInfo record;
  vGetLastErrorInfo(record);
  TlxPcPanelFailurePath(record);
}

// The wizard disconnects without asking. The stop runs even when the remote
// window could not be closed (the player is closing then).
BOOL CTlxPcPanelThread::hDisconnectRequest(const SPanelEvent&) {
  if (!m_pWizard->bIsShowWizard() &&
      nTlxPcMessageBox(kDisconnectQuestion, MB_OKCANCEL | MB_ICONQUESTION, nullptr) != IDOK) {
    return TRUE;
  }
  vCloseRemoconOrQuit();
  if (nRunBusy(kPanelBusyDisconnect) != 0) {
    CTlxPcCmnErrInfo record;
    vGetLastErrorInfo(record);
    nTlxPcMessageBoxEx(kConnectionLostMessage, MB_ICONEXCLAMATION, &record, hLastActivePopup());
  }
  return TRUE;
}

// The remote window keeps its position; the tool windows go before the
// stream, unless the remote-control library keeps its dialogs open.
BOOL CTlxPcPanelThread::hStandby(const SPanelEvent&) {
  if (!bCloseRemocon() || !TlxPcPanelCloseToolWindows(*m_pRemocon)) return FALSE;
  return nRunBusy(kPanelBusyDisconnect) == 0 ? TRUE : FALSE;
}

BOOL CTlxPcPanelThread::hQuitPlaying(const SPanelEvent& event) {
  if (!bCloseRemocon()) return FALSE;
  vStorePlacement(event);
  return nRunBusy(kPanelBusyShutDownPlaying) == 0 ? TRUE : FALSE;
}

// --- The controller thread ---

BOOL CTlxPcPanelThread::bStopStream(int next) {
  vKillHideTimer();
  vShowThree(FALSE);
  vChangeState(next);
  m_pSetUp->SaveCurBaseSet();
  vPostToMain(WM_TLXAPP_DISCONNECTED, 0);
  m_pWizard->vNotifyDisconnected();
  m_pRemocon->vNotifyDisconnected();
  if (m_pRavix->bStopMovie()) return TRUE;
  vChangeState(PANEL_STATE_IDLE);
  vTakeErrInfo(*m_pRavix);
  vFailed(eDone::kDisconnect, pUser());
  return FALSE;
}

// The outcome of a stop arrives through the stream's notify callback.
BOOL CTlxPcPanelThread::hStop(const SPanelEvent&) {
  bStopStream(PANEL_STATE_STOPPING);
  return TRUE;
}

BOOL CTlxPcPanelThread::hCancel(const SPanelEvent&) {
  bStopStream(PANEL_STATE_DISCONNECTING);
  return TRUE;
}

BOOL CTlxPcPanelThread::hNotifyStopping(const SPanelEvent& event) {
  if (event.lParam == 0) {
    vPostResult(WM_TLXPANEL_DISCONNECTRESULT, FALSE, event.errorId);
    return TRUE;
  }
  switch (static_cast<int>(event.wParam)) {
    case kEventStopBegin:
    case kEventStopEnd:
      vProgress(kDisconnectingText);
      break;
    case kEventStopped:
      vPostResult(WM_TLXPANEL_DISCONNECTRESULT, TRUE, event.errorId);
      break;
    default:
      break;
  }
  return TRUE;
}

BOOL CTlxPcPanelThread::hDisconnectResult(const SPanelEvent& event) {
  vChangeState(PANEL_STATE_IDLE);
  vShowTwo();
  if (m_pMovieWnd != nullptr) m_pMovieWnd->Invalidate(TRUE);
  if (event.wParam == 0) vTakeErrInfo(*m_pRavix);
  vDone(eDone::kDisconnect, static_cast<BOOL>(event.wParam), static_cast<int>(event.lParam), pUser());
  return TRUE;
}
