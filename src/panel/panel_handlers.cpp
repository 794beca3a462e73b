// The handlers the controller's table names for the panel windows, the
// channel and volume commands, the TV status, the restart and the picture.
#include <QString>
#include <algorithm>

#include "panel/panel_rules.h"
#include "panel/panel_thread.h"

namespace {

// The TV rows are 0x100 to 0x102, the video rows 0x110 to 0x112.
bool TvRow(int state) { return state < PANEL_STATE_VIDEO_SHOWN; }

// The tuner status kinds the channel display shows.
bool ShownTunerKind(int kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 5; }

}  // namespace

// Cells that must swallow an event map here, and it reports them as handled.
BOOL CTlxPcPanelThread::hIgnore(const SPanelEvent&) { return TRUE; }

void CTlxPcPanelThread::vStorePlacement(const SPanelEvent& event) {
  const auto* placement = reinterpret_cast<const WINDOWPLACEMENT*>(event.wParam);
  // A null pointer or a zero length means no placement, so nothing is stored. Unlike
  // hQuitStopping, this path does not save the settings.
  if (placement != nullptr && placement->length != 0) m_pSetUp->bSetLastMainWindowPosInfo(placement);
}

int CTlxPcPanelThread::nRunBusy(int mode) {
  int transparency;
  {
    std::lock_guard lock(m_lock);
    // The busy parameter is copied under m_lock before the dialog runs, so the whole run uses one
    // value.
    transparency = m_nBusyParameter;
  }
  // m_nBusyRuns is raised for the length of nRun, and vApplyWaitingQuality runs only after the
  // count drops back.
  ++m_nBusyRuns;
  const int result = m_pBusy->nRun(mode, transparency);
  --m_nBusyRuns;
  vApplyWaitingQuality();
  return result;
}

BOOL CTlxPcPanelThread::hQuitNotConnected(const SPanelEvent& event) {
  vStorePlacement(event);
  // The quit goes ahead, returning TRUE, only when the busy dialog returns zero.
  return nRunBusy(kPanelBusyShutDown) == 0 ? TRUE : FALSE;
}

// The running busy dialog, the main window's last active pop-up, is
// cancelled before the shut-down's own.
BOOL CTlxPcPanelThread::hQuitConnecting(const SPanelEvent& event) {
  vStorePlacement(event);
  // The cancel is posted rather than sent, so this thread goes straight on to its own shut-down
  // dialog.
  if (HWND popup = hLastActivePopup()) ::PostMessage(popup, WM_COMMAND, IDCANCEL, 0);
  return nRunBusy(kPanelBusyShutDown) == 0 ? TRUE : FALSE;
}

BOOL CTlxPcPanelThread::hQuitStopping(const SPanelEvent& event) {
  const auto* placement = reinterpret_cast<const WINDOWPLACEMENT*>(event.wParam);
  // With a valid placement, this path stores it and saves the settings at once.
  if (placement != nullptr && placement->length != 0) {
    m_pSetUp->bSetLastMainWindowPosInfo(placement);
    m_pSetUp->bSave();
  }
  return TRUE;
}

// --- Panel windows ---

void CTlxPcPanelThread::vShowTwo() {
  // The two-panel view shows the channel display and control bar and hides the channel panel.
  m_pChDisp->vShow(TRUE);
  m_pCtrlBar->vShow(TRUE);
  m_pChannel->vShow(FALSE);
}

void CTlxPcPanelThread::vShowThree(BOOL show) {
  // All three panels take the same visibility.
  m_pChDisp->vShow(show);
  m_pCtrlBar->vShow(show);
  m_pChannel->vShow(show);
}

BOOL CTlxPcPanelThread::hShowTwo(const SPanelEvent&) {
  vShowTwo();
  return TRUE;
}

BOOL CTlxPcPanelThread::hShowThree(const SPanelEvent&) {
  // The state is read before the panels change, so the TV-or-video choice follows the row that
  // picked this handler.
  const int state = nGetState();
  vShowThree(TRUE);
  vExtend();
  // TvRow relies on the TV rows sorting below PANEL_STATE_VIDEO_SHOWN. For example, 0x101 goes to
  // TV pinned and 0x111 goes to video pinned.
  vChangeState(TvRow(state) ? PANEL_STATE_TV_PINNED : PANEL_STATE_VIDEO_PINNED);
  return TRUE;
}

BOOL CTlxPcPanelThread::hHidePanels(const SPanelEvent&) {
  const int state = nGetState();
  // The timer is killed first so that no later expiry posts a second hide after the panels are
  // down.
  vKillHideTimer();
  vShowThree(FALSE);
  vChangeState(TvRow(state) ? PANEL_STATE_TV_HIDDEN : PANEL_STATE_VIDEO_HIDDEN);
  return TRUE;
}

BOOL CTlxPcPanelThread::hExtend(const SPanelEvent&) {
  vExtend();
  return TRUE;
}

BOOL CTlxPcPanelThread::hTimerExpired(const SPanelEvent&) {
  const int state = nGetState();
  // The timer is not killed here, because OnHideTimer already killed it before posting this event.
  vShowThree(FALSE);
  vChangeState(TvRow(state) ? PANEL_STATE_TV_HIDDEN : PANEL_STATE_VIDEO_HIDDEN);
  return TRUE;
}

BOOL CTlxPcPanelThread::bSysCommand(const SPanelEvent& event, int hiddenState, int pinnedState) {
  // The low four bits of a WM_SYSCOMMAND code belong to the system, so they are masked off before
  // the comparison. Commands other than maximise and restore leave the panels alone.
  switch (static_cast<UINT>(event.wParam) & 0xFFF0) {
    case SC_MAXIMIZE:
      vKillHideTimer();
      vShowThree(FALSE);
      // Maximise hides all three panels and enters the hidden row. Restore shows them, extends the
      // panels and enters the pinned row.
      vChangeState(hiddenState);
      break;
    case SC_RESTORE:
      vShowThree(TRUE);
      vExtend();
      vChangeState(pinnedState);
      break;
    default:
      break;
  }
  return TRUE;
}

BOOL CTlxPcPanelThread::hSysCommandTv(const SPanelEvent& event) {
  return bSysCommand(event, PANEL_STATE_TV_HIDDEN, PANEL_STATE_TV_PINNED);
}

BOOL CTlxPcPanelThread::hSysCommandVideo(const SPanelEvent& event) {
  return bSysCommand(event, PANEL_STATE_VIDEO_HIDDEN, PANEL_STATE_VIDEO_PINNED);
}

// --- Volume and sound ---

BOOL CTlxPcPanelThread::hVolume(const SPanelEvent& event) {
  // The command comes in lParam, as bNotifySetVolume posts it. The hot keys send 0 to toggle mute,
  // 1 for up and 2 for down.
  vVolumeCommand(static_cast<int>(event.lParam));
  return TRUE;
}

BOOL CTlxPcPanelThread::hVolumeExtend(const SPanelEvent& event) {
  vVolumeCommand(static_cast<int>(event.lParam));
  vExtend();
  return TRUE;
}

BOOL CTlxPcPanelThread::hVolumeShow(const SPanelEvent& event) {
  const int state = nGetState();
  vVolumeCommand(static_cast<int>(event.lParam));
  vShowTwo();
  vExtend();
  vChangeState(TvRow(state) ? PANEL_STATE_TV_SHOWN : PANEL_STATE_VIDEO_SHOWN);
  return TRUE;
}

BOOL CTlxPcPanelThread::hSoundExtend(const SPanelEvent&) {
  m_pRavix->vSetMultiSound();
  vExtend();
  return TRUE;
}

BOOL CTlxPcPanelThread::hSoundShow(const SPanelEvent&) {
  m_pRavix->vSetMultiSound();
  vShowTwo();
  vExtend();
  vChangeState(PANEL_STATE_TV_SHOWN);
  return TRUE;
}

void CTlxPcPanelThread::vVolumeCommand(int command) {
  int volume;
  BOOL muted;
  {
    // Volume and mute are copied together under m_lock, and PanelVolumeCommand decides from that
    // one snapshot.
    std::lock_guard lock(m_lock);
    volume = m_nVolume;
    muted = m_bMute;
  }
  const SPanelVolumeStep step = PanelVolumeCommand(command, volume, muted != FALSE);
  switch (step.action) {
    case ePanelVolumeAction::kToggleMute:
      // The toggle inverts the snapshot's mute value without reading it again.
      bSetMute(!muted);
      break;
    case ePanelVolumeAction::kUnmute:
      bSetMute(FALSE);
      break;
    case ePanelVolumeAction::kUnmuteThenLevel:
      // The level is set only if unmuting succeeded.
      if (bSetMute(FALSE)) bSetVolumeLevel(step.level);
      break;
    case ePanelVolumeAction::kLevel:
      bSetVolumeLevel(step.level);
      break;
    case ePanelVolumeAction::kNone:
      break;
  }
}

// --- Channels ---

BOOL CTlxPcPanelThread::bIndexCommand(const SPanelEvent& event, eIndexFamily family) {
  // wParam is the command type and lParam its value, as bNotifySetChIndex posts them.
  const int type = static_cast<int>(event.wParam);
  const bool videoFamily = family == eIndexFamily::kVideoShown || family == eIndexFamily::kVideoHidden ||
                           family == eIndexFamily::kVideoPinned;
  // While a video input plays, next and previous mean nothing.
  if (videoFamily && type != 0) return TRUE;
  vExtend();
  // From a hidden row, the two panels appear first so the change can be seen.
  if (family == eIndexFamily::kTvHidden || family == eIndexFamily::kVideoHidden) vShowTwo();
  const int count = m_pSetUp->nGetChannelCount();
  int index;
  {
    // The new index and the last TV index are computed and stored under one lock, so no reader
    // sees one updated without the other.
    std::lock_guard lock(m_lock);
    const SPanelChannelStep step =
        PanelNewChannelIndex(m_nIndex, m_nLastTvIndex, type, static_cast<int>(event.lParam), count);
    m_nIndex = index = step.index;
    m_nLastTvIndex = step.lastTvIndex;
  }
  const bool video = bPanelVideoIndex(index);
  // The TV shown and TV pinned rows change only when the new index is a video input. Staying on TV
  // keeps the current row.
  switch (family) {
    case eIndexFamily::kTvShown:
      if (video) vChangeState(PANEL_STATE_VIDEO_SHOWN);
      break;
    case eIndexFamily::kTvPinned:
      if (video) vChangeState(PANEL_STATE_VIDEO_PINNED);
      break;
    case eIndexFamily::kVideoPinned:
      vChangeState(video ? PANEL_STATE_VIDEO_PINNED : PANEL_STATE_TV_PINNED);
      break;
    default:  // the hidden ones and video shown
      vChangeState(video ? PANEL_STATE_VIDEO_SHOWN : PANEL_STATE_TV_SHOWN);
      break;
  }
  // The channel is saved and the stream switched only after the state has changed.
  m_pSetUp->vSetSelectChannel(index);
  vSelectIndex(index, TRUE);
  return TRUE;
}

BOOL CTlxPcPanelThread::hIndexTvShown(const SPanelEvent& event) {
  return bIndexCommand(event, eIndexFamily::kTvShown);
}
BOOL CTlxPcPanelThread::hIndexTvHidden(const SPanelEvent& event) {
  return bIndexCommand(event, eIndexFamily::kTvHidden);
}
BOOL CTlxPcPanelThread::hIndexTvPinned(const SPanelEvent& event) {
  return bIndexCommand(event, eIndexFamily::kTvPinned);
}
BOOL CTlxPcPanelThread::hIndexVideoShown(const SPanelEvent& event) {
  return bIndexCommand(event, eIndexFamily::kVideoShown);
}
BOOL CTlxPcPanelThread::hIndexVideoHidden(const SPanelEvent& event) {
  return bIndexCommand(event, eIndexFamily::kVideoHidden);
}
BOOL CTlxPcPanelThread::hIndexVideoPinned(const SPanelEvent& event) {
  return bIndexCommand(event, eIndexFamily::kVideoPinned);
}

// The record's channel is selected (flushing) without becoming the
// controller's index; the dispatcher frees the record.
BOOL CTlxPcPanelThread::bNumberCommand(const SPanelEvent& event, BOOL hide, BOOL byRecord) {
  const auto* record = reinterpret_cast<const CTlxPcCmnWmNotifySetChNumber*>(event.wParam);
  // A null record is treated as handled and leaves the panels untouched.
  if (record == nullptr) return TRUE;
  if (hide) {
    vKillHideTimer();
    vShowThree(FALSE);
  }
  // The label ends at its terminator, or at the field's end when it has none.
  const WCHAR* label = record->m_szLabel;
  // kLabelLength bounds the search, so a label that fills the field with no terminator is taken
  // whole.
  const WCHAR* end = std::find(label, label + CTlxPcCmnWmNotifySetChNumber::kLabelLength, u'\0');
  vSelect(record->m_nIndex, record->m_nChNumber, record->m_nSecondChNumber,
          CString(tlx::mfc::FromWide(label, end - label)), TRUE);
  // With byRecord the record's index picks the new row. Otherwise the controller's current index
  // decides, since this command does not change it.
  const int index = byRecord ? record->m_nIndex : nGetChIndex();
  // Every number command ends in a hidden row, even when hide is FALSE and the panels stay as they
  // are.
  vChangeState(bPanelVideoIndex(index) ? PANEL_STATE_VIDEO_HIDDEN : PANEL_STATE_TV_HIDDEN);
  return TRUE;
}

// Hiding takes the panels down and follows the record's index. Hiding-pinned takes them down but
// follows the current index. Hidden leaves the panels alone.
BOOL CTlxPcPanelThread::hNumberHiding(const SPanelEvent& event) { return bNumberCommand(event, TRUE, TRUE); }
BOOL CTlxPcPanelThread::hNumberHidingPinned(const SPanelEvent& event) { return bNumberCommand(event, TRUE, FALSE); }
BOOL CTlxPcPanelThread::hNumberHidden(const SPanelEvent& event) { return bNumberCommand(event, FALSE, FALSE); }

// --- Base station events ---

BOOL CTlxPcPanelThread::hTvStatus(const SPanelEvent& event) {
  const int kind = static_cast<int>(event.wParam);
  int value = static_cast<int>(event.lParam);
  const bool shown = ShownTunerKind(kind);
  // A kind outside 1, 2, 3 and 5 zeroes both the stored status and the display. For example, kind
  // 4 with value 7 stores 0 and shows 0.
  if (!shown) value = 0;
  {
    std::lock_guard lock(m_lock);
    m_nTvStatus = value;
  }
  // Multi-sound is enabled only while the stored status is nonzero, the same test vChangeState's
  // kByTvStatus switch uses.
  m_pCtrlBar->vEnableMultiSound(value != 0 ? TRUE : FALSE);
  m_pChDisp->vSetTunerStatus(shown ? kind : 0);
  return TRUE;
}

// The control bar's restart request closes the tool windows and handles the
// restart on the user-interface thread.
BOOL CTlxPcPanelThread::hRestart(const SPanelEvent& event) {
  // The restarting row is entered first, so table lookups made while the restore and restart run
  // already use it.
  vChangeState(PANEL_STATE_RESTARTING);
  HWND main = hMainWindow();
  // An iconic main window is restored through vSendToMain before the control bar is asked to
  // restart.
  if (main != nullptr && IsIconic(main)) vSendToMain(WM_SYSCOMMAND, SC_RESTORE, 0);
  m_pCtrlBar->bRequestRestart(static_cast<int>(event.wParam));
  return TRUE;
}

BOOL CTlxPcPanelThread::hPicture(const SPanelEvent& event) {
  const auto* picture = reinterpret_cast<const STLXPC_SETUP_PICTURE*>(event.wParam);
  // A null record is ignored. The dispatcher frees a non-null one after this handler returns.
  if (picture != nullptr) {
    m_pRavix->bSetPictureCtrl(picture->nBrightness, picture->nContrast, picture->nSaturation, picture->nHue,
                              picture->nSharpness);
  }
  return TRUE;
}
