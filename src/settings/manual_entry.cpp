/*
 * Checks a registration's hand-made entries, registers with the given base station, and turns a
 * first-registration refusal into its message and record.
 */
#include "settings/manual_entry.h"

#include "messages/tlx_pc_message.h"
#include "settings/number_text.h"
#include "settings/registration_answer.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_mid_api_if.h"

namespace tlx::settings {

ManualEntryCheck CheckManualEntry(const CString& address, const CString& port, const CString& password) {
  if (address.IsEmpty() || port.IsEmpty() || password.IsEmpty()) {
    // The port is not read when any entry is empty, so port stays 0.
    return {kEntryEmptyMessageId, MB_ICONEXCLAMATION, 0};
  }
  const int number = WideToInt(port);
  // Text "80" reads as 80 and is refused with 80 kept; text without digits reads as 0 and is
  // refused too.
  if (number < kManualPortMin || number > kManualPortMax) return {kPortRangeMessageId, MB_ICONINFORMATION, number};
  return {0, 0, number};
}

int RequestManualRegistration(CTlxPcSetUpDataManager* dataMng, const CString& address, int port,
                              const CString& password, const CString& pcName) {
  STLXPC_SETUP_PC_RAVIX_INFO target;
  target.nKind = 1;
  target.nPort = port;
  target.strIpAddr = address;
  // The new target must be stored first, because the registration goes to the link library's
  // current registration target.
  if (dataMng == nullptr || !dataMng->vSetMonitorRavixPortInfo(target)) return kRegistrationNotAsked;
  return CTlxPcSetUpMidApiIF::nRequestRegistration(password, pcName);
}

}  // namespace tlx::settings

namespace tlx::settings {

ManualRefusal FirstRegistRefusal(int answer) {
  const RegistrationAnswer mapped = MapRegistrationAnswer(answer, RegistrationKind::kManual, false);
  return {mapped.message, RegistrationRecord(kFirstRegistFailureLine, mapped, answer)};
}

}  // namespace tlx::settings
