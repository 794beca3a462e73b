// What the tests of the wizard's own pages share: every test starts as a
// first run (no history, no base station counted), runs the library's pages
// in a frame or the whole wizard as the player runs it, clicks the pages'
// controls and presses page 05's Register with its wait dialog driven from
// inside.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "wizard/auto_regist_page.h"
#include "wizard_fixture.h"

namespace wizard_test {

class PagesTest : public WizardTest {
 protected:
  void SetUp() override;

  // A frame over the main window with the library's own pages of `ids` (the
  // first is shown), run modally with `during`.
  void RunPages(const std::vector<int>& ids, const std::function<void(CTlxPcWzdFrameDlg&)>& during);
  // The wizard as the player runs it (all its pages, page 01 a test page of
  // the fixture's), from `pageId` on, with `during`.
  void RunWizardAt(int pageId, const std::function<void(CTlxPcWzdFrameDlg&)>& during);

  static void ClickControl(CWnd& page, UINT id);
  // Page 03's check ticks as its timer gives them, sent by the test: the
  // page's own timer is stopped so that only these count.
  static void CheckTicks(CWnd& page, int count);
  // The rows of the page's hidden base list.
  static int Rows(CWnd& page);
  // Presses page 05's Register; while the wait dialog is up, lets `found`
  // base stations reach the list, then gives the dialog `ticks` ticks (or
  // cancels it with none). Whether the wait showed.
  static bool Register(CTlxPcWzdPage05Dlg& page, int found, int ticks);
  // The ids of the message boxes shown, in order.
  std::vector<UINT> Boxes() const;
};

}  // namespace wizard_test
