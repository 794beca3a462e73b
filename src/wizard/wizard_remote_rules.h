// What the remote set-up pages and the remote search page decide without a
// window: which of the four remote indices a video input's choice replaces,
// what page 07 offers, which maker and model the lists preselect, what a
// captured code or a capture status leads to, and where the search page's
// blinking frame goes.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "settings/tlx_pc_setup_base_set_info.h"
#include "win32/rect.h"
#include "win32/types.h"
#include "wizard/wizard_info.h"

// The video inputs the remote pages set up.
inline constexpr int WZD_INPUT_1 = 1;
inline constexpr int WZD_INPUT_2 = 2;

// The place of the input's remote in the four remote indices (device 1 of
// input 1 first, device 1 of input 2 third); the other two never change.
int TlxPcWzdRemoconSlot(int input);
// What the base station's notification of the input's remote takes: 0 for
// input 1, 1 for input 2.
int TlxPcWzdRemoconNotifyArg(int input);
// The four indices with the input's replaced by `allIndex`.
void TlxPcWzdReplaceRemoconIndex(int indices[BASESETINFO_REMOCON_MAX], int input, int allIndex);

// Page 07's second choice (skip the remote set-up) and the text under it:
// offered with 34026 when the base station already has a remote for device
// 1 of either input, else with 34027 when it has a TV tuner, else neither.
struct SWzdSkipOffer {
  BOOL bShowSecond = FALSE;
  UINT nSlotText = 0;  // 0: the slot is hidden
  bool operator==(const SWzdSkipOffer&) const = default;
};
SWzdSkipOffer TlxPcWzdPage07Skip(const BASESETINFO& base);

// The position of `id` in a list of ids; 0 when it is not there.
int TlxPcWzdPositionOf(std::span<const int> ids, int id);

// The maker the maker list preselects: the record's manual maker unless
// WZD_CHOICE_NONE, else the maker of the input's current remote
// (`currentMaker`, WZD_CHOICE_NONE when it has none).
int TlxPcWzdMakerToPreselect(int manualMaker, int currentMaker);

// The maker whose models the model list shows and the model it preselects.
struct SWzdModelPick {
  int nMaker = WZD_CHOICE_NONE;
  int nModel = WZD_CHOICE_NONE;
  bool operator==(const SWzdModelPick&) const = default;
};
// Without a manual maker both come from the input's current remote;
// otherwise the maker is the manual one and the model the kept one (a model
// id), or without one the current remote's model.
SWzdModelPick TlxPcWzdModelToPreselect(int manualMaker, int keptModel, int currentMaker, int currentModel);

// The record's choice slots of an input.
struct SWzdChoiceSlots {
  EWzdRemoconChoice eFoundMaker;
  EWzdRemoconChoice eFoundModel;
  EWzdRemoconChoice eManualMaker;
  EWzdRemoconChoice eManualModel;
};
SWzdChoiceSlots TlxPcWzdChoiceSlots(int input);

// What a captured code does to the search: the finder's count and result
// against the found list. Nothing found shows the not-found message and
// leaves the list; a result that differs from the found list replaces it
// and the code is stored; the found frame blinks whenever something was
// found.
struct SWzdCodeOutcome {
  bool bNotFound = false;
  bool bStore = false;
  bool operator==(const SWzdCodeOutcome&) const = default;
};
SWzdCodeOutcome TlxPcWzdCodeOutcome(int count, const std::vector<int>& result, const std::vector<int>& found);

// What a capture status shows and whether capture starts again: 2 and 3
// the message 22264 without a restart, 4 the error frame and a restart, 5 a
// quiet restart; others nothing.
struct SWzdCaptureStatus {
  UINT nMessage = 0;
  bool bBlinkError = false;
  bool bRestart = false;
  bool operator==(const SWzdCaptureStatus&) const = default;
};
SWzdCaptureStatus TlxPcWzdCaptureStatus(int status);

// The four strips of the frame around the result list (top, bottom, left,
// right), 5 pixels wide, from the list's rectangle in page coordinates.
std::array<RECT, 4> TlxPcWzdFrameStrips(const RECT& list);
