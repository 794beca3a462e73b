// What a registration's answer means to the player: the message it shows
// (if any), the error code of the record shown with it, the result of the
// registration call, and whether the base station's capabilities are read
// again before the message. The registrations of the settings interface and
// the manual registration dialog share it.
#pragma once

#include "common/tlx_pc_cmn_err_info.h"
#include "win32/types.h"

namespace tlx::settings {

enum class RegistrationKind {
  kAutomatic,  // the easy registration with a base station in registration mode
  kManual,     // the registration with an address, a port and a password
};

// The answer the player takes for a registration it could not ask for (no
// call wrapper, or a target the link library did not take): a refusal of no
// particular kind, as the link library's own -1.
inline constexpr int kRegistrationNotAsked = -1;

struct RegistrationAnswer {
  UINT message = 0;     // 0: none
  int errorCode = 0;    // of the record shown with the message
  int result = 0;       // what the registration call returns
  bool refreshFirst = false;  // read the capabilities before the message
};

// The answer of the link library's registration (0 registered, negative
// codes refused). An automatic registration answers 2 after a message, 6 for
// a refused password and 7 when the caller asked for silence and the base
// station could not be reached; a manual one answers 1 after every message.
RegistrationAnswer MapRegistrationAnswer(int answer, RegistrationKind kind, bool silent);

// The record shown with the answer's message: the settings interface's
// class at `line`, the error code, and the answer as the reserve.
CTlxPcCmnErrInfo RegistrationRecord(int line, const RegistrationAnswer& mapped, int answer);

}  // namespace tlx::settings
