// What the wizard's window tests share: the JP region's bundle as the
// resource handle with the common library's pictures and template behind
// it, a module of fixture page templates (and a title string) behind those,
// the real settings interface over the test process's own registry, the
// link library's stand-in, scripted message boxes (a box nobody expected
// fails the test), a recorded help presenter, a recording main window and
// the wizard interface; pages of the test's making, and modal runs with the
// test's steps done while they are up.
#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "messages/presenter.h"
#include "mfc/afxwin.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/fake_tlx_bcf.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/wizard_common_page.h"
#include "wizard/wizard_frame.h"

namespace wizard_test {

// A title the fixture module holds in English and Japanese.
inline constexpr UINT kFixtureTitle = 39001;

// A page id whose template only the fixture module holds, so that the
// fixture's template is the one found whatever the bundles hold.
inline constexpr UINT kFixtureOnlyPage = 30099;

// The fixture module: a child template of 800 x 506 for every page id
// 30001 to 30025 and kFixtureOnlyPage (a malformed one for each id in
// `malformed`) and the fixture title, behind the modules of the chain.
class PageTemplates {
 public:
  explicit PageTemplates(const std::set<UINT>& malformed = {});
  ~PageTemplates();
  PageTemplates(const PageTemplates&) = delete;
  PageTemplates& operator=(const PageTemplates&) = delete;

 private:
  HINSTANCE module_;
};

// The main window: it also keeps the rectangles the movie messages carry,
// and does what the test gives it to do with a message once recorded.
class MainWindow : public tlx::test::RecordingMainWnd {
 public:
  std::vector<RECT> movieRects;  // a copy for each WM_TLXAPP_MOVEMOVIE with a rectangle
  std::function<void(UINT message, WPARAM wParam)> handle;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Everything a page did, in order, as "make 30001", "init 30001",
// "kill 30001", "delete 30001".
std::vector<std::string>& PageLog();

// A common page whose answers, start and leave the test scripts; with no
// script it answers as the common page does.
class TestPage : public CTlxPcWzdPageCmnDlg {
 public:
  explicit TestPage(UINT pageId);
  explicit TestPage(const SWzdPageRow& row);
  ~TestPage() override;

  std::function<int(UINT button)> answer;  // null: the common page's answer
  BOOL refuseInit = FALSE;
  BOOL refuseLeave = FALSE;
  // Set up in its start: the header, and the second choice shown too.
  UINT headerTitle = 0;
  int headerStep = 0;
  BOOL showSecond = FALSE;
  // Shown as if visited before: Next does not blink.
  BOOL visited = FALSE;

  BOOL bInitPage() override;
  BOOL bKillActive() override;
  void vSetActive() override;
  int nGetNextPage(UINT buttonId) override;

  using CTlxPcWzdPageCmnDlg::m_slotImages;
  using CTlxPcWzdPageCmnDlg::m_slots;
  CTlxPcCmnTransparentStatic* Slot(UINT id) {
    const auto found = m_slots.find(id);
    return found == m_slots.end() ? nullptr : found->second.get();
  }
};

// The help topics asked for, in order.
std::vector<DWORD_PTR>& HelpTopics();

// --- Looking at what is drawn ---

// String `id` of the chain in the UI language (empty when there is none).
QString Text(UINT id);
// The wizard font of size 180 as the window layer makes it: the UI face
// (string 20951) at 14 points, 19 pixels.
QFont WizardFont();
// Picture `id` of the chain.
QImage Image(UINT id);
// The pixels of exactly `colour` (0xRRGGBB) inside `rect` of the shot.
int Pixels(const QImage& shot, const QRect& rect, QRgb colour);
// The pixels of `image` that differ from the shot's at `at`, outside
// `skip` (rectangles in the image's coordinates).
int Differing(const QImage& shot, const QImage& image, POINT at, const std::vector<QRect>& skip = {});

class WizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Runs `run` (a modal run on this thread) and, once `shown()` gives a
  // visible frame, `during` with it; a run still open 20 s later fails the
  // test and is ended. Answers what `run` answered.
  static INT_PTR RunWith(const std::function<CTlxPcWzdFrameDlg*()>& shown, const std::function<INT_PTR()>& run,
                         const std::function<void(CTlxPcWzdFrameDlg&)>& during);
  // A frame over the main window with `pages` (the first is shown), run
  // modally with `during`.
  INT_PTR RunFrame(CTlxPcWzdFrameDlg& frame, const std::vector<CTlxPcWzdAbsPageDlg*>& pages,
                   const std::function<void(CTlxPcWzdFrameDlg&)>& during);

  // Clicks the frame's button; types a key to the window's focus.
  static void Click(CTlxPcWzdFrameDlg& frame, UINT button);
  static void Type(CWnd& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The window's picture as it is drawn now.
  static QImage Grab(CWnd& window);
  // The current page's id.
  static int Current(CTlxPcWzdFrameDlg& frame);

  std::shared_ptr<tlx::messages::ScriptedPresenter> boxes_;
  tlx::test::FakeTlxBcf link_;
  std::unique_ptr<PageTemplates> templates_;
  std::unique_ptr<MainWindow> main_;
  CTlxPcSetUpIF* setUp_ = nullptr;
  CTlxPcWizardIF* wizard_ = nullptr;

 private:
  std::shared_ptr<tlx::messages::Presenter> previousBoxes_;
};

}  // namespace wizard_test
