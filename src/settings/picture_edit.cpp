/*
 * Decides which picture controls are enabled from the connection and the setup configuration, and
 * edits the page's five picture values through an int array the page lends it. A scroll or a step
 * writes one value, and Default writes all five from the settings model. After each change the
 * preview callback is called once with all five values, packed positionally from brightness to
 * sharpness.
 */
#include "settings/picture_edit.h"

#include <algorithm>

#include "mfc/controls.h"
#include "settings/tlx_pc_setup_data_manager.h"

namespace tlx::settings {

PictureEnables PictureControlEnables(bool connected, const STLXPC_SETUP_PICTURE_CONFIG* config) {
  PictureEnables enables;
  if (!connected || config == nullptr || config->nAvailable == 0) return enables;
  bool any = false;
  for (int i = 0; i < kPictureValueCount; ++i) {
    enables.value[i] = config->nEnable[i] != 0;
    any = any || enables.value[i];
  }
  // When every value is flagged off, Default stays off too: the result is the empty one, not one
  // with only defaults set.
  if (!any) return PictureEnables();
  enables.defaults = true;
  return enables;
}

void PictureEdit::vGetRange(int index, int& minimum, int& maximum) {
  // The settings model numbers the values from 1, so index 0 (brightness) is asked for as 1 and
  // index 4 (sharpness) as 5.
  CTlxPcSetUpDataManager::vGetPictureMinAndMaxVal(index + 1, minimum, maximum);
}

bool PictureEdit::bScroll(int index, UINT code, int position) {
  // SB_ENDSCROLL is ignored and previews nothing; any other code stores the position as given,
  // with no clamping.
  if (values_ == nullptr || index < 0 || index >= kPictureValueCount || code == SB_ENDSCROLL) return false;
  values_[index] = position;
  vPreview();
  return true;
}

int PictureEdit::nStep(int index, int position, int delta) {
  if (values_ == nullptr || index < 0 || index >= kPictureValueCount) return position;
  int minimum = 0;
  int maximum = 0;
  vGetRange(index, minimum, maximum);
  // For example, position 48 with delta +5 in a range of 0 to 50 gives 50, not 53; with delta -60
  // it gives 0.
  const int next = std::clamp(position + delta, minimum, maximum);
  values_[index] = next;
  vPreview();
  return next;
}

void PictureEdit::vDefault() {
  if (values_ == nullptr) return;
  STLXPC_SETUP_PICTURE defaults{};
  CTlxPcSetUpDataManager::vGetPictureDefaultVal(defaults);
  values_[0] = defaults.nBrightness;
  values_[1] = defaults.nContrast;
  values_[2] = defaults.nSaturation;
  values_[3] = defaults.nHue;
  values_[4] = defaults.nSharpness;
  vPreview();
}

void PictureEdit::vPreview() const {
  // With no preview callback the values still change, but nothing is shown.
  if (preview_) preview_(STLXPC_SETUP_PICTURE{values_[0], values_[1], values_[2], values_[3], values_[4]});
}

}  // namespace tlx::settings
