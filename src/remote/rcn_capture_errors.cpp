/*
 * Maps a capture failure code to the message to show and whether the window is cancelled; code 4
 * uses the caller's message.
 */
#include "remote/rcn_capture_errors.h"

RcnCaptureError tlxRcnCaptureError(int code, UINT damagedMessage) {
  switch (code) {
    case 1:
      return {20945, true};
    case 2:
    case 3:
      return {22264, true};
    case 4:
      return {damagedMessage, false};
    case 6:
      return {20882, true};
    default:
      return {0, false};
  }
}
