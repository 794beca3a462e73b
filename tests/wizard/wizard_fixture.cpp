/*
 * Builds what the wizard window tests share: a module of fixture page templates registered behind
 * the resource chain, a main window that also records movie rectangles, and test pages that log
 * each step into a process-wide PageLog. It also provides helpers that load strings and pictures
 * and count pixels. The WizardTest fixture installs the recorded help and scripted message-box
 * presenters, then creates the settings and wizard interfaces. TearDown releases these in reverse
 * order and fails the test on a box nobody expected. RunWith polls for the frame while the modal
 * loop spins and runs the test's steps inside that loop, with a watchdog ending the run after 20
 * s.
 */
#include "wizard_fixture.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "common/tlx_pc_cmn_app_messages.h"
#include "common/tlx_pc_cmn_help.h"
#include "mfc/resources.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/child_process.h"
#include "wizard/page_graph.h"
#include "wizard/wizard_ids.h"

namespace wizard_test {

namespace {

// The template each fixture page id gets: an 800 x 506 child window with no caption.
constexpr char kPageTemplate[] = R"({"size": [800, 506], "style": {"child": true, "caption": false}})";

void RecordHelp(const WCHAR*, UINT command, DWORD_PTR data) {
  // Only context-help requests are kept; `data` is the context id asked for.
  if (command == HH_HELP_CONTEXT) HelpTopics().push_back(data);
}

SWzdPageRow RowOf(UINT pageId) {
  const SWzdPageRow* row = TlxPcWzdFindPageRow(pageId);
  // An id missing from the page table gets a row holding only that id, with empty or zero fields,
  // so a TestPage can be made for fixture-only ids such as 30099.
  return row != nullptr ? *row : SWzdPageRow{pageId, "", 0, 0, 0, 0, 0, 0};
}

}  // namespace

// --- Resources ---

PageTemplates::PageTemplates(const std::set<UINT>& malformed) {
  tlx::resources::ModuleBuilder builder;
  std::vector<UINT> ids = {kFixtureOnlyPage};
  // Together with kFixtureOnlyPage this gives 26 templates.
  for (UINT id = 30001; id <= 30025; ++id) ids.push_back(id);
  for (const UINT id : ids) {
    // A malformed id gets JSON cut off right after the "size" key.
    builder.Resource("dialogs", id, malformed.count(id) != 0 ? QByteArray("{\"size\": ") : QByteArray(kPageTemplate));
  }
  // The same string id in English (1033) and Japanese (1041), so tests can check which language
  // was chosen.
  builder.String(kFixtureTitle, "Choose your base station", 1033);
  builder.String(kFixtureTitle, QString::fromUtf8("ベースステーションを選択"), 1041);
  module_ = builder.Build();
  TlxPcRegisterLibraryResources(module_);
}

PageTemplates::~PageTemplates() { TlxPcFreeResourceLibrary(module_); }

// --- The main window ---

LRESULT MainWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A zero wParam carries no rectangle and is skipped; the rectangle is copied before the message
  // is handed on.
  if (message == WM_TLXAPP_MOVEMOVIE && wParam != 0) movieRects.push_back(*reinterpret_cast<const RECT*>(wParam));
  const LRESULT result = RecordingMainWnd::WindowProc(message, wParam, lParam);
  // Runs after the base class has recorded the message, so `handle` already sees it in the record.
  if (handle) handle(message, wParam);
  return result;
}

// --- Pages ---

std::vector<std::string>& PageLog() {
  // A function-local static, so the log outlives the pages that write to it; SetUp clears it for
  // each test.
  static std::vector<std::string> log;
  return log;
}

std::vector<DWORD_PTR>& HelpTopics() {
  static std::vector<DWORD_PTR> topics;
  return topics;
}

TestPage::TestPage(UINT pageId) : TestPage(RowOf(pageId)) {}

TestPage::TestPage(const SWzdPageRow& row) : CTlxPcWzdPageCmnDlg(row) {
  PageLog().push_back("make " + std::to_string(row.nPageId));
}

TestPage::~TestPage() { PageLog().push_back("delete " + std::to_string(nGetPageId())); }

BOOL TestPage::bInitPage() {
  PageLog().push_back("init " + std::to_string(nGetPageId()));
  // A header is set only when the test gave a title id.
  if (headerTitle != 0) vSetHeader(headerTitle, headerStep);
  return !refuseInit;
}

BOOL TestPage::bKillActive() {
  PageLog().push_back("kill " + std::to_string(nGetPageId()));
  // The base class's leave always runs; only the answer depends on `refuseLeave`.
  CTlxPcWzdPageCmnDlg::bKillActive();
  return !refuseLeave;
}

void TestPage::vSetActive() {
  // Set before the base activation so that it already sees the page as visited.
  m_bVisited = visited;
  CTlxPcWzdPageCmnDlg::vSetActive();
  if (showSecond && m_pFrame != nullptr) m_pFrame->vShowButton(IDC_WZD_SECOND, TRUE, TRUE, FALSE);
}

int TestPage::nGetNextPage(UINT buttonId) {
  return answer ? answer(buttonId) : CTlxPcWzdPageCmnDlg::nGetNextPage(buttonId);
}

// --- Looking at what is drawn ---

QString Text(UINT id) {
  QString text;
  tlx::mfc::LoadResourceString(id, &text);
  return text;
}

QFont WizardFont() {
  QFont font(Text(20951));
  // The pixel size replaces whatever point size the font had.
  font.setPixelSize(19);
  return font;
}

QImage Image(UINT id) {
  QImage image;
  EXPECT_TRUE(tlx::mfc::LoadResourceImage(id, &image)) << id;
  // Converted to RGB32 to match the format Grab returns, so pixels compare alike.
  return image.convertToFormat(QImage::Format_RGB32);
}

int Pixels(const QImage& shot, const QRect& rect, QRgb colour) {
  int count = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    // QRect's bottom and right are inclusive, so QRect(0, 0, 2, 2) counts 4 pixels; the mask drops
    // alpha before the comparison.
    for (int x = rect.left(); x <= rect.right(); ++x) count += (shot.pixel(x, y) & 0xFFFFFF) == colour;
  }
  return count;
}

int Differing(const QImage& shot, const QImage& image, POINT at, const std::vector<QRect>& skip) {
  int differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // `skip` is tested in the image's coordinates, while the shot is read at the offset `at`.
      const bool skipped = std::any_of(skip.begin(), skip.end(), [&](const QRect& r) { return r.contains(x, y); });
      if (!skipped && (shot.pixel(at.x + x, at.y + y) & 0xFFFFFF) != (image.pixel(x, y) & 0xFFFFFF)) ++differing;
    }
  }
  return differing;
}

// --- The fixture ---

void WizardTest::SetUpTestSuite() {
  tlx::test::ProcessRegistryFolder();
  mfc_test::EnsureApp();
  // The region's bundle stays the resource handle for the rest of the process.
  static const HINSTANCE region = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
  ASSERT_NE(nullptr, region);
  AfxSetResourceHandle(region);
  tlx::resources::InstallWindowResources();
}

void WizardTest::SetUp() {
  PageLog().clear();
  HelpTopics().clear();
  TlxPcCmnSetHelpPresenter(RecordHelp);
  boxes_ = std::make_shared<tlx::messages::ScriptedPresenter>();
  // The previous presenter is kept so that TearDown can put it back.
  previousBoxes_ = tlx::messages::SetPresenter(boxes_);
  templates_ = std::make_unique<PageTemplates>();
  main_ = std::make_unique<MainWindow>();
  setUp_ = CTlxPcSetUpIF::pCreate();
  ASSERT_NE(setUp_, nullptr);
  wizard_ = CTlxPcWizardIF::pCreate();
  ASSERT_NE(wizard_, nullptr);
}

void WizardTest::TearDown() {
  // Released in the reverse order of SetUp: the interfaces, then the main window, then the
  // template module.
  CTlxPcWizardIF::bDelete();
  CTlxPcSetUpIF::bDelete();
  main_.reset();
  templates_.reset();
  // Checked before the previous presenter returns, while `boxes_` still holds the count.
  EXPECT_EQ(boxes_->unexpected(), 0) << "a message box nobody expected";
  tlx::messages::SetPresenter(previousBoxes_);
  TlxPcCmnSetHelpPresenter(nullptr);
}

INT_PTR WizardTest::RunWith(const std::function<CTlxPcWzdFrameDlg*()>& shown, const std::function<INT_PTR()>& run,
                            const std::function<void(CTlxPcWzdFrameDlg&)>& during) {
  bool started = false;
  CTlxPcWzdFrameDlg* running = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (started) return;
    CTlxPcWzdFrameDlg* frame = shown();
    // The frame may not have a window yet, or may not be visible yet; polling continues until both
    // hold.
    if (frame == nullptr || frame->GetSafeHwnd() == nullptr || !frame->IsWindowVisible()) return;
    started = true;
    running = frame;
    frame->GetWidget()->activateWindow();
    mfc_test::PumpUntil([&] { return frame->GetWidget()->isActiveWindow(); }, 2000);
    during(*frame);
  });
  poll.start(5);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the wizard did not close";
    // Ends the dialog with -3 so that `run` returns, but only if the frame was ever seen.
    if (running != nullptr) running->EndDialog(-3);
  });
  watchdog.start(20000);
  // `run` blocks in the modal loop, and both timers fire inside it.
  const INT_PTR result = run();
  EXPECT_TRUE(started) << "the wizard never showed";
  return result;
}

INT_PTR WizardTest::RunFrame(CTlxPcWzdFrameDlg& frame, const std::vector<CTlxPcWzdAbsPageDlg*>& pages,
                             const std::function<void(CTlxPcWzdFrameDlg&)>& during) {
  for (CTlxPcWzdAbsPageDlg* page : pages) frame.bAddWizardPage(page);
  // The first page is selected before DoModal so that the frame opens on it.
  frame.bSelectPage(static_cast<UINT>(pages.front()->nGetPageId()));
  return RunWith([&frame] { return &frame; }, [&frame] { return frame.DoModal(); }, during);
}

void WizardTest::Click(CTlxPcWzdFrameDlg& frame, UINT button) {
  QWidget* widget = frame.GetDlgItem(static_cast<int>(button))->GetWidget();
  QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

void WizardTest::Type(CWnd& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* target = window.GetWidget();
  // The key goes to the focused widget when it lies inside `window`, and otherwise to the window
  // itself.
  if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && target->isAncestorOf(focus)) target = focus;
  QTest::keyClick(target, key, modifiers);
}

QImage WizardTest::Grab(CWnd& window) {
  // Pumps for 20 ms first so that pending paints are drawn before the grab.
  mfc_test::PumpFor(20);
  return window.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int WizardTest::Current(CTlxPcWzdFrameDlg& frame) {
  CTlxPcWzdAbsPageDlg* page = frame.pGetActivePage();
  return page != nullptr ? page->nGetPageId() : 0;
}

}  // namespace wizard_test
