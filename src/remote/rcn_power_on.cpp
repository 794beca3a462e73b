/*
 * Sends a remote's power codes one per call, in a cycle: the database resolves the remote and its
 * power codes, the remembered remote and position pick the next code, and that code goes out as a
 * press and then a release, each followed by the notifier.
 */
#include "remote/rcn_power_on.h"

#include <vector>

#include "link/tlx_bcf_api.h"
#include "remote/data/rcn_read_data.h"

namespace {

constexpr int kPressPhase = 1;
constexpr int kReleasePhase = 2;

}  // namespace

RcnPowerOn::RcnPowerOn(CTlxPcRcnReadData& database, Notifier notify)
    : m_database(database), m_notify(std::move(notify)) {}

BOOL RcnPowerOn::bSendPowerON(int input, int kind, int allIndex) {
  if (m_database.tlxRcnGetModelKind(allIndex) < 0) return FALSE;
  if (input != -1 && kind != -1) {
    const int learned = m_database.tlxRcnGetCustomFileIndex(input, kind, allIndex);
    // The learned file's remote replaces allIndex only when the database finds one; otherwise the
    // remote given is used.
    if (learned != -1) allIndex = learned;
  }
  std::vector<RcnIrCode> codes;
  if (!m_database.tlxRcnGetPowerCodes(allIndex, codes, 1) || codes.empty()) return FALSE;
  // The remote's codes may have changed since the last call (a reload): the
  // cycle stays within them.
  if (allIndex == m_nRemote && m_nPosition >= 0) {
    // The same remote again advances and wraps: at position 2 with three codes, the next call
    // sends code 0.
    m_nPosition = (m_nPosition + 1) % static_cast<int>(codes.size());
  } else {
    // Another remote, or the first call after vResetPowerCmd set -1, starts at that remote's first
    // code.
    m_nPosition = 0;
    m_nRemote = allIndex;
  }
  const RcnIrCode& code = codes[static_cast<size_t>(m_nPosition)];
  const TlxBcfApiTable& link = TlxBcfApi();
  link.tlxUiRcomMgr_SendCommand(kPressPhase, reinterpret_cast<const char*>(code.data()), code.length());
  m_notify(1, 0);
  link.tlxUiRcomMgr_SendCommand(kReleasePhase, nullptr, 0);
  m_notify(0, 0);
  return TRUE;
}

void RcnPowerOn::vResetPowerCmd() {
  m_nPosition = -1;
  m_nRemote = -1;
}
