/*
 * Window-free rules for the remote pages. They map an input to its remote slot and notification
 * argument, decide page 07's skip offer, and preselect the maker and model. They also give each
 * input's choice slots, judge captured codes and capture statuses, and place the blink frame.
 */
#include "wizard/wizard_remote_rules.h"

#include <algorithm>

namespace {

constexpr int kStripWidth = 5;

}  // namespace

// Any input other than WZD_INPUT_2 maps to slot 0, the same slot as input 1.
int TlxPcWzdRemoconSlot(int input) { return input == WZD_INPUT_2 ? 2 : 0; }

int TlxPcWzdRemoconNotifyArg(int input) { return input == WZD_INPUT_2 ? 1 : 0; }

void TlxPcWzdReplaceRemoconIndex(int indices[BASESETINFO_REMOCON_MAX], int input, int allIndex) {
  // Only one entry is written. For example, input 2 with allIndex 7 turns {3,-1,-1,-1} into
  // {3,-1,7,-1}.
  indices[TlxPcWzdRemoconSlot(input)] = allIndex;
}

SWzdSkipOffer TlxPcWzdPage07Skip(const BASESETINFO& base) {
  // -1 means no remote, and only slots 0 and 2 are checked.
  if (base.nRemoconIndex[TlxPcWzdRemoconSlot(WZD_INPUT_1)] != -1 ||
      base.nRemoconIndex[TlxPcWzdRemoconSlot(WZD_INPUT_2)] != -1) {
    return {TRUE, 34026};
  }
  if (base.IsTVAvailable()) return {TRUE, 34027};
  return {};
}

int TlxPcWzdPositionOf(std::span<const int> ids, int id) {
  const auto found = std::find(ids.begin(), ids.end(), id);
  // A missing id and an id at position 0 both give 0.
  return found == ids.end() ? 0 : static_cast<int>(found - ids.begin());
}

int TlxPcWzdMakerToPreselect(int manualMaker, int currentMaker) {
  return manualMaker != WZD_CHOICE_NONE ? manualMaker : currentMaker;
}

SWzdModelPick TlxPcWzdModelToPreselect(int manualMaker, int keptModel, int currentMaker, int currentModel) {
  if (manualMaker == WZD_CHOICE_NONE) return {currentMaker, currentModel};
  // For example, manual maker 901 with no kept model and a current model of 5 gives {901, 5}.
  return {manualMaker, keptModel != WZD_CHOICE_NONE ? keptModel : currentModel};
}

SWzdChoiceSlots TlxPcWzdChoiceSlots(int input) {
  if (input == WZD_INPUT_2) {
    return {WZD_CHOICE_FOUND_MAKER2, WZD_CHOICE_FOUND_MODEL2, WZD_CHOICE_MANUAL_MAKER2, WZD_CHOICE_MANUAL_MODEL2};
  }
  return {WZD_CHOICE_FOUND_MAKER1, WZD_CHOICE_FOUND_MODEL1, WZD_CHOICE_MANUAL_MAKER1, WZD_CHOICE_MANUAL_MODEL1};
}

SWzdCodeOutcome TlxPcWzdCodeOutcome(int count, const std::vector<int>& result, const std::vector<int>& found) {
  if (count <= 0) return {true, false};
  // Vector equality compares length and order, so the same pairs in another order count as a
  // change and are stored.
  return {false, result != found};
}

SWzdCaptureStatus TlxPcWzdCaptureStatus(int status) {
  switch (status) {
    case 2:
    case 3:
      return {22264, false, false};
    case 4:
      return {0, true, true};
    case 5:
      return {0, false, true};
    default:
      return {};
  }
}

std::array<RECT, 4> TlxPcWzdFrameStrips(const RECT& list) {
  const int w = kStripWidth;
  // The strips lie just outside the list, and top and bottom extend 5 pixels past each side to
  // cover the corners. For example, a list of {10,20,110,70} gives a top strip of {5,15,115,20}
  // and a left strip of {5,20,10,70}.
  return {{{list.left - w, list.top - w, list.right + w, list.top},
           {list.left - w, list.bottom, list.right + w, list.bottom + w},
           {list.left - w, list.top, list.left, list.bottom},
           {list.right, list.top, list.right + w, list.bottom}}};
}
