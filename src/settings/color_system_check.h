// The check before the settings window's OK and Apply: changing the colour
// system of the input being watched interrupts the picture, so while the
// player is connected the user confirms it first, once per input and window.
#pragma once

#include <functional>

namespace tlx::settings {

// One input's colour system: whether it counts as changed already in this
// window, and its value in the current and in the edited settings.
struct ColorSystemState {
  int changedFlag = 0;
  int current = 0;
  int edited = 0;
};

// True when the flag is 0 and the two values differ.
bool CheckChangeState(const ColorSystemState& state);

// The check for the inputs TV, video 1 and video 2 (in that order) when the
// selected input is of `sourceType` (1 TV, 2 video 1, 3 video 2; any other
// passes at once). When that input's colour system changed and the player
// is connected, `confirm` is asked and any answer but IDOK stops the check.
// When it goes on, each input whose colour system changed gets its flag
// set. Gives whether OK or Apply may go on.
bool CheckColorSystems(int sourceType, bool connected, ColorSystemState (&inputs)[3],
                       const std::function<int()>& confirm);

}  // namespace tlx::settings
