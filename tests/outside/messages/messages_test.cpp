/*
 * Tests the message-box functions in four ways. Some run real Qt boxes and act on them from a
 * polling timer. Others install a scripted presenter that records each box and answers from a
 * queue. Others put a resource module built by the test into the text chain. One runs a child
 * process whose presenter takes its answers from a file and logs each box. Scripted, Texts and the
 * show flag are process-wide settings, so each test sets them and restores them before it ends;
 * App() builds the single QApplication on first use.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/tlx_pc_cmn_err_info.h"
#include "messages/internal/presenters.h"
#include "messages/presenter.h"
#include "messages/tlx_pc_message.h"
#include "mfc/wnd.h"
#include "resources/module_builder.h"
#include "support/child_process.h"
#include "support/qt_sanitizer_suppressions.h"
#include "win32/modules.h"

// The message boxes load fonts through Qt.
extern "C" const char* __lsan_default_suppressions() { return TLX_QT_LSAN_SUPPRESSIONS; }
extern "C" const char* __tsan_default_suppressions() { return TLX_QT_TSAN_SUPPRESSIONS; }

namespace {

using tlx::messages::ScriptedPresenter;

// The application is made on the first call and kept for the rest of the process; argc and argv
// are static because QApplication keeps references to them.
QApplication& App() {
  static int argc = 1;
  static char name[] = "messages_test";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// Installs a scripted presenter for one test.
class Scripted {
 public:
  // The presenter is shared with the messages code until the destructor hands it null, so tests
  // after this one show boxes the normal way again.
  Scripted() : presenter(std::make_shared<ScriptedPresenter>()) { tlx::messages::SetPresenter(presenter); }
  ~Scripted() { tlx::messages::SetPresenter(nullptr); }
  std::shared_ptr<ScriptedPresenter> presenter;
};

// A module with the texts, in the chain as the region's for one test.
class Texts {
 public:
  // The destructor clears the resource handle before freeing the module, so the chain never names
  // a module that is already freed.
  explicit Texts(tlx::resources::ModuleBuilder& builder) : module_(builder.Build()) { AfxSetResourceHandle(module_); }
  ~Texts() {
    AfxSetResourceHandle(nullptr);
    TlxPcFreeResourceLibrary(module_);
  }

 private:
  HINSTANCE module_;
};

struct StyleCase {
  UINT style;
  QMessageBox::StandardButtons buttons;
  QMessageBox::Icon icon;
  // The answer a box gives when it is closed or suppressed, e.g. IDOK for the styles whose only
  // button is Ok.
  int negative;
};
const StyleCase kStyles[] = {
    {0, QMessageBox::Ok, QMessageBox::NoIcon, IDOK},
    {5, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon, IDCANCEL},
    {33, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, IDCANCEL},
    {36, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, IDNO},
    {48, QMessageBox::Ok, QMessageBox::Warning, IDOK},
    {49, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, IDCANCEL},
    {64, QMessageBox::Ok, QMessageBox::Information, IDOK},
    {65, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, IDCANCEL},
};

// Acts on the next message box once it is shown: `act` gets the box.
void WhenShown(const std::function<void(QMessageBox*)>& act) {
  // Polls every 5 ms from the event loop, which keeps running inside the modal box. On the first
  // tick that finds a box, the timer stops and is deleted later, because deleting it inside its
  // own timeout would be unsafe. So `act` runs once per call.
  auto* timer = new QTimer();
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(box);
    }
  });
  timer->start(5);
}

// The boxes QMessageBox shows: buttons and icon by style, each button's
// result, closing gives the negative answer, the owner's top level is the
// box's transient parent.
TEST(Messages, TheBoxShowsTheStylesButtonsAndAnswersWithTheButtonPressed) {
  App();
  const std::pair<QMessageBox::StandardButton, int> kResults[] = {
      {QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Retry, IDRETRY},
      {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
  tlx::resources::ModuleBuilder builder;
  Texts texts(builder.String(20890, "Disconnect?"));
  CWnd owner;
  owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, 0);
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.style);
    for (const auto& [button, result] : kResults) {
      // Only the buttons the style shows are pressed; e.g. style 36 is tried with Yes and No
      // alone.
      if (!c.buttons.testFlag(button)) continue;
      bool checked = false;
      // The binding is copied into the lambda by name because a structured binding cannot be
      // captured directly.
      WhenShown([&, button = button](QMessageBox* box) {
        checked = box->standardButtons() == c.buttons && box->icon() == c.icon && box->text() == "Disconnect?" &&
                  box->windowHandle()->transientParent() == owner.GetWidget()->windowHandle();
        box->button(button)->click();
      });
      EXPECT_EQ(result, nTlxPcMessageBox(20890, c.style, owner));
      EXPECT_TRUE(checked);
    }
    // Without an owner, closing the box through its window must give the style's negative answer.
    WhenShown([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(c.negative, nTlxPcMessageBox(20890, c.style, nullptr)) << "closed";
  }
  owner.DestroyWindow();
}

TEST(Messages, ASuppressedBoxIsNotShownAndAnswersNo) {
  Scripted scripted;
  // The flag call returns the previous flag: 1 here, since boxes start out shown, and 0 when it is
  // set back below.
  EXPECT_EQ(1, nTlxPcMessageSetShowFlag(0));
  for (const StyleCase& c : kStyles) {
    scripted.presenter->Answer(IDOK);
    EXPECT_EQ(c.negative, nTlxPcMessageBox(20890, c.style, nullptr)) << c.style;
    CTlxPcCmnErrInfo record(2, 1, 454, 4, 0);
    EXPECT_EQ(c.negative, nTlxPcMessageBoxEx(20942, c.style, &record, nullptr)) << c.style;
    EXPECT_EQ(c.negative, nTlxPcMessageBoxEx2(u"ready-made", c.style, nullptr)) << c.style;
  }
  EXPECT_EQ(0, nTlxPcMessageSetShowFlag(1));
  EXPECT_TRUE(scripted.presenter->shown().empty());
  // Each style queued one IDOK, and the suppressed boxes never reached the presenter, so this box
  // takes the first of those queued answers.
  EXPECT_EQ(IDOK, nTlxPcMessageBox(20890, MB_OKCANCEL, nullptr)) << "shown again, the first answer still queued";
}

TEST(Messages, TheTextComesFromTheChainAndTheRecordFollowsOnItsOwnLine) {
  Scripted scripted;
  tlx::resources::ModuleBuilder builder;
  Texts texts(builder.String(20942, "An error occurred."));
  // The handle value is only passed through to the presenter and compared; no window is made for
  // it.
  const HWND owner = reinterpret_cast<HWND>(0x10004);
  CTlxPcCmnErrInfo record(2, 1, 454, 4, 9);
  scripted.presenter->Answer(IDOK);
  EXPECT_EQ(IDOK, nTlxPcMessageBoxEx(20942, 48, &record, owner));
  // The single queued answer went to the first box, so this one gets its style's negative answer,
  // IDOK for style 48.
  EXPECT_EQ(IDOK, nTlxPcMessageBoxEx(20942, 48, nullptr, nullptr)) << "no answer queued: the negative one";
  // Id 20999 is not in the module, so the text is built from the id alone and the negative answer
  // IDCANCEL is given.
  EXPECT_EQ(IDCANCEL, nTlxPcMessageBox(20999, MB_OKCANCEL, nullptr));
  EXPECT_EQ(IDCANCEL, nTlxPcMessageBoxEx2(u"Volume 42", MB_RETRYCANCEL, nullptr));
  const auto shown = scripted.presenter->shown();
  ASSERT_EQ(4u, shown.size());
  EXPECT_EQ(20942u, shown[0].id);
  EXPECT_EQ("An error occurred.", shown[0].text);
  // The record shows only the first four constructor values, joined by dashes in parentheses.
  EXPECT_EQ("(2-1-454-4)", shown[0].record);
  EXPECT_EQ(48u, shown[0].style);
  EXPECT_EQ(owner, shown[0].owner);
  EXPECT_EQ("", shown[1].record);
  EXPECT_EQ("[20999]", shown[2].text) << "a missing text still shows its id";
  EXPECT_EQ("Volume 42", shown[3].text);
  // Three of the four boxes found no queued answer.
  EXPECT_EQ(3, scripted.presenter->unexpected());

  CString text;
  EXPECT_TRUE(bTlxPcGetMessage(20942, text));
  EXPECT_EQ(QString("An error occurred."), QString::fromUtf16(text.GetString()));
  // A missing id returns false and leaves the string empty, not holding the previous text.
  EXPECT_FALSE(bTlxPcGetMessage(20999, text));
  EXPECT_TRUE(text.IsEmpty());
}

// 257 and 259 come from the table the shell library carries, in each of its
// languages, without a region bundle.
TEST(Messages, TheShellsMessagesAreThereWithoutARegion) {
  HMODULE shell = LoadLibraryA("TlxPcApplication.dll");
  ASSERT_NE(nullptr, shell);
  // TLX_UI_LANGUAGE picks which of the shell's tables bGetMessage reads, so every id is checked in
  // each listed language.
  for (const char* language : {"1028", "1031", "1033", "1036", "1041", "1042", "2057"}) {
    setenv("TLX_UI_LANGUAGE", language, 1);
    for (const UINT id : {257u, 259u}) {
      CString text;
      EXPECT_TRUE(bTlxPcGetMessage(id, text)) << language << " " << id;
      EXPECT_FALSE(text.IsEmpty());
    }
  }
  setenv("TLX_UI_LANGUAGE", "1041", 1);
  CString japanese;
  bTlxPcGetMessage(257, japanese);
  setenv("TLX_UI_LANGUAGE", "1033", 1);
  CString english;
  bTlxPcGetMessage(257, english);
  EXPECT_EQ(QString("The application is already running."), QString::fromUtf16(english.GetString()));
  EXPECT_NE(QString::fromUtf16(english.GetString()), QString::fromUtf16(japanese.GetString()));
  // Unset so later tests read their texts in the default language.
  unsetenv("TLX_UI_LANGUAGE");
  FreeLibrary(shell);
}

// The buttons speak the player's language, from the shell's table, which is
// there before the region's bundle is.
TEST(Messages, TheButtonsAreCaptionedInThePlayersLanguage) {
  App();
  HMODULE shell = LoadLibraryA("TlxPcApplication.dll");
  ASSERT_NE(nullptr, shell);
  using Captions = std::vector<std::pair<QMessageBox::StandardButton, QString>>;
  const struct {
    const char* language;
    UINT style;
    Captions captions;
  } cases[] = {
      {"1041", 49, {{QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "キャンセル"}}},
      {"1041", 36, {{QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"}}},
      {"1041", 5, {{QMessageBox::Retry, "再試行(&R)"}, {QMessageBox::Cancel, "キャンセル"}}},
      {"1033", 36, {{QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}}},
      {"1033", 5, {{QMessageBox::Retry, "&Retry"}, {QMessageBox::Cancel, "Cancel"}}},
  };
  for (const auto& c : cases) {
    setenv("TLX_UI_LANGUAGE", c.language, 1);
    Captions shown;
    WhenShown([&](QMessageBox* box) {
      for (const auto& [button, caption] : c.captions) {
        // A button the box lacks adds no pair, so the comparison below fails for it.
        if (QAbstractButton* found = box->button(button)) shown.emplace_back(button, found->text());
      }
      box->close();
    });
    // The answer is not checked: the box is closed, so it is the style's negative answer.
    nTlxPcMessageBox(257, c.style, nullptr);
    EXPECT_EQ(shown, c.captions) << c.language << " " << c.style;
  }
  unsetenv("TLX_UI_LANGUAGE");
  FreeLibrary(shell);
}

TEST(Messages, TheEnvironmentPresenterAnswersFromItsScriptAndLogsEachBox) {
  tlx::test::TempFolder folder;
  const std::string script = (folder.path() / "answers").string();
  const std::string log = (folder.path() / "boxes.log").string();
  // OK; a Yes that an OK and Cancel box cannot give; IDYES by name; then the
  // script has run out.
  std::ofstream(script) << "1\n6\nIDYES\n";
  // Set only around the child's launch, so the child inherits them and this process's presenter is
  // left as it was.
  setenv("TLX_MESSAGE_SCRIPT", script.c_str(), 1);
  setenv("TLX_MESSAGE_LOG", log.c_str(), 1);
  tlx::test::ChildProcess helper("messages_helper", {"20942", "48", "20890", "33", "20937", "36", "257", "36"});
  unsetenv("TLX_MESSAGE_SCRIPT");
  unsetenv("TLX_MESSAGE_LOG");
  // Answers in order: 1 from the script; 2 (Cancel, the negative) because Yes cannot answer an OK
  // and Cancel box; 6 from IDYES; 7 (No, the negative) once the script is used up.
  for (const char* expected : {"1", "2", "6", "7"}) EXPECT_EQ(expected, helper.ReadLine());
  EXPECT_EQ(0, helper.Wait());
  QFile file(QString::fromStdString(log));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // Four box lines plus the empty piece after the final newline.
  ASSERT_EQ(5, lines.size());
  // The fields are the id, style, answer, text and record, separated by tabs. The child has no
  // module with these texts, so each text is its id in brackets, and the record is empty.
  EXPECT_EQ("20942\t48\t1\t[20942]\t", lines[0]);
  EXPECT_EQ("20890\t33\t2\t[20890]\t", lines[1]);
  EXPECT_EQ("20937\t36\t6\t[20937]\t", lines[2]);
  EXPECT_EQ("257\t36\t7\t[257]\t", lines[3]);
}

}  // namespace
