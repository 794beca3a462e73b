// Numbers in the settings' texts (registry texts, the connection history,
// port texts, table columns), read as _wtoi reads them.
#pragma once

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

}  // namespace tlx::settings
