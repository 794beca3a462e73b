// The name a registration gives the base station for this PC when the
// caller gives none: the user, an at sign and the computer, in ASCII.
#pragma once

#include "mfc/cstring.h"

namespace tlx::settings {

inline constexpr int kPcNameMax = 20;

// "user@computer" with every character of 128 and above dropped, then cut
// to kPcNameMax characters.
CString PcName(const CString& user, const CString& computer);
// PcName of the user and the computer this runs as; a name that cannot be
// read counts as empty.
CString PcNameOfThisComputer();

}  // namespace tlx::settings
