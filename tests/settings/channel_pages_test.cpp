// The channel pages in the settings window offscreen: the automatic page
// over TV tables built here and over the region's own, the channel list
// page's rows, clicks and keys, and the channel edit dialog's spins,
// previews, label, OK and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>

#include "settings/auto_channel_dlg.h"
#include "settings/change_channel_dlg.h"
#include "settings/edit_channel_dlg.h"
#include "settings/setup_resource_ids.h"
#include "setup_window_fixture.h"
#include "support/gui_app.h"
#include "tv_tables_fixture.h"

namespace settings_test {
namespace {

using tlx::settings::ResourceText;

std::vector<std::string> Items(CWnd* list) {
  auto* widget = static_cast<QListWidget*>(list->GetWidget());
  std::vector<std::string> items;
  for (int i = 0; i < widget->count(); ++i) items.push_back(widget->item(i)->text().toStdString());
  return items;
}

int Selection(CWnd* list) { return static_cast<CListBox*>(list)->GetCurSel(); }

void ClickItem(CWnd* list, int row) {
  auto* widget = static_cast<QListWidget*>(list->GetWidget());
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, widget->visualItemRect(widget->item(row)).center());
}

// An entry as "channel|second|label|enabled".
std::string EntryText(const STLXPC_SET_ONE_CH_INFO& entry) {
  return std::to_string(entry.nChNum) + "|" + std::to_string(entry.nChNum2) + "|" + entry.strLabel.ToUtf8() + "|" +
         std::to_string(entry.nEnable);
}

// The previews expected while connected (status 0); none otherwise.
std::vector<Preview> WhenConnected(int status, std::vector<Preview> previews) {
  return status == 0 ? previews : std::vector<Preview>{};
}

class ChannelPages : public SetUpWindowTest {
 protected:
  STLXPC_SETUP_AUTO_CHANNEL& EditedPlan() { return Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED)->stChannel; }
  STLXPC_SETUP_JP_CHANNEL_CONFIG& Config() { return *Model().pGetChannelConfig(TLXPC_SETUP_KIND_EDITED); }
  static CTlxPcSetUpChildBaseDlg& Page(CTlxPcSetUpMainDlg& window, int object) { return *window.pGetPage(object); }
};

// Two prefectures with local areas and their channel lists: the plan's own
// area is shown; a prefecture brings its areas and the first area's plan, an
// area its plan and label, and the first entry with a channel is previewed
// while connected only.
TEST_F(ChannelPages, TheAutomaticPageFillsThePlanFromAnArea) {
  {
    Tables tables({{kPrefectures, Packed(u"#\t北海道\n札幌\tsapporo\n函館\thakodate\n#\t青森県\n青森\taomori\n")},
                   {kChannelLists, Packed(u"#\tsapporo\n1\t1\tA1\n#\thakodate\n0\n0\n5\t15\tH5\n"
                                          u"#\taomori\n0\n2\t12\tB2\n")},
                   {kStations, Packed(u"-----\t-----\t0\n")}});
    ASSERT_TRUE(Model().bReadAllChData());
  }
  STLXPC_SETUP_AUTO_CHANNEL plan = DefaultPlan();
  plan.strLocalLabel = u"hakodate";
  UseBase(TestBase(), plan);
  for (int status : {0, 1}) {
    RunWindow(status, [&](CTlxPcSetUpMainDlg& window) {
      ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAutoChannel));
      CTlxPcSetUpChildBaseDlg& page = Page(window, tlx::settings::kPageAutoChannel);
      CWnd* prefectures = page.GetDlgItem(CTlxPcSetUpAutoChannelDlg::kPrefectureListId);
      CWnd* areas = page.GetDlgItem(CTlxPcSetUpAutoChannelDlg::kLocalListId);
      EXPECT_EQ(Items(prefectures), (std::vector<std::string>{"北海道", "青森県"}));
      EXPECT_EQ(Selection(prefectures), 0);
      EXPECT_EQ(Items(areas), (std::vector<std::string>{"札幌", "函館"}));
      EXPECT_EQ(Selection(areas), 1);
      EXPECT_EQ(TakePreviews(), WhenConnected(status, {{0, 1, 1}}));

      ClickItem(prefectures, 1);
      EXPECT_EQ(Items(areas), (std::vector<std::string>{"青森"}));
      EXPECT_EQ(Selection(areas), 0);
      EXPECT_EQ(EditedPlan().strLocalLabel.ToUtf8(), "aomori");
      EXPECT_EQ(EntryText(EditedPlan().stChannel[0]), "0|0||0");
      EXPECT_EQ(EntryText(EditedPlan().stChannel[1]), "2|12|B2|1");
      EXPECT_EQ(Config().nChIndex, 1);
      EXPECT_EQ(TakePreviews(), WhenConnected(status, {{1, 2, 12}}));

      ClickItem(prefectures, 0);
      EXPECT_EQ(EditedPlan().strLocalLabel.ToUtf8(), "sapporo");
      ClickItem(areas, 1);
      EXPECT_EQ(EditedPlan().strLocalLabel.ToUtf8(), "hakodate");
      EXPECT_EQ(EntryText(EditedPlan().stChannel[2]), "5|15|H5|1");
      EXPECT_EQ(Config().nChIndex, 2);
      EXPECT_EQ(TakePreviews(), WhenConnected(status, {{0, 1, 1}, {2, 5, 15}}));
      window.EndDialog(IDCANCEL);
    });
  }
}

// The region's own tables: the 47 prefectures, none with a local area, so
// choosing one leaves the plan as it was and previews nothing.
TEST_F(ChannelPages, TheRegionsPrefecturesLeaveThePlanAsItIs) {
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAutoChannel));
    TakePreviews();
    CTlxPcSetUpChildBaseDlg& page = Page(window, tlx::settings::kPageAutoChannel);
    CWnd* prefectures = page.GetDlgItem(CTlxPcSetUpAutoChannelDlg::kPrefectureListId);
    const std::vector<std::string> names = Items(prefectures);
    ASSERT_EQ(names.size(), 47u);
    EXPECT_EQ(names.front(), "北海道");
    EXPECT_EQ(names.back(), "沖縄県");
    const STLXPC_SETUP_AUTO_CHANNEL before = EditedPlan();
    ClickItem(prefectures, 12);
    EXPECT_EQ(Selection(prefectures), 12);
    EXPECT_TRUE(Items(page.GetDlgItem(CTlxPcSetUpAutoChannelDlg::kLocalListId)).empty());
    EXPECT_TRUE(EditedPlan() == before);
    EXPECT_TRUE(TakePreviews().empty());
    window.EndDialog(IDCANCEL);
  });
}


QTreeWidget* ListWidget(CTlxPcSetUpChildBaseDlg& page) {
  return static_cast<QTreeWidget*>(page.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kListId)->GetWidget());
}

void ClickRow(CTlxPcSetUpChildBaseDlg& page, int row, bool twice = false) {
  QTreeWidget* list = ListWidget(page);
  const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  if (twice) QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

bool EditEnabled(CTlxPcSetUpChildBaseDlg& page) {
  return page.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kEditId)->IsWindowEnabled() != FALSE;
}

// The twelve rows with their texts and check states; a click on a row
// chooses and previews it and enables Edit, a click below the rows disables
// Edit; Down stops at the last entry and Up at the first, previewing the
// enabled entries on the way.
TEST_F(ChannelPages, TheListPageShowsAndChoosesTheEntries) {
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    CTlxPcSetUpChildBaseDlg& page = Page(window, tlx::settings::kPageChannelList);
    auto& list = *static_cast<CListCtrl*>(page.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kListId));
    ASSERT_EQ(list.GetItemCount(), 12);
    const std::string inUse = ResourceText(21219).ToUtf8();
    const std::string none = ResourceText(21214).ToUtf8();
    const std::string unused = ResourceText(21220).ToUtf8();
    for (int row = 0; row < 12; ++row) {
      std::vector<std::string> texts;
      for (int column = 0; column < 4; ++column) texts.push_back(list.GetItemText(row, column).ToUtf8());
      const std::string number = std::to_string(row + 1);
      const std::vector<std::string> expected =
          row == 5 ? std::vector<std::string>{"", none, number, unused}
                   : std::vector<std::string>{inUse, number, number, "S" + number};
      EXPECT_EQ(texts, expected) << row;
      EXPECT_EQ(list.GetCheck(row) != FALSE, row % 2 == 0) << row;
    }
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_FALSE(EditEnabled(page));
    EXPECT_EQ(TakePreviews(), (std::vector<Preview>{{0, 1, 1}}));
    // The columns' titles head the list, drawn above its first row.
    QTreeWidget* tree = ListWidget(page);
    ASSERT_TRUE(tree->header()->isVisible());
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(tree->headerItem()->text(column).toStdString(), ResourceText(21215 + column).ToUtf8()) << column;
    }
    const QImage band = tree->grab(QRect(QPoint(0, 0), tree->header()->geometry().bottomRight())).toImage();
    int ink = 0;
    for (int y = 0; y < band.height(); ++y) {
      for (int x = 0; x < band.width(); ++x) ink += qGray(band.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(ink, 50) << "no titles drawn";

    ClickRow(page, 4);
    EXPECT_TRUE(EditEnabled(page));
    EXPECT_EQ(Config().nChIndex, 4);
    EXPECT_EQ(TakePreviews(), (std::vector<Preview>{{4, 5, 5}}));
    ClickRow(page, 3);  // not enabled: chosen, not previewed
    EXPECT_EQ(Config().nChIndex, 3);
    EXPECT_TRUE(TakePreviews().empty());
    QTreeWidget* widget = ListWidget(page);
    const QRect last = widget->visualItemRect(widget->topLevelItem(11));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, QPoint(20, last.bottom() + 20));
    EXPECT_FALSE(EditEnabled(page));

    ClickRow(page, 9);
    TakePreviews();
    for (int i = 0; i < 4; ++i) Press(Qt::Key_Down);
    EXPECT_EQ(Config().nChIndex, 11);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 11);
    EXPECT_EQ(TakePreviews(), (std::vector<Preview>{{10, 11, 11}}));
    for (int i = 0; i < 14; ++i) Press(Qt::Key_Up);
    EXPECT_EQ(Config().nChIndex, 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(TakePreviews().size(), 6u);  // entries 10, 8, 6, 4, 2 and 0
    window.EndDialog(IDCANCEL);
  });
}

// Double click, Space and the Edit button each open the edit dialog for the
// chosen entry.
TEST_F(ChannelPages, TheEditDialogOpensFromTheList) {
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    CTlxPcSetUpChildBaseDlg& page = Page(window, tlx::settings::kPageChannelList);
    CTlxPcSetUpChildBaseDlg& dialog = Page(window, tlx::settings::kPageEditChannel);
    int opened = 0;
    LoopSteps steps;
    auto cancelWhenOpen = [&] {
      steps.When([&] { return dialog.m_hWnd != nullptr && dialog.IsWindowVisible(); },
                  [&] {
                    ++opened;
                    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
                  });
    };
    cancelWhenOpen();
    ClickRow(page, 2, true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Config().nChIndex, 2);
    cancelWhenOpen();
    ClickRow(page, 4);
    // Without a window manager nothing gives the settings window its
    // activation back after the dialog.
    window.GetWidget()->activateWindow();
    mfc_test::PumpUntil([&] { return QApplication::focusWidget() != nullptr; }, 2000);
    Press(Qt::Key_Space);
    EXPECT_EQ(opened, 2);
    cancelWhenOpen();
    QTest::mouseClick(page.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kEditId)->GetWidget(), Qt::LeftButton);
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(steps.Done());
    window.EndDialog(IDCANCEL);
  });
}


// A plan without a channel has no current entry: the pages select and
// preview nothing, Edit stays disabled and editing does nothing.
TEST_F(ChannelPages, APlanWithoutChannelsHasNoCurrentEntry) {
  STLXPC_SETUP_AUTO_CHANNEL empty;
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) empty.stChannel[i].nEnable = 1;
  UseBase(TestBase(), empty);
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    TakePreviews();
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAutoChannel));
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    EXPECT_EQ(Config().nChIndex, -1);
    CTlxPcSetUpChildBaseDlg& page = Page(window, tlx::settings::kPageChannelList);
    auto& list = *static_cast<CListCtrl*>(page.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kListId));
    EXPECT_EQ(list.GetItemCount(), 12);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_FALSE(EditEnabled(page));
    CTlxPcSetUpChildBaseDlg& dialog = Page(window, tlx::settings::kPageEditChannel);
    bool opened = false;
    LoopSteps steps;
    steps.When([&] { return dialog.m_hWnd != nullptr; },
               [&] {
                 opened = true;
                 dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
               });
    window.vShowTopic(tlx::settings::kTopicEditChannel);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(TakePreviews().empty());
    EXPECT_EQ(window.nGetCurrentTopic(), tlx::settings::kTopicChannelList);
    window.EndDialog(IDCANCEL);
  });
}

class EditDialog : public ChannelPages {
 protected:
  // Chooses `row` on the list page and opens the edit dialog with Edit;
  // `inside` runs once the dialog is up and must close it.
  void Edit(CTlxPcSetUpMainDlg& window, int row, const std::function<void(CTlxPcSetUpChildBaseDlg&)>& inside) {
    CTlxPcSetUpChildBaseDlg& page = Page(window, tlx::settings::kPageChannelList);
    CTlxPcSetUpChildBaseDlg& dialog = Page(window, tlx::settings::kPageEditChannel);
    ClickRow(page, row);
    bool ran = false;
    LoopSteps steps;
    steps.When([&] { return dialog.m_hWnd != nullptr && dialog.IsWindowVisible(); },
               [&] {
                 ran = true;
                 dialog.GetWidget()->activateWindow();
                 mfc_test::PumpUntil([&] { return dialog.GetWidget()->isActiveWindow(); }, 2000);
                 inside(dialog);
               });
    QTest::mouseClick(page.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kEditId)->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the edit dialog is still open";
  }
  static void Arrow(CTlxPcSetUpChildBaseDlg& dialog, int spin, const char* arrow) {
    QTest::mouseClick(dialog.GetDlgItem(spin)->GetWidget()->findChild<QToolButton*>(arrow), Qt::LeftButton);
  }
  static std::string Shown(CTlxPcSetUpChildBaseDlg& dialog, int id) {
    return dialog.GetDlgItem(id)->GetWindowTextString().ToUtf8();
  }
  static void Click(CTlxPcSetUpChildBaseDlg& dialog, int id) {
    QTest::mouseClick(dialog.GetDlgItem(id)->GetWidget(), Qt::LeftButton);
  }
  std::vector<std::string> Row(CTlxPcSetUpMainDlg& window, int row) {
    auto& list = *static_cast<CListCtrl*>(
        Page(window, tlx::settings::kPageChannelList).GetDlgItem(CTlxPcSetUpChangeChannelDlg::kListId));
    std::vector<std::string> texts;
    for (int column = 0; column < 4; ++column) texts.push_back(list.GetItemText(row, column).ToUtf8());
    return texts;
  }
};

// The up arrow raises the number, previewed at each press while connected;
// 200 presses wrap around and change the number every time. OK writes the
// numbers back and the row shows them; Cancel keeps the entry as it was.
TEST_F(EditDialog, TheSpinsStepTheNumbersAndOkWritesThemBack) {
  constexpr int kChannel = CTlxPcSetUpEditChannelDlg::kChannelNumberId;
  constexpr int kSecond = CTlxPcSetUpEditChannelDlg::kSecondNumberId;
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    TakePreviews();
    const std::string none = ResourceText(21214).ToUtf8();
    Edit(window, 0, [&](CTlxPcSetUpChildBaseDlg& dialog) {
      EXPECT_EQ(Shown(dialog, kChannel), "1");
      EXPECT_EQ(FocusId(), CTlxPcSetUpEditChannelDlg::kStationListId);
      std::string before = Shown(dialog, kChannel);
      for (int press = 0; press < 200; ++press) {
        Arrow(dialog, CTlxPcSetUpEditChannelDlg::kChannelSpinId, "up");
        const std::string now = Shown(dialog, kChannel);
        EXPECT_NE(now, before) << press;
        if (press == 0) {
          EXPECT_EQ(now, "2");
        }
        before = now;
      }
      EXPECT_EQ(before, "C37");  // 1 + 200 is display value 87
      Arrow(dialog, CTlxPcSetUpEditChannelDlg::kSecondSpinId, "down");
      EXPECT_EQ(Shown(dialog, kSecond), none);
      Arrow(dialog, CTlxPcSetUpEditChannelDlg::kSecondSpinId, "down");
      EXPECT_EQ(Shown(dialog, kSecond), "C63");
      Click(dialog, IDOK);
    });
    // The click that chose the entry, then each press.
    const std::vector<Preview> previews = TakePreviews();
    ASSERT_EQ(previews.size(), 201u);
    EXPECT_EQ(previews[0], (Preview{0, 1, 1}));
    EXPECT_EQ(previews[1], (Preview{0, 2, 1}));
    EXPECT_EQ(previews.back(), (Preview{0, 137, 1}));
    EXPECT_EQ(EntryText(EditedPlan().stChannel[0]), "137|163|S1|1");
    EXPECT_EQ(Row(window, 0), (std::vector<std::string>{ResourceText(21219).ToUtf8(), "C37", "C63", "S1"}));

    Edit(window, 2, [&](CTlxPcSetUpChildBaseDlg& dialog) {
      Arrow(dialog, CTlxPcSetUpEditChannelDlg::kChannelSpinId, "up");
      Arrow(dialog, CTlxPcSetUpEditChannelDlg::kSecondSpinId, "up");
      Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(EntryText(EditedPlan().stChannel[2]), "3|3|S3|1");
    EXPECT_EQ(Row(window, 2), (std::vector<std::string>{ResourceText(21219).ToUtf8(), "3", "3", "S3"}));
    window.EndDialog(IDCANCEL);
  });
}

// Each number sits in a framed box, and its arrows stand against the box's
// right edge at the box's height: they belong to it.
TEST_F(EditDialog, EachNumberIsABoxWithItsArrows) {
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    Edit(window, 0, [&](CTlxPcSetUpChildBaseDlg& dialog) {
      const QImage grab = dialog.GetWidget()->grab().toImage();
      const int face = qGray(grab.pixel(2, 2));
      const struct {
        int number;
        int spin;
      } pairs[] = {{CTlxPcSetUpEditChannelDlg::kSecondNumberId, CTlxPcSetUpEditChannelDlg::kSecondSpinId},
                   {CTlxPcSetUpEditChannelDlg::kChannelNumberId, CTlxPcSetUpEditChannelDlg::kChannelSpinId}};
      for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.number);
        const QRect box = dialog.GetDlgItem(pair.number)->GetWidget()->geometry();
        const QRect arrows = dialog.GetDlgItem(pair.spin)->GetWidget()->geometry();
        EXPECT_LE(std::abs(arrows.left() - box.right() - 1), 1);
        EXPECT_EQ(arrows.top(), box.top());
        EXPECT_EQ(arrows.height(), box.height());
        // The frame: the box's left and top edges are drawn darker than the
        // dialog's face.
        EXPECT_LT(qGray(grab.pixel(box.left(), box.center().y())), face - 40);
        EXPECT_LT(qGray(grab.pixel(box.center().x(), box.top())), face - 40);
      }
      Click(dialog, IDCANCEL);
    });
    window.EndDialog(IDCANCEL);
  });
}

// Clearing the channel of a used entry asks before OK: Cancel keeps the
// dialog open with the numbers as set, OK clears the entry. Choosing a
// station while the channel is none is refused and the station stays.
TEST_F(EditDialog, ClearingAnEntryAndChoosingAStationWithoutAChannel) {
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    Edit(window, 2, [&](CTlxPcSetUpChildBaseDlg& dialog) {
      for (int press = 0; press < 3; ++press) Arrow(dialog, CTlxPcSetUpEditChannelDlg::kChannelSpinId, "down");
      boxes_->Answer(IDCANCEL);
      Click(dialog, IDOK);
      EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<UINT, UINT>>{{20893, 65}}));
      EXPECT_TRUE(dialog.IsWindowVisible());
      EXPECT_EQ(Shown(dialog, CTlxPcSetUpEditChannelDlg::kChannelNumberId), ResourceText(21214).ToUtf8());
      boxes_->Answer(IDOK);
      Click(dialog, IDOK);
      EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<UINT, UINT>>{{20893, 65}}));
    });
    EXPECT_EQ(EntryText(EditedPlan().stChannel[2]), "0|0||1");
    EXPECT_EQ(Row(window, 2)[3], ResourceText(21220).ToUtf8());

    Edit(window, 5, [&](CTlxPcSetUpChildBaseDlg& dialog) {
      CWnd* stations = dialog.GetDlgItem(CTlxPcSetUpEditChannelDlg::kStationListId);
      const int before = Selection(stations);
      ClickItem(stations, 2);
      EXPECT_EQ(TakeBoxes(), (std::vector<std::pair<UINT, UINT>>{{20894, 48}}));
      EXPECT_EQ(Selection(stations), before);
      Click(dialog, IDCANCEL);
    });
    window.EndDialog(IDCANCEL);
  });
}

// The label takes ten Japanese characters (20 bytes) and no more, and Enter
// in it ends the edit dialog through its OK while the settings window stays.
TEST_F(EditDialog, TheLabelAndEnterInIt) {
  const QString twelve = QString::fromUtf8("放送局名前長過長過長過");
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    Edit(window, 0, [&](CTlxPcSetUpChildBaseDlg& dialog) {
      CWnd* label = dialog.GetDlgItem(CTlxPcSetUpEditChannelDlg::kLabelEditId);
      EXPECT_TRUE(label->IsWindowEnabled());
      EXPECT_EQ(label->GetWindowTextString().ToUtf8(), "S1");
      label->SetWindowText(CString());
      label->SetFocus();
      for (const QChar c : twelve) {
        QTest::sendKeyEvent(QTest::Click, label->GetWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
      EXPECT_EQ(label->GetWindowTextString().ToUtf8(), twelve.left(10).toStdString());
      Press(Qt::Key_Return);
    });
    EXPECT_EQ(EditedPlan().stChannel[0].strLabel.ToUtf8(), twelve.left(10).toStdString());
    EXPECT_TRUE(window.IsWindowVisible());
    window.EndDialog(IDCANCEL);
  });
}

}  // namespace
}  // namespace settings_test
