// The remote search page on its template: without a connection it only
// says so; capture statuses show their message, blink the error frame and
// restart as they should; the frame's strips surround the result list and
// blink with the page's timing through the recorded sleep; a code that
// matches nothing shows 22256, leaves the list alone and its copy is freed
// once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "wizard/wizard_rcn_find_page.h"
#include "wizard_fixture.h"

namespace {

using wizard_test::WizardTest;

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
  using CTlxPcWzdPageRcnFindDlg::m_lstResult;
};

class WizardSearchPage : public WizardTest {
 protected:
  void WithPage(SearchPage& page, const std::function<void()>& during) {
    CTlxPcWzdFrameDlg frame(nullptr);
    RunFrame(frame, {&page}, [&](CTlxPcWzdFrameDlg& f) {
      during();
      f.bFinishWizard();
    });
  }
  std::vector<UINT> Shown() const {
    std::vector<UINT> ids;
    for (const auto& box : boxes_->shown()) ids.push_back(box.id);
    return ids;
  }
};

TEST_F(WizardSearchPage, WithoutAConnectionItOnlySaysSo) {
  boxes_->Answer(IDOK);
  SearchPage page;
  WithPage(page, [&] {});
  EXPECT_EQ(Shown(), std::vector<UINT>{22257});
  EXPECT_TRUE(page.waits.empty());
}

TEST_F(WizardSearchPage, CaptureStatusesAndTheBlinkingFrame) {
  wizard_->vNotifyConnected();
  SearchPage page;
  WithPage(page, [&] {
    // 2 and 3: the message, no blinking.
    boxes_->Answer(IDOK);
    boxes_->Answer(IDOK);
    page.SendMessage(WM_TLXWZD_CAPTURE, 2, 0);
    page.SendMessage(WM_TLXWZD_CAPTURE, 3, 0);
    EXPECT_EQ(Shown(), (std::vector<UINT>{22264, 22264}));
    EXPECT_TRUE(page.waits.empty());
    // 5: quiet; 4: the error frame four times, on 200 ms, off 50 ms.
    page.SendMessage(WM_TLXWZD_CAPTURE, 5, 0);
    EXPECT_TRUE(page.waits.empty());
    page.SendMessage(WM_TLXWZD_CAPTURE, 4, 0);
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

TEST_F(WizardSearchPage, ACodeThatMatchesNothingLeavesTheListAndIsFreed) {
  wizard_->vNotifyConnected();
  SearchPage page;
  WithPage(page, [&] {
    boxes_->Answer(IDOK);
    // The message owns its copy, as the capture session posts it.
    auto* code = new uint8_t[3]{1, 2, 3};
    page.SendMessage(WM_TLXWZD_CAPTURE, 3, reinterpret_cast<LPARAM>(code));
    EXPECT_EQ(Shown(), std::vector<UINT>{22256});
    EXPECT_EQ(page.nCapturedCodes(), 0);
    EXPECT_TRUE(page.Found().empty());
    EXPECT_EQ(page.m_lstResult.GetCount(), 0);
    EXPECT_TRUE(page.waits.empty());
  });
  wizard_->vNotifyDisconnected();
}

}  // namespace
