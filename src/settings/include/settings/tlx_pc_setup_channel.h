// The channel plan of a base station's tuner line: twelve slots, each a
// channel number with its second number and label, and the label of the local
// area the plan was taken from. The record of a base station, the settings
// and the region's TV channel tables all hold plans of this shape.
#pragma once

#include "mfc/cstring.h"

inline constexpr int TLXPC_SETUP_CH_MAX = 12;

// One slot of a plan.
struct tag_STLXPC_SET_ONE_CH_INFO {
  int nEnable = 0;   // 1 when the slot is offered for selection
  int nChNum = 0;    // channel number; 0 is an empty slot
  int nChNum2 = 0;   // second channel number
  CString strLabel;  // the station's label

  bool operator==(const tag_STLXPC_SET_ONE_CH_INFO&) const = default;
};
using STLXPC_SET_ONE_CH_INFO = tag_STLXPC_SET_ONE_CH_INFO;

// A whole plan.
struct STLXPC_SETUP_AUTO_CHANNEL {
  CString strLocalLabel;  // the local area the plan was chosen by; empty when none
  STLXPC_SET_ONE_CH_INFO stChannel[TLXPC_SETUP_CH_MAX];

  bool operator==(const STLXPC_SETUP_AUTO_CHANNEL&) const = default;
};
