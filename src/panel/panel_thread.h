// CTlxPcPanelThread: the panel controller. A user-interface thread of the
// window layer that owns the two stream objects, the settings, wizard and
// remote-control interfaces (through their ports), the three panel windows,
// the busy dialog, the cursor hider, the panel-hiding watcher and the mouse
// poll, and decides what every request means in every state through the
// table of panel/panel_states.h.
//
// Threads. The facade calls in on the user-interface thread (the table's
// columns 0 to 4 and 23, and the channel, volume, quality, settings and
// remote-window operations it runs there); thread messages 0x501 to 0x513
// run on the controller thread; the stream's notify callback runs column 19
// on the thread that calls it. The state is atomic; the values below that
// more than one thread reads or writes are under m_lock, which is never held
// across a call into a stream, a port, a window, the busy dialog, a message
// box or a post. The hide timer is the controller thread's own: the poll on
// the user-interface thread asks for it with a message. The owned objects
// are set before the thread starts and freed after it has ended.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "engine/tlx_pc_stm_mode_if.h"
#include "mfc/afxwin.h"
#include "panel/panel_ports.h"
#include "panel/panel_states.h"
#include "panel/panel_windows.h"

class CTlxPcPanelHideWatch;
class CTlxPcPanelMousePoll;
class CTlxPcPanelMouseWatch;
class CTlxPcPanelUiRelay;

// What a handler receives: (wParam, lParam) of a thread message, the facade
// call's argument in wParam, or (event, ok) and the error id of the notify.
struct SPanelEvent {
  WPARAM wParam;
  LPARAM lParam;
  int errorId;
};

class CTlxPcPanelThread : public CWinThread, public CTlxPcPanelBusyRequests {
  DECLARE_DYNCREATE(CTlxPcPanelThread)

 public:
  CTlxPcPanelThread();
  CTlxPcPanelThread(const CTlxPcPanelThread&) = delete;
  CTlxPcPanelThread& operator=(const CTlxPcPanelThread&) = delete;
  // Frees nothing it owns: the tear-down does that, and leaves it all alive
  // when the thread could not be joined.
  ~CTlxPcPanelThread() override;

  // --- Life (user-interface thread) ---

  // The controller once (a second call answers the one there is): the
  // thread started suspended, Winsock and COM, the streams, the interfaces,
  // the windows, the watchers, the poll and the busy dialog, in this order;
  // then state 0x001 and the thread resumed. A failure writes (1, 6, line,
  // id) into `error`, undoes what was done and answers null.
  static CTlxPcPanelThread* pCreate(CWnd* movie, CTlxPcCmnErrInfo& error);
  // The controller while one exists. Any thread.
  static CTlxPcPanelThread* pGetInstance();
  // The application's main window (the main frame), which the panel posts
  // and sends to from either thread; null while there is none.
  static HWND hMainWindow();
  // The owner of a message about the main window's work: its last active
  // pop-up (the running busy dialog while one runs), else the main window
  // itself; null without one. User-interface thread.
  static HWND hLastActivePopup();
  // Ends the controller: callbacks drop from now on, the poll stops, the
  // thread handles what was posted before and ends (at most 10000 ms), then
  // the windows, the values, the interfaces, the streams and the busy dialog
  // go in this order, and the controller. Failures write (1, 6, line, id)
  // into `error` and make the result FALSE; the tear-down goes on. When the
  // thread cannot be joined everything is left to it (the process is
  // ending).
  static BOOL bDestroy(CTlxPcPanelThread* controller, CTlxPcCmnErrInfo& error);

  // --- The table ---

  int nGetState() const { return nPanelStateCode(m_nStateRow.load()); }
  // Sets the state of `code` and shows what it allows (control bar, channel
  // display, screen saver); a code outside the table changes nothing.
  void vChangeState(int code);
  // Runs a facade column (0 to 4, 23) with its argument; its result.
  BOOL bRunFacadeColumn(int column, WPARAM argument);
  // Posts a thread message; FALSE with (1, 6, line, 2) when it could not be
  // posted (the sender keeps what the message carries). `dispose` frees its
  // heap record when the thread ends before taking it.
  BOOL bPost(UINT message, WPARAM wParam, LPARAM lParam, int line, MessageDisposer dispose = {});
  // Sets `event` once the thread has handled everything posted before.
  BOOL bPostMarker(HANDLE event);

  // The callbacks handed to the streams; `user` is the controller.
  static void OnStreamNotify(int event, void* user, int ok, int errorId);
  static void OnStreamTvStatus(int kind, int value, void* user);
  static void OnStreamRestart(int reason, void* user);
  static void OnFileRestart(int reason, void* user);

  // --- What the facade reads and sets ---

  CTlxPcStmModeIf* pRavix() const { return m_pRavix; }
  CTlxPcStmModeIf* pFile() const { return m_pFile; }
  CTlxPcPanelSetUpPort* pSetUp() const { return m_pSetUp; }
  CTlxPcPanelWizardPort* pWizard() const { return m_pWizard; }
  CTlxPcPanelRemoconPort* pRemocon() const { return m_pRemocon; }
  CTlxPcPanelChDispIf* pChDisp() const { return m_pChDisp; }
  CTlxPcPanelCtrlBarIf* pCtrlBar() const { return m_pCtrlBar; }
  CTlxPcPanelChannelIf* pChannel() const { return m_pChannel; }
  CTlxPcPanelMouseWatch* pCursorHider() const { return m_pCursorHider; }

  BOOL bIsMuting() const;
  int nGetVolume() const;
  int nGetChIndex() const;
  int nGetLastTvIndex() const;
  void vSetBusyParameter(int transparency);
  // (1, 6, line, id).
  void vSetErrInfo(int line, int errorId);
  // Takes another library's record as the controller's.
  void vCopyErrInfo(const CTlxPcCmnErrInfo& info);
  // Takes the last error of a stream or port as the controller's.
  template <typename Source>
  void vTakeErrInfo(Source& source) {
    CTlxPcCmnErrInfo record;
    source.vGetLastErrorInfo(record);
    vCopyErrInfo(record);
  }

  // --- Channels, volume, quality, settings, remote window ---

  // Selects `index` with what the settings' entry says (entries 0 to 11).
  void vSelectIndex(int index, BOOL flush);
  // Shows `index` on the channel display and the channel panel without
  // selecting it.
  void vShowChannel(int index);
  // Fills the channel panel from the settings' list; FALSE with the record
  // of what failed.
  BOOL bFillChannelPanel();
  // The level on both streams (while not muted), then kept and shown.
  BOOL bSetVolumeLevel(int level);
  BOOL bSetMute(BOOL mute);
  // The values kept between runs, read after the settings' load; on a
  // failure message 20921 and the values not read keep what they were.
  BOOL bLoadValues();
  // Volume, channel, remote-window position and the settings saved, up to
  // the first failure (its record copied).
  void vSaveValues();
  // The quality dialog.
  BOOL bSetBitrate();
  // Applies the quality dialog's result and frees it; TRUE. While the busy
  // dialog runs (a connection, a disconnection, a reconnection and its
  // message, a start or an end), keeps it for the run's end instead.
  BOOL bNotifySetBitrate(STLXPC_PANEL_BITRATE* result);
  // The settings window.
  BOOL bSetting();
  // The remote window of the selected video input; message 22265 for an
  // input without a remote when `messages` is set.
  BOOL bShowRemocon(BOOL messages);
  BOOL bCloseRemocon();
  // The busy dialog in `mode` with the busy-dialog parameter; its result.
  // The newest quality handed over meanwhile is applied at its end.
  int nRunBusy(int mode);

  // --- The hide timer ---

  // The panel-hiding watcher's inside (`restart` FALSE: the timer killed)
  // and outside (started again unless it runs while the cursor is off the
  // picture). Any thread: from another thread it is asked by message.
  void vAskHideTimer(BOOL restart, int x, int y);

  // --- The busy dialog's requests ---

  BOOL bRequestStartUp(DoneProc done, void* user) override;
  BOOL bRequestCleanup(DoneProc done, void* user) override;
  BOOL bRequestConnect(DoneProc done, ProgressProc progress, void* user) override;
  BOOL bRequestDisconnect(DoneProc done, ProgressProc progress, void* user) override;
  void vAbortConnection() override;
  // Tells the wizard that the connection ended without the user asking (the
  // control bar, after a restart that does not connect again).
  void vNotifyAutoDisconnected();
  BOOL bIsPreProcessDone() override;
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) override;

 protected:
  BOOL InitInstance() override;
  int ExitInstance() override;
  // The table's thread messages and the controller's own; the rest (the
  // hide timer's WM_TIMER) go on to DispatchMessage.
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  using Handler = BOOL (CTlxPcPanelThread::*)(const SPanelEvent& event);
  // The member of a handler; null for an empty cell.
  static Handler HandlerOf(ePanelHandler handler);
  BOOL bRunCell(int column, const SPanelEvent& event);
  void vDispatchMessage(int column, WPARAM wParam, LPARAM lParam);

  // Creation and tear-down steps.
  BOOL bCreateParts(CWnd* movie, CTlxPcCmnErrInfo& error);
  // Frees what bCreateParts made, in the tear-down's order; with `save` the
  // viewer's values are saved before the settings go.
  BOOL bDestroyParts(BOOL save, CTlxPcCmnErrInfo& error);
  // Ends a thread whose creation failed, without its clean-up, and deletes
  // the object.
  void vAbandon();

  // The handlers of the table.
  BOOL hIgnore(const SPanelEvent& event);
  BOOL hQuitNotConnected(const SPanelEvent& event);
  BOOL hQuitConnecting(const SPanelEvent& event);
  BOOL hQuitStopping(const SPanelEvent& event);
  BOOL hVolume(const SPanelEvent& event);
  BOOL hVolumeExtend(const SPanelEvent& event);
  BOOL hVolumeShow(const SPanelEvent& event);
  BOOL hSoundExtend(const SPanelEvent& event);
  BOOL hSoundShow(const SPanelEvent& event);
  BOOL hShowTwo(const SPanelEvent& event);
  BOOL hShowThree(const SPanelEvent& event);
  BOOL hHidePanels(const SPanelEvent& event);
  BOOL hExtend(const SPanelEvent& event);
  BOOL hTimerExpired(const SPanelEvent& event);
  BOOL hIndexTvShown(const SPanelEvent& event);
  BOOL hIndexTvHidden(const SPanelEvent& event);
  BOOL hIndexTvPinned(const SPanelEvent& event);
  BOOL hIndexVideoShown(const SPanelEvent& event);
  BOOL hIndexVideoHidden(const SPanelEvent& event);
  BOOL hIndexVideoPinned(const SPanelEvent& event);
  BOOL hNumberHiding(const SPanelEvent& event);
  BOOL hNumberHidingPinned(const SPanelEvent& event);
  BOOL hNumberHidden(const SPanelEvent& event);
  BOOL hSysCommandTv(const SPanelEvent& event);
  BOOL hSysCommandVideo(const SPanelEvent& event);
  BOOL hTvStatus(const SPanelEvent& event);
  BOOL hRestart(const SPanelEvent& event);
  BOOL hPicture(const SPanelEvent& event);
  // The connection's: start-up and clean-up, connecting, stopping, standby,
  // shut-down while playing and the local movie file.
  BOOL hStartUp(const SPanelEvent& event);
  BOOL hInitialize(const SPanelEvent& event);
  BOOL hCleanup(const SPanelEvent& event);
  BOOL hConnectRequest(const SPanelEvent& event);
  BOOL hConnectSequence(const SPanelEvent& event);
  BOOL hNotifyConnecting(const SPanelEvent& event);
  BOOL hConnectResult(const SPanelEvent& event);
  BOOL hDisconnectRequest(const SPanelEvent& event);
  BOOL hStop(const SPanelEvent& event);
  BOOL hCancel(const SPanelEvent& event);
  BOOL hNotifyStopping(const SPanelEvent& event);
  BOOL hDisconnectResult(const SPanelEvent& event);
  BOOL hStandby(const SPanelEvent& event);
  BOOL hQuitPlaying(const SPanelEvent& event);
  BOOL hPlayFile(const SPanelEvent& event);
  BOOL hStopFilePlay(const SPanelEvent& event);
  BOOL hQuitFilePlay(const SPanelEvent& event);

  // What the handlers share.
  enum class eIndexFamily { kTvShown, kTvHidden, kTvPinned, kVideoShown, kVideoHidden, kVideoPinned };
  BOOL bIndexCommand(const SPanelEvent& event, eIndexFamily family);
  // The number handlers: `hide` kills the timer and hides the windows first;
  // the next state follows the record's index with `byRecord`, else the
  // controller's.
  BOOL bNumberCommand(const SPanelEvent& event, BOOL hide, BOOL byRecord);
  BOOL bSysCommand(const SPanelEvent& event, int hiddenState, int pinnedState);
  void vVolumeCommand(int command);
  // Both streams' volume; FALSE with the failing stream's record.
  BOOL bSetStreamVolume(long volume);
  void vSelect(int index, int number, int secondNumber, const CString& label, BOOL flush);
  void vShowTwo();
  void vShowThree(BOOL show);
  // For each active watcher, OnMouseMove at the cursor: the panel-hiding
  // watcher here, the cursor hider on the user-interface thread.
  void vExtend();
  void vRestartHideTimer(int x, int y);
  void vKillHideTimer();
  static void OnHideTimer(HWND, UINT, UINT_PTR id, DWORD);
  // The main frame's placement stored when it has a length.
  void vStorePlacement(const SPanelEvent& event);
  // Closes the wizard's connect dialog when it is open and gives the bar
  // its connect button back.
  void vCloseConnectDialog();
  // Reconnects through the busy dialog; message 20892 owned by `owner` when
  // that fails. Then applies the quality result kept meanwhile, if any.
  void vReconnect(HWND owner);
  // Applies the quality result kept meanwhile once no busy run is under way.
  void vApplyWaitingQuality();
  BOOL bConnected() const { return bPanelConnected(nGetState()); }
  // The stream parameters of the next connection, with AVC available.
  void vGetQuality(STLXPC_PANEL_BITRATE& quality, BOOL& avcAvailable) const;
  // The stream values pushed to the settings.
  void vPushStreamValues();
  // Sends to the main window and waits at most 2000 ms when this is not the
  // user-interface thread; a time-out is logged and the caller goes on.
  void vSendToMain(UINT message, WPARAM wParam, LPARAM lParam);
  bool bOnThread() const;
  // Ends the process when a callback's or the hide timer's post failed,
  // unless the controller is closing.
  void vPostFailed();

  // What the connection handlers share.
  // The busy dialog's completions: start-up, clean-up, connect, disconnect.
  enum class eDone { kStartUp, kCleanup, kConnect, kDisconnect };
  // Calls the completion the busy dialog handed in, if any, with `user`.
  void vDone(eDone which, BOOL ok, int errorId, void* user);
  // The completion with failure and the controller's error id.
  void vFailed(eDone which, void* user);
  // The user pointer of the last connect or disconnect request.
  void* pUser() const;
  // Hands message `id`'s text to the busy dialog's progress callback.
  void vProgress(UINT id);
  // Posts a result to the controller thread from the stream's callback; a
  // post that fails ends the process.
  void vPostResult(UINT message, WPARAM wParam, int errorId);
  // Posts to the main window; a failure is logged.
  static void vPostToMain(UINT message, WPARAM wParam);
  // Start-up: both streams given the callbacks, the channel panel filled and
  // the channel shown, the picture placed, the volume and the mute set.
  BOOL bInitializeStreams();
  // The connect request's loop: the check before a connection, the busy
  // dialog's connection and what a failure shows.
  void vConnectLoop();
  // The automatic registration a failed connection asks for; TRUE to go
  // back to the check before a connection.
  BOOL bRegisterAuto();
  // Connect sequence steps 1 to 9; FALSE with the controller's record.
  BOOL bStartStream();
  // The selected base station's tuner line for the stream.
  void vSetupTvParams();
  // The stream parameters of this connection: the remembered ones, after a
  // line-speed measurement when automatic bit rate is on.
  STLXPC_PANEL_BITRATE QualityForConnection();
  // After a stream started: what it reported kept, the picture values and
  // the stored channel given to the base station, the main window told.
  void vStreamStarted(int code, int autoAvailable, int avcAvailable);
  // Stop and cancel: the panel windows down, state `next`, the stream
  // stopped; FALSE (with the completion told) when it could not be.
  BOOL bStopStream(int next);
  // Closes the remote window; on failure the failure path.
  void vCloseRemoconOrQuit();

  mutable std::mutex m_lock;

  // 1. Under m_lock.
  CTlxPcCmnErrInfo m_errInfo{1, 6, 221, 0, 0};
  // 2. Not owned.
  CWnd* m_pMovieWnd = nullptr;
  // 3. Owned.
  CTlxPcStmModeIf* m_pRavix = nullptr;
  CTlxPcStmModeIf* m_pFile = nullptr;
  CTlxPcPanelSetUpPort* m_pSetUp = nullptr;
  CTlxPcPanelWizardPort* m_pWizard = nullptr;
  CTlxPcPanelRemoconPort* m_pRemocon = nullptr;
  CTlxPcPanelChDispIf* m_pChDisp = nullptr;
  CTlxPcPanelCtrlBarIf* m_pCtrlBar = nullptr;
  CTlxPcPanelChannelIf* m_pChannel = nullptr;
  // 4. The busy dialog's callbacks, under m_lock.
  DoneProc m_pStartUpDone = nullptr;
  DoneProc m_pCleanupDone = nullptr;
  DoneProc m_pConnectDone = nullptr;
  DoneProc m_pDisconnectDone = nullptr;
  ProgressProc m_pProgress = nullptr;
  // 5. The controller thread's.
  UINT_PTR m_nHideTimer = 0;
  // 6 to 12 under m_lock.
  void* m_pUser = nullptr;
  int m_nBusyParameter = 100;
  int m_nTvStatus = 0;
  int m_nVolume = 10000;
  BOOL m_bMute = FALSE;
  STLXPC_PANEL_BITRATE m_quality{5, 1, 48000, 24000, 320, 240, 30, 1};
  BOOL m_bAvcAvailable = TRUE;
  int m_nIndex = -1;
  int m_nLastTvIndex = -1;
  POINT m_remoconPoint{-1, -1};
  // 13, 14. Owned; the watchers live on the user-interface thread.
  CTlxPcPanelMousePoll* m_pPoll = nullptr;
  CTlxPcPanelMouseWatch* m_pCursorHider = nullptr;
  CTlxPcPanelHideWatch* m_pHideWatch = nullptr;
  // 15.
  std::atomic<int> m_nStateRow{0};

  // Owned: the busy dialog, from creation to the very end, and the window
  // that hands the cursor hider and the settings their calls on the
  // user-interface thread.
  CTlxPcPanelBusyIf* m_pBusy = nullptr;
  CTlxPcPanelUiRelay* m_pRelay = nullptr;
  // Set by the tear-down: callbacks and the hide timer drop their posts.
  std::atomic<bool> m_bClosing{false};
  // Set when creation failed: the thread ends without its clean-up.
  bool m_bAbandoned = false;
  // User-interface thread: how many busy runs (and reconnection messages)
  // are under way, and the newest quality result handed over meanwhile.
  int m_nBusyRuns = 0;
  std::unique_ptr<STLXPC_PANEL_BITRATE> m_pWaitingQuality;
};
