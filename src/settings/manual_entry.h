// The entries of a registration by hand (the base station's address, port
// and password) as the player checks them before asking the base station:
// the message a refused entry shows, with its box's style, or the port.
#pragma once

#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/cstring.h"
#include "win32/types.h"

class CTlxPcSetUpDataManager;

namespace tlx::settings {

inline constexpr int kManualPortMin = 5021;
inline constexpr int kManualPortMax = 5999;

struct ManualEntryCheck {
  UINT message = 0;  // 0: the entries may be sent
  UINT style = 0;
  int port = 0;      // the port's decimal value

  bool operator==(const ManualEntryCheck&) const = default;
};

// An empty address, port or password: the empty-entry message (an
// exclamation); a port outside 5021 to 5999: the port message (an
// information). The PC name may be empty.
ManualEntryCheck CheckManualEntry(const CString& address, const CString& port, const CString& password);

// Makes the base station at `address` and `port` the target of the
// registration and asks it to register the player with `password` and
// `pcName`: the link library's answer. When the target cannot be set (no data
// manager, or an address the link library's record cannot hold) nothing is
// sent, the earlier target stays and the answer is kRegistrationNotAsked.
int RequestManualRegistration(CTlxPcSetUpDataManager* dataMng, const CString& address, int port,
                              const CString& password, const CString& pcName);

}  // namespace tlx::settings

namespace tlx::settings {

// The failure site of the registration dialog's records.
inline constexpr int kFirstRegistFailureLine = 294;

// What the registration dialog shows when the base station refuses: the
// answer's message (style: an exclamation) and its record at the dialog's
// failure site, with the answer as the reserve.
struct ManualRefusal {
  UINT message = 0;
  CTlxPcCmnErrInfo record;
};
ManualRefusal FirstRegistRefusal(int answer);

}  // namespace tlx::settings
