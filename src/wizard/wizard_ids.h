// The wizard's numbers: the frame's template and buttons, the pages' answers
// and timers, the layout slots of the pages and the strings the frame and
// the common page show.
#pragma once

#include "win32/messages.h"
#include "win32/types.h"

// The frame's dialog template; each page's template id is its page id.
inline constexpr UINT IDD_TLXPC_WZD_FRAME = 30000;

// The frame's buttons.
inline constexpr UINT IDC_WZD_CLOSE = 35000;
inline constexpr UINT IDC_WZD_HELP = 35001;
inline constexpr UINT IDC_WZD_NEXT = 35002;
inline constexpr UINT IDC_WZD_BACK = 35003;
inline constexpr UINT IDC_WZD_CANCEL = 35004;
inline constexpr UINT IDC_WZD_SECOND = 35005;  // the second choice, an alternative Next
// The id a page is asked with when the frame itself is cancelled (Escape).
inline constexpr UINT IDC_WZD_FRAME_CANCEL = 2;

// A page's answer: stay where it is, or finish the wizard; any other value
// is the id of the page to go to.
inline constexpr int WZD_STAY = 0;
inline constexpr int WZD_FINISH = -1;
inline constexpr int WZD_FINISH_CANCELLED = -2;

// Timers: the frame's, which keeps the player's session alive, and the
// page's, which watches the video input while the preview is shown.
inline constexpr UINT_PTR WZD_FRAME_TIMER = 8;
inline constexpr UINT WZD_FRAME_TIMER_MS = 3000;
inline constexpr UINT_PTR WZD_PAGE_TIMER = 10;
inline constexpr UINT WZD_PAGE_TIMER_MS = 3000;

// The frame's pictures.
inline constexpr UINT IDB_WZD_TITLE = 31000;
inline constexpr UINT IDB_WZD_RULE = 31001;

// The layout slots of a page.
inline constexpr UINT IDC_WZD_SLOT_CHANNEL_LABEL = 35047;
inline constexpr UINT IDC_WZD_SLOT_INPUT_WARNING = 35048;
inline constexpr UINT IDC_WZD_SLOT_HEADER_BAND = 35057;
inline constexpr UINT IDC_WZD_SLOT_HEADER_TITLE = 35058;
inline constexpr UINT IDC_WZD_STEP_IMAGE = 35059;

// The wizard font's size in tenths of a point, as the pages give it.
inline constexpr int WZD_FONT_SIZE = 180;

// Strings.
inline constexpr UINT IDS_WZD_CANCEL_QUESTION = 22253;
inline constexpr UINT IDS_WZD_CHANNEL_TV = 34113;
inline constexpr UINT IDS_WZD_CHANNEL_VIDEO1 = 34114;
inline constexpr UINT IDS_WZD_CHANNEL_VIDEO2 = 34115;
inline constexpr UINT IDS_WZD_INPUT_WARNING = 34116;

// --- The base-station list ---

// Posted to the list: (0, BASESETINFO*) a copy of a record discovery
// reported, which the list frees; (0, 0) the refresh timer's tick.
inline constexpr UINT WM_TLXBASELIST_FOUND = WM_USER + 0x100;
inline constexpr UINT WM_TLXBASELIST_TICK = WM_USER + 0x101;
// Sent to the list's parent (0, 0): after every merge, and when the selected
// row's contents changed.
inline constexpr UINT WM_TLXBASELIST_UPDATED = WM_USER + 0x403;
inline constexpr UINT WM_TLXBASELIST_ROWCHANGED = WM_USER + 0x404;
// Posted to the list's parent (0, 0) by a click on a row, or by the connect
// dialog to itself: connect to the selected row, or open its properties.
inline constexpr UINT WM_TLXCONNDLG_CONNECT = WM_USER + 0x05;
inline constexpr UINT WM_TLXCONNDLG_PROPERTY = WM_USER + 0x406;

// The list's refresh: a discovery of this many milliseconds, started again
// at every tick of the timer.
inline constexpr UINT_PTR WZD_BASELIST_TIMER = 4;
inline constexpr UINT WZD_BASELIST_TIMER_MS = 3100;
inline constexpr int WZD_BASELIST_DISCOVERY_MS = 3000;

// The list's place in the templates that hold one.
inline constexpr UINT IDC_WZD_BASELIST = 11378;

// The automatic nickname of a base station new to the history: this text,
// a space and a number.
inline constexpr UINT IDS_WZD_BASE_NICKNAME = 22252;

// --- The connect dialog ---

inline constexpr UINT IDD_TLXPC_CONNECT_DLG = 11430;
inline constexpr UINT IDC_CONNDLG_SEPARATOR = 11374;
inline constexpr UINT IDC_CONNDLG_WIZARD = 11376;

// --- The base properties dialog ---

inline constexpr UINT IDD_TLXPC_PROPERTY_DLG = 11386;
inline constexpr UINT IDC_PROPERTY_NICKNAME = 11387;
inline constexpr UINT IDC_PROPERTY_ADDRESS_EDIT = 11388;
inline constexpr UINT IDC_PROPERTY_PORT_EDIT = 11389;
inline constexpr UINT IDC_PROPERTY_STATUS = 11390;
inline constexpr UINT IDC_PROPERTY_WEB = 11392;
inline constexpr UINT IDC_PROPERTY_FORGET = 11393;
inline constexpr UINT IDC_PROPERTY_ADDRESS_TEXT = 11433;
inline constexpr UINT IDC_PROPERTY_PORT_TEXT = 11434;
// The dialog's results, in the caller's int.
inline constexpr int WZD_PROPERTY_NONE = 0;
inline constexpr int WZD_PROPERTY_FORGET = 1;
inline constexpr int WZD_PROPERTY_OK = 2;
inline constexpr int WZD_PROPERTY_EDITABLE = 3;

// --- The registration wait dialog ---

inline constexpr UINT IDD_TLXPC_WAIT_DLG = 20840;
inline constexpr UINT IDC_WAIT_TEXT = 21638;
inline constexpr UINT IDC_WAIT_CANCEL = 21563;
inline constexpr UINT_PTR WZD_WAIT_TIMER = 6;
inline constexpr UINT WZD_WAIT_TIMER_MS = 3000;
// The wait ends by itself at the tick after this much waiting.
inline constexpr int WZD_WAIT_LIMIT_MS = 30000;

// Strings and messages of these windows.
inline constexpr UINT IDS_WZD_WIZARD_BUTTON = 19117;
inline constexpr UINT IDS_WZD_FONT_FACE = 20950;
inline constexpr UINT IDS_WZD_FORGET_QUESTION = 22249;
inline constexpr UINT IDS_WZD_BASE_FOUND = 22250;
inline constexpr UINT IDS_WZD_BASE_NOT_FOUND = 22251;
inline constexpr UINT IDS_WZD_WAIT_TEXT = 22260;
inline constexpr UINT IDS_WZD_NO_WEB_SETTINGS = 20930;
inline constexpr UINT IDS_WZD_WEB_NOT_OPENED = 20948;
inline constexpr UINT IDS_WZD_SETTINGS_NOT_STORED = 20921;
inline constexpr UINT IDS_WZD_ONE_FILE = 22467;
