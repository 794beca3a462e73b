// The settings window offscreen, run through the settings interface over the
// real data manager, the fixture preset bundle and the scripted link
// library: the tree for what the base station can do, the pages of the
// topics in the page area, the input previews, the keys, OK, Apply and
// Cancel with the colour-system check, and the remote-commander actions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "mfc/keys.h"
#include "remote/rcd_access.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/rcn_dlg_controls.h"
#include "remote/rcn_recording_windows.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/setup_resource_ids.h"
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

std::string ResourceUtf8(UINT id) { return tlx::settings::ResourceText(id).ToUtf8(); }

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
        EXPECT_EQ(text, ResourceUtf8(row->textId)) << topic;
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


// The remote-commander actions for the remote of the current topic, as the
// remote page asks for them: not connected, each shows only 22166; without
// the base station's learning, search, learn and reset show 22150.
TEST_F(SetUpWindow, TheRemoteActionsNeedAConnectionAndLearning) {
  rcn_test::Transcript windows;
  remocon_->vSetWindowFactory(std::make_unique<rcn_test::RecordingFactory>(windows.recorder()));
  const int deck = Remote(*remocon_, u"Fixture maker A", u"Fixture VCR A1");
  const int current[4] = {deck, -1, -1, -1};
  Model().vSetRemoconIndex(current);
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo1Device1));
    for (int topic = 10; topic <= 13; ++topic) {
      window.vShowTopic(topic);
      EXPECT_EQ(TakeBoxes(), (Boxes{{22166, 64}})) << topic;
    }
    window.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(0, fake_.CountCalls("tlxUiRcomMgr_SendCommand"));

  UseBase({true, 0x1C, 0x1F, 0x2});
  Model().vSetRemoconIndex(current);
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo1Device1));
    for (int topic = 11; topic <= 13; ++topic) {
      window.vShowTopic(topic);
      EXPECT_EQ(TakeBoxes(), (Boxes{{22150, 64}})) << topic;
    }
    window.vShowTopic(tlx::settings::kTopicPowerOn);
    EXPECT_TRUE(TakeBoxes().empty());
    window.EndDialog(IDCANCEL);
  });
  EXPECT_GE(fake_.CountCalls("tlxUiRcomMgr_SendCommand"), 1);
  for (const std::string& line : windows.take()) EXPECT_EQ(line.rfind("make", 0), std::string::npos) << line;
}

// Connected to a base station that learns: power on sends the remote's code;
// the search's choice becomes the remote of the current topic's device (a
// cancelled search changes nothing); learning opens the custom-remote window
// beside the settings window or against the screen's edges, with the
// current settings' remotes handed back afterwards; reset asks first. After
// each action that went through the topic is shown again, which previews
// its input once more.
TEST_F(SetUpWindow, TheRemoteActionsThroughTheRemoteControl) {
  rcn_test::Transcript windows;
  auto factory = std::make_unique<rcn_test::RecordingFactory>(windows.recorder());
  rcn_test::RecordingFactory& script = *factory;
  remocon_->vSetWindowFactory(std::move(factory));
  const int deck = Remote(*remocon_, u"Fixture maker A", u"Fixture VCR A1");
  const int recorder = Remote(*remocon_, u"Fixture maker B", u"Fixture recorder B1");
  int current[4] = {recorder, -1, recorder, recorder};
  Model().vSetRemoconIndex(current);
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo2Device1));
    TakePreviews();

    window.vShowTopic(tlx::settings::kTopicPowerOn);
    const auto sends = fake_.CallsOf("tlxUiRcomMgr_SendCommand");
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends[0].ints[0], 1);  // a press with the code
    EXPECT_FALSE(sends[0].bytes.empty());

    script.findResult = -1;
    window.vShowTopic(tlx::settings::kTopicSearchRemote);
    EXPECT_EQ(edited->nRemoconIndex[2], recorder);
    EXPECT_TRUE(TakePreviews().empty());
    script.findResult = deck;
    window.vShowTopic(tlx::settings::kTopicSearchRemote);
    EXPECT_EQ(edited->nRemoconIndex[2], deck);
    EXPECT_EQ(edited->nRemoconIndex[0], recorder);
    EXPECT_EQ(window.nGetCurrentTopic(), tlx::settings::kTopicVideo2Device1);
    EXPECT_EQ(TakePreviews().size(), 1u);
    windows.take();

    // Learning, once with room to the right and below the window, once
    // against the screen's right and bottom edges.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    CRect frame;
    window.GetWindowRect(&frame);
    struct Place {
      int left;
      int top;
      bool room;  // to the right and below
    } places[] = {{-frame.Width() + 100, 10, true}, {width - frame.Width() + 50, height - 300, false}};
    for (const Place& place : places) {
      window.SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      CRect moved;
      window.GetWindowRect(&moved);
      ASSERT_EQ(width - moved.right > 208, place.room);
      ASSERT_EQ(height - moved.top > 511, place.room);
      const int x = place.room ? moved.right : width - 209;
      const int y = place.room ? moved.top : height - 511;
      int topicWhileOpen = 0;
      script.whileModal = [&] { topicWhileOpen = window.nGetCurrentTopic(); };
      window.vShowTopic(tlx::settings::kTopicLearnRemote);
      script.whileModal = nullptr;
      const std::vector<std::string> lines = windows.take();
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          "position custom " + std::to_string(x) + "," + std::to_string(y)),
                lines.end())
          << place.left << "," << place.top;
      EXPECT_NE(std::find(lines.begin(), lines.end(), "modal custom"), lines.end());
      EXPECT_EQ(topicWhileOpen, tlx::settings::kTopicVideo2Device1);
      EXPECT_EQ(Selected(*remocon_), std::vector<int>(current, current + 4));
      EXPECT_EQ(TakePreviews().size(), 1u);
    }

    boxes_->Answer(IDCANCEL);
    window.vShowTopic(tlx::settings::kTopicResetRemote);
    EXPECT_EQ(TakeBoxes(), (Boxes{{19034, 65}}));
    EXPECT_TRUE(TakePreviews().empty());
    boxes_->Answer(IDOK);
    window.vShowTopic(tlx::settings::kTopicResetRemote);
    EXPECT_EQ(TakeBoxes(), (Boxes{{19034, 65}}));
    EXPECT_EQ(TakePreviews().size(), 1u);
    window.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(0, boxes_->unexpected());
}

// A file remote's all-index is its place in the database's list, in name
// order of the files: what the custom-remote window saves or removes moves
// the files after it when the database is loaded again. A file remote
// chosen for video 1 keeps its model key and device text in the current and
// the edited settings and in the remote control, after a learned file that
// sorts before it was saved, and after files before it were removed.
TEST_F(SetUpWindow, LearningKeepsTheRemotesChosenWhereverTheirFilesMove) {
  auto factory = std::make_unique<rcn_test::RecordingFactory>([](const std::string&) {});
  rcn_test::RecordingFactory& script = *factory;
  remocon_->vSetWindowFactory(std::move(factory));
  auto path = [](const char16_t* name) {
    char16_t out[kRcdMaxPath];
    EXPECT_TRUE(tlxRcdMakePath(name, out, kRcdMaxPath));
    return std::filesystem::path(CString(out).ToUtf8());
  };
  // Both sort before the chosen file, and after the preset remotes.
  const char16_t* before[] = {u"a_side.rcd", u"user0001.rcd"};
  WriteVcrRemote(before[0], u"Den maker", u"Side tuner");
  WriteVcrRemote(u"vcr_hall.rcd", u"Den maker", u"Hall tuner");
  remocon_->vReLoadRemoconFile();
  const int file = remocon_->nGetAllIndexFromName(u"Den maker", u"Hall tuner", 1);
  ASSERT_GE(file, 0);
  const std::string key = remocon_->strGetLastModelKey(file).ToUtf8();
  const int deck = Remote(*remocon_, u"Fixture maker A", u"Fixture VCR A1");
  const int current[4] = {file, -1, deck, -1};
  Model().vSetRemoconIndex(current);
  auto device = [this](int input) {
    CString text;
    remocon_->bGetVideoText(input, text);
    return text.ToUtf8();
  };
  ASSERT_EQ(device(1), "Hall tuner");

  struct Step {
    const char* what;
    std::function<void()> inWindow;
    int moved;
  } steps[] = {
      {"a learned file saved", [&] { WriteVcrRemote(before[1], u"User", u"Taught"); }, 1},
      {"two files removed",
       [&] {
         for (const char16_t* name : before) std::filesystem::remove(path(name));
       },
       -1},
  };
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    const STLXPC_SETUP_PARAMETERS* saved = Model().pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT);
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo2Device1));
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      script.whileModal = step.inWindow;
      window.vShowTopic(tlx::settings::kTopicLearnRemote);
      script.whileModal = nullptr;
      const std::vector<int> expected = {file + step.moved, -1, deck, -1};
      EXPECT_EQ(std::vector<int>(saved->nRemoconIndex, saved->nRemoconIndex + 4), expected);
      EXPECT_EQ(std::vector<int>(edited->nRemoconIndex, edited->nRemoconIndex + 4), expected);
      EXPECT_EQ(Selected(*remocon_), expected);
      EXPECT_EQ(remocon_->strGetLastModelKey(edited->nRemoconIndex[0]).ToUtf8(), key);
      EXPECT_EQ(device(1), "Hall tuner");
    }
    window.EndDialog(IDCANCEL);
  });
  std::filesystem::remove(path(u"vcr_hall.rcd"));
  EXPECT_EQ(0, boxes_->unexpected());
}

// The remote control's own windows, driven as the user drives them. The
// find-remote dialog: cancelled it changes nothing; a key of the VCR pressed
// at the base station lists that remote alone, and choosing it makes it the
// remote of the current topic's device, which is shown again. The
// custom-remote window opens at the point beside the settings window;
// closed without a change it asks nothing, and the topic is shown again.
TEST_F(SetUpWindow, TheRemoteControlsOwnWindowsAsTheUserDrivesThem) {
  const int deck = Remote(*remocon_, u"Fixture maker A", u"Fixture VCR A1");
  const int recorder = Remote(*remocon_, u"Fixture maker B", u"Fixture recorder B1");
  int current[4] = {recorder, -1, -1, -1};
  Model().vSetRemoconIndex(current);
  Model().pGetRcnConfig(4)->nAllIndex = recorder;
  // The deck's STOP code, which no other remote of the fixture holds.
  std::string stop;
  int kinds[2];
  for (const RcnButtonItem& item : remocon_->vGetReadDataPoint()->tlxRcnGetButtonTable(deck, kinds)) {
    if (item.command == tlxRcnLoadString(21011)) {
      stop.assign(reinterpret_cast<const char*>(item.code.data()), static_cast<size_t>(item.code.length()));
      break;
    }
  }
  ASSERT_FALSE(stop.empty());
  auto findDialog = [] {
    CWnd* found = CWnd::FromHandle(FindWindowW(u"#32770", tlxRcnLoadString(23601).c_str()));
    return found != nullptr && found->IsWindowVisible() ? found : nullptr;
  };
  auto click = [](CWnd& dialog, int id) {
    QTest::mouseClick(dialog.GetDlgItem(id)->GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  };
  auto customWindow = [this] {
    CWnd* found = remocon_->pGetCustomRcnDlgHWnd();
    return found != nullptr && found->GetSafeHwnd() != nullptr && found->IsWindowVisible() ? found : nullptr;
  };
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    const STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo2Device1));
    TakePreviews();

    LoopSteps cancel;
    cancel.When([&] { return findDialog() != nullptr; }, [&] { click(*findDialog(), 22139); });
    window.vShowTopic(tlx::settings::kTopicSearchRemote);
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(edited->nRemoconIndex[2], -1);
    EXPECT_EQ(edited->nRemoconIndex[0], recorder);
    EXPECT_TRUE(TakePreviews().empty());

    const int starts = fake_.CountCalls("tlxUiRcomMgr_StartCapture");
    LoopSteps choose;
    choose.When([&] { return findDialog() != nullptr && fake_.CountCalls("tlxUiRcomMgr_StartCapture") > starts; },
                [&] { fake_.FireLearning(0, stop, static_cast<int>(stop.size())); });
    choose.When(
        [&] {
          CWnd* dialog = findDialog();
          return dialog != nullptr && dialog->GetDlgItem(22138)->IsWindowVisible();
        },
        [&] { click(*findDialog(), 22138); });
    window.vShowTopic(tlx::settings::kTopicSearchRemote);
    EXPECT_TRUE(choose.Done());
    EXPECT_EQ(edited->nRemoconIndex[2], deck);
    EXPECT_EQ(edited->nRemoconIndex[0], recorder);
    EXPECT_EQ(window.nGetCurrentTopic(), tlx::settings::kTopicVideo2Device1);
    EXPECT_EQ(TakePreviews().size(), 1u);

    // Room to the right of the window and below its top.
    CRect frame;
    window.GetWindowRect(&frame);
    window.SetWindowPos(nullptr, 100 - frame.Width(), 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    window.GetWindowRect(&frame);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN) - frame.right, 208);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN) - frame.top, 511);
    CRect custom;
    LoopSteps close;
    close.When([&] { return customWindow() != nullptr; },
               [&] {
                 customWindow()->GetWindowRect(&custom);
                 click(*customWindow(), rcn_dlg::kCloseKey);
               });
    window.vShowTopic(tlx::settings::kTopicLearnRemote);
    EXPECT_TRUE(close.Done());
    EXPECT_EQ(custom.TopLeft(), CPoint(frame.right, frame.top));
    EXPECT_EQ(window.nGetCurrentTopic(), tlx::settings::kTopicVideo2Device1);
    EXPECT_EQ(Selected(*remocon_), std::vector<int>(current, current + 4));
    EXPECT_EQ(TakePreviews().size(), 1u);
    EXPECT_TRUE(TakeBoxes().empty());
    window.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(0, boxes_->unexpected());
}

}  // namespace
}  // namespace settings_test
