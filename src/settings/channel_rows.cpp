/*
 * Builds one list row from a plan entry. A single formatter, whose zero text is the no-channel
 * string, formats both numbers. Only nChNum decides whether the entry counts as used.
 */
#include "settings/channel_rows.h"

#include "settings/channel_number.h"

namespace tlx::settings {

ChannelRow ChannelRowOf(const STLXPC_SET_ONE_CH_INFO& entry, const ChannelRowStrings& strings) {
  const bool used = entry.nChNum != 0;
  ChannelNumberFormatter number(strings.noChannel);
  ChannelRow row;
  row.columns[0] = used ? strings.inUse : CString();
  number.vSetStored(entry.nChNum);
  row.columns[1] = number.strGetText();
  // A second number of 0 also shows the no-channel text.
  number.vSetStored(entry.nChNum2);
  row.columns[2] = number.strGetText();
  row.columns[3] = used ? entry.strLabel : strings.unused;
  row.checked = entry.nEnable != 0;
  return row;
}

}  // namespace tlx::settings
