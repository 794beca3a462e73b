// What the TV channel-entry window decides, apart from drawing: its current
// and previous channel, the entry being typed with its three-digit display,
// and what each key, step and pause of the entry does. Typed digits are
// committed by the enter key or a pause of 3000 ms; the step keys and the
// previous-channel key commit at once. A committed channel goes to the
// remote control as its last channel.
//
// It differs from the remote control's own channel entry on purpose: the
// plus and minus keys of the main keyboard do not step here, a pause commits
// even before there is a current channel, and the window shows what it
// committed.
//
// User-interface thread only.
#pragma once

#include <functional>

#include "remote/rcn_channel_digits.h"

class RcnTvEntry {
 public:
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kPauseMs = 3000;

  // The remote control's channel operations.
  struct Channels {
    std::function<BOOL(int channel)> isValid;
    // The next enabled channel after `channel` (direction 1 up, else down).
    std::function<int(int direction, int channel)> upDown;
    // Tells the remote control the channel now shown.
    std::function<void(const CString& channel)> setLast;
  };

  // What the window does after a key, step or pause: the entry timer, and
  // whether the digits are painted again.
  enum class Timer { kLeave, kStart, kStop };
  struct Effects {
    Timer timer = Timer::kLeave;
    bool repaint = false;
  };

  explicit RcnTvEntry(Channels channels) : m_channels(std::move(channels)) {}

  // The window opens on the remote control's previous and current channel;
  // the entry starts as the current one and the display empty.
  void vStart(const CString& previous, const CString& current);
  // A key (its virtual-key code; the on-screen keys give theirs): digits,
  // enter (13, 'E'), up (38, 43, 107), down (40, 45, 109), previous channel
  // ('J', 106). Other keys do nothing.
  Effects Key(UINT key);
  // A step button: up (1) or down (0).
  Effects Step(int direction);
  // The entry timer's pause ran out.
  Effects Pause();

  const CString& strCurrent() const { return m_strCurrent; }
  const CString& strPrevious() const { return m_strPrevious; }
  const CString& strEntry() const { return m_strEntry; }
  const RcnChannelDigits& digits() const { return m_digits; }
  // True while the display shows a committed or stepped channel (drawn
  // white), false while an entry is typed (grey).
  bool bShowsCommitted() const { return m_bCommitted; }
  bool bTimerRunning() const { return m_bTimer; }

 private:
  // The entry becomes the current channel when it is a valid one; the entry
  // is complete either way.
  bool Commit();
  // Steps from the current channel (2 when there is none) and commits the
  // channel reached; the entry and the display are emptied.
  void Stepped(int direction);
  // The end of a commit, step or swap: the timer stops, the display shows
  // what was committed, and the remote control learns the current channel
  // when there is one and `tell` holds.
  Effects Shown(bool tell);

  Channels m_channels;
  CString m_strCurrent;
  CString m_strPrevious;
  CString m_strEntry;
  bool m_bComplete = false;
  bool m_bCommitted = true;
  bool m_bTimer = false;
  RcnChannelDigits m_digits;
};
