// What the picture page decides apart from its window: which of its
// controls the user may move, where a slider or a step takes a value, and
// the defaults. Every change is handed to a preview at once, with all five
// values.
#pragma once

#include <functional>

#include "common/tlx_pc_cmn_app_messages.h"
#include "settings/tlx_pc_setup_params.h"

namespace tlx::settings {

// Brightness, contrast, saturation, hue, sharpness.
inline constexpr int kPictureValueCount = BASESETINFO_PICTURE_MAX;

// Which controls are enabled: each value's slider with its two step
// buttons, and the Default button.
struct PictureEnables {
  bool value[kPictureValueCount] = {};
  bool defaults = false;

  bool operator==(const PictureEnables&) const = default;
};

// Nothing while the player is not connected or the configuration is
// missing, unsupported or has no adjustable value; otherwise each value as
// its adjustable flag says, and Default.
PictureEnables PictureControlEnables(bool connected, const STLXPC_SETUP_PICTURE_CONFIG* config);

class PictureEdit {
 public:
  using Preview = std::function<void(const STLXPC_SETUP_PICTURE& picture)>;

  explicit PictureEdit(Preview preview) : preview_(std::move(preview)) {}

  // The five values the page edits (null: none).
  void vSetValues(int* values) { values_ = values; }
  int* pGetValues() const { return values_; }

  // The range of value `index` (0 brightness to 4 sharpness), as the
  // settings model gives it.
  static void vGetRange(int index, int& minimum, int& maximum);

  // A slider of value `index` scrolled with `code` to `position`: every
  // code but the end of a scroll takes the position and previews. Whether
  // it did.
  bool bScroll(int index, UINT code, int position);
  // A step button: `position` plus `delta`, held within the range, becomes
  // the value, which is previewed; the new position.
  int nStep(int index, int position, int delta);
  // The default values, previewed once.
  void vDefault();

 private:
  void vPreview() const;

  Preview preview_;
  int* values_ = nullptr;
};

}  // namespace tlx::settings
