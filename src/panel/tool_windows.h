// The player's tool windows, closed before the stream goes (standby, and the
// control bar's restart request): the top-level windows of this process
// titled by strings 20947, 20958, 20959 and 20957 of the resource library,
// around the remote-control library's own dialogs.
#pragma once

#include "win32/types.h"

class CTlxPcPanelRemoconPort;

// Posts WM_CLOSE to the window titled 20947, if there is one; lets the
// remote-control library close its dialogs (bDestroyRemoteWindow); when it
// agrees, posts WM_CLOSE to the windows titled 20958, 20959 and 20957.
// Returns whether the library agreed. A title that the resource library does
// not have, or an empty one, closes nothing. User-interface thread.
BOOL TlxPcPanelCloseToolWindows(CTlxPcPanelRemoconPort& remocon);
