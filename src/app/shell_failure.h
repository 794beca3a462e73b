// The shell's failure paths: a message box of the message library (style 48,
// the exclamation icon), then the player closes. A run a failure path ended
// exits with kExitRunFailed, so whoever started the player learns that it
// failed.
#pragma once

#include "common/tlx_pc_cmn_err_info.h"
#include "win32/types.h"

// The start-up failure's message for the record's error code: 20941 for 4,
// 20940 for 24, 20943 for 25, the generic 20942 for any other.
UINT nStartUpErrorMessage(int errorCode);

// The exit code of a run that a failure path ended.
inline constexpr int kExitRunFailed = 1;

// Shows `message` with `record` (null: none) owned by the main window (none
// while there is none) and marks the application's run as failed.
void vShowFailure(UINT message, const CTlxPcCmnErrInfo* record);

// Posts SC_CLOSE to the application's main window; the process ends with
// exit code -1 when the post is refused.
void vPostClose();
// vShowFailure, then vPostClose.
void vShowAndClose(UINT message, const CTlxPcCmnErrInfo* record);
// The view's and the movie window's path: the panel's last error into
// `record`, vShowFailure of message 20942 with it, then WM_TLXAPP_QUIT to the main window
// (exit code -1 when refused).
void vShowAndQuit(CTlxPcCmnErrInfo& record);
