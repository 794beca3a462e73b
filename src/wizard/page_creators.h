// The table that makes the wizard's pages: one creator per page id of the
// map: the page's own class where it has one, else a plain common page
// that shows the page's header and answers by the map.
//
// User-interface thread.
#pragma once

#include <functional>
#include <memory>

#include "wizard/page_graph.h"
#include "wizard/wizard_page.h"

using TlxPcWzdPageCreator = std::function<std::unique_ptr<CTlxPcWzdAbsPageDlg>(const SWzdPageRow& row)>;

// A new page for the row of the map; null when it cannot be made.
std::unique_ptr<CTlxPcWzdAbsPageDlg> TlxPcWzdCreatePage(const SWzdPageRow& row);
// Tests: makes the page of `pageId` with `creator` from now on (null: the
// library's own again). Returns the creator it replaces.
TlxPcWzdPageCreator TlxPcWzdSetPageCreator(UINT pageId, TlxPcWzdPageCreator creator);
