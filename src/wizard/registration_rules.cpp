/*
 * Holds the registration pages' two decisions that need no window: the outcome of the
 * registration-mode search, and whether two history entries are one base station.
 */
#include "wizard/registration_rules.h"

#include <optional>

#include "mfc/afxwin.h"

namespace {

// The port's number; nothing for text that is not a decimal number.
std::optional<long> PortNumber(const CString& text) {
  bool ok = false;
  // In base 10, "080" and "80" both give 80, so those entries match. Text such as "" or "8o"
  // fails, and an entry with such a port matches none.
  const long port = text.qstring().toLong(&ok, 10);
  if (!ok) return std::nullopt;
  return port;
}

}  // namespace

EWzdSearchOutcome TlxPcWzdSearchOutcome(INT_PTR waitResult, int inRegistMode) {
  if (waitResult != IDOK) return EWzdSearchOutcome::kStop;
  if (inRegistMode <= 0) return EWzdSearchOutcome::kNone;
  // A count of 1 gives kConnect, and a count of 2 or more gives kSeveral.
  return inRegistMode == 1 ? EWzdSearchOutcome::kConnect : EWzdSearchOutcome::kSeveral;
}

BOOL TlxPcWzdSameBaseStation(const CString& address1, const CString& port1, const CString& address2,
                             const CString& port2) {
  if (!(address1 == address2)) return FALSE;
  const std::optional<long> a = PortNumber(port1);
  const std::optional<long> b = PortNumber(port2);
  return a && b && *a == *b;
}
