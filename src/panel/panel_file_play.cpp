// The local movie file: playing it (user-interface thread), stopping it and
// shut-down while it plays. The file is the settings' "MediaFileName".
#include "messages/tlx_pc_message.h"
#include "panel/panel_thread.h"

namespace {

constexpr UINT kNoFileMessage = 20921;
constexpr UINT kFileFailedMessage = 22467;
// Mode 1 plays the file again from its start.
constexpr WPARAM kPlayAgain = 1;
// The file plays in the place of video input 1.
constexpr int kFileIndex = 12;

}  // namespace

// Without a stored file there is nothing to play: the message says so and
// the stream is left alone. A file that cannot be played is forgotten.
BOOL CTlxPcPanelThread::hPlayFile(const SPanelEvent& event) {
  vCloseConnectDialog();
  const HWND owner = m_pMovieWnd != nullptr ? m_pMovieWnd->GetSafeHwnd() : nullptr;
  CString path;
  if (!m_pSetUp->bGetMediaFileName(path) || path.IsEmpty()) {
    nTlxPcMessageBox(kNoFileMessage, MB_ICONEXCLAMATION, owner);
    return TRUE;
  }
  int autoAvailable = 0;
  int avcAvailable = 0;
  if (!m_pFile->bSetMovieFile(path) ||
      !m_pFile->bRunMovie(0, 0, event.wParam != kPlayAgain, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, TRUE)) {
    vTakeErrInfo(*m_pFile);
    m_pSetUp->bSetMediaFileName(CString());
    nTlxPcMessageBox(kFileFailedMessage, MB_ICONEXCLAMATION, owner);
    return TRUE;
  }
  {
    std::lock_guard lock(m_lock);
    if (!bPanelVideoIndex(m_nIndex)) m_nLastTvIndex = m_nIndex;
    m_nIndex = kFileIndex;
  }
  m_pSetUp->vSetSelectChannel(kFileIndex);
  vSelectIndex(kFileIndex, TRUE);
  vChangeState(PANEL_STATE_FILEPLAY);
  return TRUE;
}

BOOL CTlxPcPanelThread::hStopFilePlay(const SPanelEvent&) {
  vCloseRemoconOrQuit();
  m_pFile->bStopMovie();
  vChangeState(PANEL_STATE_IDLE);
  return TRUE;
}

BOOL CTlxPcPanelThread::hQuitFilePlay(const SPanelEvent& event) {
  if (!bCloseRemocon()) return FALSE;
  vStorePlacement(event);
  m_pFile->bStopMovie();
  return TRUE;
}
