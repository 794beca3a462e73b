// A window's system menu: Restore, Minimize, Maximize and Close, grayed by
// the window's state, their texts the strings of the resource chain whose ids
// are the commands' values.
#pragma once

#include "win32/messages.h"

class CWnd;

namespace tlx::mfc {

// Shows the menu at the screen point `at` for `wnd`; the chosen command goes
// to the window as WM_SYSCOMMAND. GUI thread.
void ShowSystemMenu(CWnd* wnd, POINT at);

}  // namespace tlx::mfc
