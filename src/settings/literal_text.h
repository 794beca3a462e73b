// A text shown in a static or a button as it is written: every "&" doubled,
// so none of them marks the next letter as the control's mnemonic.
#pragma once

#include "mfc/cstring.h"

namespace tlx::settings {

CString LiteralText(const CString& text);

}  // namespace tlx::settings
