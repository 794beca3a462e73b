#include "wizard/page_creators.h"

#include <map>
#include <utility>

#include "wizard/wizard_common_page.h"

namespace {

// A page without a class of its own: the common page with its header.
class CTlxPcWzdPlainPageDlg : public CTlxPcWzdPageCmnDlg {
 public:
  explicit CTlxPcWzdPlainPageDlg(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row), m_row(row) {}

  BOOL bInitPage() override {
    if (m_row.nHeaderId != 0) vSetHeader(m_row.nHeaderId, m_row.nStep);
    return TRUE;
  }

 private:
  const SWzdPageRow m_row;
};

std::unique_ptr<CTlxPcWzdAbsPageDlg> MakePlainPage(const SWzdPageRow& row) {
  return std::make_unique<CTlxPcWzdPlainPageDlg>(row);
}

// The creators that replace the library's own, by page id.
std::map<UINT, TlxPcWzdPageCreator>& Replaced() {
  static std::map<UINT, TlxPcWzdPageCreator> replaced;
  return replaced;
}

}  // namespace

std::unique_ptr<CTlxPcWzdAbsPageDlg> TlxPcWzdCreatePage(const SWzdPageRow& row) {
  const auto replaced = Replaced().find(row.nPageId);
  return replaced != Replaced().end() ? replaced->second(row) : MakePlainPage(row);
}

TlxPcWzdPageCreator TlxPcWzdSetPageCreator(UINT pageId, TlxPcWzdPageCreator creator) {
  TlxPcWzdPageCreator previous;
  if (const auto found = Replaced().find(pageId); found != Replaced().end()) {
    previous = std::move(found->second);
    Replaced().erase(found);
  }
  if (creator) Replaced().emplace(pageId, std::move(creator));
  return previous;
}
