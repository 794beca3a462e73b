#include "settings/manual_entry.h"

#include "messages/tlx_pc_message.h"
#include "settings/number_text.h"
#include "settings/registration_answer.h"
#include "settings/setup_resource_ids.h"

namespace tlx::settings {

ManualEntryCheck CheckManualEntry(const CString& address, const CString& port, const CString& password) {
  if (address.IsEmpty() || port.IsEmpty() || password.IsEmpty()) {
    return {kEntryEmptyMessageId, MB_ICONEXCLAMATION, 0};
  }
  const int number = WideToInt(port);
  if (number < kManualPortMin || number > kManualPortMax) return {kPortRangeMessageId, MB_ICONINFORMATION, number};
  return {0, 0, number};
}

}  // namespace tlx::settings

namespace tlx::settings {

ManualRefusal FirstRegistRefusal(int answer) {
  const RegistrationAnswer mapped = MapRegistrationAnswer(answer, RegistrationKind::kManual, false);
  return {mapped.message, RegistrationRecord(kFirstRegistFailureLine, mapped, answer)};
}

}  // namespace tlx::settings
