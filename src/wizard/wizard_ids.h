// The wizard's numbers: the frame's template and buttons, the pages' answers
// and timers, the layout slots of the pages and the strings the frame and
// the common page show.
#pragma once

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
