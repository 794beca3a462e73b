// The messages the player's libraries post or send to the application's main
// window (the main frame), with their numbers and parameters. The frame
// handles each one; the libraries find it as the main window of the
// application's thread.
#pragma once

#include "win32/messages.h"
#include "win32/types.h"

// (0, 0): the player closes; the frame saves its placement and closes itself.
inline constexpr UINT WM_TLXAPP_QUIT = WM_USER + 0x01;
// (0, 0): the frame lets the single-instance mutex go and closes; the close
// starts the program again.
inline constexpr UINT WM_TLXAPP_CLOSE = WM_USER + 0x02;
// (0, 0), posted by the frame to itself at the end of its start-up.
inline constexpr UINT WM_TLXAPP_STARTUP = WM_USER + 0x12;
// (0, 0): the player's context menu, at the cursor when it is over the frame.
inline constexpr UINT WM_TLXAPP_CONTEXTMENU = WM_USER + 0x04;
// Sent (0, 0) by a remote window as it closes: the frame hands itself to the
// remote control as the window its notices go to.
inline constexpr UINT WM_TLXAPP_SHOWREMOCON = WM_USER + 0x0C;
// (0, 0): the support page opens in the browser.
inline constexpr UINT WM_TLXAPP_OPENSUPPORT = WM_USER + 0x10;
// (1, 1) after a remote window sent a code, (1, 0) after a power-on code, and
// (0, 0) after their release.
inline constexpr UINT WM_TLXAPP_REMOTEBUTTON = WM_USER + 0x19;
// (0, 0): disconnect from the base station.
inline constexpr UINT WM_TLXAPP_DISCONNECT = WM_USER + 0x06;
// (0, index) selects a channel (0 to 11 TV, 12 and 13 the video inputs);
// (1, 0) the next channel, (2, 0) the previous one.
inline constexpr UINT WM_TLXAPP_SETCHINDEX = WM_USER + 0x07;
// Posted by the panel as it connects: (1, 0) once the stream was started, (4,
// 0) when its first picture is ready, (8, 0) once the connection stands.
inline constexpr UINT WM_TLXAPP_CONNECTED = WM_USER + 0x13;
// (0, 0): a connection attempt was cancelled or the connection is being
// stopped.
inline constexpr UINT WM_TLXAPP_DISCONNECTED = WM_USER + 0x14;
// (0, 0) plays the stored media file with a rebuilt graph; (1, 0) plays it
// again from its start.
inline constexpr UINT WM_TLXAPP_PLAYFILE = WM_USER + 0x1F;
// (0, 0): the frame's system menu, as on Alt+Space.
inline constexpr UINT WM_TLXAPP_SYSMENU = WM_USER + 0x03;
// (0, 0): connect to the base station.
inline constexpr UINT WM_TLXAPP_CONNECT = WM_USER + 0x05;
// (0, command): TLXAPP_VOLUME_UP, TLXAPP_VOLUME_DOWN, or TlxAppVolumeLevel(N)
// for the level of slider position N.
inline constexpr UINT WM_TLXAPP_SETVOLUME = WM_USER + 0x09;
inline constexpr LPARAM TLXAPP_VOLUME_UP = 1;
inline constexpr LPARAM TLXAPP_VOLUME_DOWN = 2;
// N * 65536 + 3, in the parameter's full width: no position wraps into
// another, and the panel refuses a position it does not have.
constexpr LPARAM TlxAppVolumeLevel(LPARAM position) { return position * 65536 + 3; }
// (0, 0): the sound muted, or on again.
inline constexpr UINT WM_TLXAPP_MUTE = WM_USER + 0x0A;
// (0, 0): the next sound channel.
inline constexpr UINT WM_TLXAPP_MULTISOUND = WM_USER + 0x0B;
// (0, 0): the quality dialog.
inline constexpr UINT WM_TLXAPP_BITRATE = WM_USER + 0x0D;
// (0, 0): the settings window.
inline constexpr UINT WM_TLXAPP_SETTING = WM_USER + 0x0E;
// (0, 0): the frame stays above other windows, or no more.
inline constexpr UINT WM_TLXAPP_TOPMOST = WM_USER + 0x0F;
// Sent by the wizard: (window, 0) puts the movie window into that window to
// show the picture there, (0, 0) gives it back to the view.
inline constexpr UINT WM_TLXAPP_SETMOVIEPARENT = WM_USER + 0x15;
// Sent by the wizard: (RECT*, SetWindowPos flags) places the movie window at
// the rectangle; (0, flags) makes it fill the view again.
inline constexpr UINT WM_TLXAPP_MOVEMOVIE = WM_USER + 0x16;
// (0, 0), posted every 3 seconds while the wizard is open.
inline constexpr UINT WM_TLXAPP_EXTENDTIMER = WM_USER + 0x1A;
// Sent by the wizard: (FALSE, 0) disables the movie window while the
// picture is shown inside the wizard, (TRUE, 0) enables it again.
inline constexpr UINT WM_TLXAPP_ENABLEMOVIE = WM_USER + 0x1B;
// Sent (0, 0) by the wizard as it finishes: the remote settings changed.
inline constexpr UINT WM_TLXAPP_UPDATEREMOCON = WM_USER + 0x1C;
// Sent (0, 0) once the wizard has closed: the frame paints its border and
// redraws itself and the panel windows.
inline constexpr UINT WM_TLXAPP_REDRAW = WM_USER + 0x1D;
// Posted by the infra-red capture that an external program opened: (length,
// bytes) a learned code, a copy the frame frees with
// RcnCaptureSession::FreePostedCode; (status, 0) the capture's status.
inline constexpr UINT WM_TLXAPP_CAPTUREDATA = WM_USER + 0x1E;
// (0, 0): the connect dialog is done; (5, 0): open it again.
inline constexpr UINT WM_TLXAPP_CONNECTDIALOG = WM_USER + 0x407;

// WM_SYSCOMMAND command, sent: the frame fits its window (or, maximised, the
// movie window) to the picture's aspect.
inline constexpr UINT SC_TLXAPP_FITASPECT = 0xF0F0;

// The dwData of every WM_COPYDATA command other programs send the frame, and
// of its replies and notices.
inline constexpr ULONG_PTR TLXAPP_COPYDATA_ID = 0x5021;

// The frame's child windows: the view fills its client area and holds the
// movie window.
inline constexpr UINT TLXAPP_IDW_VIEW = 0xE900;
inline constexpr UINT TLXAPP_IDW_MOVIE = 0xE901;

// The heap records that travel with main-frame messages. The sender allocates
// one with new, the receiver takes it over and frees it with delete; a record
// whose message is never delivered is freed by the post's disposer.

// (record, 0): a channel to show and tune without changing the selected
// index.
inline constexpr UINT WM_TLXAPP_SETCHNUMBER = WM_USER + 0x08;
class CTlxPcCmnWmNotifySetChNumber {
 public:
  static constexpr int kLabelLength = 64;  // with the terminating zero

  int m_nIndex = -1;          // -1, 0 to 11 a channel entry, 12 and 13 the inputs
  int m_nChNumber = 0;        // what is tuned; 0 or below tunes nothing
  int m_nSecondChNumber = 0;  // what the channel display shows
  WCHAR m_szLabel[kLabelLength] = {};  // all zero when there is none
};
static_assert(sizeof(CTlxPcCmnWmNotifySetChNumber) == 12 + 2 * CTlxPcCmnWmNotifySetChNumber::kLabelLength);

// (record, 0): the five picture values for the base station.
inline constexpr UINT WM_TLXAPP_SETPICTURECTRL = WM_USER + 0x17;
struct STLXPC_SETUP_PICTURE {
  int nBrightness;
  int nContrast;
  int nSaturation;
  int nHue;
  int nSharpness;
};
static_assert(sizeof(STLXPC_SETUP_PICTURE) == 5 * sizeof(int32_t));

// (record, 0): the quality dialog's result. The code's units digit is the
// step (1 to 6 a preset, 7 custom parameters), the digits above it the video
// bit rate.
inline constexpr UINT WM_TLXAPP_SETBITRATE = WM_USER + 0x18;
struct STLXPC_PANEL_BITRATE {
  int nCode;
  int nAutoBitrate;
  int nAudioBitrate;     // bit/s
  int nAudioSampleRate;  // Hz
  int nVideoWidth;
  int nVideoHeight;
  int nFrameRate;
  int nUseAvc;
};
static_assert(sizeof(STLXPC_PANEL_BITRATE) == 8 * sizeof(int32_t));
