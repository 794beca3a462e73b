/*
 * Reads which modifier keys are held at start-up and, together with what creating the
 * single-instance mutex found, decides whether this start goes on as its own instance.
 */
#include "app/instance_rule.h"

#include "mfc/keys.h"

namespace {

// Held as the program starts, before any key reached it.
bool bHeld(int key) { return GetAsyncKeyState(key) < 0; }

}  // namespace

STLXAPP_START_KEYS StartKeysNow() {
  STLXAPP_START_KEYS keys;
  keys.leftControl = bHeld(VK_LCONTROL);
  keys.rightControl = bHeld(VK_RCONTROL);
  keys.alt = bHeld(VK_LMENU) || bHeld(VK_RMENU);
  keys.shift = bHeld(VK_LSHIFT) || bHeld(VK_RSHIFT);
  return keys;
}

BOOL bStartsInstance(eInstanceMutex mutex, const STLXAPP_START_KEYS& keys) {
  switch (mutex) {
    case eInstanceMutex::kCreated:
      return TRUE;
    case eInstanceMutex::kExisted:
      // Both Control keys must be held with no Alt or Shift; both Control keys plus Shift gives
      // FALSE.
      return keys.leftControl && keys.rightControl && !keys.alt && !keys.shift ? TRUE : FALSE;
    // kFailed lands here and refuses the start.
    default:
      return FALSE;
  }
}
