// The messages the player's libraries post or send to the application's main
// window (the main frame), with their numbers and parameters. The frame
// handles each one; the libraries find it as the main window of the
// application's thread.
#pragma once

#include "win32/messages.h"
#include "win32/types.h"

// (0, 0): the player closes; the frame saves its placement and closes itself.
inline constexpr UINT WM_TLXAPP_QUIT = WM_USER + 0x01;
// (0, 0): the player's context menu, at the cursor when it is over the frame.
inline constexpr UINT WM_TLXAPP_CONTEXTMENU = WM_USER + 0x04;
// Sent (0, 0) by a remote window as it closes: the frame hands itself to the
// remote control as the window its notices go to.
inline constexpr UINT WM_TLXAPP_SHOWREMOCON = WM_USER + 0x0C;
// (0, 0): the support page opens in the browser.
inline constexpr UINT WM_TLXAPP_OPENSUPPORT = WM_USER + 0x10;
// (1, 1) after a remote window sent a code, (1, 0) after a power-on code, and
// (0, 0) after their release.
inline constexpr UINT WM_TLXAPP_REMOTEBUTTON = WM_USER + 0x19;
