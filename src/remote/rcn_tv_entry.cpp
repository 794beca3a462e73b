/*
 * Turns each key, step button and timer pause into changes of the current, previous and typed
 * channel, and into Effects for the window to carry out. Key sorts a key into enter, step,
 * previous-channel or digit. Every path except a typed digit ends in Shown, which stops a running
 * timer and tells the remote control the current channel.
 */
#include "remote/rcn_tv_entry.h"

#include <utility>

namespace {

// Virtual-key codes of the window's keys besides the digits.
constexpr UINT kEnterKeys[] = {13, 69};        // Enter, E
constexpr UINT kUpKeys[] = {38, 43, 107};      // up arrow, '+', the pad's plus
constexpr UINT kDownKeys[] = {40, 45, 109};    // down arrow, '-', the pad's minus
constexpr UINT kPreviousKeys[] = {74, 106};    // J, the pad's multiply

template <size_t N>
bool IsOneOf(UINT key, const UINT (&keys)[N]) {
  for (UINT k : keys) {
    if (k == key) return true;
  }
  return false;
}

}  // namespace

void RcnTvEntry::vStart(const CString& previous, const CString& current) {
  m_strPrevious = previous;
  m_strCurrent = current;
  m_strEntry = current;
  m_digits.Clear();
}

RcnTvEntry::Effects RcnTvEntry::Key(UINT key) {
  if (IsOneOf(key, kEnterKeys)) {
    const bool committed = Commit();
    // The display is rebuilt from the entry text whether or not the entry was valid, so an invalid
    // entry stays on show.
    m_digits = RcnChannelDigits::Split(m_strEntry);
    return Shown(committed);
  }
  if (IsOneOf(key, kUpKeys) || IsOneOf(key, kDownKeys)) return Step(IsOneOf(key, kUpKeys) ? 1 : 0);
  if (IsOneOf(key, kPreviousKeys)) {
    // With no previous channel the current one stays, but the entry still counts as complete.
    if (!m_strPrevious.IsEmpty()) std::swap(m_strCurrent, m_strPrevious);
    m_bComplete = true;
    if (m_bTimer) {
      m_strEntry.Empty();
      m_digits.Clear();
    }
    return Shown(true);
  }
  const WCHAR digit = tlxRcnDigitOfKey(key);
  if (digit == 0) return {};
  // An entry never begins with 0.
  if (digit == u'0' && (m_bComplete || m_digits.units.IsEmpty())) return {};
  if (m_bComplete) {
    m_digits.Clear();
    m_strEntry.Empty();
    m_bComplete = false;
  }
  // Each digit asks the window to start the pause timer, and the display turns grey until a
  // commit.
  m_strEntry = m_digits.ShiftIn(digit);
  m_bTimer = true;
  m_bCommitted = false;
  return {Timer::kStart, true};
}

RcnTvEntry::Effects RcnTvEntry::Step(int direction) {
  Stepped(direction);
  return Shown(true);
}

RcnTvEntry::Effects RcnTvEntry::Pause() {
  const bool committed = Commit();
  return Shown(committed);
}

bool RcnTvEntry::Commit() {
  m_bComplete = true;
  // Complete is set before the check, so after an invalid entry the next digit starts a fresh
  // entry.
  if (!m_channels.isValid(tlxRcnChannelNumber(m_strEntry))) return false;
  m_strPrevious = m_strCurrent;
  m_strCurrent = m_strEntry;
  return true;
}

void RcnTvEntry::Stepped(int direction) {
  // With no current channel the step starts from 2, so up asks upDown(1, 2) for the next enabled
  // channel above 2.
  const int from = m_strCurrent.IsEmpty() ? 2 : tlxRcnChannelNumber(m_strCurrent);
  m_strEntry = tlxRcnChannelText(m_channels.upDown(direction, from));
  Commit();
  m_strEntry.Empty();
  m_digits.Clear();
}

RcnTvEntry::Effects RcnTvEntry::Shown(bool tell) {
  // The timer is stopped only when one is running; otherwise it is left alone.
  Effects effects{m_bTimer ? Timer::kStop : Timer::kLeave, true};
  m_bTimer = false;
  m_bCommitted = true;
  if (tell && !m_strCurrent.IsEmpty()) m_channels.setLast(m_strCurrent);
  return effects;
}
