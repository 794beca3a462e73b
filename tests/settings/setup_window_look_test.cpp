// The settings window as it is drawn, in English and Japanese: the main
// dialog with each topic's page, the learning-guide page, the edit dialog
// and the registration dialog, each grabbed and written to the test output
// folder for review, and looked at for controls out of place, cut texts and
// missing glyphs; and the remote-commander page's maker list in the
// window's language.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "dialog_look.h"
#include "remote/rcd_access.h"
#include "settings/change_channel_dlg.h"
#include "settings/edit_channel_dlg.h"
#include "settings/first_regist_dlg.h"
#include "settings/learning_guide_dlg.h"
#include "settings/rcn_video_dlg.h"
#include "setup_window_fixture.h"
#include "support/gui_app.h"
#include "support/param_names.h"
#include "win32/text.h"

namespace settings_test {
namespace {

// The grab is converted to RGB32 so its pixels can be compared directly with other images in that
// format, such as the learning-guide bitmap below.
QImage Grab(CWnd& window) { return window.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Each test runs once per entry of kUiLanguageCases, and the parameter is the language string put
// in the environment.
class SetUpWindowLook : public SetUpWindowTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    // This is set before the base SetUp, so the window that the base fixture prepares is made
    // under the chosen language.
    setenv("TLX_UI_LANGUAGE", GetParam(), 1);
    SetUpWindowTest::SetUp();
  }
  void TearDown() override {
    SetUpWindowTest::TearDown();
    // This is unset only after the base TearDown, so the next parameter or test does not inherit
    // the language.
    unsetenv("TLX_UI_LANGUAGE");
  }
  // For example, Name("topic_3") under parameter "1041" gives "settings_topic_3_1041", so each
  // language's grabs get their own files.
  std::string Name(const std::string& what) const { return "settings_" + what + "_" + GetParam(); }
};

TEST_P(SetUpWindowLook, EveryPageAndTheEditDialog) {
  // Only the main dialog's check gets this set of ids; the page checks pass none.
  const std::set<int> mainFrames = {CTlxPcSetUpMainDlg::kTabId, CTlxPcSetUpMainDlg::kPageAreaId};
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    const CRect area = window.rcGetPageRect();
    for (int topic = 1; topic <= tlx::settings::kTopicMax; ++topic) {
      // A topic that ClickTopic reports as not selectable is skipped, so gaps in the topic numbers
      // do not fail the test.
      if (!ClickTopic(window, topic)) continue;
      const QImage grab = Grab(window);
      SaveGrab(grab, Name("topic_" + std::to_string(topic)));
      for (const std::string& fault :
           DialogLookFaults(window, CTlxPcSetUpMainDlg::kTemplateId, grab, QPoint(0, 0), mainFrames)) {
        ADD_FAILURE() << "topic " << topic << ": " << fault;
      }
      // SetUpPageOfTopic maps a topic to a page. A topic with no page, or with a page that has no
      // window yet, is skipped once the main dialog has been checked.
      CTlxPcSetUpChildBaseDlg* page = window.pGetPage(tlx::settings::SetUpPageOfTopic(topic));
      if (page == nullptr || page->m_hWnd == nullptr) continue;
      // The page's template must fit inside the main dialog's page rectangle in both directions.
      const QSize size = TemplateSize(page->nGetTemplateId());
      EXPECT_LE(size.width(), area.Width()) << topic;
      EXPECT_LE(size.height(), area.Height()) << topic;
      const QImage pageGrab = Grab(*page);
      // The file is named by template id, so topics sharing one page write the same file, and the
      // last one wins.
      SaveGrab(pageGrab, Name("page_" + std::to_string(page->nGetTemplateId())));
      for (const std::string& fault : DialogLookFaults(*page, page->nGetTemplateId(), pageGrab, QPoint(0, 0))) {
        ADD_FAILURE() << "topic " << topic << ": " << fault;
      }
    }

    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicChannelList));
    CTlxPcSetUpChildBaseDlg& list = *window.pGetPage(tlx::settings::kPageChannelList);
    CTlxPcSetUpChildBaseDlg& dialog = *window.pGetPage(tlx::settings::kPageEditChannel);
    bool looked = false;
    LoopSteps steps;
    // The step runs once the edit page has a window and is visible. It grabs and checks the
    // dialog, then cancels it.
    steps.When([&] { return dialog.m_hWnd != nullptr && dialog.IsWindowVisible(); },
               [&] {
                 looked = true;
                 // Pending events run briefly so the dialog is painted before the grab.
                 mfc_test::PumpFor(20);
                 const QImage grab = Grab(dialog);
                 SaveGrab(grab, Name("edit_channel"));
                 for (const std::string& fault :
                      DialogLookFaults(dialog, CTlxPcSetUpEditChannelDlg::kTemplateId, grab, QPoint(0, 0))) {
                   ADD_FAILURE() << fault;
                 }
                 dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
               });
    // The click in the channel list comes before the Edit command, as a user picks a row before
    // editing.
    QTest::mouseClick(list.GetDlgItem(CTlxPcSetUpChangeChannelDlg::kListId)->GetWidget(), Qt::LeftButton);
    list.SendMessage(WM_COMMAND, MAKEWPARAM(CTlxPcSetUpChangeChannelDlg::kEditId, BN_CLICKED));
    // If the edit dialog never became visible, the step never ran and looked stays false.
    EXPECT_TRUE(looked);
    window.EndDialog(IDCANCEL);
  });
}

// The learning-guide page, which no tree item shows: its picture at its
// own size at the top-left of its control, under the page's texts.
TEST_P(SetUpWindowLook, TheLearningGuidePage) {
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    // This page has no tree item, so it is taken by page id. The cast gives null if that page is
    // not the learning-guide class.
    auto* page = dynamic_cast<CTlxPcSetUpLearningGuideDlg*>(window.pGetPage(tlx::settings::kPageLearningGuide));
    ASSERT_NE(nullptr, page);
    const CRect area = window.rcGetPageRect();
    const QSize size = TemplateSize(CTlxPcSetUpLearningGuideDlg::kTemplateId);
    EXPECT_LE(size.width(), area.Width());
    EXPECT_LE(size.height(), area.Height());
    // Because no topic selects it, the page is placed in the page area and shown by hand.
    page->MoveWindow(&area, FALSE);
    page->ShowWindow(SW_SHOW);
    mfc_test::PumpFor(20);
    const QImage grab = Grab(*page);
    SaveGrab(grab, Name("page_19114"));
    for (const std::string& fault : DialogLookFaults(*page, CTlxPcSetUpLearningGuideDlg::kTemplateId, grab, QPoint(0, 0))) {
      ADD_FAILURE() << fault;
    }
    // The control's image chain must yield an image for the size and pixel checks below.
    CImage* image = page->GetPicture().GetImage().GetImage();
    ASSERT_NE(nullptr, image);
    CRect picture;
    page->GetPicture().GetWindowRect(&picture);
    // GetWindowRect gives screen coordinates; converting them to the page's client coordinates
    // allows comparison with a rectangle at (0, 0).
    page->ScreenToClient(&picture);
    EXPECT_EQ(picture, CRect(0, 0, image->GetWidth(), image->GetHeight()));
    const QImage expected = image->GetBitmap()->image().convertToFormat(QImage::Format_RGB32);
    // The grabbed region at the control's position is compared pixel for pixel with the bitmap,
    // both in RGB32.
    EXPECT_TRUE(grab.copy(picture.left, picture.top, image->GetWidth(), image->GetHeight()) == expected)
        << "the picture is not drawn at its own size at the control's top-left";
    window.EndDialog(IDCANCEL);
  });
}

// The registration dialog.
TEST_P(SetUpWindowLook, TheRegistrationDialog) {
  bool looked = false;
  LoopSteps steps;
  // The test holds no handle to the dialog, so it waits until the password field has the focus.
  steps.When(
      [] {
        CWnd* focus = CWnd::GetFocus();
        return focus != nullptr && focus->GetDlgCtrlID() == CTlxPcSetUpFirstRegistDlg::kPasswordId;
      },
      [&] {
        looked = true;
        // The dialog is found as the parent of the focused password control.
        CWnd& dialog = *CWnd::GetFocus()->GetParent();
        mfc_test::PumpFor(20);
        const QImage grab = Grab(dialog);
        SaveGrab(grab, Name("first_regist"));
        for (const std::string& fault : DialogLookFaults(dialog, CTlxPcSetUpFirstRegistDlg::kTemplateId, grab, QPoint(0, 0))) {
          ADD_FAILURE() << fault;
        }
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
      });
  // The step runs while this call shows the dialog. After the cancel, the call returns false.
  EXPECT_FALSE(setUp_->bShowFirstRegistWindow(true));
  EXPECT_TRUE(looked);
}

// The remote-commander page names the user's maker in the window's
// language, and only once beside a remote taught before: its file names the
// maker as taught files do in every language.
TEST_P(SetUpWindowLook, TheRemotePageNamesTheUsersMakerInItsLanguage) {
  // The expected maker name for each language parameter; at throws for any other parameter.
  const std::map<std::string, std::string> usersMaker = {{"1033", "User"}, {"1041", "ユーザー"}};
  const Slot slot = FirstCustomSlot(*remocon_);
  // A negative index means no custom slot was found, so there is nowhere to write the remote.
  ASSERT_GE(slot.index, 0);
  // The remote file names its maker as "User", the same text as the English name. In Japanese the
  // list could therefore show both spellings.
  WriteVcrRemote(slot.file, u"User", u"Taught");
  // The remote files are reloaded so the newly written one is listed.
  remocon_->vReLoadRemoconFile();
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo1Device1));
    CTlxPcSetUpChildBaseDlg& page = *window.pGetPage(tlx::settings::kPageRemote);
    SaveGrab(Grab(page), Name("remote_makers"));
    auto* list = static_cast<QListWidget*>(page.GetDlgItem(CTlxPcSetUpRcnVideoDlg::kMakerListId)->GetWidget());
    std::vector<std::string> users;
    for (int row = 0; row < list->count(); ++row) {
      const std::string text = list->item(row)->text().toStdString();
      // Rows reading either the file's maker text or the language's name are collected, to catch a
      // duplicate in either spelling.
      if (text == "User" || text == usersMaker.at(GetParam())) users.push_back(text);
    }
    // Exactly one such row is allowed, in the window's language.
    EXPECT_EQ(users, std::vector<std::string>{usersMaker.at(GetParam())});
    window.EndDialog(IDCANCEL);
  });
  // The store is the suite's: the next test finds it without the remote.
  char16_t path[kRcdMaxPath];
  // tlxRcdMakePath gives the slot file's full path. Removing that file leaves the store as the
  // other tests expect it.
  ASSERT_TRUE(tlxRcdMakePath(slot.file.c_str(), path, kRcdMaxPath));
  EXPECT_TRUE(std::filesystem::remove(tlx::win32::Utf16ToUtf8(path)));
}

// The suite is instantiated once per UI language case, with test names from UiLanguageCaseName.
INSTANTIATE_TEST_SUITE_P(Languages, SetUpWindowLook, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace settings_test
