// Which radio button of a settings page a value checks: the aspect pairs,
// the colour systems and automatic connection. -1 leaves the buttons as
// they are.
#pragma once

#include "settings/tlx_pc_setup_params.h"

namespace tlx::settings {

// Aspect 0 (4:3) the first button of its pair, 1 (16:9) the second; any
// other value neither.
int AspectRadio(int aspect);

// Colour system 1 to 7 its button (0 to 6); any other value none.
int ColorSystemRadio(int colorSystem);
// Whether the button of colour system 1 to 7 is shown: the configuration
// supports it, or it is the input's current colour system, which the page
// always shows chosen (the region's default stays current until the user
// chooses, also where the base station does not list it).
bool ColorSystemShown(const STLXPC_SETUP_COLORSYSTEM_CONFIG& config, int colorSystem, int current);

// Automatic connection: a flag other than 0 checks "on" (0), 0 "off" (1).
int AutoConnectRadio(int flag);

}  // namespace tlx::settings
