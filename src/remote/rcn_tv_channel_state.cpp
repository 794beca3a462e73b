/*
 * Keeps the TV remote's channel range and enabled flags, the current and previous channel, and a
 * three-digit entry typed key by key. vSetTvCh sends each virtual key to commit, step, swap or
 * take a digit. Digits shift into hundreds, tens and units and restart the entry timer. When that
 * timer expires, a static procedure finds the owning object in a list of live states. Each state
 * adds itself to the list on construction; on destruction it kills its timer and then removes
 * itself, so a destroyed state is not looked up.
 */
#include "remote/rcn_tv_channel_state.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "remote/data/rcn_fields.h"

namespace {

class RcnThreadTimer : public RcnEntryTimer {
 public:
  // With no window, each call gets a fresh id from the system, or 0 when no timer was started, and
  // the procedure is called with that id.
  UINT_PTR Set(UINT elapseMs, TIMERPROC proc) override { return ::SetTimer(nullptr, 0, elapseMs, proc); }
  void Kill(UINT_PTR id) override { ::KillTimer(nullptr, id); }
};

// The states that exist, so the timer procedure finds the one whose timer
// fired. User-interface thread only, like the states.
std::vector<RcnTvChannelState*>& LiveStates() {
  static std::vector<RcnTvChannelState*> states;
  return states;
}

int DecimalOf(const CString& text) { return tlxRcnDecimal(std::u16string_view(text, text.GetLength())); }

CString DecimalText(int number) {
  CString text;
  text.Format(u"%d", number);
  return text;
}

// Virtual-key codes of the channel entry.
constexpr UINT kKeyEnter = 13;
constexpr UINT kKeyE = 69;
constexpr UINT kKeyJ = 74;
constexpr UINT kKeyPadMultiply = 106;
constexpr UINT kUpKeys[] = {38, 43, 107, 187};    // up arrow, '+', the pad's plus, the plus key
constexpr UINT kDownKeys[] = {40, 45, 109, 189};  // down arrow, '-', the pad's minus, the minus key
constexpr UINT kKey0 = 48;
constexpr UINT kKey9 = 57;
constexpr UINT kPad0 = 96;
constexpr UINT kPad9 = 105;

bool IsOneOf(UINT key, const UINT (&keys)[4]) { return std::find(std::begin(keys), std::end(keys), key) != std::end(keys); }

}  // namespace

std::unique_ptr<RcnEntryTimer> tlxRcnMakeThreadTimer() { return std::make_unique<RcnThreadTimer>(); }

RcnTvChannelState::RcnTvChannelState(std::unique_ptr<RcnEntryTimer> timer)
    : m_timer(timer != nullptr ? std::move(timer) : tlxRcnMakeThreadTimer()) {
  // -1 marks every channel as not enabled until vSetSelectTVRcnInfo copies real flags; nUpDownCh
  // stops only on a flag of 1.
  std::fill(std::begin(m_nCableFlags), std::end(m_nCableFlags), -1);
  std::fill(std::begin(m_nBroadcastFlags), std::end(m_nBroadcastFlags), -1);
  LiveStates().push_back(this);
}

RcnTvChannelState::~RcnTvChannelState() {
  vKillTimer();
  std::erase(LiveStates(), this);
}

int RcnTvChannelState::nFirstCh() const { return m_nCable == 1 ? 1 : 2; }

// Cable runs from 1 to 125; broadcast runs from 2 to 69, which is the 68 channels of
// kBroadcastChannels.
int RcnTvChannelState::nLastCh() const { return m_nCable == 1 ? kCableChannels : 69; }

const int* RcnTvChannelState::pFlags() const { return m_nCable == 1 ? m_nCableFlags : m_nBroadcastFlags; }

BOOL RcnTvChannelState::bIsValidCh(int channel) const {
  return channel >= nFirstCh() && channel <= nLastCh() ? TRUE : FALSE;
}

int RcnTvChannelState::nUpDownCh(int direction, int channel) const {
  const int first = nFirstCh();
  const int count = nLastCh() - first + 1;
  // A channel outside the range has no place to step from.
  if (!bIsValidCh(channel)) return channel;
  const int* flags = pFlags();
  // Going down adds count - 1, which modulo count is one step back without going negative. For
  // example, on broadcast (first 2, count 68) down from channel 2: index 0 becomes 67, which is
  // channel 69.
  const int step = direction == 1 ? 1 : count - 1;
  int at = channel - first;
  // At most count tries are made, and the last one reaches the start again, so a channel that
  // alone is enabled returns itself.
  for (int tried = 0; tried < count; ++tried) {
    at = (at + step) % count;
    if (flags[at] == 1) return first + at;
  }
  return channel;
}

void RcnTvChannelState::strGetLastCh(CString& previous, CString& current) const {
  previous = m_strPrevious;
  current = m_strCurrent;
}

void RcnTvChannelState::vSetLastCh(const CString& channel) {
  m_strPrevious = m_strCurrent;
  m_strCurrent = channel;
}

void RcnTvChannelState::vSetSelectTVRcnInfo(int mode, int cable, int channel, int allIndex, const int* cableFlags,
                                            const int* broadcastFlags) {
  m_nTvRcnMode = mode;
  m_nCable = cable;
  // The old current channel moves to previous through vSetLastCh.
  vSetLastCh(DecimalText(channel));
  m_nTvRcnSetInfo[0] = allIndex;
  // Only the all-index is kept; the other three entries are reset to -1 at every set-up.
  std::fill(m_nTvRcnSetInfo + 1, m_nTvRcnSetInfo + 4, -1);
  if (cableFlags != nullptr) std::copy_n(cableFlags, kCableChannels, m_nCableFlags);
  if (broadcastFlags != nullptr) std::copy_n(broadcastFlags, kBroadcastChannels, m_nBroadcastFlags);
}

void RcnTvChannelState::vSetTvCh(UINT key) {
  if (m_nTvRcnMode == 1) return;
  if (m_keyHook && m_keyHook(key)) return;
  if (key == kKeyEnter || key == kKeyE) {
    // Commits even an entry that is not a valid channel (the entry still counts as complete),
    // stops the timer and shows the entry's own digits again.
    bSaveTvCh();
    vKillTimer();
    vSplitString(m_strEntry);
  } else if (IsOneOf(key, kUpKeys) || IsOneOf(key, kDownKeys)) {
    // A key from the up set steps up (1); every other step key steps down (0).
    vUpDownTvCh(IsOneOf(key, kUpKeys) ? 1 : 0);
    vKillTimer();
  } else if (key == kKeyJ || key == kKeyPadMultiply) {
    // Swaps only when a previous channel exists. The digits then show the new current channel, and
    // the entry counts as complete, so the next digit starts a fresh entry.
    if (!m_strPrevious.IsEmpty()) std::swap(m_strCurrent, m_strPrevious);
    vSplitString(m_strCurrent);
    m_bEntryComplete = TRUE;
    vKillTimer();
  } else if (key >= kKey0 && key <= kKey9) {
    vTakeDigit(static_cast<WCHAR>(u'0' + (key - kKey0)));
  } else if (key >= kPad0 && key <= kPad9) {
    vTakeDigit(static_cast<WCHAR>(u'0' + (key - kPad0)));
  }
}

void RcnTvChannelState::vTakeDigit(WCHAR digit) {
  // An entry never begins with 0.
  if (digit == u'0' && (m_bEntryComplete || m_strUnits.IsEmpty())) return;
  // A digit typed after a complete entry first clears the old digits.
  if (m_bEntryComplete) {
    vClearEntry();
    m_bEntryComplete = FALSE;
  }
  // Digits shift left: typing 1, 2, 3 gives hundreds 1, tens 2, units 3, and a fourth digit 4
  // drops the 1 and makes the entry "234". A 0 after the first digit is taken, so 1 then 0 gives
  // "10".
  m_strHundreds = m_strTens;
  m_strTens = m_strUnits;
  m_strUnits = CString(digit);
  m_strEntry = m_strHundreds + m_strTens + m_strUnits;
  // Every digit restarts the pause timer.
  vSetTimer();
}

void RcnTvChannelState::vClearEntry() {
  m_strHundreds = m_strTens = m_strUnits = m_strEntry = CString();
}

void RcnTvChannelState::vEndEntry() {
  vKillTimer();
  m_bEntryComplete = TRUE;
}

BOOL RcnTvChannelState::bSaveTvCh() {
  m_bEntryComplete = TRUE;
  // An entry outside the range, such as 150 on cable, leaves the current and previous channel as
  // they were.
  if (!bIsValidCh(DecimalOf(m_strEntry))) return FALSE;
  m_strPrevious = m_strCurrent;
  m_strCurrent = m_strEntry;
  return TRUE;
}

void RcnTvChannelState::vUpDownTvCh(int direction) {
  // With no current channel the step starts from 2. For example, on cable with only 3 and 5
  // enabled, stepping up from 2 reaches 3.
  const int start = m_strCurrent.IsEmpty() ? 2 : DecimalOf(m_strCurrent);
  m_strEntry = DecimalText(nUpDownCh(direction, start));
  // A start outside the range comes back unchanged from nUpDownCh, and then this commit fails.
  bSaveTvCh();
  vClearEntry();
}

void RcnTvChannelState::vSplitString(const CString& text) {
  const int length = text.GetLength();
  // "123" gives 1, 2, 3; "45" gives tens 4 and units 5; "7" gives units 7 alone. Longer text keeps
  // its first three characters.
  m_strHundreds = length >= 3 ? text.Mid(0, 1) : CString();
  m_strTens = length >= 3 ? text.Mid(1, 1) : length == 2 ? text.Mid(0, 1) : CString();
  m_strUnits = length >= 3 ? text.Mid(2, 1) : length >= 1 ? text.Mid(length - 1, 1) : CString();
}

void RcnTvChannelState::vGetDigits(CString& hundreds, CString& tens, CString& units) const {
  hundreds = m_strHundreds;
  tens = m_strTens;
  units = m_strUnits;
}

void RcnTvChannelState::vSetTimer() {
  vKillTimer();
  // Killing first means each state runs at most one timer, and m_nTimerId names it.
  m_nTimerId = m_timer->Set(kEntryPauseMs, vTimerProc);
}

void RcnTvChannelState::vKillTimer() {
  // An id of 0 means no timer is running, so a second kill does nothing.
  if (m_nTimerId == 0) return;
  m_timer->Kill(m_nTimerId);
  m_nTimerId = 0;
}

void RcnTvChannelState::vTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // Id 0 is turned away because every idle state holds m_nTimerId 0 and would match it.
  if (id == 0) return;
  for (RcnTvChannelState* state : LiveStates()) {
    if (state->m_nTimerId == id) {
      state->vOnTimer();
      return;
    }
  }
}

void RcnTvChannelState::vOnTimer() {
  // The timer is killed before anything else, so each expiry acts only once.
  vKillTimer();
  // Before any commit there is no current channel: digits then wait for
  // Enter or E.
  if (!m_strCurrent.IsEmpty()) bSaveTvCh();
}
