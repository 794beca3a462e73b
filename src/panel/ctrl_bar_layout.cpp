/*
 * Computes the control bar's layout, the size grip's hit test and the volume slider's position,
 * using only their arguments and constants and touching no window.
 */
#include "panel/ctrl_bar_layout.h"

#include <algorithm>

#include "panel/panel_rules.h"

SCtrlBarLayout CtrlBarLayout(int width, bool tuner, bool mainMaximised) {
  const int leftEnd = tuner ? 303 : 245;
  SCtrlBarLayout layout{};
  layout.connect = 14;
  layout.remocon = 72;
  layout.bitrate = 130;
  layout.multiSoundShown = tuner;
  layout.multiSound = 188;
  layout.setting = tuner ? 246 : 188;
  // Example: width 500, no tuner (left end 245): volume shows (447), mute shows (405), slider
  // hides (229); mute goes to 405, volume down to 447, volume up to 465 and the grip to 486.
  layout.volumeShown = width - 53 >= leftEnd;
  layout.muteShown = width - 95 >= leftEnd;
  layout.sliderShown = width - 271 >= leftEnd;
  layout.mute = layout.sliderShown ? width - 271 : width - 95;
  layout.volumeDown = layout.sliderShown ? width - 229 : width - 53;
  layout.slider = width - 215;
  layout.volumeUp = width - 35;
  layout.grip = width - kCtrlBarGripSize;
  layout.gripShown = !mainMaximised;
  return layout;
}

bool bCtrlBarOnSizeGrip(int x, int y, int right, int bottom) {
  const int a = x + kCtrlBarGripSize - right;
  const int b = bottom - y;
  // Example: right 100, bottom 42; point (95, 40) gives a 9 and b 2, so it is on the grip; point
  // (88, 30) gives a 2 and b 12, so it is not.
  return a >= 0 && a <= kCtrlBarGripSize && b >= 0 && b <= kCtrlBarGripSize && a >= b;
}

int nCtrlBarSliderOfVolume(int volume) {
  const int clamped = std::clamp(volume, kPanelVolumeMin, kPanelVolumeMax);
  return (clamped - kPanelVolumeMin) / kPanelVolumeStep;
}
