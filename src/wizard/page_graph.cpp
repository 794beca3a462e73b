/*
 * Holds the wizard's page map and the rules that turn a pressed button into an answer. Each row of
 * kPages gives a page's default next, back and help targets. TlxPcWzdPageAnswer looks up the
 * page's rule, which may change the targets and the wizard record in the state it gets or answer
 * by itself; otherwise TlxPcWzdCommonAnswer maps the button to those targets. Helpers classify a
 * base station by its network value and its model name, and the rules of pages 05, 06, 07, 33 and
 * 62 branch on these to choose between registration, the limited-network pages, the area page and
 * the remote set-up.
 */
#include "wizard/page_graph.h"

#include <algorithm>
#include <array>

#include "wizard/wizard_ids.h"

namespace {

// Row fields in order: page id, class name, header text, a further text id, step, next, back,
// help. Page 05, for example, goes next to page 07 and back to page 04 with help 36005 unless its
// rule sets another target. Rows are found by id, so their order does not matter.
constexpr std::array<SWzdPageRow, WZD_PAGE_COUNT> kPages = {{
    {WZD_PAGE_01, "CTlxPcWzdPage01Dlg", 0, 0, 0, WZD_PAGE_02, 0, 36001},
    {WZD_PAGE_02, "CTlxPcWzdPage02Dlg", 34005, 0, 1, WZD_PAGE_03, WZD_PAGE_01, 36002},
    {WZD_PAGE_03, "CTlxPcWzdPage03Dlg", 34007, 0, 2, WZD_PAGE_04, WZD_PAGE_02, 36003},
    {WZD_PAGE_04, "CTlxPcWzdPage04Dlg", 34013, 0, 3, WZD_PAGE_05, WZD_PAGE_03, 36004},
    {WZD_PAGE_05, "CTlxPcWzdPage05Dlg", 34016, 34067, 4, WZD_PAGE_07, WZD_PAGE_04, 36005},
    {WZD_PAGE_06, "CTlxPcWzdPage06Dlg", 34020, 0, 8, WZD_PAGE_07, WZD_PAGE_05, 36006},
    {WZD_PAGE_07, "CTlxPcWzdPage07Dlg", 34024, 0, 9, WZD_PAGE_08, WZD_PAGE_05, 36007},
    {WZD_PAGE_08, "CTlxPcWzdPage08Dlg", 34028, 0, 10, WZD_PAGE_09, WZD_PAGE_07, 36008},
    {WZD_PAGE_09, "CTlxPcWzdPage09Dlg", 34031, 0, 11, WZD_PAGE_10, WZD_PAGE_08, 36009},
    {WZD_PAGE_10, "CTlxPcWzdPage10Dlg", 34037, 0, 12, WZD_PAGE_11, WZD_PAGE_09, 36010},
    {WZD_PAGE_11, "CTlxPcWzdPage11Dlg", 34043, 0, 13, WZD_PAGE_12, WZD_PAGE_10, 36011},
    {WZD_PAGE_12, "CTlxPcWzdPage12Dlg", 34049, 0, 14, WZD_PAGE_15, WZD_PAGE_11, 36012},
    {WZD_PAGE_13, "CTlxPcWzdPage13Dlg", 34054, 0, 16, WZD_FINISH, WZD_PAGE_15, 36013},
    {WZD_PAGE_14, "CTlxPcWzdPage14Dlg", 34058, 0, 16, WZD_FINISH, WZD_PAGE_15, 36014},
    {WZD_PAGE_15, "CTlxPcWzdPage15Dlg", 34061, 0, 15, WZD_PAGE_13, WZD_PAGE_12, 36015},
    {WZD_PAGE_32, "CTlxPcWzdPage32Dlg", 34071, 0, 4, WZD_PAGE_33, WZD_PAGE_04, 36017},
    {WZD_PAGE_33, "CTlxPcWzdPage33Dlg", 34074, 0, 5, WZD_PAGE_07, WZD_PAGE_32, 36018},
    {WZD_PAGE_41, "CTlxPcWzdPage41Dlg", 34081, 0, 16, WZD_FINISH, WZD_PAGE_05, 36019},
    {WZD_PAGE_51, "CTlxPcWzdPage51Dlg", 34086, 0, 11, WZD_PAGE_52, WZD_PAGE_08, 36020},
    {WZD_PAGE_52, "CTlxPcWzdPage52Dlg", 34089, 0, 12, WZD_PAGE_53, WZD_PAGE_51, 36021},
    {WZD_PAGE_53, "CTlxPcWzdPage53Dlg", 34094, 0, 13, WZD_PAGE_54, WZD_PAGE_52, 36022},
    {WZD_PAGE_54, "CTlxPcWzdPage54Dlg", 34098, 0, 14, WZD_PAGE_13, WZD_PAGE_53, 36023},
    {WZD_PAGE_61, "CTlxPcWzdPage61Dlg", 34103, 0, 6, WZD_PAGE_62, WZD_PAGE_63, 36024},
    {WZD_PAGE_62, "CTlxPcWzdPage62Dlg", 34109, 0, 7, WZD_PAGE_07, WZD_PAGE_61, 36025},
    {WZD_PAGE_63, "CTlxPcWzdPage63Dlg", 34126, 0, 5, WZD_PAGE_61, WZD_PAGE_05, 36026},
}};

// Page 05's help topic when the search found only base stations of the
// first models.
constexpr UINT kPage05FirstModelsHelpId = 36016;

// A substring match anywhere in the text; the position does not matter.
bool Holds(const CString& text, const WCHAR* part) { return text.Find(part) >= 0; }

// The frame's cancel and the page's cancel are handled alike.
bool IsCancel(UINT button) { return button == IDC_WZD_FRAME_CANCEL || button == IDC_WZD_CANCEL; }

// Where a page goes once the base station is registered: the area page when
// the base station has a tuner, else the remote set-up; a base station of a
// family the wizard does not set up ends at page 41.
int AfterRegistration(const BASESETINFO& base) {
  // The family check comes first, so an unsupported base station reaches page 41 whatever its
  // tuner.
  if (!TlxPcWzdIsSupportedFamily(base.strBaseModelName)) return WZD_PAGE_41;
  return base.IsTVAvailable() ? WZD_PAGE_06 : WZD_PAGE_07;
}

// The end pages after the remote set-up: the outside-access test, which a
// base station registered from a file skips.
int AfterRemoteSetUp(const STLXPC_WIZARD_INFO& info) { return info.nRegistByFile != 0 ? WZD_PAGE_13 : WZD_PAGE_15; }

// Back from the remote set-up's start (or from the area page) towards the
// registration: page 62 after the limited network's pages, else page 05.
int BackToRegistration(const STLXPC_WIZARD_INFO& info) {
  // Both the network pattern and the flag that page 05 sets must hold; the flag alone does not
  // send Back to page 62.
  const bool limited = TlxPcWzdNetPattern(info.stBaseSetInfo.nNetInfo) && info.nLimitedNetwork != 0;
  return limited ? WZD_PAGE_62 : WZD_PAGE_05;
}

// --- One rule per page: each changes what it must and answers nothing
// (the common answer follows) or answers itself ---

using Rule = std::optional<SWzdAnswer> (*)(UINT button, SWzdRuleState& state);

std::optional<SWzdAnswer> Page03(UINT button, SWzdRuleState& s) {
  // The kind is worked out from every model the search found and is read later by page 05's help.
  if (button == IDC_WZD_NEXT) s.info.nBaseKind = TlxPcWzdBaseKind(s.input.foundModels);
  return std::nullopt;
}

// A page whose check box chooses where Next leads and what the record
// keeps: (page, value) when it is checked, else the other pair.
struct SCheckedChoice {
  // The page that Next leads to.
  int nNext;
  // The value written into the record's field.
  int nValue;
};
void NextByCheckBox(SWzdRuleState& s, int& field, SCheckedChoice checked, SCheckedChoice unchecked) {
  // A checked box takes the first pair, an unchecked one the second.
  const SCheckedChoice& chosen = s.input.bChecked ? checked : unchecked;
  s.targets.nNext = chosen.nNext;
  field = chosen.nValue;
}

std::optional<SWzdAnswer> Page04(UINT button, SWzdRuleState& s) {
  if (button == IDC_WZD_NEXT) {
    // Checked leads to page 32 with registration from a file; unchecked leads to page 05 with
    // automatic registration.
    NextByCheckBox(s, s.info.nRegistWay, {WZD_PAGE_32, WZD_REGIST_FILE}, {WZD_PAGE_05, WZD_REGIST_AUTO});
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page05(UINT button, SWzdRuleState& s) {
  if (button == IDC_WZD_HELP) {
    // First-model-only searches get their own help topic; any other search gets page 05's row
    // help.
    s.targets.nHelpId = s.info.nBaseKind == WZD_BASE_KIND_FIRST ? kPage05FirstModelsHelpId : 36005;
  } else if (button == IDC_WZD_NEXT) {
    const BASESETINFO& base = s.info.stBaseSetInfo;
    // Registering on page 05 always clears the from-file mark that page 33 sets.
    s.info.nRegistByFile = 0;
    if (!TlxPcWzdIsSupportedFamily(base.strBaseModelName)) {
      s.targets.nNext = WZD_PAGE_41;
    } else {
      // The limited flag is reset first, so a previous visit's value never survives.
      s.info.nLimitedNetwork = 0;
      // For example, a network value of 0x0C has the pattern but not 0x40, so Next leads to page
      // 63 and the flag is set.
      if (TlxPcWzdIsLimitedNetwork(base.nNetInfo)) {
        s.info.nLimitedNetwork = 1;
        s.targets.nNext = WZD_PAGE_63;
      } else {
        s.targets.nNext = base.IsTVAvailable() ? WZD_PAGE_06 : WZD_PAGE_07;
      }
    }
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page06(UINT button, SWzdRuleState& s) {
  if (button != IDC_WZD_BACK) return std::nullopt;
  // Registration from a file goes back to page 33; automatic registration goes back towards page
  // 62 or page 05.
  s.targets.nBack = s.info.nRegistWay != WZD_REGIST_AUTO ? WZD_PAGE_33 : BackToRegistration(s.info);
  return std::nullopt;
}

std::optional<SWzdAnswer> Page07(UINT button, SWzdRuleState& s) {
  const bool tv = s.info.stBaseSetInfo.IsTVAvailable();
  if (button == IDC_WZD_NEXT) {
    const bool automatic = s.info.nRegistWay == WZD_REGIST_AUTO;
    // Automatic registration leads to the remote search on page 08; registration from a file goes
    // straight to the manual choice on page 51.
    s.targets.nNext = automatic ? WZD_PAGE_08 : WZD_PAGE_51;
    s.info.nRemoconWay = automatic ? WZD_REMOCON_SEARCH : WZD_REMOCON_MANUAL;
  } else if (button == IDC_WZD_BACK) {
    if (tv) {
      // With a tuner, the area page lies between registration and this page.
      s.targets.nBack = WZD_PAGE_06;
    } else {
      s.targets.nBack = s.info.nRegistWay != WZD_REGIST_AUTO ? WZD_PAGE_33 : BackToRegistration(s.info);
    }
  } else if (button == IDC_WZD_SECOND) {
    // The second button skips the remote set-up and marks it skipped, so page 15's Back can find
    // its way to page 07.
    s.targets.nNext = AfterRemoteSetUp(s.info);
    s.info.nRemoconWay = WZD_REMOCON_NONE;
    s.info.nRemoconResult = WZD_REMOCON_RESULT_SKIPPED;
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page08(UINT button, SWzdRuleState& s) {
  if (button == IDC_WZD_NEXT) {
    // Checked means manual set-up on page 51; unchecked means the search on page 09.
    NextByCheckBox(s, s.info.nRemoconWay, {WZD_PAGE_51, WZD_REMOCON_MANUAL}, {WZD_PAGE_09, WZD_REMOCON_SEARCH});
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page11(UINT button, SWzdRuleState& s) {
  if (button == IDC_WZD_NEXT) {
    // The search result is recorded, so page 15's Back goes to page 12.
    s.targets.nNext = WZD_PAGE_12;
    s.info.nRemoconResult = WZD_REMOCON_RESULT_SEARCH;
  } else if (button == IDC_WZD_SECOND) {
    s.targets.nNext = WZD_PAGE_15;
    s.info.nRemoconResult = WZD_REMOCON_RESULT_SKIPPED;
  }
  return std::nullopt;
}

// Pages 13 and 41 end the wizard: cancelling them finishes it without asking.
std::optional<SWzdAnswer> EndPage(UINT button, SWzdRuleState&) {
  // An answer of WZD_FINISH, so these end pages never reach the cancel question.
  if (IsCancel(button)) return SWzdAnswer{SWzdAnswer::kValue, WZD_FINISH};
  return std::nullopt;
}

// Page 14 opens the base station's web page at Next and then finishes; from
// that press on it stays whatever is pressed.
std::optional<SWzdAnswer> Page14(UINT button, SWzdRuleState& s) {
  // Once the browser has been opened, every button gets the default SWzdAnswer, the same as a page
  // that is not visible gets.
  if (s.input.bBrowserOpened) return SWzdAnswer{};
  if (button == IDC_WZD_NEXT) s.input.bBrowserOpened = TRUE;
  return std::nullopt;
}

std::optional<SWzdAnswer> Page15(UINT button, SWzdRuleState& s) {
  const STLXPC_WIZARD_INFO& info = s.info;
  if (button == IDC_WZD_NEXT) {
    // A net test result of 0 leads to page 13; any other result leads to page 14 with the web
    // page.
    s.targets.nNext = s.input.nNetTestResult == 0 ? WZD_PAGE_13 : WZD_PAGE_14;
  } else if (button == IDC_WZD_BACK) {
    // Checked in order: search result, search way, manual result, manual way; the first that
    // matches gives the page Back leads to.
    if (info.nRemoconResult == WZD_REMOCON_RESULT_SEARCH) {
      s.targets.nBack = WZD_PAGE_12;
    } else if (info.nRemoconWay == WZD_REMOCON_SEARCH) {
      s.targets.nBack = WZD_PAGE_11;
    } else if (info.nRemoconResult == WZD_REMOCON_RESULT_MANUAL) {
      s.targets.nBack = WZD_PAGE_54;
    } else if (info.nRemoconWay == WZD_REMOCON_MANUAL) {
      s.targets.nBack = WZD_PAGE_53;
    } else {
      // Skipped on page 07, unless the manual choice said there is no
      // equipment on video input 2.
      s.targets.nBack = info.nRemoconChoice[WZD_CHOICE_MANUAL_MAKER2] != 0 ? WZD_PAGE_07 : WZD_PAGE_53;
    }
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page33(UINT button, SWzdRuleState& s) {
  if (button != IDC_WZD_NEXT) return std::nullopt;
  // Marks registration from a file, which makes the end pages skip the outside-access test.
  s.info.nRegistByFile = 1;
  s.targets.nNext = AfterRegistration(s.info.stBaseSetInfo);
  return std::nullopt;
}

std::optional<SWzdAnswer> Page51(UINT button, SWzdRuleState& s) {
  if (button == IDC_WZD_NEXT) {
    // Selection 0 skips page 52 and clears the remote way.
    if (s.input.nSelection == 0) {
      s.targets.nNext = WZD_PAGE_53;
      s.info.nRemoconWay = WZD_REMOCON_NONE;
    } else {
      s.targets.nNext = WZD_PAGE_52;
    }
  } else if (button == IDC_WZD_BACK) {
    // Back returns to the page that led here: page 08 after automatic registration, page 07
    // otherwise.
    s.targets.nBack = s.info.nRegistWay == WZD_REGIST_AUTO ? WZD_PAGE_08 : WZD_PAGE_07;
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page53(UINT button, SWzdRuleState& s) {
  if (button == IDC_WZD_NEXT) {
    // A nonzero selection goes on to page 54 and records a manual result; 0 ends the remote set-up
    // as skipped.
    if (s.input.nSelection != 0) {
      s.targets.nNext = WZD_PAGE_54;
      s.info.nRemoconResult = WZD_REMOCON_RESULT_MANUAL;
    } else {
      s.targets.nNext = AfterRemoteSetUp(s.info);
      s.info.nRemoconResult = WZD_REMOCON_RESULT_SKIPPED;
    }
  } else if (button == IDC_WZD_BACK) {
    // With a nonzero first-maker choice, Back keeps the row's target, page 52.
    if (s.info.nRemoconChoice[WZD_CHOICE_MANUAL_MAKER1] == 0) s.targets.nBack = WZD_PAGE_51;
  } else if (button == IDC_WZD_SECOND) {
    s.targets.nNext = AfterRemoteSetUp(s.info);
    s.info.nRemoconResult = WZD_REMOCON_RESULT_SKIPPED;
  }
  return std::nullopt;
}

std::optional<SWzdAnswer> Page54(UINT button, SWzdRuleState& s) {
  // Goes to page 15, or to page 13 after registration from a file.
  if (button == IDC_WZD_NEXT) s.targets.nNext = AfterRemoteSetUp(s.info);
  return std::nullopt;
}

std::optional<SWzdAnswer> Page61(UINT button, SWzdRuleState& s) {
  // Recorded for page 61's OnTimer, which stops emphasising Next once it has been used.
  if (button == IDC_WZD_NEXT) s.input.bNextUsed = TRUE;
  return std::nullopt;
}

std::optional<SWzdAnswer> Page62(UINT button, SWzdRuleState& s) {
  // The same branch as after page 33: page 41, page 06 or page 07.
  if (button == IDC_WZD_NEXT) s.targets.nNext = AfterRegistration(s.info.stBaseSetInfo);
  return std::nullopt;
}

// The pages with a rule of the map. Pages 09, 11, 51 to 54 also store their
// remote choice before they answer; that is the page's own work.
Rule RuleOf(UINT pageId) {
  // Any page not listed has no rule and gets the common answer from its row's targets.
  switch (pageId) {
    case WZD_PAGE_03: return Page03;
    case WZD_PAGE_04: return Page04;
    case WZD_PAGE_05: return Page05;
    case WZD_PAGE_06: return Page06;
    case WZD_PAGE_07: return Page07;
    case WZD_PAGE_08: return Page08;
    case WZD_PAGE_11: return Page11;
    case WZD_PAGE_13: return EndPage;
    case WZD_PAGE_14: return Page14;
    case WZD_PAGE_15: return Page15;
    case WZD_PAGE_33: return Page33;
    case WZD_PAGE_41: return EndPage;
    case WZD_PAGE_51: return Page51;
    case WZD_PAGE_53: return Page53;
    case WZD_PAGE_54: return Page54;
    case WZD_PAGE_61: return Page61;
    case WZD_PAGE_62: return Page62;
    default: return nullptr;
  }
}

}  // namespace

std::span<const SWzdPageRow> TlxPcWzdPageTable() { return kPages; }

const SWzdPageRow* TlxPcWzdFindPageRow(UINT pageId) {
  // Linear search over the fixed table; null for an id with no row.
  const auto row = std::find_if(kPages.begin(), kPages.end(), [pageId](const SWzdPageRow& r) { return r.nPageId == pageId; });
  return row == kPages.end() ? nullptr : &*row;
}

bool TlxPcWzdNetPattern(int netInfo) {
  constexpr int kBits23 = 0x0C;
  constexpr int kBits01 = 0x03;
  // True when both of bits 2 and 3 or both of bits 0 and 1 are set. For example 0x0C and 0x03
  // match; 0x05 has only one bit of each pair and does not match.
  return (netInfo & kBits23) == kBits23 || (netInfo & kBits01) == kBits01;
}

// Pattern without 0x40: 0x0C is limited, while 0x4C is not limited but is ready for page 61.
bool TlxPcWzdIsLimitedNetwork(int netInfo) { return TlxPcWzdNetPattern(netInfo) && (netInfo & 0x40) == 0; }

bool TlxPcWzdIsNetReadyForPage61(int netInfo) { return TlxPcWzdNetPattern(netInfo) && (netInfo & 0x40) != 0; }

bool TlxPcWzdIsSupportedFamily(const CString& modelName) {
  // Supported when the model name contains any one of three model substrings.
  return Holds(modelName, u"HX-R20") || Holds(modelName, u"HX-R10") || Holds(modelName, u"HX-KT20");
}

int TlxPcWzdBaseKind(const std::vector<CString>& foundModels) {
  // An empty list gives the other kind; all found models must belong to the first models and be
  // outside the supported family.
  const bool first = !foundModels.empty() && std::all_of(foundModels.begin(), foundModels.end(), [](const CString& m) {
    return (Holds(m, u"HX-R1") || Holds(m, u"HX-Z11")) && !TlxPcWzdIsSupportedFamily(m);
  });
  return first ? WZD_BASE_KIND_FIRST : WZD_BASE_KIND_OTHER;
}

// The targets start as the row's own, before any rule changes them.
SWzdPageTargets TlxPcWzdInitialTargets(const SWzdPageRow& row) { return {row.nNext, row.nBack, row.nHelpId}; }

SWzdAnswer TlxPcWzdCommonAnswer(UINT button, const SWzdPageTargets& targets) {
  switch (button) {
    case IDC_WZD_NEXT:
    case IDC_WZD_SECOND:
      // Next and the second button both take the next target.
      return {SWzdAnswer::kValue, targets.nNext};
    case IDC_WZD_BACK:
      return {SWzdAnswer::kValue, targets.nBack};
    case IDC_WZD_HELP:
      // Help answers with the help topic id as its value.
      return {SWzdAnswer::kValue, static_cast<int>(targets.nHelpId)};
    case IDC_WZD_FRAME_CANCEL:
    case IDC_WZD_CANCEL:
      // Cancel does not close at once: the frame is asked to confirm, and the page stays
      // meanwhile.
      return {SWzdAnswer::kAskCancel, WZD_STAY};
    default:
      // Any other button gets the default answer.
      return {};
  }
}

SWzdAnswer TlxPcWzdPageAnswer(UINT pageId, UINT button, BOOL visible, SWzdRuleState state) {
  // A page that is not visible answers nothing, whatever was pressed.
  if (!visible) return {};
  if (const Rule rule = RuleOf(pageId)) {
    // A rule's own answer replaces the common one; otherwise the targets the rule may have changed
    // give the answer.
    if (const std::optional<SWzdAnswer> own = rule(button, state)) return *own;
  }
  return TlxPcWzdCommonAnswer(button, state.targets);
}
