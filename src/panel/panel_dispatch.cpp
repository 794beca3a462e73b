// The controller's table at work: which handler a cell runs, the facade's
// results, the thread messages, the state entry, the hide timer and extend.
#include <memory>

#include "mfc/screen_saver.h"
#include "panel/collaborators.h"
#include "panel/hide_watch.h"
#include "panel/panel_thread.h"
#include "panel/ui_relay.h"
#include "win32/synch.h"

namespace {

// The hide timer's period.
constexpr UINT kHideAfterMs = 5000;

}  // namespace

// Runs the controller's state table: a cell, picked by the current row in m_nStateRow and a
// column, names an ePanelHandler, and HandlerOf turns it into a member pointer, with null for
// kEmpty and kCount. Facade calls go through bRunFacadeColumn, which combines the handler's BOOL
// with the column's fixed results. Thread messages reach PreTranslateMessage, which handles the
// remote-button, timer and marker messages itself and sends the rest to their column through
// vDispatchMessage. vChangeState moves m_nStateRow and applies the new row's switches to the
// control bar, the channel display and the system screen-saver settings. The hide timer belongs to
// the controller thread: other threads post a restart or kill to it, and when it expires it posts
// WM_TLXPANEL_HIDETIMER back to that thread.
CTlxPcPanelThread::Handler CTlxPcPanelThread::HandlerOf(ePanelHandler handler) {
  using H = ePanelHandler;
  switch (handler) {
    case H::kIgnore:
      return &CTlxPcPanelThread::hIgnore;
    case H::kQuitNotConnected:
      return &CTlxPcPanelThread::hQuitNotConnected;
    case H::kQuitConnecting:
      return &CTlxPcPanelThread::hQuitConnecting;
    case H::kQuitStopping:
      return &CTlxPcPanelThread::hQuitStopping;
    case H::kVolume:
      return &CTlxPcPanelThread::hVolume;
    case H::kVolumeExtend:
      return &CTlxPcPanelThread::hVolumeExtend;
    case H::kVolumeShow:
      return &CTlxPcPanelThread::hVolumeShow;
    case H::kSoundExtend:
      return &CTlxPcPanelThread::hSoundExtend;
    case H::kSoundShow:
      return &CTlxPcPanelThread::hSoundShow;
    case H::kShowTwo:
      return &CTlxPcPanelThread::hShowTwo;
    case H::kShowThree:
      return &CTlxPcPanelThread::hShowThree;
    case H::kHidePanels:
      return &CTlxPcPanelThread::hHidePanels;
    case H::kExtend:
      return &CTlxPcPanelThread::hExtend;
    case H::kTimerExpired:
      return &CTlxPcPanelThread::hTimerExpired;
    case H::kIndexTvShown:
      return &CTlxPcPanelThread::hIndexTvShown;
    case H::kIndexTvHidden:
      return &CTlxPcPanelThread::hIndexTvHidden;
    case H::kIndexTvPinned:
      return &CTlxPcPanelThread::hIndexTvPinned;
    case H::kIndexVideoShown:
      return &CTlxPcPanelThread::hIndexVideoShown;
    case H::kIndexVideoHidden:
      return &CTlxPcPanelThread::hIndexVideoHidden;
    case H::kIndexVideoPinned:
      return &CTlxPcPanelThread::hIndexVideoPinned;
    case H::kNumberHiding:
      return &CTlxPcPanelThread::hNumberHiding;
    case H::kNumberHidingPinned:
      return &CTlxPcPanelThread::hNumberHidingPinned;
    case H::kNumberHidden:
      return &CTlxPcPanelThread::hNumberHidden;
    case H::kSysCommandTv:
      return &CTlxPcPanelThread::hSysCommandTv;
    case H::kSysCommandVideo:
      return &CTlxPcPanelThread::hSysCommandVideo;
    case H::kTvStatus:
      return &CTlxPcPanelThread::hTvStatus;
    case H::kRestart:
      return &CTlxPcPanelThread::hRestart;
    case H::kPicture:
      return &CTlxPcPanelThread::hPicture;
    case H::kStartUp:
      return &CTlxPcPanelThread::hStartUp;
    case H::kInitialize:
      return &CTlxPcPanelThread::hInitialize;
    case H::kCleanup:
      return &CTlxPcPanelThread::hCleanup;
    case H::kConnectRequest:
      return &CTlxPcPanelThread::hConnectRequest;
    case H::kConnectSequence:
      return &CTlxPcPanelThread::hConnectSequence;
    case H::kConnectResult:
      return &CTlxPcPanelThread::hConnectResult;
    case H::kCancel:
      return &CTlxPcPanelThread::hCancel;
    case H::kDisconnectRequest:
      return &CTlxPcPanelThread::hDisconnectRequest;
    case H::kStop:
      return &CTlxPcPanelThread::hStop;
    case H::kDisconnectResult:
      return &CTlxPcPanelThread::hDisconnectResult;
    case H::kStandby:
      return &CTlxPcPanelThread::hStandby;
    case H::kQuitPlaying:
      return &CTlxPcPanelThread::hQuitPlaying;
    case H::kQuitFilePlay:
      return &CTlxPcPanelThread::hQuitFilePlay;
    case H::kPlayFile:
      return &CTlxPcPanelThread::hPlayFile;
    case H::kStopFilePlay:
      return &CTlxPcPanelThread::hStopFilePlay;
    case H::kNotifyConnecting:
      return &CTlxPcPanelThread::hNotifyConnecting;
    case H::kNotifyStopping:
      return &CTlxPcPanelThread::hNotifyStopping;
    case H::kEmpty:
    case H::kCount:
      break;
  }
  return nullptr;
}

// An empty cell does nothing.
BOOL CTlxPcPanelThread::bRunCell(int column, const SPanelEvent& event) {
  // The row is read once for this lookup, so a handler that calls vChangeState affects only later
  // events.
  const Handler member = HandlerOf(ePanelCell(m_nStateRow.load(), column));
  // A null member from kEmpty or kCount counts as handled and returns TRUE.
  return member != nullptr ? (this->*member)(event) : TRUE;
}

BOOL CTlxPcPanelThread::bRunFacadeColumn(int column, WPARAM argument) {
  // The column's fixed results are fetched first, so an empty cell still has its emptyResult and
  // emptyLine to report.
  const SPanelFacadeResult result = PanelFacadeResult(column);
  if (ePanelCell(m_nStateRow.load(), column) == ePanelHandler::kEmpty) {
    // An empty cell with a FALSE emptyResult also records emptyLine as the error. A TRUE
    // emptyResult returns quietly.
    if (!result.emptyResult) vSetErrInfo(result.emptyLine, 1);
    return result.emptyResult;
  }
  // The facade's argument travels as wParam, and the other two fields are zero.
  const BOOL handled = bRunCell(column, SPanelEvent{argument, 0, 0});
  // With filledTrue the column reports TRUE whatever the handler returned. Otherwise the handler's
  // own BOOL goes back to the caller.
  return result.filledTrue ? TRUE : handled;
}

// The records of 0x508 and 0x511 are the controller's once the message is
// taken: freed here after the handler, or at once when the cell is empty.
void CTlxPcPanelThread::vDispatchMessage(int column, WPARAM wParam, LPARAM lParam) {
  // Both owners are set before the empty-cell check, so on either return path the record is freed
  // when the function ends, after any handler has used it.
  std::unique_ptr<CTlxPcCmnWmNotifySetChNumber> number;
  std::unique_ptr<STLXPC_SETUP_PICTURE> picture;
  // Only the set-channel-number and picture-control columns carry a heap record in wParam. Every
  // other column's wParam stays a plain value.
  if (column == nPanelColumnOfMessage(WM_TLXPANEL_SETCHNUMBER)) {
    number.reset(reinterpret_cast<CTlxPcCmnWmNotifySetChNumber*>(wParam));
  } else if (column == nPanelColumnOfMessage(WM_TLXPANEL_SETPICTURECTRL)) {
    picture.reset(reinterpret_cast<STLXPC_SETUP_PICTURE*>(wParam));
  }
  if (ePanelCell(m_nStateRow.load(), column) == ePanelHandler::kEmpty) return;
  // The handler's BOOL is dropped, because no caller waits on a posted message.
  bRunCell(column, SPanelEvent{wParam, lParam, 0});
}

BOOL CTlxPcPanelThread::PreTranslateMessage(MSG* msg) {
  // Messages bound to a window get MFC's normal handling. Only thread messages, which have a null
  // hwnd, are routed below.
  if (msg->hwnd != nullptr) return CWinThread::PreTranslateMessage(msg);
  switch (msg->message) {
    case WM_TLXPANEL_REMOTEBUTTON:
      // Flash buffers are sent only when both wParam and lParam are nonzero.
      if (msg->wParam != 0 && msg->lParam != 0) m_pRavix->bSendFlashBuffers();
      return TRUE;
    case WM_TLXPANEL_HIDETIMER_RESTART:
      // The cursor point arrives split as x in wParam and y in lParam, which is how vAskHideTimer
      // posts it.
      vRestartHideTimer(static_cast<int>(msg->wParam), static_cast<int>(msg->lParam));
      return TRUE;
    case WM_TLXPANEL_HIDETIMER_KILL:
      vKillHideTimer();
      return TRUE;
    case WM_TLXPANEL_MARKER:
      // The lParam is an event handle. Posted messages are taken in order, so once this marker is
      // reached, every message posted before it has already been taken.
      SetEvent(reinterpret_cast<HANDLE>(msg->lParam));
      return TRUE;
    default:
      break;
  }
  const int column = nPanelColumnOfMessage(msg->message);
  // A negative column means the message has no place in the table, so it goes to default
  // processing.
  if (column < 0) return CWinThread::PreTranslateMessage(msg);
  vDispatchMessage(column, msg->wParam, msg->lParam);
  // Table messages are always reported as handled, whether or not their cell was empty.
  return TRUE;
}

void CTlxPcPanelThread::vChangeState(int code) {
  const int row = nPanelStateRow(code);
  // A code with no row leaves both the state and the panels untouched.
  if (row < 0) return;
  m_nStateRow = row;
  const SPanelStateEntry& entry = PanelStateEntry(row);
  int index;
  int tvStatus;
  {
    // Index and TV status are copied under m_lock, so every switch of this entry sees the same
    // pair.
    std::lock_guard lock(m_lock);
    index = m_nIndex;
    tvStatus = m_nTvStatus;
  }
  // kByIndex gives TRUE while a video input index is selected, and kByTvStatus gives TRUE while
  // the stored TV status is nonzero. Otherwise only kOn gives TRUE.
  auto value = [&](ePanelSwitch what) -> BOOL {
    switch (what) {
      case ePanelSwitch::kByIndex:
        return bPanelVideoIndex(index) ? TRUE : FALSE;
      case ePanelSwitch::kByTvStatus:
        return tvStatus != 0 ? TRUE : FALSE;
      default:
        return what == ePanelSwitch::kOn ? TRUE : FALSE;
    }
  };
  auto apply = [&](ePanelSwitch what, auto&& call) {
    // kKeep leaves that control as it is. Any other switch calls its setter with the value
    // computed above.
    if (what != ePanelSwitch::kKeep) call(value(what));
  };
  CTlxPcPanelCtrlBarIf& bar = *m_pCtrlBar;
  CTlxPcPanelChDispIf& display = *m_pChDisp;
  apply(entry.look, [&](BOOL on) { bar.vSetConnected(on); });
  apply(entry.connect, [&](BOOL on) { bar.vEnableConnect(on); });
  apply(entry.remocon, [&](BOOL on) { bar.vEnableRemocon(on); });
  apply(entry.setting, [&](BOOL on) { bar.vEnableSetting(on); });
  apply(entry.bitrate, [&](BOOL on) { bar.vEnableBitrate(on); });
  apply(entry.multiSound, [&](BOOL on) { bar.vEnableMultiSound(on); });
  apply(entry.volume, [&](BOOL on) { bar.vEnableVolume(on); });
  apply(entry.connectDlg, [&](BOOL on) { bar.vEnableConnectDlgButton(on); });
  apply(entry.reception, [&](BOOL on) { display.vSetReception(on); });
  // Only kOn clears the tuner status. Any other tunerClear value leaves it unchanged.
  if (entry.tunerClear == ePanelSwitch::kOn) display.vSetTunerStatus(0);
  // File play adds a fixed set-up on top of the switches: display and bar shown, channel panel
  // hidden, connect-dialog button hidden.
  if (entry.filePlay) {
    bar.vShowConnectDlgButton(FALSE);
    m_pWizard->bShowConnectDialog(0, nullptr);
    display.vSetChannel(4, 0, nullptr);
    display.vShow(TRUE);
    bar.vShow(TRUE);
    m_pChannel->vShow(FALSE);
  }
  // The screen saver, power-off and low-power settings switch together. fWinIni 0 means the change
  // is neither written to the user profile nor broadcast.
  apply(entry.screenSaver, [](BOOL allowed) {
    for (UINT action : {SPI_SETSCREENSAVEACTIVE, SPI_SETPOWEROFFACTIVE, SPI_SETLOWPOWERACTIVE}) {
      SystemParametersInfoW(action, allowed ? 1 : 0, nullptr, 0);
    }
  });
}

// --- The hide timer and extend ---

void CTlxPcPanelThread::vAskHideTimer(BOOL restart, int x, int y) {
  // On the controller thread the timer is handled at once, since posting would only defer it to
  // this same thread.
  if (bOnThread()) {
    if (restart) {
      vRestartHideTimer(x, y);
    } else {
      vKillHideTimer();
    }
    return;
  }
  // A controller that has ended or is closing needs no timer.
  if (restart) {
    PostThreadMessage(WM_TLXPANEL_HIDETIMER_RESTART, static_cast<WPARAM>(x), y);
  } else {
    PostThreadMessage(WM_TLXPANEL_HIDETIMER_KILL, 0, 0);
  }
}

// A running timer goes on while the cursor is off the picture; over the
// picture (or without a timer) the 5 seconds start anew.
void CTlxPcPanelThread::vRestartHideTimer(int x, int y) {
  // While a timer runs, only a cursor over the visible movie window restarts it. IsWindowVisible
  // on a null handle is FALSE, so without a movie window a running timer is never restarted.
  if (m_nHideTimer != 0) {
    HWND movie = m_pMovieWnd != nullptr ? m_pMovieWnd->GetSafeHwnd() : nullptr;
    RECT area{};
    const bool overPicture =
        IsWindowVisible(movie) && GetWindowRect(movie, &area) && CRect(area).PtInRect(POINT{x, y});
    if (!overPicture) return;
  }
  // The old timer is killed before the new one is set, so m_nHideTimer holds at most one id.
  vKillHideTimer();
  // The returned id is stored so that OnHideTimer can tell this timer from a stale one.
  m_nHideTimer = TlxPcPanelGetCollaborators().pClock->SetTimer(0, kHideAfterMs, &CTlxPcPanelThread::OnHideTimer);
}

void CTlxPcPanelThread::vKillHideTimer() {
  if (m_nHideTimer == 0) return;
  // std::exchange clears the field as the timer is killed, so it never keeps a dead id.
  TlxPcPanelGetCollaborators().pClock->KillTimer(std::exchange(m_nHideTimer, 0));
}

// Runs on the controller thread, whose timer it is.
void CTlxPcPanelThread::OnHideTimer(HWND, UINT, UINT_PTR id, DWORD) {
  CTlxPcPanelThread* self = pGetInstance();
  // A tick from a replaced or killed timer, or one arriving with no controller instance, is
  // ignored.
  if (self == nullptr || id == 0 || id != self->m_nHideTimer) return;
  // The timer fires only once, because it is killed before anything else happens.
  self->vKillHideTimer();
  if (self->m_bClosing) return;
  // The hide runs later as a queued message through the state table, not inside the callback. A
  // failed post goes to vPostFailed.
  if (!self->PostThreadMessage(WM_TLXPANEL_HIDETIMER, 0, 0)) self->vPostFailed();
}

void CTlxPcPanelThread::vExtend() {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return;
  // Each watcher gets the cursor only while it is active: the cursor hider through a posted mouse
  // move, and the hide watch through a direct call.
  if (m_pCursorHider->bIsActive()) m_pRelay->bPostMouseMove(cursor.x, cursor.y);
  if (m_pHideWatch->bIsActive()) m_pHideWatch->OnMouseMove(cursor.x, cursor.y);
}
