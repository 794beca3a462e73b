// The player's keyboard shortcuts, as the panel takes them from the key
// messages the windows pre-translate: what a key asks for and what the
// panel answers. A pure function; the facade carries the action out.
#pragma once

#include "win32/messages.h"

enum class ePanelKeyAction {
  kNone,
  kVolumeDown,
  kVolumeUp,
  kMuteToggle,
  kBitrate,          // the quality dialog
  kSetting,          // the settings window
  kRemocon,          // the remote window shown, or closed when it is shown
  kConnect,
  kDisconnect,
  kClose,            // SC_CLOSE to the main window
  kNextChannel,      // WM_TLXAPP_SETCHINDEX (1, 0) to the main window
  kPreviousChannel,  // WM_TLXAPP_SETCHINDEX (2, 0)
  kMaximize,         // SC_MAXIMIZE to the main window
  kRestore,          // SC_RESTORE
};

struct SPanelKey {
  ePanelKeyAction action;
  int answer;  // 1 the key is taken, 0 it goes on
};

// `control`: the Control key is down; `playing`: the panel is connected or
// plays a file; `alterChChangeKey`: the settings swap Up and Down;
// `mainMaximised`: the main window fills the screen. Every WM_KEYDOWN is
// taken, whatever it asks for; a WM_SYSKEYDOWN only for Enter that is not a
// repeat.
SPanelKey PanelHotKey(const MSG& msg, bool control, bool playing, bool alterChChangeKey, bool mainMaximised);

// Alt+F4 as the panel's windows see it: they take it themselves and never
// let it close them.
bool bPanelIsAltF4(const MSG& msg);
