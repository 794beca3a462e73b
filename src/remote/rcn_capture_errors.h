// What the windows that learn codes (the custom remote window and the
// find-remote dialog) make of a capture's failure codes and statuses: the
// message they show and whether the window gives up. 1 is a shortage of
// memory, 2 and 3 a learning the base station could not start or stop, 6 a
// base station that did not answer: each ends the window. 4, a code that
// came damaged, keeps the window open with the message the window gives for
// it (none: 0); 5 and any other code keep it open without a message.
#pragma once

#include "win32/types.h"

struct RcnCaptureError {
  UINT message;  // 0: none
  bool cancels;  // the window is cancelled
};

RcnCaptureError tlxRcnCaptureError(int code, UINT damagedMessage);

// The statuses after which the window asks for the next code at once.
inline bool tlxRcnCaptureRestarts(int status) { return status == 4 || status == 5; }
