// The controls of the remote windows' dialog template 20845 by their ids, and
// its 209 x 511 client area.
#pragma once

namespace rcn_dlg {

inline constexpr int kTemplate = 20845;
inline constexpr int kWidth = 209;
inline constexpr int kHeight = 511;

inline constexpr int kCloseKey = 21481;
inline constexpr int kSwapKey = 21482;
// The two keys of a two-kind remote: the first switches the kind shown.
inline constexpr int kKindKey = 21483;
inline constexpr int kDubKey = 21484;
// The function row: four keys under the title.
inline constexpr int kFunctionKeys = 21485;
inline constexpr int kFunctionKeyCount = 4;
inline constexpr int kPowerKey = 21489;
inline constexpr int kTabs = 21490;
inline constexpr int kTabCount = 4;
// Twenty keys shown on every page, and twenty of the current page.
inline constexpr int kEveryPageKeys = 21494;
inline constexpr int kPageKeys = 21529;
inline constexpr int kPageKeyCount = 20;

// The keys that send a command while pressed.
inline constexpr bool bIsSendKey(int id) {
  return id == kKindKey || id == kDubKey || id == kPowerKey ||
         (id >= kFunctionKeys && id < kFunctionKeys + kFunctionKeyCount) ||
         (id >= kEveryPageKeys && id < kEveryPageKeys + kPageKeyCount) ||
         (id >= kPageKeys && id < kPageKeys + kPageKeyCount);
}
inline constexpr bool bIsTab(int id) { return id >= kTabs && id < kTabs + kTabCount; }
// The keys laid out from the kind's rows (function row and pages), whose
// captions the rows give.
inline constexpr bool bIsTableKey(int id) { return id >= kFunctionKeys && id != kPowerKey && !bIsTab(id); }

}  // namespace rcn_dlg
