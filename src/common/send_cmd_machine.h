// What a send-command button posts to its parent while it is pressed, held
// and released: the press at once and at every tick of its repeat timer, the
// release once when the press ends, however it ends (the button going up,
// the pointer leaving the button, or the button losing the mouse). The
// button calls this with its messages; the posting and the timer come
// through hooks, so this touches no window.
#pragma once

#include <functional>

#include "win32/types.h"

namespace tlx::common {

// The id of the repeat timer.
inline constexpr UINT_PTR kSendCmdTimer = 1;

struct SendCmdHooks {
  // Posts WM_TLXCMN_SENDCMD_PRESS or _RELEASE with the command id.
  std::function<void(UINT message, int commandId)> post;
  // Starts the repeat timer; returns its id, 0 when it did not start.
  std::function<UINT_PTR(UINT_PTR id, UINT intervalMs)> setTimer;
  std::function<void(UINT_PTR id)> killTimer;
  // Whether the button's top-level window is the active one.
  std::function<bool()> topParentActive;
};

class SendCmdMachine {
 public:
  explicit SendCmdMachine(SendCmdHooks hooks) : hooks_(std::move(hooks)) {}

  // -1: the button sends nothing. A press still outstanding is released
  // first, with the id it was sent with.
  void SetCommandId(int id);
  int CommandId() const { return m_nCmdId; }
  void SetInterval(int ms) { m_nInterval = ms; }

  // The left button went down on the button: press, and the repeat starts.
  void Press();
  // The pointer moved while the button is held: leaving the button releases
  // the press, coming back presses again and the repeat resumes.
  void Move(bool inside);
  // A tick of the repeat timer `id`: the press again, while one is
  // outstanding. The repeat stops after a tick that finds the top-level
  // window inactive; the release still comes when the press ends.
  void Tick(UINT_PTR id);
  // The press ends (the button went up, or the button lost the mouse, was
  // hidden, disabled or destroyed): the repeat stops and an outstanding press
  // is released, once.
  void Release();

 private:
  void StopRepeat();

  int m_nCmdId = -1;
  int m_nInterval = 1000;
  bool m_bPressed = false;    // the left button went down on the button and has not come up
  bool m_bPressSent = false;  // a press is posted and not yet released
  UINT_PTR m_nTimerId = 0;
  SendCmdHooks hooks_;
};

}  // namespace tlx::common
