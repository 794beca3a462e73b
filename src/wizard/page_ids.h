// The controls of the wizard's page templates, and the pictures and strings
// of its start, registration and TV-area pages.
#pragma once

#include "win32/types.h"

// Controls of the pages' templates.
inline constexpr UINT IDC_WZD_START = 35006;            // page 01
// Each value must match the control's id in the page's dialog template, because SubclassDlgItem
// and GetDlgItem find a control only by that id; otherwise TlxPcWzdSetUpPageButton or
// TlxPcWzdSetUpChoiceList returns FALSE.
inline constexpr UINT IDC_WZD_CHECK = 35007;            // page 03
// Its state is what the rules read as SWzdPageInput::bChecked on page 04; IDC_WZD_MANUAL_CHECKBOX
// feeds the same field on page 08.
inline constexpr UINT IDC_WZD_FILE_CHECKBOX = 35008;    // page 04
inline constexpr UINT IDC_WZD_REGIST_AUTO = 35009;      // page 05
inline constexpr UINT IDC_WZD_MANUAL_CHECKBOX = 35011;  // page 08
inline constexpr UINT IDC_WZD_START_OVER_09 = 35012;
inline constexpr UINT IDC_WZD_TEST_10 = 35013;
inline constexpr UINT IDC_WZD_START_OVER_11 = 35014;
inline constexpr UINT IDC_WZD_TEST_12 = 35015;
inline constexpr UINT IDC_WZD_FINISH_13 = 35016;
// Page 15's rule reads this test's outcome as SWzdPageInput::nNetTestResult, which starts at -2
// before the page's look-up sets it.
inline constexpr UINT IDC_WZD_NET_TEST = 35017;         // page 15
inline constexpr UINT IDC_WZD_REGIST_FILE = 35018;      // page 33
inline constexpr UINT IDC_WZD_FINISH_41 = 35019;
inline constexpr UINT IDC_WZD_TEST_52 = 35020;
inline constexpr UINT IDC_WZD_TEST_54 = 35021;
inline constexpr UINT IDC_WZD_OPEN_WLAN = 35022;        // page 61
inline constexpr UINT IDC_WZD_RECONNECT = 35023;
inline constexpr UINT IDC_WZD_ADDRESS = 35024;          // page 33
inline constexpr UINT IDC_WZD_PORT = 35025;
inline constexpr UINT IDC_WZD_PASSWORD = 35026;
inline constexpr UINT IDC_WZD_PREFECTURES = 35027;      // page 06
inline constexpr UINT IDC_WZD_LOCAL_AREAS = 35028;
// The selection read from it goes to SWzdPageInput::nSelection; TlxPcWzdListSelection gives -1 for
// an empty list or no selection.
inline constexpr UINT IDC_WZD_MAKER_LIST = 35030;       // pages 51 and 53
inline constexpr UINT IDC_WZD_MODEL_LIST = 35031;       // pages 52 and 54
// Bars set up through TlxPcWzdSetUpProgressBar run from 0 to WZD_CHECK_STEPS in steps of 1 and sit
// at (53, 396).
inline constexpr UINT IDC_WZD_PROGRESS = 35035;         // page 03
inline constexpr UINT IDC_WZD_NET_PROGRESS = 35036;     // page 15
// TlxPcWzdMakeBaseList binds this id and hides the control itself; a page whose template lacks it
// gets a null list instead of a base list.
inline constexpr UINT IDC_WZD_BASE_LIST = 35060;        // pages 03, 05 and 33, hidden

// Layout slots.
inline constexpr UINT IDC_WZD_SLOT_TEXT = 35042;
inline constexpr UINT IDC_WZD_SLOT_FOOT_TEXT = 35043;
inline constexpr UINT IDC_WZD_SLOT_LEFT_TEXT = 35044;
inline constexpr UINT IDC_WZD_SLOT_GREETING = 35045;
inline constexpr UINT IDC_WZD_SLOT_DONE_TEXT = 35046;
inline constexpr UINT IDC_WZD_SLOT_FOUND_TEXT = 35049;
inline constexpr UINT IDC_WZD_SLOT_NOTHING_TEXT = 35050;
inline constexpr UINT IDC_WZD_SLOT_ADDRESS_LABEL = 35051;
inline constexpr UINT IDC_WZD_SLOT_PORT_LABEL = 35052;
inline constexpr UINT IDC_WZD_SLOT_PASSWORD_LABEL = 35053;
inline constexpr UINT IDC_WZD_SLOT_LIST_LABEL = 35054;
inline constexpr UINT IDC_WZD_SLOT_LEFT_LIST_LABEL = 35055;
inline constexpr UINT IDC_WZD_SLOT_RIGHT_LIST_LABEL = 35056;
inline constexpr UINT IDC_WZD_SLOT_BOTTOM_TEXT = 35061;
inline constexpr UINT IDC_WZD_SLOT_RIGHT_IMAGE = 35037;
inline constexpr UINT IDC_WZD_SLOT_WELCOME_IMAGE = 35038;
inline constexpr UINT IDC_WZD_SLOT_WIDE_IMAGE = 35039;
inline constexpr UINT IDC_WZD_SLOT_LEFT_IMAGE = 35040;
inline constexpr UINT IDC_WZD_SLOT_PREVIEW_BAND = 35041;

// Page 01.
inline constexpr UINT IDB_WZD_WELCOME = 31054;
inline constexpr UINT IDS_WZD_WELCOME = 34001;
inline constexpr UINT IDS_WZD_START = 34003;
inline constexpr UINT IDS_WZD_START_TIP = 34004;
// Page 02.
inline constexpr UINT IDB_WZD_INTRODUCTION = 31055;
inline constexpr UINT IDS_WZD_INTRODUCTION = 34006;
// Page 03.
inline constexpr UINT IDB_WZD_NETWORK_CHECK = 31056;
inline constexpr UINT IDS_WZD_CHECK_WHAT = 34008;
inline constexpr UINT IDS_WZD_CHECK_TIME = 34009;
inline constexpr UINT IDS_WZD_CHECK_DONE = 34010;
inline constexpr UINT IDS_WZD_CHECK = 34011;
inline constexpr UINT IDS_WZD_CHECK_TIP = 34012;
// TlxPcWzdSetUpProgressBar loads these two for every bar it sets up, whatever the page.
inline constexpr UINT IDB_WZD_PROGRESS_BAR = 31050;
inline constexpr UINT IDB_WZD_PROGRESS_BACK = 31051;
// Page 04.
inline constexpr UINT IDB_WZD_REGIST_WAY = 31057;
inline constexpr UINT IDS_WZD_REGIST_WAY = 34014;
inline constexpr UINT IDS_WZD_REGIST_WAY_FILE_NOTE = 34125;
inline constexpr UINT IDS_WZD_REGIST_WAY_FILE = 34015;
// Page 05, by the base kind: the first models' picture and text, or the
// others'.
inline constexpr UINT IDB_WZD_REGIST_AUTO_FIRST = 31064;
inline constexpr UINT IDS_WZD_REGIST_AUTO_FIRST = 34068;
inline constexpr UINT IDB_WZD_REGIST_AUTO = 31058;
inline constexpr UINT IDS_WZD_REGIST_AUTO = 34017;
inline constexpr UINT IDS_WZD_REGISTER = 34018;
inline constexpr UINT IDS_WZD_REGISTER_TIP = 34019;
// Page 06.
inline constexpr UINT IDS_WZD_TV_AREA = 34021;
inline constexpr UINT IDS_WZD_PREFECTURE = 34022;
inline constexpr UINT IDS_WZD_LOCAL_AREA = 34023;
// TlxPcWzdSetUpChoiceList uses these row images for every choice list, whatever its page; the
// selected image serves the hovered row as well.
inline constexpr UINT IDB_WZD_LIST_ROW = 31052;
inline constexpr UINT IDB_WZD_LIST_ROW_SELECTED = 31053;
// Page 32.
inline constexpr UINT IDB_WZD_REGIST_FILE = 31065;
inline constexpr UINT IDS_WZD_REGIST_FILE_WHAT = 34072;
inline constexpr UINT IDS_WZD_REGIST_FILE_HOW = 34073;
// Page 33.
inline constexpr UINT IDS_WZD_REGIST_ENTRIES = 34075;
inline constexpr UINT IDS_WZD_ADDRESS = 34076;
inline constexpr UINT IDS_WZD_PORT = 34077;
inline constexpr UINT IDS_WZD_PASSWORD = 34078;
inline constexpr UINT IDS_WZD_REGISTER_FILE = 34079;
inline constexpr UINT IDS_WZD_REGISTER_FILE_TIP = 34080;
// The band over the preview (pages 05 and 33).
inline constexpr UINT IDB_WZD_PREVIEW_BAND = 31084;

// The action buttons' images (pages 03, 05 and 33): normal, pressed,
// disabled, hover, blink.
inline constexpr UINT IDB_WZD_ACTION[5] = {31031, 31033, 31030, 31032, 36039};
