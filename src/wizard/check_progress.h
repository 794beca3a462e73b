// What page 03 decides without a window: the progress of its network check,
// the host the check connects to, and the base kind its search found.
#pragma once

#include <functional>
#include <vector>

#include "mfc/cstring.h"
#include "win32/types.h"

// The progress bar's steps: the check is done when the bar is full.
inline constexpr int WZD_CHECK_STEPS = 347;

// The check's progress: the check button steps the bar once and starts the
// ticks; each tick steps it again; the tick that fills the bar ends the
// ticks and marks the check done. A check found done at the start (the
// player registered a base station before) never runs.
class CTlxPcWzdCheckProgress {
 public:
  // The check button: the first step, and the ticks run.
  void vStart();
  // A tick: the next step. TRUE when this tick filled the bar (the ticks
  // end then); FALSE for any other, also for a tick while none run.
  BOOL bTick();
  // Done without running.
  void vMarkDone() { m_bDone = TRUE; }
  int nPosition() const { return m_nPosition; }
  BOOL bRunning() const { return m_bRunning; }
  BOOL bDone() const { return m_bDone; }

 private:
  int m_nPosition = 0;
  BOOL m_bRunning = FALSE;
  BOOL m_bDone = FALSE;
};

// The host and port the check connects to: TLX_REACHABILITY_HOST as "host"
// or "host:port" (port 1 to 65535), else 127.0.0.1 on port 5021, so that a
// check never leaves the machine unless asked to. Text that does not parse
// is ignored whole.
struct SWzdCheckTarget {
  CString strHost;
  int nPort;
};
SWzdCheckTarget TlxPcWzdCheckTarget(const char* setting);

// The walk over the search's list for the base kind: each row in turn, from
// the first, is selected and its model read (`modelAt`); the walk stops at
// the first row that is not of the first models. The models examined, which
// the map's rule takes as what the search found (TlxPcWzdBaseKind), and the
// last row examined (-1 for an empty list), which stays selected.
struct SWzdBaseKindWalk {
  std::vector<CString> examined;
  int nLastRow;
};
SWzdBaseKindWalk TlxPcWzdWalkBaseKind(int rows, const std::function<CString(int row)>& modelAt);
