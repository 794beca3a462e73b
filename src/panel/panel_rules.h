// What the panel controller decides without touching anything: the channel
// arithmetic, the volume commands, the values loaded from the settings, how
// a quality result applies, what a measured line speed asks of the stream,
// what a failed connection shows and where the remote window goes. Pure
// functions.
#pragma once

#include "common/tlx_pc_cmn_app_messages.h"
#include "win32/messages.h"
#include "win32/rect.h"

// --- Channels ---

// The channel index and the last TV index (the last index that was not a
// video input) after a channel command: type 0 selects `value` (any number),
// 1 the next and 2 the previous entry of a list of `count`, wrapping round;
// next and previous change nothing while a video input is selected or the
// list is empty.
struct SPanelChannelStep {
  int index;
  int lastTvIndex;
};
SPanelChannelStep PanelNewChannelIndex(int index, int lastTvIndex, int type, int value, int count);

// --- Volume ---

inline constexpr int kPanelVolumeMin = 4200;
inline constexpr int kPanelVolumeMax = 10000;
inline constexpr int kPanelVolumeStep = 200;

// A volume command (its low byte): 0 toggles the mute, 1 up (unmuting only
// while muted), 2 down (the level alone changes while muted), 3 the level of
// slider position N = command >> 16 (0 to 29; others are ignored), unmuting
// first; anything else does nothing.
enum class ePanelVolumeAction { kNone, kToggleMute, kUnmute, kLevel, kUnmuteThenLevel };
struct SPanelVolumeStep {
  ePanelVolumeAction action;
  int level;  // for kLevel and kUnmuteThenLevel
};
SPanelVolumeStep PanelVolumeCommand(int command, int volume, bool muted);

// A stored volume outside 4200 to 10000 or off its 200 steps loads as 10000;
// a stored channel outside -1 to 13 loads as -1.
int nPanelLoadedVolume(int stored);
int nPanelLoadedChannel(int stored);

// --- Quality ---

// A bit-rate code's units digit is its step: 1 to 6 a preset, 7 custom
// parameters.
inline constexpr int kPanelCustomStep = 7;
inline bool bPanelCustomCode(int code) { return code % 10 == kPanelCustomStep; }

// The stream values of the last run as the settings give them, each checked
// against its range: a bit-rate code whose step is not 1 to 7 or whose rate
// is not 0 to 3000 kbit/s, an audio sample rate outside 0 to 48000 Hz, an
// audio bit rate outside 0 to 256000 bit/s, a frame rate outside 0 to 30, or
// a picture size outside 0 x 0 to 720 x 288 counts as missing and takes its
// value of `defaults` (a size its width and height together). The flags stay
// as they are.
STLXPC_PANEL_BITRATE PanelLoadedQuality(const STLXPC_PANEL_BITRATE& stored, const STLXPC_PANEL_BITRATE& defaults);

// How a quality result applies against the values in use: every value but
// the code equal and the code's kind (custom or not) kept, so at most the
// preset changed: kCodeOnly when the code changed with automatic bit rate
// off, else kNothing; anything more: kAll.
enum class ePanelQualityApply { kNothing, kCodeOnly, kAll };
ePanelQualityApply PanelQualityApply(const STLXPC_PANEL_BITRATE& current, const STLXPC_PANEL_BITRATE& result);

// The stream parameters of a connection with automatic bit rate after the
// line speed was measured at `kbps` (0 when the measurement failed): the
// code's step h (its units digit) stays and its rate becomes 500 up to 2000
// kbit/s, 1000 up to 10000 and 3000 above; unless h is 7 (custom) the audio
// and picture values follow the rate (sample rate, audio bit rate, and a
// width and height of 640 x 240 above 10000 kbit/s, else 0 x 0 for the base
// station's own; frame rate 0).
STLXPC_PANEL_BITRATE PanelSpeedQuality(const STLXPC_PANEL_BITRATE& quality, unsigned kbps);

// --- A failed connection ---

// What the connect request shows when the busy dialog's connection failed,
// by the stream's change-state error `changeStateError` and the controller's
// error id: a message, with the controller's error record or without, or the
// automatic registration (the base station asks to be registered again).
// A negative error (a refused state change) reads as one above 12.
struct SPanelConnectFailure {
  bool registerAuto;
  UINT message;
  bool withRecord;
};
SPanelConnectFailure PanelConnectFailure(int changeStateError, int errorId);

// --- The remote window ---

inline constexpr int kPanelRemoconWidth = 209;
inline constexpr int kPanelRemoconHeight = 511;

// Where the remote window shows: the position the remote control reports
// unless both coordinates are -1, else the remembered one unless it is
// (-1, -1), else beside the main window's right edge (or against the
// screen's right edge when it would not fit) at its top; then kept on a
// screen of `screenWidth` x `screenHeight`.
POINT PanelRemoconWindowPoint(POINT reported, POINT remembered, const RECT& mainWindow, int screenWidth,
                              int screenHeight);
