// Where the control bar's controls go and what they show, without a window:
// the layout for a client width, the size grip's triangle and the volume
// slider's scale. Pure functions; the bar calls them and then only moves,
// shows and draws.
#pragma once

// Where each control of the bar lies (client x; y 0 unless said) and which
// of them show.
struct SCtrlBarLayout {
  // The left group: the connect button (or the connect dialog's button in
  // its place), remote, quality, sound channel (with a TV tuner only) and
  // settings.
  int connect;
  int remocon;
  int bitrate;
  bool multiSoundShown;
  int multiSound;
  int setting;
  // The right group, from the right edge.
  bool muteShown;
  bool volumeShown;  // volume down and volume up
  bool sliderShown;
  bool gripShown;
  int mute;
  int volumeDown;
  int slider;  // at y kCtrlBarSliderY
  int volumeUp;
  int grip;  // at y kCtrlBarGripY
};

inline constexpr int kCtrlBarHeight = 42;
inline constexpr int kCtrlBarSliderY = 16;
inline constexpr int kCtrlBarGripY = 28;
inline constexpr int kCtrlBarGripSize = 14;

// The layout of a bar `width` pixels wide: the left group ends at 303 with a
// TV tuner and at 245 without; volume down and up hide when they would reach
// into it (width - 53 below its end), mute too (width - 95); the slider shows
// only with the full right group (width - 271 at or after the end), and
// otherwise mute and volume down close up to volume up. The grip shows while
// the main window is not maximised.
SCtrlBarLayout CtrlBarLayout(int width, bool tuner, bool mainMaximised);

// Whether client point (x, y) lies on the size grip of a bar whose client
// area ends at `right` and `bottom`: the triangle of the bottom-right corner
// (a = x + 14 - right and b = bottom - y both in 0 to 14, a at least b).
bool bCtrlBarOnSizeGrip(int x, int y, int right, int bottom);

// The volume slider runs from 0 to 29 (10000); position p stands for the
// volume 4200 + 200 p. A volume between two positions takes the lower one.
inline constexpr int kCtrlBarSliderMax = 29;
inline constexpr int kCtrlBarSliderStart = 10;
int nCtrlBarSliderOfVolume(int volume);
