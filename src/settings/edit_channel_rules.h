// What the channel edit dialog decides, apart from its window: how the
// station list and the label edit look after a station choice, and whether
// OK may end the dialog.
#pragma once

#include <functional>
#include <optional>

#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_channel.h"
#include "win32/types.h"

namespace tlx::settings {

// Shows message `id` with `style` and gives the button pressed.
using SetUpMessageBox = std::function<int(UINT id, UINT style)>;

// The station list's selection (also the configuration's station index)
// and the label edit after a station state.
struct StationLook {
  enum class Text {
    kEmpty,        // the edit is emptied
    kEntryLabel,   // it shows the entry's label
    kStationName,  // it shows the name of the selected station
    kKept,         // it keeps its text
  };
  int selection = -1;
  bool editEnabled = false;
  Text text = Text::kKept;

  bool operator==(const StationLook&) const = default;
};

// The station state for an entry with `channelNumber` whose configuration
// names station `stationIndex`. `choice` is the list's selection when the
// user chose a station (none when the dialog opens). With a channel the
// choice is taken: station 0 (the free label) opens the edit empty, no
// station opens it with the entry's label, and any other station shows its
// name in the disabled edit. Without a channel a choice is refused with
// message 20894 and the selection goes back; the edit is open and empty for
// station 0 and disabled otherwise.
StationLook StationStateOf(int channelNumber, int stationIndex, std::optional<int> choice,
                           const SetUpMessageBox& messageBox);

// OK: an entry with a channel, or one that was empty when the dialog
// opened, takes the edit's text as its label. An entry whose channel was
// cleared asks message 20893 first: on OK its numbers become 0 and its label
// empty, on any other answer the dialog stays open (false) and the entry is
// as it was.
bool EditChannelOk(STLXPC_SET_ONE_CH_INFO& entry, const CString& editText, bool emptyWhenOpened,
                   const SetUpMessageBox& messageBox);

}  // namespace tlx::settings
