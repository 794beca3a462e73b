// Where the remote windows of template 20845 (the preset and the custom remote
// window) put their controls, apart from the window: from the kind shown, its
// page and its layout rows, each control's place and size (the size of its
// normal image), images, caption, the command identifier it reports and
// whether it shows; and the title's rectangle.
#pragma once

#include <functional>
#include <vector>

#include "remote/data/rcn_layout_tables.h"
#include "remote/rcn_dlg_controls.h"
#include "mfc/gdi.h"
#include "win32/rect.h"

struct RcnControlPlace {
  int control = 0;  // its dialog control id
  bool visible = false;
  RECT rect{};      // client coordinates
  int normalImage = 0;
  int pressedImage = 0;
  int captionId = -1;   // -1: no caption
  int commandId = -1;   // the command string id the button sends, -1 none
  int identifier = -1;  // what a send button reports when pressed, -1 none
  // Tabs: the caption colour (the selected tab's, or the others').
  COLORREF textColour = 0;
};

// What the layout is made from.
struct RcnDlgState {
  int kind = -1;      // the kind shown
  int page = 0;       // 0 for a kind without tabs, else 1 to 3
  int tabCount = 0;
  bool twoKinds = false;  // the remote has kinds A and B
  bool swap = false;      // the input has both a preset and a custom remote
  // Control 21482 is the custom remote window's name key (at (8, 8) on image
  // 21382) in place of the swap key.
  bool nameKey = false;
  const RcnButtonRow (*rows)[kRcnButtonBufferRows] = nullptr;  // the kind's button rows
};

struct RcnDlgLayout {
  // Every control of the window, in control id order from 21481 to 21548.
  std::vector<RcnControlPlace> controls;
  RECT title{};
};

// The caption colours of the tabs: the selected one's, the others'.
inline constexpr COLORREF kRcnSelectedTabColour = 0xC2C2C2;
inline constexpr COLORREF kRcnTabColour = 0x737373;

// The size of an image by id; (0, 0) when it does not load.
using RcnImageSize = std::function<SIZE(int imageId)>;

RcnDlgLayout tlxRcnDialogLayout(const RcnDlgState& state, const RcnImageSize& imageSize);
// The command string id a send key of the remote windows sends or learns,
// by the identifier it reports: the fixed keys' own (the kind keys' and the
// power key's), the function-row row of `kind`, the every-page row or the
// row of `page` with that control id in `rows` (may be null); -1 when none.
int tlxRcnKeyCommand(int kind, int page, const RcnButtonRow (*rows)[kRcnButtonBufferRows], int identifier);

// The part of the face a page's keys stand on, down to the kind's footer (or
// to the bottom of the key area without one): what a page change repaints.
RECT tlxRcnPageArea(int kind);
// The x of tab `n` (0 based) of `count` tabs; -1 for a tab that does not
// show.
int tlxRcnTabX(int count, int n);
