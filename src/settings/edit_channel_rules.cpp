/*
 * Decides how the channel edit dialog's station list and label edit look, and whether OK may close
 * it. Messages go through a callback, so no window is needed.
 */
#include "settings/edit_channel_rules.h"

#include "mfc/message_ids.h"
#include "settings/setup_resource_ids.h"

namespace tlx::settings {

namespace {

// Station index 0 is the free-label station, whose label the user types.
constexpr int kFreeLabelStation = 0;

}  // namespace

StationLook StationStateOf(int channelNumber, int stationIndex, std::optional<int> choice,
                           const SetUpMessageBox& messageBox) {
  StationLook look;
  if (channelNumber != 0) {
    // A user choice overrides the configured station. For example, when the dialog opens with
    // station 3, the selection is 3 and the station's name shows in the disabled edit.
    look.selection = choice.value_or(stationIndex);
    if (look.selection == kFreeLabelStation) {
      look.editEnabled = true;
      look.text = StationLook::Text::kEmpty;
    } else if (look.selection < 0) {
      look.editEnabled = true;
      look.text = StationLook::Text::kEntryLabel;
    } else {
      look.text = StationLook::Text::kStationName;
    }
    return look;
  }
  // The refusal message appears only for a user choice, never when the dialog opens.
  if (choice.has_value()) messageBox(kSetChannelFirstMessageId, kSetChannelFirstMessageStyle);
  look.selection = stationIndex;
  look.editEnabled = stationIndex == kFreeLabelStation;
  look.text = look.editEnabled ? StationLook::Text::kEmpty : StationLook::Text::kKept;
  return look;
}

bool EditChannelOk(STLXPC_SET_ONE_CH_INFO& entry, const CString& editText, bool emptyWhenOpened,
                   const SetUpMessageBox& messageBox) {
  if (entry.nChNum != 0 || emptyWhenOpened) {
    entry.strLabel = editText;
    return true;
  }
  // Any answer other than IDOK returns before the entry is touched.
  if (messageBox(kClearChannelMessageId, kClearChannelMessageStyle) != IDOK) return false;
  entry.nChNum = 0;
  entry.nChNum2 = 0;
  entry.strLabel.Empty();
  return true;
}

}  // namespace tlx::settings
