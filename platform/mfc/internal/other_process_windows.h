// Internal: what a process may ask about a window of another process through
// that window's copy-data endpoint, and the asking side's handles.
#pragma once

#include "win32/types.h"

namespace tlx::mfc {

// Request numbers of the copy-data transport, and their values.
inline constexpr UINT kWindowRequestIsIconic = 1;  // value 0; answers IsIconic
inline constexpr UINT kWindowRequestShow = 2;      // value the ShowWindow command
inline constexpr UINT kWindowRequestActivate = 3;  // value 0; activates and raises

// For a handle of FindWindowOfOtherProcess: puts the request to the window's
// process and sets *answer to its result (0 when it could not be put); true.
// false for any other handle, which this leaves alone.
bool OtherProcessRequest(HWND hwnd, UINT request, LPARAM value, LRESULT* answer);

}  // namespace tlx::mfc
