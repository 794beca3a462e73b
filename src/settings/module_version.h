// The player's version as four numbers (major, minor, build, revision), set
// by the build, and its text form "%d.%d.%d.%d" as the settings keep it.
#pragma once

#include <array>

#include "mfc/cstring.h"

namespace tlx::settings {

using ModuleVersion = std::array<int, 4>;

// The version this library was built as.
ModuleVersion CurrentModuleVersion();

CString FormatModuleVersion(const ModuleVersion& version);
// The installed version as the settings show it: the one the player
// recorded at start-up, or this build's when none is recorded.
CString ShownVersion(const CString& recorded);
// Reads four decimal numbers separated by '.', each as "%d" reads it
// (leading blanks, a sign, the digits, clamped to the int range); what
// follows the fourth is not looked at. False when the text does not begin
// with four such numbers.
bool ParseModuleVersion(const CString& text, ModuleVersion& version);

}  // namespace tlx::settings
