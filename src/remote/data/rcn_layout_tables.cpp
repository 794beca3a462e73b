/*
 * Static layout tables of the remote window, each ended by a row whose kind is -1, where every
 * search stops. They give the tab captions and images for each kind, the top buttons, and the
 * buttons and labels of each page. `tlxRcnLayoutLookup` copies one kind's button and label rows
 * into fixed caller buffers, and `tlxRcnPageButtonCommand` then searches that button buffer, so
 * its answers follow the kind of the last lookup. `tlxRcnFindTab` and `tlxRcnTopButtonCommand`
 * search the static tables directly. The rows file is included once under each macro to add rows
 * to the button and label tables.
 */
#include "remote/data/rcn_layout_tables.h"

#include <algorithm>
#include <iterator>

// Image sets of the tabs (selected, normal, pressed): the two-tab kinds take
// set A; the three-tab kinds 18, 19 and 27 set B, the others set C.
const RcnTabRow kRcnTabTable[] = {
    // kind, tab, caption, selected, normal, pressed
    {2, 1, 21131, 20501, 20502, 20503},
    {2, 2, 21133, 20509, 20510, 20511},
    {3, 1, 21138, 20501, 20502, 20503},
    {3, 2, 21131, 20509, 20510, 20511},
    {4, 1, 21131, 20501, 20502, 20503},
    {4, 2, 21133, 20509, 20510, 20511},
    {5, 1, 21133, 20501, 20502, 20503},
    {5, 2, 21131, 20509, 20510, 20511},
    {6, 1, 21138, 20501, 20502, 20503},
    {6, 2, 21140, 20509, 20510, 20511},
    {7, 1, 21136, 20501, 20502, 20503},
    {7, 2, 21137, 20509, 20510, 20511},
    {8, 1, 21132, 20501, 20502, 20503},
    {8, 2, 21135, 20509, 20510, 20511},
    {10, 1, 21131, 20501, 20502, 20503},
    {10, 2, 21133, 20509, 20510, 20511},
    {11, 1, 21131, 20501, 20502, 20503},
    {11, 2, 21134, 20509, 20510, 20511},
    {12, 1, 21136, 20501, 20502, 20503},
    {12, 2, 21137, 20509, 20510, 20511},
    {13, 1, 21138, 20501, 20502, 20503},
    {13, 2, 21140, 20509, 20510, 20511},
    {14, 1, 21138, 20501, 20502, 20503},
    {14, 2, 21140, 20509, 20510, 20511},
    {15, 1, 21133, 20501, 20502, 20503},
    {15, 2, 21131, 20509, 20510, 20511},
    {16, 1, 21131, 20501, 20502, 20503},
    {16, 2, 21133, 20509, 20510, 20511},
    {17, 1, 21139, 20501, 20502, 20503},
    {17, 2, 21138, 20509, 20510, 20511},
    {18, 1, 21139, 21283, 21284, 21285},
    {18, 2, 21138, 21286, 21287, 21288},
    {18, 3, 21141, 21289, 21281, 21282},
    {19, 1, 21139, 21283, 21284, 21285},
    {19, 2, 21138, 21286, 21287, 21288},
    {19, 3, 21141, 21289, 21281, 21282},
    {20, 1, 21330, 20501, 20502, 20503},
    {20, 2, 21139, 20509, 20510, 20511},
    {21, 1, 21139, 21283, 21284, 20503},
    {21, 2, 21138, 21286, 21287, 20511},
    {21, 3, 21131, 21289, 21281, 20511},
    {22, 1, 21139, 20501, 20502, 20503},
    {22, 2, 21131, 20509, 20510, 20511},
    {23, 1, 21138, 20501, 20502, 20503},
    {23, 2, 21131, 20509, 20510, 20511},
    {24, 1, 21139, 20501, 20502, 20503},
    {24, 2, 21131, 20509, 20510, 20511},
    {25, 1, 21138, 20501, 20502, 20503},
    {25, 2, 21131, 20509, 20510, 20511},
    {26, 1, 21139, 20501, 20502, 20503},
    {26, 2, 21131, 20509, 20510, 20511},
    {27, 1, 21139, 21283, 21284, 21285},
    {27, 2, 21138, 21286, 21287, 21288},
    {27, 3, 21141, 21289, 21281, 21282},
    {28, 1, 21139, 21283, 21284, 20503},
    {28, 2, 21138, 21286, 21287, 20511},
    {28, 3, 21131, 21289, 21281, 20511},
    {29, 1, 21139, 21283, 21284, 20503},
    {29, 2, 21138, 21286, 21287, 20511},
    {29, 3, 21131, 21289, 21281, 20511},
    {32, 1, 21138, 20501, 20502, 20503},
    {32, 2, 21131, 20509, 20510, 20511},
    {33, 1, 21139, 21283, 21284, 20503},
    {33, 2, 21138, 21286, 21287, 20511},
    {33, 3, 21131, 21289, 21281, 20511},
    {-1, -1, -1, -1, -1, -1},
};

// Only kinds 18, 19 and 33 have top buttons: two for kind 18 and three for the others. For every
// other kind `tlxRcnTopButtonCommand` returns -1.
const RcnTopButtonRow kRcnTopButtonTable[] = {
    // kind, control, command, x, y, normal, pressed, caption
    {18, 21485, 21281, 8, 43, 21301, 21302, 21291},
    {18, 21486, 20985, 53, 43, 21301, 21302, 21155},
    {19, 21485, 21281, 8, 43, 21301, 21302, 21291},
    {19, 21486, 20985, 53, 43, 21301, 21302, 21155},
    {19, 21487, 20481, 98, 43, 21301, 21302, 21292},
    {33, 21485, 21358, 8, 43, 21301, 21302, 21361},
    {33, 21486, 21359, 53, 43, 21301, 21302, 21362},
    {33, 21487, 21360, 98, 43, 21301, 21302, 21363},
    {-1, -1, -1, -1, -1, -1, -1, -1},
};

// The -1 row must stay after the included rows, because every search stops at the first kind of
// -1; an included row with kind -1 would hide all the rows after it.
const RcnButtonRow kRcnButtonTable[] = {
    // kind, page, control, command, x, y, normal, pressed, caption
    {1, 0, 21529, 21066, 26, 135, 20619, 20620, -1},
    {1, 0, 21530, 20969, 113, 135, 20516, 20517, 21143},
    {1, 0, 21531, 20975, 26, 177, 20516, 20517, 21148},
    {1, 0, 21532, 20971, 113, 177, 20516, 20517, 21144},
    {1, 0, 21533, 20976, 58, 241, 20649, 20650, -1},
    {1, 0, 21534, 20977, 118, 241, 20651, 20652, -1},
    {1, 5, 21494, 21038, 26, 353, 20647, 20648, -1},
    {1, 5, 21495, 21013, 88, 349, 20645, 20646, -1},
    {1, 5, 21496, 20989, 135, 353, 20643, 20644, -1},
    {1, 5, 21497, 21031, 32, 432, 20639, 20640, -1},
    {1, 5, 21498, 21011, 88, 432, 20631, 20632, -1},
    {1, 5, 21499, 21043, 144, 432, 20635, 20636, -1},
    // The other kinds' rows, written by the region's layout tool.
#define TLX_RCN_BUTTON_ROWS
#include "remote/data/rcn_layout_rows.inc"
#undef TLX_RCN_BUTTON_ROWS
    {-1, -1, -1, -1, -1, -1, -1, -1, -1},
};

// A label gives either a caption with a font height or a bitmap, and -1 in the fields it does not
// use. Here kind 1 rows are text and kind 11 rows are bitmaps.
const RcnLabelRow kRcnLabelTable[] = {
    // kind, page, caption, font height, bitmap, x, y
    {1, 0, 21147, 12, -1, 74, 224},
    {1, 5, 21195, 12, -1, 32, 333},
    {1, 5, 21174, 12, -1, 92, 333},
    {1, 5, 21158, 12, -1, 141, 333},
    {1, 5, 21189, 12, -1, 37, 415},
    {1, 5, 21175, 12, -1, 81, 415},
    {1, 5, 21198, 12, -1, 149, 415},
    {11, 5, -1, -1, 20575, 26, 286},
    {11, 5, -1, -1, 20597, 167, 286},
    {11, 5, -1, -1, 20604, 26, 325},
    {11, 5, -1, -1, 20590, 167, 325},
#define TLX_RCN_LABEL_ROWS
#include "remote/data/rcn_layout_rows.inc"
#undef TLX_RCN_LABEL_ROWS
    {-1, -1, -1, -1, -1, -1, -1},
};

BOOL tlxRcnLayoutLookup(int kind, RcnButtonRow (&buttons)[kRcnButtonBufferRows],
                        RcnLabelRow (&labels)[kRcnLabelBufferRows]) {
  // Every slot is first set to a -1 row, so the slots past this kind's rows act as terminators for
  // `tlxRcnPageButtonCommand` and for callers. A buffer reused from an earlier kind keeps none of
  // its old rows.
  std::fill(std::begin(buttons), std::end(buttons), RcnButtonRow{-1, -1, -1, -1, -1, -1, -1, -1, -1});
  std::fill(std::begin(labels), std::end(labels), RcnLabelRow{-1, -1, -1, -1, -1, -1, -1});
  int buttonCount = 0;
  // Rows are copied in table order, and those past `kRcnButtonBufferRows` for one kind are
  // dropped. When a kind fills the buffer exactly, no -1 slot is left, and
  // `tlxRcnPageButtonCommand` stops at the end of the array instead.
  for (const RcnButtonRow* row = kRcnButtonTable; row->kind != -1 && buttonCount < kRcnButtonBufferRows; ++row) {
    if (row->kind == kind) buttons[buttonCount++] = *row;
  }
  int labelCount = 0;
  for (const RcnLabelRow* row = kRcnLabelTable; row->kind != -1 && labelCount < kRcnLabelBufferRows; ++row) {
    if (row->kind == kind) labels[labelCount++] = *row;
  }
  // Only the buttons decide the result. A kind with labels but no buttons gives FALSE, although
  // its labels are still copied.
  return buttonCount > 0 ? TRUE : FALSE;
}

const RcnTabRow* tlxRcnFindTab(int kind, int tab) {
  for (const RcnTabRow* row = kRcnTabTable; row->kind != -1; ++row) {
    // Each pair of kind and tab appears once in the table, so the first match is the only one; for
    // example, kind 21 tab 3 gives caption 21131.
    if (row->kind == kind && row->tab == tab) return row;
  }
  return nullptr;
}

int tlxRcnTopButtonCommand(int kind, int control) {
  for (const RcnTopButtonRow* row = kRcnTopButtonTable; row->kind != -1; ++row) {
    // The same control can mean different commands for different kinds: control 21487 gives 20481
    // for kind 19 and 21360 for kind 33.
    if (row->kind == kind && row->control == control) return row->commandId;
  }
  return -1;
}

int tlxRcnPageButtonCommand(const RcnButtonRow (&buttons)[kRcnButtonBufferRows], int page, int control) {
  for (const RcnButtonRow& row : buttons) {
    // This stops at the first slot left at -1 by the fill in `tlxRcnLayoutLookup`.
    if (row.kind == -1) break;
    if (row.page == page && row.control == control) return row.commandId;
  }
  return -1;
}
