// The panel's windows as the controller and the facade see them: one abstract
// class per window with the operations they call, and the factory that makes
// them (bound in the collaborator table, panel/collaborators.h).
//
// Contract of the overlay windows (channel display, control bar, channel
// panel): every operation may be called from the controller thread or the
// user-interface thread and returns without waiting for the user-interface
// thread. What a caller reads back (results of adding and selecting,
// visibility, the bar's rectangle) comes from the object's own state; the
// work on the widgets happens on the user-interface thread in call order.
// The busy dialog's run and the quality dialog are modal on the
// user-interface thread.
#pragma once

#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"

class CTlxPcPanelMouseWatch;

// The overlays' common lifetime: the object first, then its window, owned by
// the movie window; the window goes before the object.
class CTlxPcPanelOverlayIf {
 public:
  virtual ~CTlxPcPanelOverlayIf() = default;
  // Creates the window hidden, with `movie` as its owner; FALSE on failure.
  virtual BOOL bCreateWindow(CWnd* movie) = 0;
  virtual void vDestroyWindow() = 0;
  // The window, for the mouse watchers; null before bCreateWindow.
  virtual CWnd* pGetWnd() = 0;
  // SW_SHOWNA or SW_HIDE.
  virtual void vShow(BOOL show) = 0;
};

// The channel display over the top of the picture.
class CTlxPcPanelChDispIf : public CTlxPcPanelOverlayIf {
 public:
  // Lays the display over the movie window's area (screen coordinates).
  virtual void vPlace(const RECT& area) = 0;
  // Kind 0 none, 1 a TV channel with its number and name (null: none), 2 and
  // 3 the video inputs, 4 a file.
  virtual void vSetChannel(int kind, int number, const WCHAR* name) = 0;
  virtual void vSetReception(BOOL on) = 0;
  virtual void vSetTunerStatus(int value) = 0;
  virtual BOOL bIsVisible() = 0;
  // Redraws at once (erasing).
  virtual void vRedrawNow() = 0;
};

// The control bar under the picture.
class CTlxPcPanelCtrlBarIf : public CTlxPcPanelOverlayIf {
 public:
  virtual void vPlace(const RECT& area) = 0;
  virtual void vSetConnected(BOOL connected) = 0;
  // Volume 4200 to 10000.
  virtual void vSetVolume(int volume, BOOL muted) = 0;
  // TRUE: the connect-dialog button stands in the connect button's place.
  virtual void vShowConnectDlgButton(BOOL show) = 0;
  virtual void vEnableConnect(BOOL enable) = 0;
  virtual void vEnableRemocon(BOOL enable) = 0;
  virtual void vEnableSetting(BOOL enable) = 0;
  virtual void vEnableBitrate(BOOL enable) = 0;
  virtual void vEnableMultiSound(BOOL enable) = 0;
  // Mute, volume down and volume up together.
  virtual void vEnableVolume(BOOL enable) = 0;
  virtual void vEnableConnectDlgButton(BOOL enable) = 0;
  // Lays the buttons out as when the bar is shown and repaints it.
  virtual void vLayOutShown() = 0;
  // The player's context menu at a screen point.
  virtual BOOL bShowContextMenu(const POINT& point) = 0;
  // The graph asked for a restart (reason 0 to 2): the bar closes the tool
  // windows and handles the restart on the user-interface thread.
  virtual BOOL bRequestRestart(int kind) = 0;
  virtual void vGetWindowRect(RECT& rect) = 0;
  virtual void vRedrawNow() = 0;
};

// The channel panel at the right edge of the picture.
class CTlxPcPanelChannelIf : public CTlxPcPanelOverlayIf {
 public:
  virtual void vClear() = 0;
  // Adds channel entry `index` (the next one); TRUE, or the line of the
  // refusal (131 out of order, 136 full, 145 the button failed).
  virtual int nAddChannel(int index, int number, int secondNumber, const WCHAR* name, BOOL selected) = 0;
  // Input 12 or 13 with its name.
  virtual BOOL bSetInput(int index, const WCHAR* name, BOOL selected) = 0;
  virtual BOOL bFinish() = 0;
  // Lays the panel out over the area (screen coordinates) and shows or hides it.
  virtual void vLayOut(const RECT& area, BOOL show) = 0;
  // -1 none, 0 to 13.
  virtual BOOL bSelect(int index) = 0;
};

// What a busy dialog asks of the controller. Each request posts one message
// to the controller thread with the callbacks, which the controller calls on
// its own thread (progress texts on the stream's event thread) with `user`;
// FALSE when the message could not be posted (the controller's error record
// says why).
class CTlxPcPanelBusyRequests {
 public:
  using DoneProc = void (*)(BOOL ok, int errorId, void* user);
  using ProgressProc = void (*)(const WCHAR* text, void* user);

  virtual ~CTlxPcPanelBusyRequests() = default;
  virtual BOOL bRequestStartUp(DoneProc done, void* user) = 0;
  virtual BOOL bRequestCleanup(DoneProc done, void* user) = 0;
  virtual BOOL bRequestConnect(DoneProc done, ProgressProc progress, void* user) = 0;
  // Aborts a connection attempt first (without waiting).
  virtual BOOL bRequestDisconnect(DoneProc done, ProgressProc progress, void* user) = 0;
  // The source gives up its connection attempt.
  virtual void vAbortConnection() = 0;
  // TRUE once the check before a connection answers that the base station
  // was found.
  virtual BOOL bIsPreProcessDone() = 0;
  virtual void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) = 0;
};

// The busy dialog's modes and its result for a cancelled wait (mode 6).
inline constexpr int kPanelBusyStartUp = 0;
inline constexpr int kPanelBusyShutDown = 1;
inline constexpr int kPanelBusyConnect = 2;
inline constexpr int kPanelBusyDisconnect = 3;
inline constexpr int kPanelBusyReconnect = 4;
inline constexpr int kPanelBusyShutDownPlaying = 5;
inline constexpr int kPanelBusyWaitPreProcess = 6;
inline constexpr int kPanelBusyCancelled = 2;

// The busy dialog: modal while the controller works.
class CTlxPcPanelBusyIf {
 public:
  virtual ~CTlxPcPanelBusyIf() = default;
  // Mode 0 start-up, 1 shut-down, 2 connect, 3 disconnect, 4 reconnect,
  // 5 shut-down while playing, 6 wait for the check before a connection;
  // transparency in percent. 0 on success (also after a cancelled
  // connection), 2 when mode 6 was cancelled, else the error id.
  virtual int nRun(int mode, int transparency) = 0;
};

// The quality dialog.
class CTlxPcPanelBitrateIf {
 public:
  virtual ~CTlxPcPanelBitrateIf() = default;
  virtual void vSetValues(int code, BOOL autoBitrate, BOOL autoSelectable, int sampleRate, int audioBitrate,
                          int width, int height, int frameRate, BOOL useAvc, BOOL avcAvailable) = 0;
  // The base station the speed test measures.
  virtual void vSetBaseStation(const WCHAR* address, int port) = 0;
  virtual INT_PTR nRun() = 0;
};

// Makes the panel's windows and the cursor hider. A creator answers null when
// it cannot make its object.
class CTlxPcPanelWindowFactory {
 public:
  virtual ~CTlxPcPanelWindowFactory() = default;
  virtual CTlxPcPanelChDispIf* pCreateChDisp() = 0;
  virtual CTlxPcPanelCtrlBarIf* pCreateCtrlBar() = 0;
  virtual CTlxPcPanelChannelIf* pCreateChannel() = 0;
  virtual CTlxPcPanelBusyIf* pCreateBusy(CTlxPcPanelBusyRequests& controller) = 0;
  virtual CTlxPcPanelBitrateIf* pCreateBitrate() = 0;
  virtual CTlxPcPanelMouseWatch* pCreateCursorHider() = 0;
  // The quality dialog's speed test against a base station, without the
  // dialog: 200 with the measured rate in kbit/s, or -1 with rate 0.
  virtual int nSpeedTest(const WCHAR* address, int port, int& rateKbps) = 0;
};
