// The remote search page on its template, over the real remote control and
// the fixture preset database, with the codes coming as the base station's
// learning reports them (through the link's stand-in and the real capture
// session): without a connection it only says so; capture statuses show
// their message, blink the error frame and restart as they should; the
// frame's strips surround the result list and blink with the page's timing
// through the recorded sleep; a code that narrows nothing is not stored but
// the found frame blinks; a code that matches nothing shows 22256 and leaves
// the list as it was (after a result, the finder ignores it); leaving and coming back rebuilds the same list from
// the stored codes without a code captured; 22256 and 22264 read in the UI
// language; and a code still queued when the page is left, or when its
// window goes, is freed exactly once.
//
// The codes' copies are counted as they are freed (support/heap_watch.h):
// while a test watches, every block of the code's length made on the link
// stand-in's event thread (where the capture session copies a code) is
// noted, an address handed out again is no longer watched, and the frees
// of each noted block are counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mfc/afxwin.h"
#include "remote/scoped_env.h"
#include "remote_pages.h"
#include "support/heap_watch.h"
#include "wizard/page_ids.h"
#include "wizard/wizard_rcn_find_page.h"
#include "support/param_names.h"

namespace {

// --- Counting the codes' copies ---

std::atomic<std::thread::id> g_copyThread{};
std::atomic<size_t> g_copySize{0};

bool IsCodeCopy(size_t size) {
  return size == g_copySize.load() && std::this_thread::get_id() == g_copyThread.load();
}

}  // namespace

namespace wizard_test {
namespace {

// A code no remote of the database has, of a length of its own.
const std::string kNoRemotesCode(37, '\x5A');

class SearchPage : public CTlxPcWzdPageRcnFindDlg {
 public:
  SearchPage() : CTlxPcWzdPageRcnFindDlg(*TlxPcWzdFindPageRow(WZD_PAGE_09)) {
    vSetSleeper([this](DWORD ms) {
      std::string strips;
      for (UINT n = 0; n < 4; ++n) {
        const auto strip = m_slots.find(IDC_WZD_FRAME_TOP + n);
        strips += strip != m_slots.end() && strip->second->IsWindowVisible() ? "on" : "off";
        strips += n < 3 ? "," : "";
      }
      waits.push_back(std::to_string(ms) + " " + strips);
    });
  }
  std::vector<std::string> waits;
  // The top strip's bitmap of each blinking frame: the found frame's or
  // the error frame's.
  std::vector<UINT> blinks;
  // The capture messages the page got.
  int captures = 0;

  void vBlinkFrame(int count, UINT top, UINT bottom, UINT left, UINT right) override {
    blinks.push_back(top);
    CTlxPcWzdPageRcnFindDlg::vBlinkFrame(count, top, bottom, left, right);
  }
  RECT Strip(UINT n) {
    RECT r{};
    const auto strip = m_slots.find(IDC_WZD_FRAME_TOP + n);
    if (strip == m_slots.end()) return r;
    strip->second->GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  }
  RECT List() {
    RECT r{};
    m_lstResult.GetWindowRect(&r);
    ScreenToClient(&r);
    return r;
  }
  using CTlxPcWzdPageRcnFindDlg::m_found;
  using CTlxPcWzdPageRcnFindDlg::m_lstResult;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TLXWZD_CAPTURE) ++captures;
    return CTlxPcWzdPageRcnFindDlg::WindowProc(message, wParam, lParam);
  }
};

class SearchPageTest : public RemotePagesTest {
 protected:
  void TearDown() override {
    tlx::test::StopHeapWatch();
    RemotePagesTest::TearDown();
  }

  // The search page shown in a frame over the main window (with `other` as
  // a second page to go to), and `during`; the wizard is ended after it.
  void WithPages(SearchPage& page, TestPage* other, const std::function<void(CTlxPcWzdFrameDlg&)>& during) {
    std::vector<CTlxPcWzdAbsPageDlg*> pages = {&page};
    if (other != nullptr) pages.push_back(other);
    CTlxPcWzdFrameDlg frame(main_.get());
    RunFrame(frame, pages, [&](CTlxPcWzdFrameDlg& f) {
      during(f);
      f.bFinishWizard();
    });
  }
  // The base station learns `code`: the capture session posts it to the
  // page, with its own copy. Returns once it is posted.
  void Fire(const std::string& code) {
    const uint64_t n = link_.FireLearning(0, code, static_cast<int>(code.size()));
    ASSERT_TRUE(link_.WaitDelivered(n));
  }
  // As Fire, then the page handles it.
  void Capture(SearchPage& page, const std::string& code) {
    const int before = page.captures;
    Fire(code);
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return page.captures > before; })) << "the code never came";
  }
  int Restarts() const { return link_.CountCalls("tlxUiRcomMgr_StartCapture"); }
  std::vector<UINT> Shown() const { return Boxes(); }

  // From now on, the copies of codes of `length` bytes are counted.
  void StartWatching(size_t length) {
    g_copyThread = link_.EventThreadId();
    g_copySize = length;
    tlx::test::StartHeapWatch(IsCodeCopy);
  }
  // Stops counting; every copy made was freed exactly once.
  void ExpectEachCopyFreedOnce() {
    tlx::test::StopHeapWatch();
    ASSERT_GE(tlx::test::HeapWatchNoted(), 1u) << "no copy of the code was made";
    ASSERT_LT(tlx::test::HeapWatchNoted(), tlx::test::kHeapWatchSlots);
    const std::vector<int> frees = tlx::test::HeapWatchFrees();
    for (size_t i = 0; i < frees.size(); ++i) EXPECT_EQ(frees[i], 1) << "copy " << i;
  }
};

TEST_F(SearchPageTest, WithoutAConnectionItOnlySaysSo) {
  boxes_->Answer(IDOK);
  SearchPage page;
  WithPages(page, nullptr, [&](CTlxPcWzdFrameDlg&) {});
  EXPECT_EQ(Shown(), std::vector<UINT>{22257});
  EXPECT_TRUE(page.waits.empty());
  EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StartLearning"), 0);
  EXPECT_EQ(Restarts(), 0);
}

TEST_F(SearchPageTest, CaptureStatusesAndTheBlinkingFrame) {
  wizard_->vNotifyConnected();
  SearchPage page;
  WithPages(page, nullptr, [&](CTlxPcWzdFrameDlg&) {
    ASSERT_EQ(link_.CountCalls("tlxUiRcomMgr_StartLearning"), 1);
    ASSERT_EQ(Restarts(), 1);
    // 2 and 3: the message, no blinking, no restart.
    boxes_->Answer(IDOK);
    boxes_->Answer(IDOK);
    page.SendMessage(WM_TLXWZD_CAPTURE, 2, 0);
    page.SendMessage(WM_TLXWZD_CAPTURE, 3, 0);
    EXPECT_EQ(Shown(), (std::vector<UINT>{22264, 22264}));
    EXPECT_TRUE(page.waits.empty());
    EXPECT_EQ(Restarts(), 1);
    // 5: quiet, restarted.
    page.SendMessage(WM_TLXWZD_CAPTURE, 5, 0);
    EXPECT_TRUE(page.waits.empty());
    EXPECT_EQ(Restarts(), 2);
    // 4: the error frame four times, on 200 ms, off 50 ms; restarted.
    page.SendMessage(WM_TLXWZD_CAPTURE, 4, 0);
    EXPECT_EQ(page.blinks, std::vector<UINT>{IDB_WZD_ERROR_FRAME[0]});
    EXPECT_EQ(Restarts(), 3);
    EXPECT_EQ(Shown().size(), 2u);
    std::vector<std::string> expected;
    for (int n = 0; n < 4; ++n) {
      expected.push_back("200 on,on,on,on");
      expected.push_back("50 off,off,off,off");
    }
    EXPECT_EQ(page.waits, expected);
    const RECT list = page.List();
    const RECT grown{list.left - 5, list.top - 5, list.right + 5, list.bottom + 5};
    const RECT strips[4] = {{grown.left, grown.top, grown.right, list.top},
                            {grown.left, list.bottom, grown.right, grown.bottom},
                            {grown.left, list.top, list.left, list.bottom},
                            {list.right, list.top, grown.right, list.bottom}};
    for (UINT n = 0; n < 4; ++n) {
      const RECT r = page.Strip(n);
      EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
                std::vector<LONG>({strips[n].left, strips[n].top, strips[n].right, strips[n].bottom}))
          << n;
    }
  });
  wizard_->vNotifyDisconnected();
}

TEST_F(SearchPageTest, TheSameResultAgainIsNotStoredButTheFoundFrameBlinks) {
  const std::string power = PowerCodeOf(remocon_->nGetAllIndexFromId(kFixtureMakerA, 1));
  wizard_->vNotifyConnected();
  SearchPage page;
  WithPages(page, nullptr, [&](CTlxPcWzdFrameDlg&) {
    Capture(page, power);
    ASSERT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    EXPECT_EQ(page.nCapturedCodes(), 1);
    EXPECT_EQ(page.m_lstResult.GetCount(), 1);
    EXPECT_EQ(page.blinks, std::vector<UINT>{IDB_WZD_FOUND_FRAME[0]});
    EXPECT_EQ(Restarts(), 2);

    // The same key again: the same remote, nothing stored, the frame blinks
    // all the same and capture goes on.
    Capture(page, power);
    EXPECT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    EXPECT_EQ(page.nCapturedCodes(), 1);
    EXPECT_EQ(page.m_lstResult.GetCount(), 1);
    EXPECT_EQ(page.blinks, (std::vector<UINT>{IDB_WZD_FOUND_FRAME[0], IDB_WZD_FOUND_FRAME[0]}));
    EXPECT_EQ(page.waits.size(), 16u);
    EXPECT_EQ(Restarts(), 3);
    EXPECT_TRUE(Shown().empty());
  });
  wizard_->vNotifyDisconnected();
}

// The finder ignores a code no remote has: before any result the search
// finds nothing (22256, the list left empty); after one, the result stays
// as it was, which counts as the same result.
TEST_F(SearchPageTest, ACodeThatMatchesNothingShows22256AndLeavesTheListAsItWas) {
  const std::string power = PowerCodeOf(remocon_->nGetAllIndexFromId(kFixtureMakerA, 1));
  wizard_->vNotifyConnected();
  SearchPage page;
  WithPages(page, nullptr, [&](CTlxPcWzdFrameDlg&) {
    boxes_->Answer(IDOK);
    Capture(page, kNoRemotesCode);
    EXPECT_EQ(Shown(), std::vector<UINT>{22256});
    EXPECT_TRUE(page.Found().empty());
    EXPECT_EQ(page.nCapturedCodes(), 0);
    EXPECT_EQ(page.m_lstResult.GetCount(), 0);
    EXPECT_TRUE(page.blinks.empty()) << "no frame for a code without a remote";
    EXPECT_EQ(Restarts(), 2);

    Capture(page, power);
    ASSERT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    ASSERT_EQ(page.m_lstResult.GetCount(), 1);
    Capture(page, kNoRemotesCode);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    EXPECT_EQ(page.nCapturedCodes(), 1);
    EXPECT_EQ(page.m_lstResult.GetCount(), 1);
    EXPECT_EQ(page.m_lstResult.GetCurSel(), 0);
    EXPECT_EQ(page.blinks, (std::vector<UINT>{IDB_WZD_FOUND_FRAME[0], IDB_WZD_FOUND_FRAME[0]}));
    EXPECT_EQ(Restarts(), 4);
  });
  wizard_->vNotifyDisconnected();
}

TEST_F(SearchPageTest, LeavingAndComingBackRebuildsTheSameListFromTheStoredCodesWithoutACapture) {
  const std::string power = PowerCodeOf(remocon_->nGetAllIndexFromId(kFixtureMakerA, 1));
  wizard_->vNotifyConnected();
  SearchPage page;
  TestPage other(kFixtureOnlyPage);
  WithPages(page, &other, [&](CTlxPcWzdFrameDlg& f) {
    Capture(page, power);
    ASSERT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    ASSERT_TRUE(f.bChangePage(&other));
    // Left: capture is closed, so a key pressed now reaches nobody.
    Fire(power);
    const int captures = page.captures;
    const int learning = link_.CountCalls("tlxUiRcomMgr_StartLearning");
    const int restarts = Restarts();
    // What the page found is rebuilt from the stored codes on the next
    // visit, not kept: spoil it.
    page.m_found = {0, 0};

    ASSERT_TRUE(f.bChangePage(&page));
    EXPECT_EQ(page.Found(), (std::vector<int>{kFixtureMakerA, 1}));
    EXPECT_EQ(page.nCapturedCodes(), 1);
    EXPECT_EQ(page.m_lstResult.GetCount(), 1);
    // Capture opened and started again, and no code came.
    EXPECT_EQ(link_.CountCalls("tlxUiRcomMgr_StartLearning"), learning + 1);
    EXPECT_EQ(Restarts(), restarts + 1);
    mfc_test::PumpFor(50);
    EXPECT_EQ(page.captures, captures);
    EXPECT_TRUE(Shown().empty());
  });
  wizard_->vNotifyDisconnected();
}

TEST_F(SearchPageTest, ACodeStillQueuedWhenThePageIsLeftIsFreedOnceAndShowsNothing) {
  wizard_->vNotifyConnected();
  SearchPage page;
  TestPage other(kFixtureOnlyPage);
  WithPages(page, &other, [&](CTlxPcWzdFrameDlg& f) {
    StartWatching(kNoRemotesCode.size());
    Fire(kNoRemotesCode);
    ASSERT_TRUE(f.bChangePage(&other));
    ASSERT_EQ(page.captures, 0) << "handled before the page was left";
    // It comes to the page left behind, which frees it and shows nothing.
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return page.captures == 1; }));
    EXPECT_EQ(page.nCapturedCodes(), 0);
    EXPECT_TRUE(page.Found().empty());
    EXPECT_TRUE(page.blinks.empty());
    ExpectEachCopyFreedOnce();
  });
  EXPECT_TRUE(Shown().empty());
  wizard_->vNotifyDisconnected();
}

TEST_F(SearchPageTest, ACodeStillQueuedWhenTheWizardEndsIsFreedOnce) {
  wizard_->vNotifyConnected();
  {
    SearchPage page;
    WithPages(page, nullptr, [&](CTlxPcWzdFrameDlg&) {
      StartWatching(kNoRemotesCode.size());
      Fire(kNoRemotesCode);
    });
    // The frame has gone with the page's window, or the page handled the
    // code after the wizard ended; either way nothing shows.
    mfc_test::PumpFor(50);
  }
  mfc_test::PumpFor(50);
  ExpectEachCopyFreedOnce();
  EXPECT_TRUE(Shown().empty());
  wizard_->vNotifyDisconnected();
}

// 22256 and 22264, the custom remote window's texts, as the search page
// shows them in each UI language.
class SearchPageTexts : public SearchPageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SearchPageTexts, NoMatchAndTheFailedLearningReadInTheUiLanguage) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  const bool japanese = std::string(GetParam()) == "1041";
  wizard_->vNotifyConnected();
  SearchPage page;
  WithPages(page, nullptr, [&](CTlxPcWzdFrameDlg&) {
    boxes_->Answer(IDOK);
    boxes_->Answer(IDOK);
    Capture(page, kNoRemotesCode);
    page.SendMessage(WM_TLXWZD_CAPTURE, 2, 0);
  });
  const auto shown = boxes_->shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].id, 22256u);
  EXPECT_EQ(shown[1].id, 22264u);
  for (const auto& box : shown) {
    SCOPED_TRACE(box.id);
    EXPECT_FALSE(box.text.isEmpty());
    EXPECT_EQ(box.text, Text(box.id));
    const bool kana = std::any_of(box.text.begin(), box.text.end(),
                                  [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x30FF; });
    EXPECT_EQ(kana, japanese) << box.text.toStdString();
  }
  wizard_->vNotifyDisconnected();
}

INSTANTIATE_TEST_SUITE_P(Languages, SearchPageTexts, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace wizard_test
