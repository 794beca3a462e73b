// The settings window offscreen, run through the settings interface over the
// real data manager, the fixture preset bundle and the scripted link
// library: the tree for what the base station can do, the pages of the
// topics in the page area, the input previews, the keys, OK, Apply and
// Cancel with the colour-system check, and the remote-commander actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "mfc/keys.h"
#include "settings/setup_resource_ids.h"
#include "remote/rcn_recording_windows.h"
#include "settings/setup_rcn_mediator.h"
#include "setup_window_fixture.h"

namespace settings_test {
namespace {

using Boxes = std::vector<std::pair<UINT, UINT>>;

// The tree's items in order: topic, text and parent topic.
std::vector<std::tuple<int, std::string, int>> TreeItems(CTlxPcSetUpMainDlg& window) {
  auto* tree = static_cast<QTreeWidget*>(window.GetDlgItem(CTlxPcSetUpMainDlg::kTreeId)->GetWidget());
  std::vector<std::tuple<int, std::string, int>> items;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int parent) {
    const int topic = item->data(0, Qt::UserRole).toInt();
    items.emplace_back(topic, item->text(0).toStdString(), parent);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), topic);
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
  return items;
}

std::string Text(UINT id) { return tlx::settings::ResourceText(id).ToUtf8(); }

// The pages shown now, by object.
std::vector<int> ShownPages(CTlxPcSetUpMainDlg& window) {
  std::vector<int> shown;
  for (int object = 1; object <= tlx::settings::kPageMax; ++object) {
    CTlxPcSetUpChildBaseDlg* page = window.pGetPage(object);
    if (page != nullptr && page->m_hWnd != nullptr && page->IsWindowVisible()) shown.push_back(object);
  }
  return shown;
}

CRect PageRect(CTlxPcSetUpChildBaseDlg& page, CTlxPcSetUpMainDlg& window) {
  CRect rect;
  page.GetWindowRect(&rect);
  window.ScreenToClient(&rect);
  return rect;
}

using SetUpWindow = SetUpWindowTest;

// Three capability sets give their tree; the groups are open, the tree has
// the focus, and the window is centred on the main window and known to the
// interface while it runs.
TEST_F(SetUpWindow, TheTreeFollowsTheBaseStation) {
  struct Case {
    TestBase base;
    std::vector<int> topics;
  } cases[] = {
      {{}, {1, 2, 3, 5, 6, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
      {{false, 0x1C, 0x1F, 0x3}, {1, 5, 6, 8, 14, 15, 16, 17, 19, 20, 21, 22}},
      {{true, 0x04, 0x00, 0x3}, {1, 2, 3, 5, 6, 8, 14, 15, 21, 22}},
  };
  for (const Case& c : cases) {
    UseBase(c.base);
    RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
      EXPECT_TRUE(setUp_->bGetSetUpDispFlag());
      EXPECT_EQ(&window, setUp_->pGetSetUpDlgHWnd());
      const auto items = TreeItems(window);
      std::vector<int> topics;
      // Each item with its text and parent as the full table has it.
      const auto rows = tlx::settings::SetUpTopicRows({true, 3, true, 5});
      for (const auto& [topic, text, parent] : items) {
        topics.push_back(topic);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.topic == topic; });
        ASSERT_NE(row, rows.end()) << topic;
        EXPECT_EQ(text, Text(row->textId)) << topic;
        EXPECT_EQ(parent, row->parent) << topic;
      }
      EXPECT_EQ(topics, c.topics);
      for (int topic : {1, 5, 17}) {
        if (window.hGetTopicItem(topic) == nullptr) continue;
        EXPECT_TRUE(reinterpret_cast<QTreeWidgetItem*>(window.hGetTopicItem(topic))->isExpanded()) << topic;
      }
      EXPECT_EQ(FocusId(), CTlxPcSetUpMainDlg::kTreeId);
      CRect own;
      CRect mainRect;
      window.GetWindowRect(&own);
      main_->GetWindowRect(&mainRect);
      // Within the width of the window's frame.
      EXPECT_LE(std::abs(own.CenterPoint().x - mainRect.CenterPoint().x), 2);
      EXPECT_LE(std::abs(own.CenterPoint().y - mainRect.CenterPoint().y), 2);
      window.EndDialog(IDCANCEL);
    });
  }
}


// Each item shows its topic's page alone, in the page area (the pages still
// without a template show nothing); while connected the channel topics
// preview the current entry and the first devices of the video inputs
// preview their input, and nothing is posted while not connected.
TEST_F(SetUpWindow, EachTopicShowsItsPageInThePageArea) {
  for (int status : {0, 1}) {
    RunWindow(status, [&](CTlxPcSetUpMainDlg& window) {
      EXPECT_EQ(CRect(window.rcGetPageRect()), CRect(230, 20, 650, 420));
      TakePreviews();
      std::vector<Preview> previews;
      for (const auto& [topic, text, parent] : TreeItems(window)) {
        ASSERT_TRUE(ClickTopic(window, topic));
        EXPECT_EQ(window.nGetCurrentTopic(), topic);
        const int object = tlx::settings::SetUpPageOfTopic(topic);
        CTlxPcSetUpChildBaseDlg* page = window.pGetPage(object);
        ASSERT_NE(nullptr, page) << topic;
        const bool made = page->m_hWnd != nullptr;
        EXPECT_EQ(ShownPages(window), made ? std::vector<int>{object} : std::vector<int>{}) << topic;
        if (made) {
          EXPECT_EQ(PageRect(*page, window), CRect(window.rcGetPageRect())) << topic;
        }
        for (const Preview& preview : TakePreviews()) previews.push_back(preview);
      }
      // The channel pages each choose entry 0 (channel 1, enabled).
      const std::vector<Preview> connected = {{0, 1, 1}, {0, 1, 1}, {12, 1, 1}, {13, 1, 1}};
      EXPECT_EQ(previews, status == 0 ? connected : std::vector<Preview>{});
      // Both channel pages have their templates.
      EXPECT_NE(nullptr, window.pGetPage(tlx::settings::kPageAutoChannel)->m_hWnd);
      EXPECT_NE(nullptr, window.pGetPage(tlx::settings::kPageChannelList)->m_hWnd);
      window.EndDialog(IDCANCEL);
    });
  }
}

// Tab from the tree into the page and through it to OK, Shift+Tab from OK
// back into the page from its end, a disabled button passed over, Enter on
// a list box and Escape and Alt+F4 anywhere. Whether the window was
// accepted shows in the remote settings sent to the base station.
TEST_F(SetUpWindow, TheKeysMoveThroughTheWindowAndItsPage) {
  const tlx::mfc::HeldModifiers shift{true, false, false};
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAutoChannel));
    window.GetDlgItem(CTlxPcSetUpMainDlg::kTreeId)->SetFocus();
    const std::vector<int> forward = {21617, 22100, IDOK, IDCANCEL, CTlxPcSetUpMainDlg::kApplyId,
                                      CTlxPcSetUpMainDlg::kTreeId, 21617};
    for (int id : forward) {
      Press(Qt::Key_Tab);
      EXPECT_EQ(FocusId(), id);
    }
    window.GetDlgItem(IDOK)->SetFocus();
    tlx::mfc::SetHeldModifiersOverride(&shift);
    const std::vector<int> backward = {22100, 21617, CTlxPcSetUpMainDlg::kTreeId};
    for (int id : backward) {
      Press(Qt::Key_Backtab);
      EXPECT_EQ(FocusId(), id);
    }
    tlx::mfc::SetHeldModifiersOverride(nullptr);

    // The list page's Edit button is disabled until an entry is clicked.
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusId(), 21619);
    Press(Qt::Key_Tab);
    EXPECT_EQ(FocusId(), IDOK);
    Press(Qt::Key_Escape);
  });
  EXPECT_EQ(0, fake_.CountCalls("tlxUiRcomMgr_SetConfig"));

  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    window.GetDlgItem(CTlxPcSetUpMainDlg::kTreeId)->SetFocus();
    Press(Qt::Key_F4, Qt::AltModifier);
  });
  EXPECT_EQ(0, fake_.CountCalls("tlxUiRcomMgr_SetConfig"));

  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAutoChannel));
    window.pGetPage(tlx::settings::kPageAutoChannel)->GetDlgItem(21617)->SetFocus();
    Press(Qt::Key_Return);
  });
  EXPECT_EQ(2, fake_.CountCalls("tlxUiRcomMgr_SetConfig"));
}


// The remotes of the fixture database by their names.
int Remote(CTlxPcRemoconIf& remocon, const char16_t* maker, const char16_t* model) {
  const int index = remocon.nGetAllIndexFromName(maker, model, 0);
  EXPECT_GE(index, 0) << CString(model).ToUtf8();
  return index;
}

// What a fresh data manager reads of the current settings from the registry.
struct Saved {
  int aspect1;
  int aspect2;
  int registered;
};
Saved ReadSaved() {
  CTlxPcSetUpDataManager fresh;
  EXPECT_TRUE(fresh.bLoadAllDataFromReg());
  const STLXPC_SETUP_PARAMETERS* params = fresh.pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT);
  return {params->nAspect1, params->nAspect2, fresh.bGetPcRegistStatus()};
}

std::vector<int> Selected(const CTlxPcRemoconIf& remocon) {
  return std::vector<int>(remocon.vGetRcnSetInfo(), remocon.vGetRcnSetInfo() + 4);
}

// The video inputs of the remote settings blocks sent since the last call.
std::vector<int> SentInputs(tlx::test::FakeTlxBcf& fake, size_t& seen) {
  std::vector<int> inputs;
  const auto calls = fake.CallsOf("tlxUiRcomMgr_SetConfig");
  for (; seen < calls.size(); ++seen) inputs.push_back(calls[seen].bytes.at(1));
  return inputs;
}

// Cancel keeps the registry, the current settings and the remote control as
// they were; Apply saves and stays open; OK saves and closes. A registered
// player stays registered through every save.
TEST_F(SetUpWindow, OkAndApplySaveTheEditedSettingsAndCancelLeavesThem) {
  const int recorder = Remote(*remocon_, u"Fixture maker B", u"Fixture recorder B1");
  const int deck = Remote(*remocon_, u"Fixture maker A", u"Fixture VCR A1");
  const int registered = 1;
  Model().vSetPcRegistStatus(&registered);
  ASSERT_TRUE(Model().bWriteAllDataInReg());
  const std::vector<int> before = Selected(*remocon_);
  size_t sent = 0;
  auto edit = [&] {
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    edited->nAspect1 = 2;
    const int remotes[4] = {deck, -1, recorder, -1};
    std::copy(remotes, remotes + 4, edited->nRemoconIndex);
  };

  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    edit();
    QTest::mouseClick(window.GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
  });
  EXPECT_EQ(ReadSaved().aspect1, 0);
  EXPECT_EQ(Model().pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->nAspect1, 0);
  EXPECT_EQ(Selected(*remocon_), before);
  EXPECT_TRUE(SentInputs(fake_, sent).empty());

  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    edit();
    QTest::mouseClick(window.GetDlgItem(CTlxPcSetUpMainDlg::kApplyId)->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(ReadSaved().aspect1, 2);
    EXPECT_EQ(Selected(*remocon_), (std::vector<int>{deck, -1, recorder, -1}));
    EXPECT_EQ(SentInputs(fake_, sent), (std::vector<int>{1, 2}));
    Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED)->nAspect2 = 1;
    QTest::mouseClick(window.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
  });
  const Saved saved = ReadSaved();
  EXPECT_EQ(saved.aspect1, 2);
  EXPECT_EQ(saved.aspect2, 1);
  EXPECT_EQ(saved.registered, 1);
  EXPECT_EQ(Model().pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT)->nAspect2, 1);
  EXPECT_EQ(SentInputs(fake_, sent), (std::vector<int>{1, 2}));
}

// A new colour system for the input being watched (the TV line) asks first
// while connected: Cancel keeps the window open with nothing saved, OK
// saves, and the same change is not asked about again. Not connected,
// nothing is asked.
TEST_F(SetUpWindow, ChangingTheWatchedInputsColorSystemAsksWhileConnected) {
  size_t sent = 0;
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    edited->nColorSystemTV += 1;
    edited->nAspect1 = 2;
    CWnd* apply = window.GetDlgItem(CTlxPcSetUpMainDlg::kApplyId);
    boxes_->Answer(IDCANCEL);
    QTest::mouseClick(window.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_EQ(TakeBoxes(), (Boxes{{22172, 49}}));
    EXPECT_EQ(ReadSaved().aspect1, 0);
    EXPECT_TRUE(SentInputs(fake_, sent).empty());

    boxes_->Answer(IDOK);
    QTest::mouseClick(apply->GetWidget(), Qt::LeftButton);
    EXPECT_EQ(TakeBoxes(), (Boxes{{22172, 49}}));
    EXPECT_EQ(ReadSaved().aspect1, 2);
    EXPECT_EQ(SentInputs(fake_, sent), (std::vector<int>{1, 2}));
    EXPECT_EQ(Model().nGetColorSystem(), edited->nColorSystemTV);

    edited->nColorSystemTV += 1;
    QTest::mouseClick(apply->GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(Model().nGetColorSystem(), edited->nColorSystemTV);
    EXPECT_EQ(SentInputs(fake_, sent), (std::vector<int>{1, 2}));
    window.EndDialog(IDCANCEL);
  });

  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED)->nColorSystemTV += 1;
    QTest::mouseClick(window.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
  });
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(SentInputs(fake_, sent), (std::vector<int>{1, 2}));
  EXPECT_EQ(0, boxes_->unexpected());
}

}  // namespace
}  // namespace settings_test
