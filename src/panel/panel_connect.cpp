// Connecting: the connect request on the user-interface thread with its
// automatic registration, the connect sequence on the controller thread, the
// stream's progress while it connects and the connection's result.
#include "link/tlx_bcf_api.h"
#include "messages/tlx_pc_message.h"
#include "mfc/shell.h"
#include "panel/collaborators.h"
#include "panel/monitor_record.h"
#include "panel/panel_rules.h"
#include "panel/panel_thread.h"
#include "panel/ui_relay.h"
#include "settings/tlx_pc_setup_base_set_info.h"

namespace {

// The registration is silent for its first 10 s; a silent refusal is asked
// again after 1 s with the wait cursor.
constexpr DWORD kSilentRegistrationMs = 10000;
constexpr DWORD kRegisterAgainAfterMs = 1000;

// The stream's change-state errors the registration's messages follow.
constexpr int kNotRegistered = 1;
constexpr int kRegistrationRemoved = 8;

// Messages.
constexpr UINT kSwitchToRegistrationMessage = 20907;  // OK and Cancel
constexpr UINT kRegistrationFailedMessage = 20887;
constexpr UINT kNotRegisteredMessage = 20880;
constexpr UINT kConnectingText = 20873;
constexpr UINT kAuthenticatingText = 20874;
constexpr UINT kWaitingForPictureText = 20875;

// The connect dialog's mode that opens it.
constexpr int kConnectDialogShow = 5;

// The stream's base station: error id 19 with the line of what is wrong.
constexpr int kIdBaseStation = 19;
constexpr int kLineNoAddress = 3356;
constexpr int kLinePort = 3360;
constexpr int kFirstPort = 5021;
constexpr int kLastPort = 5999;

// The player's network configuration: its internet link.
constexpr int kAnetDevicePlayer = 2;
constexpr int kAnetInternetLink = 6;

// The stream's notify events while it connects.
constexpr int kEventConnectBegin = 0;
constexpr int kEventFrameWait = 4;
constexpr int kEventFrameReady = 5;
constexpr int kEventAuthBegin = 6;
constexpr int kEventAuthEnd = 7;
constexpr int kEventPlaying = 8;

// What the main window is told.
constexpr WPARAM kConnectedStarted = 1;
constexpr WPARAM kConnectedPicture = 4;
constexpr WPARAM kConnectedPlaying = 8;

// The speed test's answer for a measurement.
constexpr int kSpeedTestMeasured = 200;

void ShowMessage(UINT id) { nTlxPcMessageBoxEx(id, MB_ICONEXCLAMATION, nullptr, CTlxPcPanelThread::hLastActivePopup()); }

}  // namespace

// --- The connect request (user-interface thread) ---

// With the connect dialog closed the request opens it over the control bar;
// with it open (the user chose a base station there) the request connects.
BOOL CTlxPcPanelThread::hConnectRequest(const SPanelEvent&) {
  if (!m_pWizard->bIsShowConnectDialog()) {
    m_pCtrlBar->vShowConnectDlgButton(TRUE);
    RECT anchor{};
    m_pCtrlBar->vGetWindowRect(anchor);
    m_pWizard->bShowConnectDialog(kConnectDialogShow, &anchor);
    return TRUE;
  }
  if (!m_pWizard->bIsShowWizard()) vCloseConnectDialog();
  if (m_pSetUp->nGetBasHistorySize() == 0) return TRUE;
  if (!bFillChannelPanel()) return TRUE;
  vShowChannel(nGetChIndex());
  vConnectLoop();
  return TRUE;
}

void CTlxPcPanelThread::vConnectLoop() {
  for (;;) {
    const int found = m_pSetUp->nConnectPreProcess();
    if (found == kPanelPreProcessFailed) return;
    if (found == kPanelPreProcessRegistered && nRunBusy(kPanelBusyWaitPreProcess) == kPanelBusyCancelled) return;
    if (nRunBusy(kPanelBusyConnect) == 0) return;
    const int changeStateError = m_pRavix->GetChangeStateError();
    CTlxPcCmnErrInfo record;
    vGetLastErrorInfo(record);
    const SPanelConnectFailure failure = PanelConnectFailure(changeStateError, record.nGetErrId());
    if (!failure.registerAuto) {
      nTlxPcMessageBoxEx(failure.message, MB_ICONEXCLAMATION, failure.withRecord ? &record : nullptr,
                         hLastActivePopup());
      return;
    }
    if (!bRegisterAuto()) return;
  }
}

BOOL CTlxPcPanelThread::bRegisterAuto() {
  CTlxPcPanelClock& clock = *TlxPcPanelGetCollaborators().pClock;
  const DWORD start = clock.GetTickCount();
  for (;;) {
    const bool silent = clock.GetTickCount() - start < kSilentRegistrationMs;
    switch (m_pSetUp->nRegisterAuto(nullptr, 0, nullptr, silent)) {
      case kPanelRegistered:
        return nRunBusy(kPanelBusyWaitPreProcess) != kPanelBusyCancelled;
      case kPanelRegisterFailedShown:
        return FALSE;
      case kPanelNotInRegistrationMode:
      case kPanelInSetupMode:
        if (m_pRavix->GetChangeStateError() == kNotRegistered) {
          return nTlxPcMessageBoxEx(kSwitchToRegistrationMessage, MB_OKCANCEL | MB_ICONINFORMATION, nullptr,
                                    hLastActivePopup()) == IDOK;
        }
        ShowMessage(kRegistrationFailedMessage);
        return FALSE;
      case kPanelNoBaseStation:
        ShowMessage(m_pRavix->GetChangeStateError() == kNotRegistered ? kNotRegisteredMessage
                                                                       : kRegistrationFailedMessage);
        return FALSE;
      case kPanelRegisterRefused:
        ShowMessage(m_pRavix->GetChangeStateError() == kRegistrationRemoved ? kRegistrationFailedMessage
                                                                             : kNotRegisteredMessage);
        return FALSE;
      case kPanelRegisterRefusedSilently:
        // Only a silent call refuses silently; from one that was not, it is
        // a failure like any other (and never an endless loop).
        if (silent) {
          AfxBeginWaitCursor();
          clock.Sleep(kRegisterAgainAfterMs);
          AfxEndWaitCursor();
          continue;
        }
        ShowMessage(kRegistrationFailedMessage);
        return FALSE;
      default:
        ShowMessage(kRegistrationFailedMessage);
        return FALSE;
    }
  }
}

// --- The connect sequence (controller thread) ---

// The outcome arrives through the stream's notify callback; only a sequence
// that could not start the stream answers the busy dialog here.
BOOL CTlxPcPanelThread::hConnectSequence(const SPanelEvent& event) {
  if (!bStartStream()) vFailed(eDone::kConnect, reinterpret_cast<void*>(event.wParam));
  return TRUE;
}

BOOL CTlxPcPanelThread::bStartStream() {
  CString address;
  CString baseId;
  int port = 0;
  if (!m_pSetUp->bGetRavixBaseInfo(address, port, baseId)) {
    vTakeErrInfo(*m_pSetUp);
    return FALSE;
  }
  if (address.IsEmpty()) {
    vSetErrInfo(kLineNoAddress, kIdBaseStation);
    return FALSE;
  }
  if (port < kFirstPort || port > kLastPort) {
    vSetErrInfo(kLinePort, kIdBaseStation);
    return FALSE;
  }
  m_pRavix->vSetServerAddress(address.GetString(), port);
  const STLXPC_PANEL_MONITOR_RECORD monitor = PanelMonitorRecord(address, port);
  TlxBcfApi().tlxAnetMgrAPI_SetConfig(kAnetDevicePlayer, kAnetInternetLink, &monitor);
  vChangeState(PANEL_STATE_CONNECTING);
  vSetupTvParams();
  const STLXPC_PANEL_BITRATE quality = QualityForConnection();
  int autoAvailable = 0;
  int avcAvailable = 0;
  if (!m_pRavix->bRunMovie(m_pSetUp->nGetColorSystem(), quality.nCode, quality.nAutoBitrate, autoAvailable,
                           avcAvailable, quality.nAudioBitrate, quality.nAudioSampleRate, quality.nVideoWidth,
                           quality.nVideoHeight, quality.nFrameRate, quality.nUseAvc)) {
    vTakeErrInfo(*m_pRavix);
    vChangeState(PANEL_STATE_IDLE);
    return FALSE;
  }
  vStreamStarted(quality.nCode, autoAvailable, avcAvailable);
  return TRUE;
}

void CTlxPcPanelThread::vSetupTvParams() {
  BASESETINFO record;
  if (!m_pSetUp->bGetBaseSetInfo(&record) || !record.IsTVAvailable()) return;
  CString text;
  record.GetTVRawText(text);
  m_pRavix->bSetupTVParams(record.GetBLI(), text.GetString());
}

STLXPC_PANEL_BITRATE CTlxPcPanelThread::QualityForConnection() {
  STLXPC_PANEL_BITRATE quality;
  BOOL avcAvailable;
  vGetQuality(quality, avcAvailable);
  if (!quality.nAutoBitrate) return quality;
  CString address;
  CString baseId;
  int port = 0;
  if (!m_pSetUp->bGetRavixBaseInfo(address, port, baseId)) vTakeErrInfo(*m_pSetUp);
  int rateKbps = 0;
  const int answer = TlxPcPanelGetCollaborators().pWindows->nSpeedTest(address.GetString(), port, rateKbps);
  return PanelSpeedQuality(quality, answer == kSpeedTestMeasured ? static_cast<unsigned>(rateKbps) : 0u);
}

// A custom code needs AVC: without it the connection falls back to the
// code's own rate with step 5 and automatic bit rate, in the controller
// only. Without automatic bit rate at the base station the flag goes in
// both.
void CTlxPcPanelThread::vStreamStarted(int code, int autoAvailable, int avcAvailable) {
  m_pCtrlBar->vLayOutShown();
  m_pSetUp->vSetIsAVCAvail(avcAvailable);
  {
    std::lock_guard lock(m_lock);
    m_bAvcAvailable = avcAvailable;
    if (!avcAvailable && bPanelCustomCode(code)) {
      m_quality.nAutoBitrate = TRUE;
      m_quality.nCode = code / 10 * 10 + 5;
    }
    if (!autoAvailable) m_quality.nAutoBitrate = FALSE;
  }
  m_pSetUp->vSetAutoBitrateAvail(autoAvailable);
  if (!autoAvailable) m_pSetUp->vSetAutoBitRate(FALSE);
  if (m_pSetUp->bGetPictureControlAvail()) {
    int brightness, contrast, saturation, hue, sharpness;
    m_pSetUp->vGetPicture(brightness, contrast, saturation, hue, sharpness);
    TlxBcfApi().tlxTvMgr_SetPictureCtrlOffline(brightness, contrast, saturation, hue, sharpness);
  }
  const int index = nPanelLoadedChannel(m_pSetUp->nGetSelectChannel());
  {
    std::lock_guard lock(m_lock);
    m_nIndex = index;
  }
  vSelectIndex(index, TRUE);
  vPostToMain(WM_TLXAPP_CONNECTED, kConnectedStarted);
}

// --- The stream's progress (its event thread) and the result ---

BOOL CTlxPcPanelThread::hNotifyConnecting(const SPanelEvent& event) {
  if (event.lParam == 0) {
    vPostResult(WM_TLXPANEL_CONNECTRESULT, FALSE, event.errorId);
    return TRUE;
  }
  switch (static_cast<int>(event.wParam)) {
    case kEventConnectBegin:
      vProgress(kConnectingText);
      break;
    case kEventFrameWait:
      vProgress(kWaitingForPictureText);
      break;
    case kEventFrameReady:
      vPostToMain(WM_TLXAPP_CONNECTED, kConnectedPicture);
      vProgress(kWaitingForPictureText);
      break;
    case kEventAuthBegin:
    case kEventAuthEnd:
      vProgress(kAuthenticatingText);
      break;
    case kEventPlaying:
      vPostResult(WM_TLXPANEL_CONNECTRESULT, TRUE, event.errorId);
      break;
    default:
      break;
  }
  return TRUE;
}

BOOL CTlxPcPanelThread::hConnectResult(const SPanelEvent& event) {
  if (event.wParam == 0) {
    vChangeState(PANEL_STATE_IDLE);
    vTakeErrInfo(*m_pRavix);
    vDone(eDone::kConnect, FALSE, static_cast<int>(event.lParam), pUser());
    return TRUE;
  }
  vChangeState(bPanelVideoIndex(nGetChIndex()) ? PANEL_STATE_VIDEO_SHOWN : PANEL_STATE_TV_SHOWN);
  vExtend();
  vDone(eDone::kConnect, TRUE, 0, pUser());
  vPostToMain(WM_TLXAPP_CONNECTED, kConnectedPlaying);
  m_pWizard->vNotifyConnected();
  // On the user-interface thread: the busy run has ended, and a quality it
  // held back is being written there.
  if (!m_pWizard->bIsShowWizard()) m_pRelay->bPostRemoteSettingsToBase();
  return TRUE;
}
