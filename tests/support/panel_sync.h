// Waits for the panel's controller thread: returns once it has handled
// everything posted to it before, the user-interface thread's events running
// meanwhile. For the tests that link the panel's parts with its fakes.
#pragma once

#include "panel/panel_thread.h"
#include "support/gui_app.h"
#include "win32/synch.h"

namespace tlx::test {

inline bool SyncPanelController() {
  CTlxPcPanelThread* controller = CTlxPcPanelThread::pGetInstance();
  if (controller == nullptr) return false;
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  const bool done = controller->bPostMarker(event) &&
                    mfc_test::PumpUntil([event] { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; });
  CloseHandle(event);
  return done;
}

}  // namespace tlx::test
