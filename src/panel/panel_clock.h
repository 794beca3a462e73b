// The panel's clock: the tick count, the waits and the thread timers of the
// panel come from one object, so a test runs the panel's timings in simulated
// time. The controller and the windows take it from the collaborator table
// (panel/collaborators.h).
#pragma once

#include "mfc/winuser.h"
#include "win32/types.h"

class CTlxPcPanelClock {
 public:
  virtual ~CTlxPcPanelClock() = default;

  // Milliseconds, wrapping as GetTickCount does.
  virtual DWORD GetTickCount() = 0;
  // Waits `ms` milliseconds on the calling thread.
  virtual void Sleep(DWORD ms) = 0;
  // A thread timer without a window: `proc` runs on the calling thread every
  // `elapseMs` until killed. `id` 0 starts a new timer; the id of a running
  // timer of the calling thread restarts it. Returns the timer's id, 0 when
  // it could not be set.
  virtual UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc) = 0;
  // Kills a timer the calling thread set; FALSE when it has none of that id.
  virtual BOOL KillTimer(UINT_PTR id) = 0;
};

// The clock of the running system: the Windows layer's tick count, Sleep and
// thread timers.
CTlxPcPanelClock& TlxPcPanelSystemClock();
