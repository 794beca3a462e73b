// The channel list page's row of one plan entry: the in-use mark, the
// channel number, the second number, the station and the row's check state.
#pragma once

#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_channel.h"

namespace tlx::settings {

// The texts a row takes from the region's strings.
struct ChannelRowStrings {
  CString inUse;      // the mark of an entry with a channel
  CString noChannel;  // the number 0
  CString unused;     // the station of an entry without a channel
};

struct ChannelRow {
  CString columns[4];
  bool checked = false;  // the entry is enabled
};

// Column 0 the in-use mark for an entry with a channel, else empty; columns
// 1 and 2 the channel and second numbers as channel-number texts; column 3
// the label for an entry with a channel, else the unused text.
ChannelRow ChannelRowOf(const STLXPC_SET_ONE_CH_INFO& entry, const ChannelRowStrings& strings);

}  // namespace tlx::settings
