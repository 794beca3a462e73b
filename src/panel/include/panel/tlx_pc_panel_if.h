// CTlxPcPanelIf: the player panel as the main frame drives it. One facade in
// the process, made with pCreate and ended with bDelete; it creates the panel
// controller with everything the panel owns (the stream objects, the
// settings, wizard and remote-control interfaces, the panel windows), hands
// the frame's requests to it, answers what the frame asks about the
// connection and takes the player's keyboard shortcuts. Every member runs on
// the user-interface thread.
//
// Failures: a member answers FALSE and the panel keeps an error record
// (module 1), which vGetLastErrorInfo copies out; where another library
// failed, the record is that library's.
#pragma once

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"

class CTlxPcPanelThread;

class CTlxPcPanelIf {
 public:
  // The facade and its controller, with `movie` (the movie window, not
  // owned) under the panel windows and `version` the application's version
  // text. A second call answers the facade there is. Null on failure, with
  // the record of the failing step in `error`.
  static CTlxPcPanelIf* pCreate(CWnd* movie, const WCHAR* version, CTlxPcCmnErrInfo& error);
  // The facade once its controller exists, else null.
  static CTlxPcPanelIf* pGetInstance();
  // Ends the panel in order (the controller thread first, then the windows,
  // the saved values, the interfaces and the streams) and the facade. TRUE
  // when there was none or nothing failed; a failure's record is in `error`
  // and the tear-down goes on.
  static BOOL bDelete(CTlxPcCmnErrInfo& error);

  // One facade owns one controller: it is never copied.
  CTlxPcPanelIf(const CTlxPcPanelIf&) = delete;
  CTlxPcPanelIf& operator=(const CTlxPcPanelIf&) = delete;
  virtual ~CTlxPcPanelIf();

  // The picture's area (0, 0, cx, cy) on the live stream, then the file
  // stream.
  virtual BOOL bSetMovieSize(const SIZE& size);
  // The live stream's video size.
  virtual BOOL bGetMovieSize(SIZE& size);
  virtual void vSetTopMostWindowStatus(BOOL topMost);
  virtual BOOL bGetTopMostWindowStatus();
  // Connected (states 0x100 to 0x112).
  virtual BOOL bIsRanMovie();
  // The channel display is visible.
  virtual BOOL bIsShowPanelWindow();
  // Start-up (busy dialog, the saved placement read into `placement`).
  virtual BOOL bInit(WINDOWPLACEMENT* placement);
  // Shut-down; `placement` (when its length is set) is saved.
  virtual BOOL bQuit(WINDOWPLACEMENT* placement);
  // Asks the settings for the registration with the base station; TRUE.
  virtual BOOL bInitialEntry();
  // The panel windows over the movie window's area (screen coordinates).
  virtual BOOL bMovePanelWindow(const RECT& area);
  virtual BOOL bShowContextMenu(const POINT& point);
  // Power suspend.
  virtual BOOL bSetStandby();
  // The main frame's WM_SYSCOMMAND.
  virtual BOOL bSysCommand(UINT command, LPARAM lParam);
  virtual BOOL bConnect();
  virtual BOOL bDisconnect();
  // Plays the stored media file: mode 0 with a rebuilt graph, 1 again from
  // its start.
  virtual BOOL bPlayFileSrc(int mode);
  // The quality dialog.
  virtual BOOL bSetBitrate();
  // The settings window.
  virtual BOOL bSetting();
  // Shows (TRUE) or closes the remote window of the selected video input.
  virtual BOOL bShowRemocon(BOOL show);
  // Shows or hides all three panel windows.
  virtual BOOL bNotifyShowPanelWindow();
  // The transparency of the busy dialogs the panel runs; TRUE.
  virtual BOOL bNotifyShowBusyDialog(int transparency);
  // 0 mute toggle, 1 up, 2 down, N * 65536 + 3 slider position N.
  virtual BOOL bNotifySetVolume(int command);
  // The next sound channel.
  virtual BOOL bNotifySetMultiSound();
  // (0, index) selects an index, (1, 0) the next and (2, 0) the previous
  // channel.
  virtual BOOL bNotifySetChIndex(int type, int value);
  // Takes the record over (freed also when it cannot be handed on).
  virtual BOOL bNotifySetChNumber(CTlxPcCmnWmNotifySetChNumber* record);
  // A remote-control button pressed (1, 1) or released (0, 0).
  virtual BOOL bNotifyRemoteButton(int pressed, int repeat);
  // User activity: the panel windows stay longer.
  virtual BOOL bNotifyExtendTimer();
  // The channel panel filled again from the settings.
  virtual BOOL bNotifyUpdateRemocon();
  virtual BOOL bNotifyRedrawWindow();
  // TRUE: the control bar shows its connect button; FALSE: the connect
  // dialog's button in its place.
  virtual BOOL bNotifyShowConnectBtn(bool show);
  // The heap records that the main frame receives are handed on as they
  // came: wParam is the record's address and is pointer-wide here, where the
  // system's 32-bit build passed it as an int; lParam is not used. Both take
  // the record over. The picture record (STLXPC_SETUP_PICTURE) goes to the
  // base station.
  virtual BOOL bNotifySetPictureCtrl(WPARAM record, LPARAM unused);
  // The quality dialog's result (STLXPC_PANEL_BITRATE) applied; TRUE.
  virtual BOOL bNotifySetBitrate(WPARAM record, LPARAM unused);
  // The measured rates while connected, else 0 and 0; TRUE.
  virtual BOOL bGetActualBitrate(DWORD& video, DWORD& audio);
  // The base station's video input while connected, else -1 and TRUE.
  virtual BOOL bGetVideoIn(int& input);
  virtual void vGetVersion(CString& version);
  virtual void vGetLastErrorInfo(CTlxPcCmnErrInfo& info);
  // The keyboard shortcuts of a pre-translated message: 1 taken, 0 not.
  virtual int nHotKeyEvent(MSG* msg);
  // The cursor hides while the mouse rests (the frame is maximised), or no
  // more.
  virtual void vStartCtrlMouse();
  virtual void vEndCtrlMouse();

  BOOL bIsMuting();
  // 4200 to 10000.
  long lGetVolume();
  // -1 none, 0 to 11 a channel entry, 12 and 13 the video inputs.
  int nGetChIndex();
  int nGetLastTvIndex();
  BOOL bSaveLastExecTime();
  BOOL bSetVerCurrentToReg(CString version);
  // The settings' aspect mode; -1 without a controller.
  int nGetAspect();
  // The window that hears the remote control's buttons.
  void vSetRemoconMain(HWND window);
  BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag);
  BOOL bCloseCapture(int* error);
  BOOL bStartCapture(int* error);
  BOOL bCancelCapture(int* error);
  // The Control key is down.
  BOOL bIsDownCtrlKey();

 private:
  CTlxPcPanelIf() = default;

  CTlxPcPanelThread* m_pThread = nullptr;
  CString m_strVersion;
};
