// What the wizard interface decides without a window: what the player does
// when the connect dialog is asked for at start-up, and where the connect
// dialog goes above its anchor.
#pragma once

#include <functional>

#include "mfc/geometry.h"
#include "win32/types.h"

// What opening the connect dialog comes to.
enum class EWzdStartUp {
  kPlayFile,             // play the stored media file; its name stays stored
  kConnect,              // connect at once; the stored name is cleared
  kShowDialog,           // show the connect dialog; the stored name is cleared
  kShowDialogAndWizard,  // show it and run the wizard over it; the name is cleared
};

// What the decision reads. The start-up test passes when the left Control
// key is down, or the right one, or automatic connection is on: asked in
// that order, each only when the ones before it did not pass, and only when
// the decision needs the test.
struct SWzdStartUpFacts {
  bool bFileNameSet = false;  // the stored media file name was read and is not empty
  int nHistorySize = 0;       // base stations in the connection history
  std::function<bool()> leftControlDown;
  std::function<bool()> rightControlDown;
  std::function<bool()> autoConnect;
};

// A stored file plays when the start-up test passes; otherwise a known base
// station is connected at once when the test passes; otherwise the connect
// dialog shows, and with an empty history the wizard runs over it.
EWzdStartUp TlxPcWzdDecideStartUp(const SWzdStartUpFacts& facts);

// The height of the connect dialog's list: 32 pixels a row, at most 10 rows,
// cut to the room above the anchor (what is left of its top `anchorTop`, in
// the main window's client coordinates, under a band of 70 pixels, in whole
// rows). The room is reckoned on unsigned 32-bit numbers, so an anchor in
// the top band leaves the list its full height.
int TlxPcWzdConnectListHeight(int anchorTop, int rows);
// The connect dialog's window rectangle above `anchor` (screen
// coordinates): one pixel left of it, 289 wide, the list with 36 pixels
// below it, its bottom on the anchor's top; then shifted as little as needed
// to lie wholly on `screen` (a full-screen player's bar reaches past the
// screen's edges), its top-left corner on the screen where it is larger.
RECT TlxPcWzdPlaceConnectDialog(int anchorTop, const RECT& anchor, int rows, const RECT& screen);
