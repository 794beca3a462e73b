// The quality dialog and its result, the settings window and the remote
// window. User-interface thread.
#include <memory>
#include <utility>

#include "messages/tlx_pc_message.h"
#include "panel/collaborators.h"
#include "panel/panel_rules.h"
#include "panel/panel_thread.h"

namespace {

// "The connection to the base station was lost or could not be restored."
constexpr UINT kConnectionLostMessage = 20892;
// "No remote control is set for this input."
constexpr UINT kNoRemoconMessage = 22265;
// The quality dialog could not be made; it has no line of its own in the
// panel's record.
constexpr int kLineQualityDialog = 1021;

}  // namespace

void CTlxPcPanelThread::vCloseConnectDialog() {
  if (!m_pWizard->bIsShowConnectDialog()) return;
  m_pWizard->bShowConnectDialog(0, nullptr);
  m_pCtrlBar->vShowConnectDlgButton(FALSE);
}

// The reconnection's message belongs to its run: a quality handed over in
// the busy dialog's loop waits for the message's end too.
void CTlxPcPanelThread::vReconnect(HWND owner) {
  ++m_nBusyRuns;
  if (nRunBusy(kPanelBusyReconnect) != 0) nTlxPcMessageBox(kConnectionLostMessage, MB_ICONEXCLAMATION, owner);
  --m_nBusyRuns;
  vApplyWaitingQuality();
}

void CTlxPcPanelThread::vApplyWaitingQuality() {
  if (m_nBusyRuns == 0 && m_pWaitingQuality != nullptr) bNotifySetBitrate(m_pWaitingQuality.release());
}

void CTlxPcPanelThread::vGetQuality(STLXPC_PANEL_BITRATE& quality, BOOL& avcAvailable) const {
  std::lock_guard lock(m_lock);
  quality = m_quality;
  avcAvailable = m_bAvcAvailable;
}

// The frame rate is not among them: it holds until the player ends.
void CTlxPcPanelThread::vPushStreamValues() {
  STLXPC_PANEL_BITRATE quality;
  BOOL avcAvailable;
  vGetQuality(quality, avcAvailable);
  m_pSetUp->vSetASampleRate(quality.nAudioSampleRate);
  m_pSetUp->vSetABitRate(quality.nAudioBitrate);
  m_pSetUp->vSetVWidth(quality.nVideoWidth);
  m_pSetUp->vSetVHeight(quality.nVideoHeight);
  m_pSetUp->vSetUseAVC(quality.nUseAvc);
  m_pSetUp->vSetIsAVCAvail(avcAvailable);
}

BOOL CTlxPcPanelThread::bSetBitrate() {
  if (!bCloseRemocon()) return FALSE;
  vCloseConnectDialog();
  const BOOL autoSelectable = m_pSetUp->bGetAutoBitrateAvail();
  CString address;
  CString baseId;
  int port = 0;
  if (!m_pSetUp->bGetRavixBaseInfo(address, port, baseId)) vTakeErrInfo(*m_pSetUp);
  std::unique_ptr<CTlxPcPanelBitrateIf> dialog(TlxPcPanelGetCollaborators().pWindows->pCreateBitrate());
  if (dialog == nullptr) {
    vSetErrInfo(kLineQualityDialog, 17);
    return FALSE;
  }
  STLXPC_PANEL_BITRATE quality;
  BOOL avcAvailable;
  vGetQuality(quality, avcAvailable);
  dialog->vSetValues(quality.nCode, quality.nAutoBitrate, autoSelectable, quality.nAudioSampleRate,
                     quality.nAudioBitrate, quality.nVideoWidth, quality.nVideoHeight, quality.nFrameRate,
                     quality.nUseAvc, avcAvailable);
  dialog->vSetBaseStation(address.GetString(), port);
  dialog->nRun();
  return TRUE;
}

// Only the preset changed: applied live when connected, and the base
// station's answer 1 asks for a reconnection. Anything more is stored and,
// when connected, applied by reconnecting.
BOOL CTlxPcPanelThread::bNotifySetBitrate(STLXPC_PANEL_BITRATE* result) {
  std::unique_ptr<STLXPC_PANEL_BITRATE> owned(result);
  if (result == nullptr) return TRUE;
  if (m_nBusyRuns > 0) {
    // Neither the settings the running connection reads nor a second run of
    // the busy dialog: kept, the newest only, for the run's end.
    m_pWaitingQuality = std::move(owned);
    return TRUE;
  }
  STLXPC_PANEL_BITRATE current;
  {
    std::lock_guard lock(m_lock);
    current = m_quality;
  }
  switch (PanelQualityApply(current, *result)) {
    case ePanelQualityApply::kNothing:
      return TRUE;
    case ePanelQualityApply::kCodeOnly: {
      {
        std::lock_guard lock(m_lock);
        m_quality.nCode = result->nCode;
      }
      m_pSetUp->bSetLastRate(result->nCode);
      vPushStreamValues();
      if (!bConnected()) return TRUE;
      int reconnect = 0;
      if (!m_pRavix->bSetBitrate(result->nCode, &reconnect)) {
        vSetErrInfo(1065, 14);
        return TRUE;
      }
      if (reconnect == 1) vReconnect(hLastActivePopup());
      return TRUE;
    }
    case ePanelQualityApply::kAll:
      {
        std::lock_guard lock(m_lock);
        m_quality = *result;
      }
      m_pSetUp->vSetAutoBitRate(result->nAutoBitrate);
      m_pSetUp->bSetLastRate(result->nCode);
      vPushStreamValues();
      if (bConnected()) vReconnect(hLastActivePopup());
      return TRUE;
  }
  return TRUE;
}

BOOL CTlxPcPanelThread::bSetting() {
  if (!bCloseRemocon()) return FALSE;
  vCloseConnectDialog();
  m_pSetUp->vSetSelectChannel(nGetChIndex());
  if (!m_pSetUp->bShowSetWindow(nGetState() == PANEL_STATE_IDLE ? TRUE : FALSE)) {
    vTakeErrInfo(*m_pSetUp);
    return FALSE;
  }
  const int count = m_pSetUp->nGetChannelCount();
  int index;
  {
    std::lock_guard lock(m_lock);
    if (m_nIndex < 12 && m_nIndex >= count) m_nIndex = 0;
    index = m_nIndex;
  }
  if (!bFillChannelPanel()) return FALSE;
  if (bConnected()) {
    int brightness, contrast, saturation, hue, sharpness;
    m_pSetUp->vGetPicture(brightness, contrast, saturation, hue, sharpness);
    m_pRavix->bSetPictureCtrl(brightness, contrast, saturation, hue, sharpness);
    vSelectIndex(index, FALSE);
    if (m_pSetUp->bIsColorSystemChanged()) vReconnect(nullptr);
    m_pCtrlBar->vEnableRemocon(bPanelVideoIndex(index) ? TRUE : FALSE);
  }
  vSendToMain(WM_SYSCOMMAND, SC_TLXAPP_FITASPECT, 0);
  return TRUE;
}

// --- The remote window ---

BOOL CTlxPcPanelThread::bShowRemocon(BOOL messages) {
  const POINT* reported = m_pRemocon->bGetRcnDispPos();
  RECT mainWindow{};
  if (HWND main = hMainWindow()) GetWindowRect(main, &mainWindow);
  POINT point;
  int index;
  {
    std::lock_guard lock(m_lock);
    point = PanelRemoconWindowPoint(reported != nullptr ? *reported : POINT{-1, -1}, m_remoconPoint, mainWindow,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    m_remoconPoint = point;
    index = m_nIndex;
  }
  if (!bPanelVideoIndex(index)) return TRUE;
  const int input = index - 11;
  if (!m_pRemocon->bIsRcnSet(input)) {
    if (messages) {
      nTlxPcMessageBox(kNoRemoconMessage, MB_ICONEXCLAMATION, m_pMovieWnd != nullptr ? m_pMovieWnd->m_hWnd : nullptr);
    }
    return TRUE;
  }
  if (!m_pRemocon->bShowRcnWindow(input, point)) {
    vTakeErrInfo(*m_pRemocon);
    return FALSE;
  }
  return TRUE;
}

BOOL CTlxPcPanelThread::bCloseRemocon() {
  if (const POINT* reported = m_pRemocon->bGetRcnDispPos(); reported != nullptr && reported->x != -1 &&
                                                             reported->y != -1) {
    std::lock_guard lock(m_lock);
    m_remoconPoint = *reported;
  }
  if (!m_pRemocon->bCloseRcnWindow()) {
    vTakeErrInfo(*m_pRemocon);
    return FALSE;
  }
  return TRUE;
}
