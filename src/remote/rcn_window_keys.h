// The keys of the remote control's floating windows: what a key message does
// there, apart from the window. Escape and F6 close the window unless
// Control is held, Control+R and Alt+F4 close it, the context-menu key
// brings up the main window's menu; Tab moves between controls where the
// window has any to move between; every other key is swallowed, so none
// reaches another window.
#pragma once

#include "win32/types.h"

enum class RcnWindowKey {
  kNotAKey,      // not a key press: the window's default
  kTab,          // Tab
  kClose,        // closes the window
  kContextMenu,  // the main window's menu
  kSwallow,      // any other key: nothing
};

// `message` is WM_KEYDOWN or WM_SYSKEYDOWN with virtual key `key`; `control`
// whether Control is held.
RcnWindowKey tlxRcnWindowKey(UINT message, UINT key, bool control);
