// Numbers in the settings' texts (registry texts, the connection history,
// port texts, table columns), read as _wtoi reads them, and lists of them.
#pragma once

#include "mfc/cstring.h"
#include "win32/types.h"

namespace tlx::settings {

// Reads the number at the start of `text`: leading blanks, an optional sign,
// then the decimal digits up to the first other character. A value beyond
// the int range is clamped to it. Gives the position after the digits and
// the value, or null and 0 when there are no digits (also for a null text).
const WCHAR* ScanWideInt(const WCHAR* text, int* value);

// The number at the start of `text` as ScanWideInt reads it; 0 when there
// is none.
int WideToInt(const WCHAR* text);

// Reads up to `count` numbers separated by ':' ("%i:%i:..." as the settings
// write them), each as ScanWideInt reads it, into the leading values; stops
// at the first that is missing or not followed by ':'. The values not read
// stay as they are. Gives how many were read.
int ScanWideIntList(const WCHAR* text, int* values, int count);
// The numbers as "%i:%i:...".
CString FormatWideIntList(const int* values, int count);

}  // namespace tlx::settings
