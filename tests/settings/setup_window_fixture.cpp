/*
 * Implements the settings window's shared test fixture. The suite setup points the all-users
 * profile at one temporary folder and the resource lookup at the fixture region, and each test
 * creates the presenter, recording main window, remote interface and settings interface, which
 * TearDown releases. RunWindow opens the modal window and runs the test's body from a LoopSteps
 * timer inside that window's own loop, with a watchdog that cancels it. The Take* helpers read
 * back what the code under test posted to the main window or showed as boxes, and count only what
 * is new since the previous call.
 */
#include "setup_window_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/win_app.h"
#include "remote/rcd_access.h"
#include "support/child_process.h"
#include "support/gui_app.h"

namespace settings_test {

LoopSteps::LoopSteps() {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // A step may start a modal loop of its own, in which later steps run.
    const std::vector<std::shared_ptr<Step>> steps = steps_;
    for (const std::shared_ptr<Step>& step : steps) {
      if (step->done || !step->ready()) continue;
      // Marked done before it runs, so ticks from a modal loop the step itself starts do not run
      // it a second time.
      step->done = true;
      step->step();
    }
  });
  // Every 5 ms, in whichever event loop is running, a dialog's modal loop included.
  timer_.start(5);
}

void LoopSteps::When(std::function<bool()> ready, std::function<void()> step) {
  steps_.push_back(std::make_shared<Step>(Step{std::move(ready), std::move(step)}));
}

// With no steps this returns true.
bool LoopSteps::Done() const {
  for (const std::shared_ptr<Step>& step : steps_) {
    if (!step->done) return false;
  }
  return true;
}

void WriteVcrRemote(const std::u16string& file, const char16_t* maker, const char16_t* model) {
  RcdHandle writer = tlxRcdOpenWrite(file.c_str());
  ASSERT_NE(nullptr, writer) << tlxRcdGetLastError();
  RcdHeaderInput header = {0, model, "VCR", nullptr, nullptr, maker, nullptr, nullptr};
  ASSERT_TRUE(tlxRcdWriteHeader(writer, &header));
  const int withChecksum = kRcdWriteChecksumLine;
  ASSERT_TRUE(tlxRcdWriteChecksum(writer, &withChecksum));
  tlxRcdClose(writer);
}

Slot FirstCustomSlot(CTlxPcRemoconIf& remocon) {
  Slot slot;
  int maker = 0;
  int model = 0;
  // Walks all-indexes upward from 0 until the lookup fails; the first index whose maker is a
  // custom one wins.
  for (int index = 0; remocon.bGetMakeModelIdFromAllIndex(index, &maker, &model); ++index) {
    if (!remocon.bCheckCustomRemoconMaker(maker)) continue;
    char name[32];
    // The model id zero-padded to four digits, e.g. model 7 gives "user0007.rcd".
    std::snprintf(name, sizeof name, "user%04d.rcd", model);
    slot.index = index;
    slot.file = std::u16string(name, name + std::strlen(name));
    return slot;
  }
  // With no custom maker, index stays -1 and the file empty, which callers assert against.
  return slot;
}

void SetUpWindowTest::SetUpTestSuite() {
  // Static, so one folder serves every test in the process; setenv's last argument overwrites any
  // earlier value.
  static const tlx::test::TempFolder shared;
  setenv("ALLUSERSPROFILE", shared.path().c_str(), 1);
  setenv("TLX_RESOURCE_DIR", TLX_REGION_FIXTURE_DIR, 1);
  mfc_test::EnsureApp();
  SettingsTest::SetUpTestSuite();
}

void SetUpWindowTest::SetUp() {
  SettingsTest::SetUp();
  boxes_ = std::make_shared<tlx::messages::ScriptedPresenter>();
  // The previous presenter is kept so TearDown can put it back.
  previousPresenter_ = tlx::messages::SetPresenter(boxes_);
  main_ = std::make_unique<tlx::test::RecordingMainWnd>();
  remocon_ = CTlxPcRemoconIf::pCreate();
  ASSERT_NE(nullptr, remocon_);
  // The link library takes the monitored base station's record.
  fake_.SetResult("tlxAnetMgrAPI_SetConfig", 1);
  setUp_ = CTlxPcSetUpIF::pCreate();
  ASSERT_NE(nullptr, setUp_);
  // Loaded before UseBase, which writes the base station into this interface's data manager.
  ASSERT_TRUE(setUp_->bLoad());
  UseBase(TestBase());
}

void SetUpWindowTest::TearDown() {
  CTlxPcSetUpIF::bDelete();
  CTlxPcRemoconIf::bDelete();
  // Frees any preview records still posted, while the recording window that holds them still
  // exists.
  TakePreviews();
  main_.reset();
  tlx::messages::SetPresenter(previousPresenter_);
  SettingsTest::TearDown();
}

STLXPC_SETUP_AUTO_CHANNEL SetUpWindowTest::DefaultPlan() {
  STLXPC_SETUP_AUTO_CHANNEL plan;
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) {
    STLXPC_SET_ONE_CH_INFO& entry = plan.stChannel[i];
    // Entry 5 has no first channel (0) but keeps 6 as its second; e.g. entry 0 gets 1 and 1,
    // enabled, entry 1 gets 2 and 2, disabled.
    entry.nChNum = i == 5 ? 0 : i + 1;
    entry.nChNum2 = i + 1;
    entry.nEnable = i % 2 == 0 ? 1 : 0;
    entry.strLabel.Format(u"S%d", i + 1);
  }
  return plan;
}

void SetUpWindowTest::UseBase(const TestBase& base, const STLXPC_SETUP_AUTO_CHANNEL& plan) {
  BASESETINFO record;
  record.strIpAddr = u"10.0.0.1";
  record.strPortNum = u"5021";
  record.strBaseId = u"base-1";
  if (base.tvLine) {
    record.stLineInfo[0].nType = 0;
    record.stLineInfo[0].nBLI = 2;
  }
  record.stLineInfo[1].nType = 1;
  record.stLineInfo[2].nType = 1;
  record.nColorSystemSupported = base.colorSystems;
  record.nPictConfVersion = 1;
  record.nPictConf = base.pictConf;
  record.nRcomFunctions = base.rcomFunctions;
  record.stChannel = plan;
  record.nSelectChannel = 0;
  Model().GetConnInfo()->bAddHistory(CONNECTHISTORY_ENTRY{u"10.0.0.1", u"5021", u"base-1"}, record);
  Model().SetBaseSet(record, true);
}

void SetUpWindowTest::RunWindow(int status, const std::function<void(CTlxPcSetUpMainDlg&)>& during) {
  bool started = false;
  LoopSteps run;
  run.When([this] { return setUp_->pGetSetUpDlgHWnd() != nullptr && setUp_->pGetSetUpDlgHWnd()->IsWindowVisible(); },
           [&] {
             // Set first, so an assertion failing later in this step still shows that the window
             // came up.
             started = true;
             auto* window = dynamic_cast<CTlxPcSetUpMainDlg*>(setUp_->pGetSetUpDlgHWnd());
             ASSERT_NE(nullptr, window);
             window->GetWidget()->activateWindow();
             // Waits up to 2 s for activation so that clicks and keys reach the window.
             mfc_test::PumpUntil([&] { return window->GetWidget()->isActiveWindow(); }, 2000);
             during(*window);
           });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [this] {
    ADD_FAILURE() << "the settings window did not close";
    // Cancelling makes the modal loop return, so the test goes on to report instead of hanging.
    if (CWnd* window = setUp_->pGetSetUpDlgHWnd()) window->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  watchdog.start(20000);
  // Returns once the window has closed; the step above runs inside its loop.
  EXPECT_TRUE(setUp_->bShowSetWindow(status));
  EXPECT_TRUE(started) << "the settings window did not show";
  EXPECT_FALSE(setUp_->bGetSetUpDispFlag());
  EXPECT_EQ(nullptr, setUp_->pGetSetUpDlgHWnd());
}

bool SetUpWindowTest::ClickTopic(CTlxPcSetUpMainDlg& window, int topic) {
  const HTREEITEM handle = window.hGetTopicItem(topic);
  if (handle == nullptr) return false;
  auto* tree = static_cast<QTreeWidget*>(window.GetDlgItem(CTlxPcSetUpMainDlg::kTreeId)->GetWidget());
  // The tree handle is the item pointer itself.
  auto* item = reinterpret_cast<QTreeWidgetItem*>(handle);
  // Scrolled first, so the item's rectangle lies in the viewport that is clicked.
  tree->scrollToItem(item);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
  return true;
}

void SetUpWindowTest::Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(nullptr, focus);
  QTest::keyClick(focus, key, modifiers);
}

int SetUpWindowTest::FocusId() {
  const CWnd* focus = CWnd::GetFocus();
  return focus != nullptr ? focus->GetDlgCtrlID() : 0;
}

std::pair<std::vector<Preview>, std::vector<std::vector<int>>> SetUpWindowTest::TakeAllPreviews() {
  std::pair<std::vector<Preview>, std::vector<std::vector<int>>> previews;
  if (main_ == nullptr) return previews;
  // The posts made so far are delivered first.
  QCoreApplication::processEvents();
  for (const auto& message : main_->MessagesOf(WM_TLXAPP_SETCHNUMBER)) {
    // Each message's wParam carries a heap record; the unique_ptr takes it over and frees it.
    std::unique_ptr<CTlxPcCmnWmNotifySetChNumber> record(
        reinterpret_cast<CTlxPcCmnWmNotifySetChNumber*>(message.wParam));
    previews.first.push_back({record->m_nIndex, record->m_nChNumber, record->m_nSecondChNumber});
  }
  for (const auto& message : main_->MessagesOf(WM_TLXAPP_SETPICTURECTRL)) {
    std::unique_ptr<STLXPC_SETUP_PICTURE> record(reinterpret_cast<STLXPC_SETUP_PICTURE*>(message.wParam));
    previews.second.push_back(
        {record->nBrightness, record->nContrast, record->nSaturation, record->nHue, record->nSharpness});
  }
  // Cleared, so the next call sees only later messages.
  main_->Clear();
  return previews;
}

// Discards the picture previews taken with it; TakePictures likewise discards the channel
// previews.
std::vector<Preview> SetUpWindowTest::TakePreviews() { return TakeAllPreviews().first; }

std::vector<std::vector<int>> SetUpWindowTest::TakePictures() { return TakeAllPreviews().second; }

std::vector<std::pair<UINT, UINT>> SetUpWindowTest::TakeBoxes() {
  std::vector<std::pair<UINT, UINT>> shown;
  const auto all = boxes_->shown();
  // Starts at the count seen last time, so each box is returned once.
  for (size_t i = boxesSeen_; i < all.size(); ++i) shown.emplace_back(all[i].id, all[i].style);
  boxesSeen_ = all.size();
  return shown;
}

}  // namespace settings_test
