// Start-up and clean-up of the stream objects behind the busy dialog, and
// what every connection handler uses to answer the busy dialog.
#include "messages/tlx_pc_message.h"
#include "panel/collaborators.h"
#include "panel/panel_log.h"
#include "panel/panel_thread.h"

namespace {

// Error ids and the line of the controller's own start-up failure.
constexpr int kLineCom = 2974;
constexpr int kIdCom = 5;

}  // namespace

// --- Answers to the busy dialog ---

void CTlxPcPanelThread::vDone(eDone which, BOOL ok, int errorId, void* user) {
  DoneProc done = nullptr;
  {
    std::lock_guard lock(m_lock);
    switch (which) {
      case eDone::kStartUp:
        done = m_pStartUpDone;
        break;
      case eDone::kCleanup:
        done = m_pCleanupDone;
        break;
      case eDone::kConnect:
        done = m_pConnectDone;
        break;
      case eDone::kDisconnect:
        done = m_pDisconnectDone;
        break;
    }
  }
  if (done != nullptr) done(ok, errorId, user);
}

void CTlxPcPanelThread::vFailed(eDone which, void* user) {
  CTlxPcCmnErrInfo record;
  vGetLastErrorInfo(record);
  vDone(which, FALSE, record.nGetErrId(), user);
}

void* CTlxPcPanelThread::pUser() const {
  std::lock_guard lock(m_lock);
  return m_pUser;
}

void CTlxPcPanelThread::vProgress(UINT id) {
  ProgressProc progress;
  void* user;
  {
    std::lock_guard lock(m_lock);
    progress = m_pProgress;
    user = m_pUser;
  }
  CString text;
  bTlxPcGetMessage(id, text);
  if (progress != nullptr) progress(text.GetString(), user);
}

void CTlxPcPanelThread::vPostResult(UINT message, WPARAM wParam, int errorId) {
  if (!PostThreadMessage(message, wParam, errorId)) vPostFailed();
}

void CTlxPcPanelThread::vPostToMain(UINT message, WPARAM wParam) {
  if (!::PostMessage(hMainWindow(), message, wParam, 0)) {
    TlxPcPanelLog("the main window did not take message 0x%X (%lu)", message, static_cast<unsigned long>(wParam));
  }
}

// --- Start-up ---

// The splash runs the start-up; the frame's saved placement follows.
BOOL CTlxPcPanelThread::hStartUp(const SPanelEvent& event) {
  if (nRunBusy(kPanelBusyStartUp) != 0) return FALSE;
  auto* placement = reinterpret_cast<WINDOWPLACEMENT*>(event.wParam);
  if (placement != nullptr && !m_pSetUp->bGetLastMainWindowPosInfo(placement)) placement->length = 0;
  return TRUE;
}

// Values that cannot be loaded keep their defaults: the message says so and
// the start-up goes on.
BOOL CTlxPcPanelThread::hInitialize(const SPanelEvent& event) {
  void* user = reinterpret_cast<void*>(event.wParam);
  if (FAILED(TlxPcPanelGetCollaborators().hCoInitialize())) {
    vSetErrInfo(kLineCom, kIdCom);
    vDone(eDone::kStartUp, FALSE, kIdCom, user);
    return TRUE;
  }
  bLoadValues();
  if (!bInitializeStreams()) {
    vFailed(eDone::kStartUp, user);
    return TRUE;
  }
  vChangeState(PANEL_STATE_IDLE);
  vDone(eDone::kStartUp, TRUE, 0, user);
  return TRUE;
}

BOOL CTlxPcPanelThread::bInitializeStreams() {
  if (!m_pRavix->bInitialize(&CTlxPcPanelThread::OnStreamNotify, &CTlxPcPanelThread::OnStreamTvStatus,
                             &CTlxPcPanelThread::OnStreamRestart, m_pMovieWnd, this)) {
    vTakeErrInfo(*m_pRavix);
    return FALSE;
  }
  if (!m_pFile->bInitialize(nullptr, nullptr, &CTlxPcPanelThread::OnFileRestart, m_pMovieWnd, this)) {
    vTakeErrInfo(*m_pFile);
    return FALSE;
  }
  if (!bFillChannelPanel()) return FALSE;
  vShowChannel(nGetChIndex());
  RECT client{};
  if (m_pMovieWnd != nullptr) m_pMovieWnd->GetClientRect(&client);
  for (CTlxPcStmModeIf* stream : {m_pRavix, m_pFile}) {
    if (!stream->bSetMoviePosition(0, 0, client.right - client.left, client.bottom - client.top)) {
      vTakeErrInfo(*stream);
      return FALSE;
    }
  }
  return bSetVolumeLevel(nGetVolume()) && bSetMute(bIsMuting());
}

// --- Clean-up ---

// Both streams are cleaned up; the first that failed gives the record, so a
// failure is never answered with the other's (possibly clean) one.
BOOL CTlxPcPanelThread::hCleanup(const SPanelEvent& event) {
  void* user = reinterpret_cast<void*>(event.wParam);
  vChangeState(PANEL_STATE_CLEANUP);
  CTlxPcStmModeIf* failed = nullptr;
  for (CTlxPcStmModeIf* stream : {m_pRavix, m_pFile}) {
    if (!stream->bCleanup() && failed == nullptr) failed = stream;
  }
  if (failed == nullptr) {
    vDone(eDone::kCleanup, TRUE, 0, user);
    return TRUE;
  }
  vTakeErrInfo(*failed);
  vFailed(eDone::kCleanup, user);
  return TRUE;
}
