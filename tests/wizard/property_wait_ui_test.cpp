// The base properties dialog and the registration wait dialog, offscreen,
// over the main window: Alt at opening, the presence timer with base
// stations the link library's stand-in reports, forget answered No, the web
// settings page through a recording opener, and the wait's ticks, Cancel and
// timer. The pictures of both dialogs go to the test output folder, in
// English and Japanese, checked for what must show.
#include <QDir>
#include <QFontMetrics>
#include <QUrl>
#include <cstdlib>

#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "mfc/shell.h"
#include "remote/scoped_env.h"
#include "wizard/property_dialog.h"
#include "wizard/tlx_pc_cmn_img_msg_dlg.h"
#include "wizard/wizard_ids.h"
#include "wizard_dialogs.h"
#include "wizard_fixture.h"
#include "support/param_names.h"

namespace wizard_test {
namespace {

class Properties : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    ClearStoredState(setUp_);
    tlx::mfc::SetShellOpener([this](const QUrl& url) {
      opened_.push_back(url.toString().toStdString());
      return openerWorks_;
    });
  }
  void TearDown() override {
    tlx::mfc::SetHeldModifiersOverride(nullptr);
    tlx::mfc::SetShellOpener(nullptr);
    WizardTest::TearDown();
  }

  // Runs the dialog for the record with `during`; the result int and what
  // DoModal returned.
  std::pair<int, INT_PTR> Run(BASESETINFO& record, const std::function<void(CWnd&)>& during) {
    int result = -7;
    INT_PTR ended = 0;
    CTlxPcSetUpPropertyDlg dialog(main_.get());
    dialog.vSetBaseInfo(&record, &result);
    RunModal([&] { ended = dialog.DoModal(); }, during);
    return {result, ended};
  }
  static bool Shown(CWnd& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowVisible(); }
  static std::string TextOf(CWnd& dialog, UINT id) {
    return dialog.GetDlgItem(static_cast<int>(id))->GetWindowTextString().ToUtf8();
  }
  static BASESETINFO Known() {
    BASESETINFO record;
    record = CONNECTIONINFO{u"192.0.2.5", u"5021", u"ID-1"};
    record.strNickName = u"Living room";
    record.strBaseModelName = u"HX-R10";
    return record;
  }

  std::vector<std::string> opened_;
  bool openerWorks_ = true;
};

TEST_F(Properties, AltMakesAddressAndPortEditable) {
  static const tlx::mfc::HeldModifiers alt{false, false, true};
  tlx::mfc::SetHeldModifiersOverride(&alt);
  BASESETINFO record = Known();
  record.strDDNSDomainName = u"home.example";
  const auto [result, ended] = Run(record, [&](CWnd& dialog) {
    tlx::mfc::SetHeldModifiersOverride(nullptr);
    EXPECT_TRUE(Shown(dialog, IDC_PROPERTY_ADDRESS_EDIT));
    EXPECT_TRUE(Shown(dialog, IDC_PROPERTY_PORT_EDIT));
    EXPECT_FALSE(Shown(dialog, IDC_PROPERTY_ADDRESS_TEXT));
    EXPECT_FALSE(Shown(dialog, IDC_PROPERTY_PORT_TEXT));
    EXPECT_FALSE(dialog.GetDlgItem(IDC_PROPERTY_WEB)->IsWindowEnabled());
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_NICKNAME), "Living room");
    // Not on the local network: the first tick falls back to the dynamic
    // name, and what is typed then goes there.
    dialog.SendMessage(WM_TIMER, 2, 0);
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_ADDRESS_EDIT), "home.example");
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_STATUS), Text(IDS_WZD_BASE_NOT_FOUND).toStdString());
    dialog.GetDlgItem(IDC_PROPERTY_ADDRESS_EDIT)->SetWindowText(u"new.example");
    dialog.GetDlgItem(IDC_PROPERTY_PORT_EDIT)->SetWindowText(u"6000");
    ClickItem(dialog, IDOK);
  });
  EXPECT_EQ(ended, IDOK);
  EXPECT_EQ(result, WZD_PROPERTY_OK);
  EXPECT_EQ(record.strDDNSDomainName.ToUtf8(), "new.example");
  EXPECT_EQ(record.strIpAddr.ToUtf8(), "192.0.2.5");
  EXPECT_EQ(record.strPortNum.ToUtf8(), "6000");
}

TEST_F(Properties, WithoutAltTheTextsShowAndCancelKeepsTheRecord) {
  BASESETINFO record = Known();
  const auto [result, ended] = Run(record, [&](CWnd& dialog) {
    EXPECT_FALSE(Shown(dialog, IDC_PROPERTY_ADDRESS_EDIT));
    EXPECT_TRUE(Shown(dialog, IDC_PROPERTY_ADDRESS_TEXT));
    EXPECT_TRUE(Shown(dialog, IDC_PROPERTY_PORT_TEXT));
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_ADDRESS_TEXT), "192.0.2.5");
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_PORT_TEXT), "5021");
    ClickItem(dialog, IDCANCEL);
  });
  EXPECT_EQ(ended, IDCANCEL);
  EXPECT_EQ(result, WZD_PROPERTY_NONE);
  EXPECT_EQ(record.strNickName.ToUtf8(), "Living room");
}

// The base station answers on the local network at a new address: found,
// and OK hands back that address; then it stops answering.
TEST_F(Properties, TheBaseStationFoundAndLost) {
  link_.SetDiscoveryAnswers(
      {tlx::test::DiscoveredBase({.address = "192.0.2.77", .port = 5021, .identifier = "ID-1", .model = "HX-R10"})});
  BASESETINFO record = Known();
  const auto [result, ended] = Run(record, [&](CWnd& dialog) {
    auto* properties = dynamic_cast<CTlxPcSetUpPropertyDlg*>(&dialog);
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(mfc_test::PumpUntil([&] { return properties->pGetList()->GetCount() == 1; }));
    dialog.SendMessage(WM_TIMER, 2, 0);
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_ADDRESS_TEXT), "192.0.2.77");
    EXPECT_EQ(TextOf(dialog, IDC_PROPERTY_STATUS), Text(IDS_WZD_BASE_FOUND).toStdString());
    EXPECT_TRUE(dialog.GetDlgItem(IDC_PROPERTY_WEB)->IsWindowEnabled());
    // The web page opens through the shell's opener.
    ClickItem(dialog, IDC_PROPERTY_WEB);
    EXPECT_EQ(opened_, (std::vector<std::string>{"http://192.0.2.77/"}));
    // An opener that refuses: the message.
    openerWorks_ = false;
    boxes_->Answer(IDOK);
    ClickItem(dialog, IDC_PROPERTY_WEB);
    ASSERT_FALSE(boxes_->shown().empty());
    EXPECT_EQ(boxes_->shown().back().id, IDS_WZD_WEB_NOT_OPENED);
    // Forget answered No keeps the dialog up.
    boxes_->Answer(IDNO);
    ClickItem(dialog, IDC_PROPERTY_FORGET);
    EXPECT_EQ(boxes_->shown().back().id, IDS_WZD_FORGET_QUESTION);
    EXPECT_EQ(boxes_->shown().back().style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(dialog.IsWindowVisible());
    ClickItem(dialog, IDOK);
  });
  EXPECT_EQ(result, WZD_PROPERTY_OK);
  EXPECT_EQ(record.strIpAddr.ToUtf8(), "192.0.2.77") << "the address it answered from, with OK alone";
  EXPECT_EQ(record.strNickName.ToUtf8(), "Living room");
}

TEST_F(Properties, AModelWithoutAPageGetsTheMessage) {
  BASESETINFO record = Known();
  record.strBaseModelName = u"HX-R1";
  boxes_->Answer(IDOK);
  Run(record, [&](CWnd& dialog) {
    // The button is enabled once the base station answers; pressed here as
    // a click would.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROPERTY_WEB, BN_CLICKED), 0);
    ClickItem(dialog, IDCANCEL);
  });
  ASSERT_EQ(boxes_->shown().size(), 1u);
  EXPECT_EQ(boxes_->shown().front().id, IDS_WZD_NO_WEB_SETTINGS);
  EXPECT_TRUE(opened_.empty());
}

// --- The registration wait dialog ---

class Counter : public CTlxPcWzdRegModeCounter {
 public:
  int count = 0;
  int asked = 0;
  int nCountRegistrationModeBases() override {
    ++asked;
    return count;
  }
};

class WaitDialog : public CTlxPcCmnImgMsgDlg {
 public:
  using CTlxPcCmnImgMsgDlg::CTlxPcCmnImgMsgDlg;
  using CTlxPcCmnImgMsgDlg::m_nTimerId;
};

TEST_F(Properties, TheWaitEndsAtTheFirstTickWithABaseStation) {
  Counter page;
  WaitDialog dialog(&page, main_.get());
  INT_PTR ended = 0;
  RunModal([&] { ended = dialog.DoModal(); }, [&](CWnd& shown) {
    // With its caption (string 23500), centred on the window it waits over.
    EXPECT_TRUE(shown.GetStyle() & WS_CAPTION);
    EXPECT_EQ(shown.GetWindowTextString().ToUtf8(), Text(23500).toStdString());
    CRect box;
    CRect over;
    shown.GetWindowRect(&box);
    main_->GetWindowRect(&over);
    EXPECT_LE(std::abs(box.CenterPoint().x - over.CenterPoint().x) + std::abs(box.CenterPoint().y - over.CenterPoint().y), 2)
        << box.left << "," << box.top;
    EXPECT_EQ(TextOf(shown, IDC_WAIT_TEXT), Text(IDS_WZD_WAIT_TEXT).toStdString());
    EXPECT_EQ(dialog.m_nTimerId, WZD_WAIT_TIMER);
    shown.SendMessage(WM_TIMER, WZD_WAIT_TIMER, 0);
    EXPECT_TRUE(shown.IsWindowVisible()) << "nothing in registration mode yet";
    page.count = 1;
    shown.SendMessage(WM_TIMER, WZD_WAIT_TIMER, 0);
  });
  EXPECT_EQ(ended, IDOK);
  EXPECT_EQ(page.asked, 2);
  EXPECT_EQ(dialog.m_nTimerId, 0u) << "the timer is killed";

  WaitDialog cancelled(&page, main_.get());
  RunModal([&] { ended = cancelled.DoModal(); }, [&](CWnd& shown) { ClickItem(shown, IDC_WAIT_CANCEL); });
  EXPECT_EQ(ended, IDCANCEL);
  EXPECT_EQ(cancelled.m_nTimerId, 0u) << "killed at destruction";
}

// --- Looks ---

class DialogLook : public Properties, public ::testing::WithParamInterface<const char*> {};

// The text shows inside its control (pixels darker than `below`; a disabled
// control's text is grey) and fits it.
void ExpectTextShows(CWnd& dialog, const QImage& shot, UINT id, int below = 96) {
  CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
  const CString text = control->GetWindowTextString();
  CRect rect;
  control->GetWindowRect(&rect);
  CPoint origin(0, 0);
  dialog.ClientToScreen(&origin);
  rect.OffsetRect(-origin.x, -origin.y);
  const QRect place(rect.left, rect.top, rect.Width(), rect.Height());
  int dark = 0;
  for (int y = place.top(); y <= place.bottom(); ++y) {
    for (int x = place.left(); x <= place.right(); ++x) dark += qGray(shot.pixel(x, y)) < below;
  }
  EXPECT_GT(dark, 5) << "the text of " << id;
  QFont font = control->GetWidget()->font();
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(QString::fromStdString(text.ToUtf8())), place.width()) << "the text of " << id;
}

TEST_P(DialogLook, TheDialogsInBothStates) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  for (const bool editable : {false, true}) {
    static const tlx::mfc::HeldModifiers alt{false, false, true};
    tlx::mfc::SetHeldModifiersOverride(editable ? &alt : nullptr);
    BASESETINFO record = Known();
    Run(record, [&](CWnd& dialog) {
      tlx::mfc::SetHeldModifiersOverride(nullptr);
      dialog.SendMessage(WM_TIMER, 2, 0);
      const QImage shot = WizardTest::Grab(dialog);
      EXPECT_TRUE(shot.save(
          QString(TLX_TEST_OUTPUT_DIR "/properties_%1_%2.png").arg(editable ? "editable" : "shown", GetParam())));
      for (UINT id : {IDC_PROPERTY_STATUS, IDC_PROPERTY_FORGET, UINT(IDOK), UINT(IDCANCEL)}) {
        ExpectTextShows(dialog, shot, id);
      }
      ExpectTextShows(dialog, shot, IDC_PROPERTY_WEB, 200);
      if (!editable) {
        for (UINT id : {IDC_PROPERTY_ADDRESS_TEXT, IDC_PROPERTY_PORT_TEXT}) ExpectTextShows(dialog, shot, id);
      }
      ClickItem(dialog, IDCANCEL);
    });
  }
  Counter page;
  WaitDialog wait(&page, main_.get());
  RunModal([&] { wait.DoModal(); }, [&](CWnd& dialog) {
    const QImage shot = WizardTest::Grab(dialog);
    EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/registration_wait_%1.png").arg(GetParam())));
    ExpectTextShows(dialog, shot, IDC_WAIT_TEXT);
    ExpectTextShows(dialog, shot, IDC_WAIT_CANCEL);
    ClickItem(dialog, IDC_WAIT_CANCEL);
  });
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogLook, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace wizard_test
