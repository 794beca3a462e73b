// The panel's way out of a failure it cannot recover from: the generic error
// box with the failing record, then the main window asked to close the player.
#pragma once

class CTlxPcCmnErrInfo;

// Shows message 20942 with `record` and no owner, then posts WM_TLXAPP_QUIT
// to the main window; when that post fails the process ends with exit code
// -1. User-interface thread.
void TlxPcPanelFailurePath(const CTlxPcCmnErrInfo& record);
