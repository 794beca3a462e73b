/*
 * Helpers for the dialog tests: they empty or seed the connection history through the settings
 * data manager and save it, read the saved history back through a freshly loaded connection-info
 * object, click controls at their centre with QTest, and drive a modal dialog from inside its own
 * loop. RunModal relies on ModalDialog: a 5 ms timer looks for the active modal widget, maps it
 * back to its window by title and runs the test's steps on it once.
 */
#include "wizard_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "support/gui_app.h"

namespace wizard_test {

void ClearStoredState(CTlxPcSetUpIF* setUp) {
  CTlxPcSetUpDataManager* settings = setUp->pGetDataMng();
  CONNECTHISTORY_ENTRY entry;
  while (settings->GetConnInfo()->bGetHistory(0, entry, nullptr)) settings->GetConnInfo()->vRemoveHistory(0);
  ASSERT_TRUE(settings->SaveConnectHistory());
  ASSERT_TRUE(setUp->bSetMediaFileName(u""));
}

void SetHistory(CTlxPcSetUpIF* setUp, const std::vector<HistoryBase>& bases) {
  CTlxPcSetUpDataManager* settings = setUp->pGetDataMng();
  CTlxPcSetupConnectInfo* history = settings->GetConnInfo();
  // Walks `bases` from last to first, so the first base is the one added last.
  for (auto base = bases.rbegin(); base != bases.rend(); ++base) {
    CONNECTHISTORY_ENTRY entry{base->address, base->port, base->id};
    BASESETINFO record;
    record = CONNECTIONINFO{base->address, base->port, base->id};
    record.strBaseModelName = base->model;
    record.strNickName = base->nickname;
    history->bAddHistory(entry, record);
  }
  ASSERT_TRUE(settings->SaveConnectHistory());
}

std::vector<std::string> StoredHistory() {
  CTlxPcSetupConnectInfo history;
  // A separate object loaded from storage, so this reads what was saved rather than the data
  // manager's copy in memory.
  EXPECT_TRUE(history.bLoad());
  std::vector<std::string> entries;
  CONNECTHISTORY_ENTRY entry;
  for (int i = 0; history.bGetHistory(i, entry, nullptr); ++i) {
    entries.push_back(entry.strBaseId.ToUtf8() + "|" + entry.strIpAddr.ToUtf8() + "|" + entry.strPortNum.ToUtf8());
  }
  return entries;
}

void ClickItem(CWnd& dialog, UINT id) {
  CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
  ASSERT_NE(control, nullptr) << id;
  QWidget* widget = control->GetWidget();
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

CWnd* ModalDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return nullptr;
  const QString title = modal->windowTitle();
  // Looks the window up by the standard dialog class and the modal widget's title; two modal
  // dialogs sharing a title cannot be told apart.
  return CWnd::FromHandle(FindWindowW(u"#32770", reinterpret_cast<const WCHAR*>(title.utf16())));
}

void RunModal(const std::function<void()>& start, const std::function<void(CWnd&)>& during) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // `seen` keeps `during` to a single run, since the timer keeps firing while `during` pumps
    // events.
    if (seen) return;
    CWnd* dialog = ModalDialog();
    if (dialog == nullptr || !dialog->IsWindowVisible()) return;
    seen = true;
    dialog->GetWidget()->activateWindow();
    // Waits up to 2 s for activation so that clicks and keys sent by `during` reach this dialog.
    mfc_test::PumpUntil([&] { return dialog->GetWidget()->isActiveWindow(); }, 2000);
    during(*dialog);
  });
  // Started before `start` because `start` may enter the modal loop and return only once the
  // dialog has closed; the timer fires inside that loop.
  poll.start(5);
  start();
  // One 20 s limit covers both the dialog showing and it closing; the message names which of the
  // two never happened.
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return seen && QApplication::activeModalWidget() == nullptr; }, 20000))
      << (seen ? "the dialog did not close" : "the dialog never showed");
}

}  // namespace wizard_test
