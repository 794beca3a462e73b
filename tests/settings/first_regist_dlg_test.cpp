// The manual registration dialog offscreen, run by the settings interface
// with the scripted link library and message boxes: when it opens, what
// its fields take, the checks of its entries, a refusal that keeps it open
// and a registration that closes it, with the wait cursor gone after each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "settings/first_regist_dlg.h"
#include "settings/setup_resource_ids.h"
#include "setup_window_fixture.h"
#include "support/gui_app.h"

namespace settings_test {
namespace {

using Boxes = std::vector<std::pair<UINT, UINT>>;
using Dialog = CTlxPcSetUpFirstRegistDlg;

// The dialog while it runs: the window of the focused control.
CWnd* OpenDialog() {
  CWnd* focus = CWnd::GetFocus();
  CWnd* dialog = focus != nullptr ? focus->GetParent() : nullptr;
  return dialog != nullptr && dialog->GetDlgItem(Dialog::kPasswordId) != nullptr ? dialog : nullptr;
}

QLineEdit* Field(CWnd& dialog, int id) { return static_cast<QLineEdit*>(dialog.GetDlgItem(id)->GetWidget()); }

// A key that types `c`, whatever key it is on.
void TypeCharacter(QWidget* field, QChar c) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
  QApplication::sendEvent(field, &press);
  QApplication::sendEvent(field, &release);
}

void Type(CWnd& dialog, int id, const char* text) {
  QLineEdit* field = Field(dialog, id);
  field->clear();
  QTest::keyClicks(field, text);
}

void PressButton(CWnd& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }

class FirstRegistDlg : public SetUpWindowTest {
 protected:
  // Runs the dialog through the interface (forced), with `during` once it is
  // up; a dialog still open 20 s later is cancelled and fails the test.
  BOOL Run(const std::function<void(CWnd&)>& during) {
    bool started = false;
    LoopSteps run;
    run.When([] { return OpenDialog() != nullptr; },
             [&] {
               started = true;
               during(*OpenDialog());
             });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      ADD_FAILURE() << "the registration dialog did not close";
      if (CWnd* dialog = OpenDialog()) PressButton(*dialog, IDCANCEL);
    });
    watchdog.start(20000);
    const BOOL result = setUp_->bShowFirstRegistWindow(true);
    EXPECT_TRUE(started) << "the registration dialog did not show";
    return result;
  }
};

// A registered player is not asked unless forced; forced, the dialog shows
// the monitored base station with the focus on the password. The password
// and the PC name drop what is not printable ASCII, typed or pasted, and
// each field keeps to its limit.
TEST_F(FirstRegistDlg, OpensWithTheMonitoredBaseStationAndFiltersItsFields) {
  const int registered = 1;
  Model().vSetPcRegistStatus(&registered);
  EXPECT_FALSE(setUp_->bShowFirstRegistWindow(false));
  const STLXPC_SETUP_PC_RAVIX_INFO info = Model().objGetMonitorRavixPortInfo();

  const BOOL result = Run([&](CWnd& dialog) {
    EXPECT_EQ(Field(dialog, Dialog::kAddressId)->text().toStdString(), info.strIpAddr.ToUtf8());
    EXPECT_EQ(Field(dialog, Dialog::kPortId)->text().toStdString(), std::to_string(info.nPort));
    EXPECT_EQ(FocusId(), Dialog::kPasswordId);
    EXPECT_TRUE(Field(dialog, Dialog::kPasswordId)->text().isEmpty());

    for (int id : {Dialog::kPasswordId, Dialog::kPcNameId}) {
      QLineEdit* field = Field(dialog, id);
      field->clear();
      field->setFocus();
      for (const char16_t c : std::u16string(u"a\tb\x01" u"c\x7f" u"d\u00e9")) TypeCharacter(field, QChar(c));
      QApplication::clipboard()->setText(QString::fromUtf16(u"x\u007fy\u0080z\u3042"));
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(field->text().toStdString(), "abcdxyz") << id;
    }
    const std::string many(60, '7');
    const std::pair<int, int> limits[] = {{Dialog::kAddressId, 50}, {Dialog::kPortId, 4},
                                          {Dialog::kPasswordId, 16}, {Dialog::kPcNameId, 20}};
    for (auto [id, limit] : limits) {
      Type(dialog, id, many.c_str());
      EXPECT_EQ(Field(dialog, id)->text().size(), limit) << id;
    }
    PressButton(dialog, IDCANCEL);
  });
  EXPECT_FALSE(result);
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_EQ(0, fake_.CountCalls("tlxAuth_RequestRegistration"));
}

// Empty entries and a port out of range are told before anything is sent,
// a refusal with its record; the dialog stays with what was typed and Cancel
// usable, and the wait cursor is gone after each. A registration (an empty
// PC name is taken) stores the status, closes the dialog, and then says so
// over the main window.
TEST_F(FirstRegistDlg, ChecksRefusalsAndARegistration) {
  fake_.SetResult("tlxAuth_RequestRegistration", -6);
  const BOOL result = Run([&](CWnd& dialog) {
    struct Row {
      const char* address;
      const char* port;
      const char* password;
      std::pair<UINT, UINT> box;
    } rows[] = {
        {"127.0.0.3", "5100", "", {20932, 48}},
        {"", "5100", "8372", {20932, 48}},
        {"127.0.0.3", "", "8372", {20932, 48}},
        {"127.0.0.3", "5020", "8372", {20916, 64}},
        {"127.0.0.3", "6000", "8372", {20916, 64}},
        {"127.0.0.3", "5100", "1111", {20899, 48}},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.address) + "/" + row.port + "/" + row.password);
      Type(dialog, Dialog::kAddressId, row.address);
      Type(dialog, Dialog::kPortId, row.port);
      Type(dialog, Dialog::kPasswordId, row.password);
      Type(dialog, Dialog::kPcNameId, "Den PC");
      PressButton(dialog, IDOK);
      EXPECT_EQ(TakeBoxes(), (Boxes{row.box}));
      EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
      EXPECT_TRUE(dialog.IsWindowVisible());
      EXPECT_TRUE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
      EXPECT_EQ(Field(dialog, Dialog::kPasswordId)->text().toStdString(), row.password);
      EXPECT_EQ(Field(dialog, Dialog::kPcNameId)->text().toStdString(), "Den PC");
    }
    EXPECT_EQ(boxes_->shown().back().record.toStdString(), "(4-4-294-20)");
    EXPECT_EQ(boxes_->shown().back().owner, dialog.GetSafeHwnd());
    ASSERT_EQ(1, fake_.CountCalls("tlxAuth_RequestRegistration"));
    EXPECT_EQ(0, Model().bGetPcRegistStatus());

    fake_.SetResult("tlxAuth_RequestRegistration", 0);
    Type(dialog, Dialog::kPasswordId, "8372");
    Type(dialog, Dialog::kPcNameId, "");
    PressButton(dialog, IDOK);
  });
  EXPECT_TRUE(result);
  EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
  EXPECT_EQ(TakeBoxes(), (Boxes{{tlx::settings::kRegisteredMessageId, 64}}));
  EXPECT_EQ(boxes_->shown().back().owner, main_->GetSafeHwnd());
  EXPECT_EQ(1, Model().bGetPcRegistStatus());
  const auto calls = fake_.CallsOf("tlxAuth_RequestRegistration");
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(calls.back().text, "8372");
  EXPECT_EQ(calls.back().text2, "");
  EXPECT_EQ(Model().objGetMonitorRavixPortInfo().nPort, 5100);
}

// An address the link library's record cannot hold (18 full-width
// characters, 54 bytes of UTF-8) cannot become the target: nothing is sent,
// the dialog shows the registration failure with its record and stays, and
// the monitored base station is still the target.
TEST_F(FirstRegistDlg, AnAddressThatCannotBeTheTargetSendsNothing) {
  const STLXPC_SETUP_PC_RAVIX_INFO before = Model().objGetMonitorRavixPortInfo();
  const int setConfigs = fake_.CountCalls("tlxAnetMgrAPI_SetConfig");
  const BOOL result = Run([&](CWnd& dialog) {
    QLineEdit* address = Field(dialog, Dialog::kAddressId);
    address->clear();
    address->setFocus();
    for (int i = 0; i < 18; ++i) TypeCharacter(address, QChar(u'\uFF41'));
    ASSERT_EQ(address->text().size(), 18);
    Type(dialog, Dialog::kPortId, "5100");
    Type(dialog, Dialog::kPasswordId, "8372");
    PressButton(dialog, IDOK);
    EXPECT_EQ(TakeBoxes(), (Boxes{{20898, 48}}));
    EXPECT_EQ(boxes_->shown().back().record.toStdString(), "(4-4-294-24)");
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_TRUE(dialog.GetDlgItem(IDCANCEL)->IsWindowEnabled());
    PressButton(dialog, IDCANCEL);
  });
  EXPECT_FALSE(result);
  EXPECT_EQ(0, fake_.CountCalls("tlxAuth_RequestRegistration"));
  EXPECT_EQ(setConfigs, fake_.CountCalls("tlxAnetMgrAPI_SetConfig"));
  EXPECT_EQ(0, Model().bGetPcRegistStatus());
  const STLXPC_SETUP_PC_RAVIX_INFO after = Model().objGetMonitorRavixPortInfo();
  EXPECT_EQ(after.strIpAddr.ToUtf8(), before.strIpAddr.ToUtf8());
  EXPECT_EQ(after.nPort, before.nPort);
  EXPECT_EQ(after.strBaseId.ToUtf8(), before.strBaseId.ToUtf8());
}

// The message of an empty entry reads right for the dialog in both
// languages: it names no particular field.
TEST_F(FirstRegistDlg, TheEmptyEntryMessageInBothLanguages) {
  for (const char* language : {"1033", "1041"}) {
    setenv("TLX_UI_LANGUAGE", language, 1);
    Run([&](CWnd& dialog) {
      Type(dialog, Dialog::kPasswordId, "");
      PressButton(dialog, IDOK);
      PressButton(dialog, IDCANCEL);
    });
    unsetenv("TLX_UI_LANGUAGE");
    ASSERT_FALSE(boxes_->shown().empty());
    const tlx::messages::MessageBoxRequest box = boxes_->shown().back();
    EXPECT_EQ(box.id, tlx::settings::kEntryEmptyMessageId);
    EXPECT_FALSE(box.text.isEmpty()) << language;
    EXPECT_EQ(box.text.contains(QString::fromUtf16(u"入力")), std::string(language) == "1041") << language;
  }
}

}  // namespace
}  // namespace settings_test
