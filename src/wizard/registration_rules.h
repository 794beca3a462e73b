// What the registration pages (05, automatic; 33, with a registration-info
// file) decide without a window: what the search in registration mode came
// to, and when two history entries are one base station.
#pragma once

#include "mfc/cstring.h"
#include "win32/types.h"

// Messages only these pages show.
inline constexpr UINT IDS_WZD_NO_BASE_IN_REGIST_MODE = 22254;
inline constexpr UINT IDS_WZD_SEVERAL_IN_REGIST_MODE = 22255;
inline constexpr UINT IDS_WZD_HISTORY_FULL = 22258;
inline constexpr UINT IDS_WZD_BAD_REGIST_FILE = 22313;
// The settings' message for an entry left empty.
inline constexpr UINT IDS_WZD_EMPTY_ENTRY = 20932;

// What page 05 does once the wait for a base station in registration mode
// has ended.
enum class EWzdSearchOutcome {
  kStop,      // the wait was cancelled (or could not be shown)
  kNone,      // 22254
  kConnect,   // exactly one: connect to it
  kSeveral,   // 22255, and the list is emptied
};
// `waitResult`: what the wait dialog's modal run answered (IDOK, IDCANCEL
// or -1 when it could not be made); `inRegistMode`: the rows in
// registration mode counted after it.
EWzdSearchOutcome TlxPcWzdSearchOutcome(INT_PTR waitResult, int inRegistMode);

// Whether two history entries are one base station: the same address
// (exact text) and the same port (as numbers; a port that is no number is
// one with no other).
BOOL TlxPcWzdSameBaseStation(const CString& address1, const CString& port1, const CString& address2,
                             const CString& port2);

