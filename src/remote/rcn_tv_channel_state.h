// The TV remote's channel state: which channels exist (cable 1 to 125, else
// broadcast 2 to 69) and which are enabled, the current and previous channel,
// and the entry of a channel number key by key, committed by Enter or E, or
// by a pause of 3000 ms once a current channel exists.
//
// User-interface thread only; the entry timer's procedure runs on that
// thread's message loop.
#pragma once

#include <functional>
#include <memory>

#include "mfc/afxwin.h"
#include "remote/rcn_channel_digits.h"

// The entry timer: the window layer's thread timer, unless a test gives
// another.
class RcnEntryTimer {
 public:
  virtual ~RcnEntryTimer() = default;
  // Starts a timer of `elapseMs` that calls `proc` with its id on this
  // thread; the id, 0 when none was started.
  virtual UINT_PTR Set(UINT elapseMs, TIMERPROC proc) = 0;
  virtual void Kill(UINT_PTR id) = 0;
};

// The window layer's thread timer: no window, a fresh id each time.
std::unique_ptr<RcnEntryTimer> tlxRcnMakeThreadTimer();

class RcnTvChannelState {
 public:
  static constexpr int kCableChannels = 125;     // channels 1 to 125
  static constexpr int kBroadcastChannels = 68;  // channels 2 to 69
  static constexpr UINT kEntryPauseMs = 3000;

  // With the thread timer when `timer` is null.
  explicit RcnTvChannelState(std::unique_ptr<RcnEntryTimer> timer = nullptr);
  ~RcnTvChannelState();
  RcnTvChannelState(const RcnTvChannelState&) = delete;
  RcnTvChannelState& operator=(const RcnTvChannelState&) = delete;

  // Inside the current range.
  BOOL bIsValidCh(int channel) const;
  BOOL bIsCableOn() const { return m_nCable == 1 ? TRUE : FALSE; }
  // The next enabled channel after `channel` going up (direction 1) or down
  // (any other), round the range and back to `channel` itself at most; the
  // channel itself when none is enabled or it lies outside the range.
  int nUpDownCh(int direction, int channel) const;
  void strGetLastCh(CString& previous, CString& current) const;
  // The current channel becomes the previous one, `channel` the current one.
  void vSetLastCh(const CString& channel);
  // The TV remote's set-up: its mode (1: a remote of the database), the
  // cable flag, the current channel, the remote's all-index and the enabled
  // flags of the 125 cable and the 68 broadcast channels (flag i for channel
  // i + 1 or i + 2; a null table leaves the flags as they are).
  void vSetSelectTVRcnInfo(int mode, int cable, int channel, int allIndex, const int* cableFlags,
                           const int* broadcastFlags);
  // The TV remote's all-index, then three -1.
  const int* pGetTvRcnSetInfo() const { return m_nTvRcnSetInfo; }
  // The TV remote's all-index alone, as the database loaded again gives it.
  void vSetTvRcnAllIndex(int allIndex) { m_nTvRcnSetInfo[0] = allIndex; }
  int nGetTvRcnMode() const { return m_nTvRcnMode; }

  // A key of the channel entry (virtual-key codes: digits and the numeric
  // pad, Enter and E commit, the arrows, plus and minus step, J and the
  // pad's multiply swap with the previous channel); nothing with mode 1, and
  // only handed to the key hook while it takes keys.
  void vSetTvCh(UINT key);
  // The TV channel window takes the keys while it exists: the hook answers
  // true when it took the key.
  void vSetKeyHook(std::function<bool(UINT key)> hook) { m_keyHook = std::move(hook); }
  // Ends a running entry: its timer stops and the entry counts as complete.
  void vEndEntry();

  // Commits the entry: FALSE when it is not a channel of the range, else
  // the current channel becomes the previous one and the entry the current
  // one. The entry is complete either way.
  BOOL bSaveTvCh();
  // Steps from the current channel (2 when there is none) and commits the
  // channel reached; the entry and its digits are emptied.
  void vUpDownTvCh(int direction);
  // The entry's three digits from `text`: the first three characters, two
  // for tens and units, one for units, none for nothing.
  void vSplitString(const CString& text);
  // (Re)starts the entry timer.
  void vSetTimer();
  void vKillTimer();
  // The entry timer's procedure: commits the entry when the id is a running
  // entry timer's and a current channel exists.
  static void vTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

  const CString& strGetEntry() const { return m_strEntry; }
  void vGetDigits(CString& hundreds, CString& tens, CString& units) const;
  BOOL bIsEntryComplete() const { return m_bEntryComplete; }
  UINT_PTR nGetTimerId() const { return m_nTimerId; }

 private:
  // The first and last channel of the current range and its flags.
  int nFirstCh() const;
  int nLastCh() const;
  const int* pFlags() const;
  void vTakeDigit(WCHAR digit);
  void vClearEntry();
  void vOnTimer();

  std::unique_ptr<RcnEntryTimer> m_timer;
  UINT_PTR m_nTimerId = 0;
  int m_nTvRcnSetInfo[4] = {-1, -1, -1, -1};
  int m_nTvRcnMode = 1;
  int m_nCable = 1;
  RcnChannelDigits m_digits;
  CString m_strCurrent;
  CString m_strPrevious;
  CString m_strEntry;
  BOOL m_bEntryComplete = TRUE;
  int m_nCableFlags[kCableChannels];
  int m_nBroadcastFlags[kBroadcastChannels];
  std::function<bool(UINT)> m_keyHook;
};
