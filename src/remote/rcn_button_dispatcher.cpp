/*
 * Turns the window's button presses and releases into transmitter commands. vSetLayout and
 * vSetCodes come first, since nCommandOf maps an identifier through the layout and nSend looks the
 * command up in the code list. vPress marks a press outstanding and records the position it sent;
 * vRelease acts only on an outstanding press, sending phase 2 and rotating that position to the
 * end.
 */
#include "remote/rcn_button_dispatcher.h"

#include <algorithm>
#include <string>

#include "link/tlx_bcf_api.h"
#include "messages/tlx_pc_message.h"
#include "remote/data/rcn_code_modes.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_dlg_layout.h"

namespace {

constexpr int kPressPhase = 1;
constexpr int kReleasePhase = 2;

}  // namespace

RcnButtonDispatcher::RcnButtonDispatcher(Hooks hooks) : m_hooks(std::move(hooks)) {}

RcnButtonDispatcher::~RcnButtonDispatcher() = default;

void RcnButtonDispatcher::vSetCodes(std::vector<RcnButtonItem> codes) {
  m_codes = std::move(codes);
  // Positions into the old list mean nothing in the new one.
  m_nLastSent = -1;
}

void RcnButtonDispatcher::vSetLayout(int kind, int page, const RcnButtonRow (&rows)[kRcnButtonBufferRows]) {
  m_nKind = kind;
  m_nPage = page;
  m_rows = &rows;
}

int RcnButtonDispatcher::nCommandOf(int identifier) const {
  return tlxRcnKeyCommand(m_nKind, m_nPage, m_rows, identifier);
}

void RcnButtonDispatcher::vPress(int identifier) {
  // The press is marked before the lookup, so even a button with no command gets its release, and
  // the transmitter gets its phase 2.
  m_bOutstanding = true;
  const int command = nCommandOf(identifier);
  if (command == -1) return;
  // nSend may run the record question's modal loop, during which the dispatcher can be destroyed;
  // the weak_ptr tells whether m_nLastSent may still be written.
  const std::weak_ptr<int> alive = m_alive;
  const int sent = nSend(identifier, command);
  if (alive.expired()) return;
  m_nLastSent = sent;
}

void RcnButtonDispatcher::vRelease() {
  if (!m_bOutstanding) return;
  m_bOutstanding = false;
  vStop();
}

void RcnButtonDispatcher::vStop() {
  TlxBcfApi().tlxUiRcomMgr_SendCommand(kReleasePhase, nullptr, 0);
  m_hooks.notify(0, 0);
  // The next press of the command sends its next code. The position is
  // spent: nothing later moves a record in its name.
  if (m_nLastSent >= 0 && m_nLastSent < static_cast<int>(m_codes.size())) {
    const auto at = m_codes.begin() + m_nLastSent;
    // For example, codes [A, B, C] with A sent become [B, C, A], so the next press of that command
    // finds B first.
    std::rotate(at, at + 1, m_codes.end());
  }
  m_nLastSent = -1;
}

int RcnButtonDispatcher::nSend(int identifier, int command) {
  const bool asks = command == kRecordCommand && m_nKind == kRecordKind;
  if (asks) {
    m_hooks.endPress(identifier);
    const std::weak_ptr<int> alive = m_alive;
    const int answer = nTlxPcMessageBox(kRecordQuestion, MB_OKCANCEL | MB_ICONQUESTION, m_hOwner);
    // The window may have gone while the question was up.
    if (alive.expired() || answer != IDOK) return -1;
  }
  const std::u16string name = tlxRcnLoadString(command);
  const std::u16string fixedFormat = tlxRcnLoadString(kRcnFormatModeId);
  const std::u16string fixedBytes = tlxRcnLoadString(kRcnPairModeId);
  for (size_t at = 0; at < m_codes.size(); ++at) {
    const RcnButtonItem& code = m_codes[at];
    // The first code whose command name and kind both match is sent; later ones wait for the
    // rotation.
    if (code.command != name || code.kind != m_nKind) continue;
    TlxBcfApi().tlxUiRcomMgr_SendCommand(kPressPhase, reinterpret_cast<const char*>(code.code.data()), code.code.length());
    m_hooks.notify(1, 1);
    const bool fixed = code.mode == fixedFormat || code.mode == fixedBytes;
    const int sent = fixed ? -1 : static_cast<int>(at);
    if (!asks) return sent;
    // The record key's press ended before the question: its code is sent
    // and released here, and its button's own button-up sends nothing.
    m_nLastSent = sent;
    m_bOutstanding = false;
    vStop();
    return -1;
  }
  return -1;
}
