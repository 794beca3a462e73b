// The TV channel-entry window's controls (dialog template 20859): its
// thirteen keys and two step keys with their places, images and captions,
// and where it paints its texts. The images and captions are the region's;
// the keys are the remote windows' own key families.
#pragma once

#include "win32/messages.h"
#include "win32/rect.h"
#include "win32/types.h"

namespace rcn_tv {

inline constexpr int kTemplate = 20859;
inline constexpr int kWidth = 209;
inline constexpr int kHeight = 511;

inline constexpr int kEnterKey = 21514;
inline constexpr int kPreviousKey = 21515;
inline constexpr int kDownKey = 21516;
inline constexpr int kZeroKey = 21517;
inline constexpr int kOneKey = 21518;  // to 21526, the digits 1 to 9
inline constexpr int kCloseKey = 21527;
inline constexpr int kUpKey = 21528;

// A key: its control, the key code it stands for (-1 for the close key),
// where it stands and its images and caption (-1 none).
struct KeyRow {
  int control;
  int keyCode;
  int x;
  int y;
  int normalImage;
  int pressedImage;
  int captionId;
};
inline constexpr int kKeyRows = 13;
extern const KeyRow kKeyTable[kKeyRows];

// A step key: a send key whose command identifier names its direction
// (1 up, 0 down).
struct StepRow {
  int control;
  int commandId;
  int direction;
  int x;
  int y;
  int normalImage;
  int pressedImage;
  int captionId;
};
inline constexpr int kStepRows = 2;
extern const StepRow kStepTable[kStepRows];

// What the window paints: the face, the title at (8, 12) and the hint
// centred on x 104 at y 418 (both string ids), and the three digits centred
// on x 90, 104 and 118 at y 112.
inline constexpr UINT kFaceBitmap = 20546;
inline constexpr UINT kTitleId = 21207;
inline constexpr UINT kHintId = 21146;
inline constexpr POINT kTitleAt = {8, 12};
inline constexpr int kTitleHeight = 14;
inline constexpr POINT kHintAt = {104, 418};
inline constexpr int kHintHeight = 10;
inline constexpr int kDigitX[3] = {90, 104, 118};
inline constexpr int kDigitY = 112;
inline constexpr int kDigitHeight = 20;
inline constexpr RECT kDigitArea = {76, 112, 132, 132};

}  // namespace rcn_tv
