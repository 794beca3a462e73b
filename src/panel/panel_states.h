// The panel controller's table: its 15 states by 24 events, each cell naming
// the handler that runs for that event in that state (or none), the results
// the facade's direct calls give, what entering each state shows, and the
// controller's thread messages. Data only; the controller
// (panel/panel_thread.h) runs it.
#pragma once

#include <cstdint>

#include "win32/types.h"

// State codes; "connected" is 0x100 to 0x112.
inline constexpr int PANEL_STATE_NONE = 0x000;           // before start-up
inline constexpr int PANEL_STATE_INITIAL = 0x001;        // created, streams not yet initialised
inline constexpr int PANEL_STATE_IDLE = 0x010;           // not connected
inline constexpr int PANEL_STATE_CONNECTING = 0x011;     // connect sequence running
inline constexpr int PANEL_STATE_DISCONNECTING = 0x012;  // connection attempt being cancelled
inline constexpr int PANEL_STATE_TV_SHOWN = 0x100;       // a TV channel, display and bar shown, hide timer running
inline constexpr int PANEL_STATE_TV_HIDDEN = 0x101;      // a TV channel, panel windows hidden
inline constexpr int PANEL_STATE_TV_PINNED = 0x102;      // a TV channel, all three panel windows shown
inline constexpr int PANEL_STATE_VIDEO_SHOWN = 0x110;    // a video input (index 12 or 13), display and bar shown
inline constexpr int PANEL_STATE_VIDEO_HIDDEN = 0x111;
inline constexpr int PANEL_STATE_VIDEO_PINNED = 0x112;
inline constexpr int PANEL_STATE_STOPPING = 0x200;       // the connection being stopped
inline constexpr int PANEL_STATE_RESTARTING = 0x201;     // the graph asked for a restart
inline constexpr int PANEL_STATE_CLEANUP = 0x210;        // streams cleaned up (shut-down)
inline constexpr int PANEL_STATE_FILEPLAY = 0x300;       // playing a local movie file

inline constexpr int kPanelStateCount = 15;
inline constexpr int kPanelEventCount = 24;

// The controller thread's messages; wParam and lParam as the events say.
inline constexpr UINT WM_TLXPANEL_INITIALIZE = 0x501;        // (user pointer, 0)
inline constexpr UINT WM_TLXPANEL_CLEANUP = 0x502;           // (user pointer, 0)
inline constexpr UINT WM_TLXPANEL_CONNECT = 0x503;           // (user pointer, 0)
inline constexpr UINT WM_TLXPANEL_CONNECTRESULT = 0x504;     // (1 playing / 0 failed, error id)
inline constexpr UINT WM_TLXPANEL_DISCONNECT = 0x505;        // (user pointer, 0)
inline constexpr UINT WM_TLXPANEL_DISCONNECTRESULT = 0x506;  // (1 stopped / 0 failed, error id)
inline constexpr UINT WM_TLXPANEL_SETCHINDEX = 0x507;        // (0 set / 1 next / 2 previous, index)
inline constexpr UINT WM_TLXPANEL_SETCHNUMBER = 0x508;       // (heap CTlxPcCmnWmNotifySetChNumber, 0)
inline constexpr UINT WM_TLXPANEL_SETVOLUME = 0x509;         // (0, volume command)
inline constexpr UINT WM_TLXPANEL_SETMULTISOUND = 0x50A;     // (0, 0)
inline constexpr UINT WM_TLXPANEL_SHOWPANEL = 0x50B;         // (0, 0)
inline constexpr UINT WM_TLXPANEL_SYSCOMMAND = 0x50C;        // (command, lParam of WM_SYSCOMMAND)
inline constexpr UINT WM_TLXPANEL_EXTENDTIMER = 0x50D;       // (0, 0)
inline constexpr UINT WM_TLXPANEL_HIDETIMER = 0x50E;         // (0, 0)
inline constexpr UINT WM_TLXPANEL_TVEVENT = 0x50F;           // (kind, value)
inline constexpr UINT WM_TLXPANEL_GRAPHRESTART = 0x510;      // (reason, 0)
inline constexpr UINT WM_TLXPANEL_SETPICTURECTRL = 0x511;    // (heap STLXPC_SETUP_PICTURE, 0)
inline constexpr UINT WM_TLXPANEL_REMOTEBUTTON = 0x513;      // (pressed, repeat): outside the table
// The controller's own, outside the table: the hide timer started again
// (cursor x, y) or killed, asked from the user-interface thread, and a marker
// that sets the event in lParam once everything posted before it is handled.
inline constexpr UINT WM_TLXPANEL_HIDETIMER_RESTART = 0x520;
inline constexpr UINT WM_TLXPANEL_HIDETIMER_KILL = 0x521;
inline constexpr UINT WM_TLXPANEL_MARKER = 0x522;

// Event columns that do not come as thread messages.
inline constexpr int kPanelColumnInit = 0;
inline constexpr int kPanelColumnQuit = 1;
inline constexpr int kPanelColumnConnect = 2;
inline constexpr int kPanelColumnDisconnect = 3;
inline constexpr int kPanelColumnStandby = 4;
inline constexpr int kPanelColumnNotify = 19;
inline constexpr int kPanelColumnPlayFile = 23;

// What a cell runs. The connection handlers (start-up to play file) belong to
// the connect sequence.
enum class ePanelHandler : uint8_t {
  kEmpty,
  kIgnore,
  kStartUp,
  kInitialize,
  kCleanup,
  kConnectRequest,
  kConnectSequence,
  kConnectResult,
  kCancel,
  kDisconnectRequest,
  kStop,
  kDisconnectResult,
  kStandby,
  kQuitPlaying,
  kQuitFilePlay,
  kPlayFile,
  kStopFilePlay,
  kNotifyConnecting,
  kNotifyStopping,
  kQuitNotConnected,
  kQuitConnecting,
  kQuitStopping,
  kVolume,
  kVolumeExtend,
  kVolumeShow,
  kSoundExtend,
  kSoundShow,
  kShowTwo,
  kShowThree,
  kHidePanels,
  kExtend,
  kTimerExpired,
  kIndexTvShown,
  kIndexTvHidden,
  kIndexTvPinned,
  kIndexVideoShown,
  kIndexVideoHidden,
  kIndexVideoPinned,
  kNumberHiding,
  kNumberHidingPinned,
  kNumberHidden,
  kSysCommandTv,
  kSysCommandVideo,
  kTvStatus,
  kRestart,
  kPicture,
  kCount
};

// The row of a state code, -1 for a code outside the table.
int nPanelStateRow(int code);
// The code of a row (0 to 14).
int nPanelStateCode(int row);
// The handler of a cell (row 0 to 14, column 0 to 23).
ePanelHandler ePanelCell(int row, int column);
// The column of a thread message, -1 for a message outside the table.
int nPanelColumnOfMessage(UINT message);
// A state code from 0x100 to 0x112.
bool bPanelConnected(int code);
// A video-input index (12 or 13).
inline bool bPanelVideoIndex(int index) { return index == 12 || index == 13; }

// What a facade call (columns 0 to 4 and 23) answers: with an empty cell its
// `emptyResult`, writing (1, 6, `emptyLine`, 1) when that is FALSE; with a
// filled cell the handler's result, or TRUE when `filledTrue`.
struct SPanelFacadeResult {
  BOOL emptyResult;
  int emptyLine;
  bool filledTrue;
};
SPanelFacadeResult PanelFacadeResult(int column);

// What entering a state does to the control bar and the channel display.
// Every switch is kOff, kOn or kKeep; the remote button may follow the
// channel index (on for the video inputs) and the sound-channel button the
// TV status (on while it is non-zero).
enum class ePanelSwitch : int8_t { kKeep = -1, kOff = 0, kOn = 1, kByIndex = 2, kByTvStatus = 3 };
struct SPanelStateEntry {
  ePanelSwitch look;        // the connect button's look: kOn connected, kOff not
  ePanelSwitch connect;     // 21562
  ePanelSwitch remocon;     // 21575
  ePanelSwitch setting;     // 21549
  ePanelSwitch bitrate;     // 21574
  ePanelSwitch multiSound;  // 21572
  ePanelSwitch volume;      // 21573, 21581, 21583
  ePanelSwitch connectDlg;  // 11431
  ePanelSwitch reception;   // the channel display's reception indicator
  ePanelSwitch tunerClear;  // kOn: the tuner status becomes 0
  ePanelSwitch screenSaver; // kOn allowed again, kOff suppressed
  bool filePlay;            // 0x300's further effects
};
const SPanelStateEntry& PanelStateEntry(int row);
