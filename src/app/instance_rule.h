// Whether a start of the player goes on as a player of its own.
#pragma once

#include "win32/types.h"

// What creating the single-instance mutex found.
enum class eInstanceMutex {
  kCreated,  // made; no other instance holds it
  kExisted,  // another instance holds it
  kFailed,   // it could not be made
};

// The modifier keys held at the start (left and right alike for Alt and
// Shift).
struct STLXAPP_START_KEYS {
  bool leftControl = false;
  bool rightControl = false;
  bool alt = false;
  bool shift = false;
};

// The keys held now, as the window layer reads them.
STLXAPP_START_KEYS StartKeysNow();

// TRUE for the first instance; with another instance running, TRUE only
// while both Control keys and neither Alt nor Shift are held; FALSE when the
// mutex could not be made.
BOOL bStartsInstance(eInstanceMutex mutex, const STLXAPP_START_KEYS& keys);
