/*
 * Makes a page object for a row of the page map. A creator stored by TlxPcWzdSetPageCreator wins;
 * otherwise a page with its own class gets that class, and any other id gets a plain common page
 * that only sets its header. The replacement table is a function-local static, made on first use
 * and kept for the program's life.
 */
#include "wizard/page_creators.h"

#include <map>
#include <utility>

#include "wizard/auto_regist_page.h"
#include "wizard/check_page.h"
#include "wizard/end_pages.h"
#include "wizard/file_regist_pages.h"
#include "wizard/network_pages.h"
#include "wizard/remote_manual_pages.h"
#include "wizard/remote_search_pages.h"
#include "wizard/remote_start_pages.h"
#include "wizard/start_pages.h"
#include "wizard/tv_area_page.h"
#include "wizard/wizard_common_page.h"

namespace {

// A page without a class of its own: the common page with its header.
class CTlxPcWzdPlainPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  // The row is copied into the page, since bInitPage needs its header id and step once the
  // constructor has returned.
  explicit CTlxPcWzdPlainPageDlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row), m_row(row) {}

  BOOL bInitPage() override {
    // A header id of 0 means the row has none, as with page 01's row.
    if (m_row.nHeaderId != 0) vSetHeader(m_row.nHeaderId, m_row.nStep);
    return TRUE;
  }

 private:
  const SWzdPageRow m_row;
};

template <typename Page>
std::unique_ptr<CTlxPcWzdAbsPageDlg> Make(const SWzdPageRow& row) {
  // Every page class is built from its row alone.
  return std::make_unique<Page>(row);
}

// The pages with a class of their own; the others are plain pages.
std::unique_ptr<CTlxPcWzdAbsPageDlg> MakeOwnPage(const SWzdPageRow& row) {
  // The 25 ids listed here each have their own class; an id that is not listed falls to the plain
  // page.
  switch (row.nPageId) {
    case WZD_PAGE_01: return Make<CTlxPcWzdPage01Dlg>(row);
    case WZD_PAGE_02: return Make<CTlxPcWzdPage02Dlg>(row);
    case WZD_PAGE_03: return Make<CTlxPcWzdPage03Dlg>(row);
    case WZD_PAGE_04: return Make<CTlxPcWzdPage04Dlg>(row);
    case WZD_PAGE_05: return Make<CTlxPcWzdPage05Dlg>(row);
    case WZD_PAGE_06: return Make<CTlxPcWzdPage06Dlg>(row);
    case WZD_PAGE_32: return Make<CTlxPcWzdPage32Dlg>(row);
    case WZD_PAGE_33: return Make<CTlxPcWzdPage33Dlg>(row);
    case WZD_PAGE_07: return Make<CTlxPcWzdPage07Dlg>(row);
    case WZD_PAGE_08: return Make<CTlxPcWzdPage08Dlg>(row);
    case WZD_PAGE_13: return Make<CTlxPcWzdPage13Dlg>(row);
    case WZD_PAGE_14: return Make<CTlxPcWzdPage14Dlg>(row);
    case WZD_PAGE_41: return Make<CTlxPcWzdPage41Dlg>(row);
    case WZD_PAGE_63: return Make<CTlxPcWzdPage63Dlg>(row);
    case WZD_PAGE_51: return Make<CTlxPcWzdPage51Dlg>(row);
    case WZD_PAGE_52: return Make<CTlxPcWzdPage52Dlg>(row);
    case WZD_PAGE_53: return Make<CTlxPcWzdPage53Dlg>(row);
    case WZD_PAGE_54: return Make<CTlxPcWzdPage54Dlg>(row);
    case WZD_PAGE_09: return Make<CTlxPcWzdPage09Dlg>(row);
    case WZD_PAGE_11: return Make<CTlxPcWzdPage11Dlg>(row);
    case WZD_PAGE_15: return Make<CTlxPcWzdPage15Dlg>(row);
    case WZD_PAGE_10: return Make<CTlxPcWzdPage10Dlg>(row);
    case WZD_PAGE_12: return Make<CTlxPcWzdPage12Dlg>(row);
    case WZD_PAGE_61: return Make<CTlxPcWzdPage61Dlg>(row);
    case WZD_PAGE_62: return Make<CTlxPcWzdPage62Dlg>(row);
    default: return Make<CTlxPcWzdPlainPageDlg>(row);
  }
}

// The creators that replace the library's own, by page id.
std::map<UINT, TlxPcWzdPageCreator>& Replaced() {
  // A function-local static, so it exists before the first use even from another static's
  // initialiser.
  static std::map<UINT, TlxPcWzdPageCreator> replaced;
  return replaced;
}

}  // namespace

std::unique_ptr<CTlxPcWzdAbsPageDlg> TlxPcWzdCreatePage(const SWzdPageRow& row) {
  // A replaced creator is called instead of the built-in one; an empty stored creator is never
  // kept, because TlxPcWzdSetPageCreator does not insert one.
  const auto replaced = Replaced().find(row.nPageId);
  return replaced != Replaced().end() ? replaced->second(row) : MakeOwnPage(row);
}

TlxPcWzdPageCreator TlxPcWzdSetPageCreator(UINT pageId, TlxPcWzdPageCreator creator) {
  TlxPcWzdPageCreator previous;
  // Any earlier creator is taken out and returned, so a caller can put it back later; when none
  // was set the returned creator is empty.
  if (const auto found = Replaced().find(pageId); found != Replaced().end()) {
    previous = std::move(found->second);
    Replaced().erase(found);
  }
  // An empty creator only removes the entry, which brings back the built-in page.
  if (creator) Replaced().emplace(pageId, std::move(creator));
  return previous;
}
