// The wizard's map: its 25 pages with the targets each starts with, and the
// rules by which pages change a target or answer otherwise when a button is
// pressed, according to what the user chose and what the base station
// reported. No window here: the pages call these and do the rest (the
// look-ups, storing the remote choices, what they show).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "mfc/cstring.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_info.h"

// A page id of the map; also the id of the page's dialog template.
inline constexpr int WZD_PAGE_01 = 30001;
inline constexpr int WZD_PAGE_02 = 30002;
inline constexpr int WZD_PAGE_03 = 30003;
inline constexpr int WZD_PAGE_04 = 30004;
inline constexpr int WZD_PAGE_05 = 30005;
inline constexpr int WZD_PAGE_06 = 30006;
inline constexpr int WZD_PAGE_07 = 30007;
inline constexpr int WZD_PAGE_08 = 30008;
inline constexpr int WZD_PAGE_09 = 30009;
inline constexpr int WZD_PAGE_10 = 30010;
inline constexpr int WZD_PAGE_11 = 30011;
inline constexpr int WZD_PAGE_12 = 30012;
inline constexpr int WZD_PAGE_13 = 30013;
inline constexpr int WZD_PAGE_14 = 30014;
inline constexpr int WZD_PAGE_15 = 30015;
inline constexpr int WZD_PAGE_32 = 30016;
inline constexpr int WZD_PAGE_33 = 30017;
inline constexpr int WZD_PAGE_41 = 30018;
inline constexpr int WZD_PAGE_51 = 30019;
inline constexpr int WZD_PAGE_52 = 30020;
inline constexpr int WZD_PAGE_53 = 30021;
inline constexpr int WZD_PAGE_54 = 30022;
inline constexpr int WZD_PAGE_61 = 30023;
inline constexpr int WZD_PAGE_62 = 30024;
inline constexpr int WZD_PAGE_63 = 30025;
inline constexpr int WZD_PAGE_COUNT = 25;

// One page as the wizard starts it.
struct SWzdPageRow {
  UINT nPageId;
  const char* pszClassName;
  UINT nHeaderId;     // the header's title string; 0: the page has no header
  UINT nAltHeaderId;  // the title the page may show in its place; 0: none
  int nStep;          // the step the header shows
  int nNext;          // the page behind Next; -1: Next finishes the wizard
  int nBack;          // the page behind Back; 0: none
  UINT nHelpId;       // the page's help topic
};

// The pages in the order the wizard makes them and adds them to the frame;
// the first is the page shown first.
std::span<const SWzdPageRow> TlxPcWzdPageTable();
// The page's row; null for an id that is not a page.
const SWzdPageRow* TlxPcWzdFindPageRow(UINT pageId);

// --- What the rules read ---

// The base station's network information shows the pattern of a network
// whose set-up needs a look: bits 2 and 3 both set, or bits 0 and 1 both.
bool TlxPcWzdNetPattern(int netInfo);
// A limited network (page 05 leads to page 63): the pattern without bit 6.
bool TlxPcWzdIsLimitedNetwork(int netInfo);
// The network is ready for page 61's check: the pattern with bit 6.
bool TlxPcWzdIsNetReadyForPage61(int netInfo);
// A model of the families the wizard sets up fully: its name holds
// "HX-R20", "HX-R10" or "HX-KT20".
bool TlxPcWzdIsSupportedFamily(const CString& modelName);
// What page 03's search found: WZD_BASE_KIND_FIRST when it found at least
// one base station and every model holds "HX-R1" or "HX-Z11" and is of no
// supported family, else WZD_BASE_KIND_OTHER.
int TlxPcWzdBaseKind(const std::vector<CString>& foundModels);

// --- Answers ---

// A page's answer to the frame: a value (a page id, WZD_STAY or a finish),
// or the cancel question first (Yes finishes, No stays).
struct SWzdAnswer {
  enum EKind { kValue, kAskCancel };
  EKind eKind = kValue;
  int nValue = WZD_STAY;
  bool operator==(const SWzdAnswer&) const = default;
};

// The targets a page answers with, which its rules may change.
struct SWzdPageTargets {
  int nNext = 0;
  int nBack = 0;
  UINT nHelpId = 0;
};
// The targets a page starts with, from its row.
SWzdPageTargets TlxPcWzdInitialTargets(const SWzdPageRow& row);

// The common answer of every page: Next and the second choice lead to the
// Next target, Back to the Back target, Help gives the help id, Cancel (the
// frame's own and its cancel button) asks the cancel question, other
// buttons stay.
SWzdAnswer TlxPcWzdCommonAnswer(UINT button, const SWzdPageTargets& targets);

// What a page's rule reads besides the record, as the page found it.
struct SWzdPageInput {
  BOOL bChecked = FALSE;               // pages 04 and 08: the check box
  int nSelection = 0;                  // pages 51 and 53: the maker list's selection
  std::vector<CString> foundModels;    // page 03: the models its search found
  int nNetTestResult = -2;             // page 15: the network test result its look-up found
  BOOL bBrowserOpened = FALSE;         // page 14: Next was pressed; set by its rule
  BOOL bNextUsed = FALSE;              // page 61: Next was pressed; set by its rule
};

// What a rule works on: the shared record, the page's targets and input.
struct SWzdRuleState {
  STLXPC_WIZARD_INFO& info;
  SWzdPageTargets& targets;
  SWzdPageInput& input;
};

// The page's answer to `button`: nothing from a page that is not visible;
// otherwise its rule first (which may change the record, the targets and
// the input, or answer itself), then the common answer.
SWzdAnswer TlxPcWzdPageAnswer(UINT pageId, UINT button, BOOL visible, SWzdRuleState state);
