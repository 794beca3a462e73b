// A channel slot as one registry text: "enabled:number:second:label".
#pragma once

#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_channel.h"

namespace tlx::settings {

// The slot's text; the enabled flag is written 1 or 0.
CString FormatChannelValue(const STLXPC_SET_ONE_CH_INFO& slot);
// Reads a non-empty text into `slot`: the enabled flag (any non-zero number
// is 1) and the two numbers from the first three ':'-separated tokens, the
// label from the rest of the text, so a label may hold ':'. A missing number
// reads 0 and a missing label is empty. An empty text leaves the slot as it
// is and gives false.
bool ParseChannelValue(const CString& text, STLXPC_SET_ONE_CH_INFO& slot);

}  // namespace tlx::settings
