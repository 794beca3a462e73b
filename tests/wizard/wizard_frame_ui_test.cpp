// The wizard frame with pages of the test's making, offscreen: where each
// answer of a page leads, a page that refuses to be left or to start, a page
// whose template is malformed, the cancel question from Escape and Alt+F4,
// Enter and Space that press nothing, the help topic, the main window's
// messages, the main window dragged along, and a press on a page that moves
// the whole wizard.
#include <QTest>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "wizard/wizard_ids.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

using Frame = CTlxPcWzdFrameDlg;

class WizardFrame : public WizardTest {};

TEST_F(WizardFrame, EachAnswerOfAPageLeadsWhereItSays) {
  TestPage first(WZD_PAGE_01);
  TestPage second(WZD_PAGE_02);
  int next = 0;
  first.answer = [&next](UINT) { return next; };
  second.answer = [](UINT button) { return button == IDC_WZD_BACK ? WZD_PAGE_01 : WZD_STAY; };
  Frame frame(nullptr);
  const INT_PTR result = RunFrame(frame, {&first, &second}, [&](Frame& f) {
    EXPECT_EQ(Current(f), WZD_PAGE_01);
    EXPECT_TRUE(first.IsWindowVisible());
    // Stay, and an id the frame does not hold: nothing happens.
    for (const int answer : {WZD_STAY, 30042, -3}) {
      next = answer;
      Click(f, IDC_WZD_NEXT);
      EXPECT_EQ(Current(f), WZD_PAGE_01) << answer;
    }
    EXPECT_EQ(second.GetSafeHwnd(), nullptr) << "made on its first visit only";
    next = WZD_PAGE_02;
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_02);
    EXPECT_FALSE(first.IsWindowVisible());
    EXPECT_FALSE(first.bIsActive());
    EXPECT_TRUE(second.IsWindowVisible());
    EXPECT_EQ(second.pGetFrame(), &f);
    Click(f, IDC_WZD_BACK);
    EXPECT_EQ(Current(f), WZD_PAGE_01);
    // The page of lowest id is the active one.
    EXPECT_EQ(f.pGetActivePage(), &first);
    next = WZD_FINISH;
    Click(f, IDC_WZD_NEXT);
  });
  EXPECT_EQ(result, 0);
  // Both pages were made once; as the frame went each was left and lost its
  // window.
  EXPECT_EQ(std::count(PageLog().begin(), PageLog().end(), "init 30001"), 1);
  EXPECT_EQ(std::count(PageLog().begin(), PageLog().end(), "init 30002"), 1);
  EXPECT_EQ(first.GetSafeHwnd(), nullptr);
  EXPECT_FALSE(first.bIsCreated());
  EXPECT_EQ(second.GetSafeHwnd(), nullptr);
}

TEST_F(WizardFrame, TheCancelledFinishEndsTheRunToo) {
  TestPage only(WZD_PAGE_01);
  only.answer = [](UINT) { return WZD_FINISH_CANCELLED; };
  Frame frame(nullptr);
  EXPECT_EQ(RunFrame(frame, {&only}, [&](Frame& f) { Click(f, IDC_WZD_BACK); }), 0);
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_UPDATEREMOCON).size(), 1u);
}

TEST_F(WizardFrame, APageThatRefusesToBeLeftHoldsTheFrame) {
  TestPage first(WZD_PAGE_01);
  TestPage second(WZD_PAGE_02);
  int next = WZD_PAGE_02;
  first.answer = [&next](UINT) { return next; };
  first.refuseLeave = TRUE;
  Frame frame(nullptr);
  const INT_PTR result = RunFrame(frame, {&first, &second}, [&](Frame& f) {
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_01) << "the change is refused";
    next = WZD_FINISH;
    Click(f, IDC_WZD_NEXT);
    EXPECT_TRUE(f.IsWindowVisible()) << "the finish is refused";
    EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_UPDATEREMOCON).empty());
    first.refuseLeave = FALSE;
    Click(f, IDC_WZD_NEXT);
  });
  EXPECT_EQ(result, 0);
}

TEST_F(WizardFrame, APageThatCannotStartLeavesTheCurrentPage) {
  // The fixture's own page has a malformed template; page 03 refuses its
  // start once.
  templates_ = std::make_unique<PageTemplates>(std::set<UINT>{kFixtureOnlyPage});
  TestPage first(WZD_PAGE_01);
  TestPage broken(kFixtureOnlyPage);
  TestPage refusing(WZD_PAGE_03);
  refusing.refuseInit = TRUE;
  int next = static_cast<int>(kFixtureOnlyPage);
  first.answer = [&next](UINT) { return next; };
  Frame frame(nullptr);
  RunFrame(frame, {&first, &broken, &refusing}, [&](Frame& f) {
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_01);
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(broken.bIsCreated());
    next = WZD_PAGE_03;
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_01);
    EXPECT_TRUE(first.IsWindowVisible());
    EXPECT_FALSE(refusing.bIsCreated()) << "made afresh on the next visit";
    // Starting on the next visit.
    refusing.refuseInit = FALSE;
    Click(f, IDC_WZD_NEXT);
    EXPECT_EQ(Current(f), WZD_PAGE_03);
    f.bFinishWizard();
  });
  EXPECT_EQ(std::count(PageLog().begin(), PageLog().end(), "init 30003"), 2);
}

// Escape and Alt+F4 on a page ask the cancel question; No stays, Yes ends
// the run with 0. The close button asks it too.
TEST_F(WizardFrame, EscapeAndAltF4AskBeforeTheWizardEnds) {
  TestPage page(WZD_PAGE_02);
  Frame frame(nullptr);
  boxes_->Answer(IDNO);
  boxes_->Answer(IDNO);
  boxes_->Answer(IDNO);
  boxes_->Answer(IDYES);
  const INT_PTR result = RunFrame(frame, {&page}, [&](Frame& f) {
    Type(page, Qt::Key_Escape);
    EXPECT_EQ(boxes_->shown().size(), 1u);
    Type(page, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(boxes_->shown().size(), 2u);
    Click(f, IDC_WZD_CLOSE);
    EXPECT_EQ(boxes_->shown().size(), 3u);
    EXPECT_TRUE(f.IsWindowVisible());
    // The close button has the focus now: Escape reaches the frame itself.
    Type(f, Qt::Key_Escape);
  });
  EXPECT_EQ(result, 0);
  for (const auto& box : boxes_->shown()) {
    EXPECT_EQ(box.id, IDS_WZD_CANCEL_QUESTION);
    EXPECT_EQ(box.style, MB_YESNO | MB_ICONQUESTION);
  }
}

TEST_F(WizardFrame, EnterAndSpacePressNoButton) {
  TestPage page(WZD_PAGE_02);
  std::vector<UINT> asked;
  page.answer = [&asked](UINT button) {
    asked.push_back(button);
    return WZD_STAY;
  };
  Frame frame(nullptr);
  RunFrame(frame, {&page}, [&](Frame& f) {
    // On the page, and with a button of the frame focused.
    Type(page, Qt::Key_Return);
    Type(page, Qt::Key_Space);
    f.GetDlgItem(IDC_WZD_NEXT)->SetFocus();
    Type(f, Qt::Key_Return);
    Type(f, Qt::Key_Space);
    mfc_test::PumpFor(20);
    EXPECT_TRUE(asked.empty());
    f.bFinishWizard();
  });
}

TEST_F(WizardFrame, HelpOpensThePagesTopic) {
  TestPage page(WZD_PAGE_05);
  Frame frame(nullptr);
  RunFrame(frame, {&page}, [&](Frame& f) {
    Click(f, IDC_WZD_HELP);
    f.bFinishWizard();
  });
  EXPECT_EQ(HelpTopics(), std::vector<DWORD_PTR>{36005});
}

TEST_F(WizardFrame, TheMainWindowHearsTheTimerTheFinishAndTheEnd) {
  TestPage page(WZD_PAGE_02);
  page.answer = [](UINT button) { return button == IDC_WZD_NEXT ? WZD_FINISH : WZD_STAY; };
  Frame frame(nullptr);
  RunFrame(frame, {&page}, [&](Frame& f) {
    main_->Clear();
    f.SendMessage(WM_TIMER, WZD_FRAME_TIMER, 0);
    f.SendMessage(WM_TIMER, WZD_FRAME_TIMER, 0);
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_EXTENDTIMER, 2));
    Click(f, IDC_WZD_NEXT);
  });
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> seen;
  for (const auto& m : main_->Messages()) {
    if (m.message >= WM_TLXAPP_SETMOVIEPARENT && m.message <= WM_TLXAPP_REDRAW && m.message != WM_TLXAPP_EXTENDTIMER) {
      seen.emplace_back(m.message, m.wParam, m.lParam);
    }
  }
  const std::vector<std::tuple<UINT, WPARAM, LPARAM>> expected = {
      {WM_TLXAPP_UPDATEREMOCON, 0, 0},
      {WM_TLXAPP_SETMOVIEPARENT, 0, 0},
      {WM_TLXAPP_MOVEMOVIE, 0, 64},
      {WM_TLXAPP_ENABLEMOVIE, 1, 0},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(WizardFrame, TheMainWindowFollowsTheFrameUnlessItIsMaximised) {
  TestPage page(WZD_PAGE_02);
  Frame frame(nullptr);
  RunFrame(frame, {&page}, [&](Frame& f) {
    main_->MoveWindow(10, 10, 400, 300);
    f.SetWindowPos(nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mfc_test::PumpFor(20);
    CRect rect;
    main_->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(250, 210, 650, 510)) << "centred under the frame";
    main_->SetMaximised(true);
    CRect maximised;
    main_->GetWindowRect(&maximised);
    f.SetWindowPos(nullptr, 90, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    mfc_test::PumpFor(20);
    main_->GetWindowRect(&rect);
    EXPECT_EQ(rect, maximised);
    main_->SetMaximised(false);
    f.bFinishWizard();
  });
}

TEST_F(WizardFrame, APressOnAPageMovesTheWholeWizard) {
  TestPage page(WZD_PAGE_02);
  Frame frame(nullptr);
  std::vector<HWND> moved;
  tlx::mfc::SetSystemMoveHook([&moved](HWND hwnd) { moved.push_back(hwnd); });
  RunFrame(frame, {&page}, [&](Frame& f) {
    QTest::mousePress(page.GetWidget(), Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseRelease(page.GetWidget(), Qt::LeftButton, {}, QPoint(300, 300));
    // The frame's own bands drag it as well.
    QTest::mousePress(f.GetWidget(), Qt::LeftButton, {}, QPoint(400, 20));
    QTest::mouseRelease(f.GetWidget(), Qt::LeftButton, {}, QPoint(400, 20));
    EXPECT_EQ(moved, (std::vector<HWND>{f.GetSafeHwnd(), f.GetSafeHwnd()}));
    f.bFinishWizard();
  });
  tlx::mfc::SetSystemMoveHook(nullptr);
}

}  // namespace
}  // namespace wizard_test
