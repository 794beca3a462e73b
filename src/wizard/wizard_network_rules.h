// What the network and end pages decide without a window: page 61's check
// of the base stations found again, the addresses the pages open in the
// browser, and which input the final pages preview.
#pragma once

#include "mfc/cstring.h"
#include "wizard/base_list_model.h"
#include "wizard/wizard_info.h"

// The rows of a base-station list that carry the wizard's base id.
struct SWzdBaseRows {
  int nLastRow = -1;      // the last such row, -1 none
  CString strAddress;     // its address; empty without one
  int nReady = 0;         // how many show the set-up pattern with bit 6
};
SWzdBaseRows TlxPcWzdBaseRows(const BaseListModel& list, const CString& baseId);
// Page 61 is ready when exactly one row of the base counts.
inline bool TlxPcWzdPage61Ready(const SWzdBaseRows& rows) { return rows.nReady == 1; }

// The base station's wireless-network settings page at `address`.
CString TlxPcWzdWlanUrl(const CString& address);
// The base station's own web page: at the address found again, else at the
// record's.
CString TlxPcWzdBaseWebUrl(const CString& foundAddress, const CString& recordAddress);

// What the final pages preview: the input to select and the input whose
// channel label shows.
struct SWzdPreview {
  int nSelect = 0;
  int nLabel = 0;
  bool operator==(const SWzdPreview&) const = default;
};
// Video input 2 when its remote was set up, else video input 1 when a
// remote way was chosen, else the selected input, which the preview takes
// as channel 0 when the local area changed and it is not a video input.
SWzdPreview TlxPcWzdEndPreview(const STLXPC_WIZARD_INFO& info, int selectedInput);
