/*
 * Maps aspect, colour-system and automatic-connection values to the index of the radio button they
 * check.
 */
#include "settings/page_radios.h"

namespace tlx::settings {

int AspectRadio(int aspect) { return aspect == 0 || aspect == 1 ? aspect : -1; }

int ColorSystemRadio(int colorSystem) {
  return colorSystem >= 1 && colorSystem <= TLXPC_SETUP_COLORSYSTEM_MAX ? colorSystem - 1 : -1;
}

bool ColorSystemShown(const STLXPC_SETUP_COLORSYSTEM_CONFIG& config, int colorSystem, int current) {
  const int radio = ColorSystemRadio(colorSystem);
  // Colour system 3 uses nSupported[2]; an unsupported system is still shown when it is the
  // current one.
  return radio >= 0 && (config.nSupported[radio] != 0 || colorSystem == current);
}

int AutoConnectRadio(int flag) { return flag != 0 ? 0 : 1; }

}  // namespace tlx::settings
