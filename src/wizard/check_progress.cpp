/*
 * Holds page 03's windowless decisions: the step counter of the check's progress, parsing the
 * check target from a setting string, and the row walk that collects models for the base kind.
 */
#include "wizard/check_progress.h"

#include <charconv>
#include <string_view>

#include "wizard/page_graph.h"
#include "wizard/wizard_info.h"

namespace {

constexpr char kDefaultHost[] = "127.0.0.1";
constexpr int kDefaultPort = 5021;

}  // namespace

void CTlxPcWzdCheckProgress::vStart() {
  m_bRunning = TRUE;
  bTick();
}

BOOL CTlxPcWzdCheckProgress::bTick() {
  if (!m_bRunning) return FALSE;
  // The position never passes WZD_CHECK_STEPS, and a tick while not running changes nothing.
  if (m_nPosition < WZD_CHECK_STEPS) ++m_nPosition;
  if (m_nPosition < WZD_CHECK_STEPS) return FALSE;
  m_bRunning = FALSE;
  m_bDone = TRUE;
  return TRUE;
}

SWzdCheckTarget TlxPcWzdCheckTarget(const char* setting) {
  const SWzdCheckTarget fallback{CString(kDefaultHost), kDefaultPort};
  if (setting == nullptr) return fallback;
  const std::string_view text(setting);
  // Splits at the last colon. "myhost:8080" gives myhost on 8080. "myhost" keeps the whole text
  // and port 5021. "myhost:" and ":80" fall back whole.
  const size_t colon = text.rfind(':');
  const std::string_view host = text.substr(0, colon);
  if (host.empty() || host.find_first_of(" \t:") != std::string_view::npos) return fallback;
  int port = kDefaultPort;
  if (colon != std::string_view::npos) {
    const std::string_view digits = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
      return fallback;
    }
  }
  return {CString(std::string(host).c_str()), port};
}

SWzdBaseKindWalk TlxPcWzdWalkBaseKind(int rows, const std::function<CString(int row)>& modelAt) {
  SWzdBaseKindWalk walk{{}, -1};
  for (int row = 0; row < rows; ++row) {
    walk.nLastRow = row;
    // The row that ends the walk is still recorded, so its model is among those examined.
    walk.examined.push_back(modelAt(row));
    if (TlxPcWzdBaseKind({walk.examined.back()}) != WZD_BASE_KIND_FIRST) break;
  }
  return walk;
}
