/*
 * Helpers shared by the page tests: set-up clears stored state and writes a zero base count, and
 * two runners show pages modally in a frame, one built straight from the page table and one
 * through the whole wizard. The remaining helpers drive controls, timer ticks and page 05's wait
 * dialog from the test thread. RunWizardAt installs a creator for page 01 and clears it only after
 * its run returns, so calls to it must not nest.
 */
#include "wizard_pages.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/check_page.h"
#include "wizard/page_creators.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_ids.h"
#include "wizard_dialogs.h"

namespace wizard_test {

void PagesTest::SetUp() {
  WizardTest::SetUp();
  ClearStoredState(setUp_);
  wizard_->pGetDataMng()->bSetBaseCountToReg(0);
}

void PagesTest::RunPages(const std::vector<int>& ids, const std::function<void(CTlxPcWzdFrameDlg&)>& during) {
  // `made` owns the pages while the frame holds only raw pointers, so it must outlive RunFrame.
  std::vector<std::unique_ptr<CTlxPcWzdAbsPageDlg>> made;
  std::vector<CTlxPcWzdAbsPageDlg*> pages;
  for (int id : ids) {
    // The row found for each id is dereferenced as is, so every id must be in the page table.
    made.push_back(TlxPcWzdCreatePage(*TlxPcWzdFindPageRow(static_cast<UINT>(id))));
    pages.push_back(made.back().get());
  }
  CTlxPcWzdFrameDlg frame(main_.get());
  RunFrame(frame, pages, during);
}

void PagesTest::RunWizardAt(int pageId, const std::function<void(CTlxPcWzdFrameDlg&)>& during) {
  CTlxPcWzdAbsPageDlg* first = nullptr;
  // The creator records the page it makes so that the frame can be reached through that page.
  TlxPcWzdSetPageCreator(WZD_PAGE_01, [&first](const SWzdPageRow& row) {
    auto page = std::make_unique<TestPage>(row);
    first = page.get();
    return std::unique_ptr<CTlxPcWzdAbsPageDlg>(std::move(page));
  });
  // The frame is reachable only once the wizard has created page 01; until then this yields null.
  RunWith([&first] { return first != nullptr ? first->pGetFrame() : nullptr; },
          [this] { return wizard_->bShowWizard(main_.get()); },
          [&](CTlxPcWzdFrameDlg& f) {
            // Jumps straight to `pageId`; the test stops if the frame holds no such page.
            ASSERT_TRUE(f.bChangePage(f.pGetPage(static_cast<UINT>(pageId))));
            during(f);
          });
  TlxPcWzdSetPageCreator(WZD_PAGE_01, nullptr);
}

void PagesTest::ClickControl(CWnd& page, UINT id) {
  QWidget* widget = page.GetDlgItem(static_cast<int>(id))->GetWidget();
  // Clicks at the widget's centre, e.g. (40, 12) for an 80 by 24 control.
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

void PagesTest::CheckTicks(CWnd& page, int count) {
  page.KillTimer(WZD_CHECK_TIMER);
  for (int i = 0; i < count; ++i) page.SendMessage(WM_TIMER, WZD_CHECK_TIMER, 0);
}

int PagesTest::Rows(CWnd& page) { return dynamic_cast<CListBox*>(page.GetDlgItem(IDC_WZD_BASE_LIST))->GetCount(); }

bool PagesTest::Register(CTlxPcWzdPage05Dlg& page, int found, int ticks) {
  // The poll recognises the wait dialog by this title among the modal widgets.
  const QString title = Text(23500);
  bool shown = false;
  QTimer poll;
  // The click below runs a modal loop, so this handler runs from inside it; `shown` keeps the
  // dialog from being handled twice.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (shown || modal == nullptr || modal->windowTitle() != title || !modal->isVisible()) return;
    shown = true;
    CWnd* wait = ModalDialog();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(mfc_test::PumpUntil([&] { return Rows(page) == found; }, 5000)) << Rows(page) << " rows";
    if (ticks == 0) {
      ClickItem(*wait, IDC_WAIT_CANCEL);
      return;
    }
    for (int i = 0; i < ticks && wait->GetSafeHwnd() != nullptr && wait->IsWindowVisible(); ++i) {
      wait->SendMessage(WM_TIMER, WZD_WAIT_TIMER, 0);
    }
  });
  poll.start(5);
  ClickControl(page, IDC_WZD_REGIST_AUTO);
  // Read after the click returns, i.e. after the wait dialog has closed.
  return shown;
}

std::vector<UINT> PagesTest::Boxes() const {
  std::vector<UINT> ids;
  for (const auto& box : boxes_->shown()) ids.push_back(box.id);
  return ids;
}

}  // namespace wizard_test
