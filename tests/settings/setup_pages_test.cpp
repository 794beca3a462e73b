// The settings window's picture, aspect, colour-system, automatic-connection,
// version, add-remote and remote-commander pages offscreen, run through the
// settings interface over the real data manager, the fixture preset bundle
// and a recording main window: the previews each way of moving the picture
// values posts, the radio buttons against the edited settings, the pages
// the shell is asked to open, and the remote lists with their buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include "common/tlx_pc_cmn_region.h"
#include "mfc/shell.h"
#include "settings/aspect_dlg.h"
#include "settings/auto_connect_dlg.h"
#include "settings/color_system_dlg.h"
#include "settings/download_address.h"
#include "settings/module_version.h"
#include "settings/picture_dlg.h"
#include "settings/rcn_video_dlg.h"
#include "settings/setup_resource_ids.h"
#include "settings/version_dlg.h"
#include "setup_window_fixture.h"
#include "support/gui_app.h"

namespace settings_test {
namespace {

using tlx::settings::ResourceText;

QWidget* Widget(CWnd& page, int id) { return page.GetDlgItem(id)->GetWidget(); }

void Click(CWnd& page, int id) {
  QTest::mouseClick(Widget(page, id), Qt::LeftButton, {}, QPoint(6, Widget(page, id)->height() / 2));
}

bool Checked(CWnd& page, int id) { return static_cast<QAbstractButton*>(Widget(page, id))->isChecked(); }

std::string Shown(CWnd& page, int id) {
  if (auto* label = qobject_cast<QLabel*>(Widget(page, id))) return label->text().toStdString();
  return static_cast<QAbstractButton*>(Widget(page, id))->text().toStdString();
}

using SetUpPages = SetUpWindowTest;

// While connected every way of moving a picture value previews the five
// values the page shows; Default previews the defaults once.
TEST_F(SetUpPages, ThePictureValuesArePreviewedAsTheyMove) {
  RunWindow(0, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicPicture));
    CTlxPcSetUpChildBaseDlg& page = *window.pGetPage(tlx::settings::kPagePicture);
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    const auto shown = [&] {
      std::vector<int> values;
      for (const auto& c : CTlxPcSetUpPictureDlg::kValueControls) {
        values.push_back(static_cast<QSlider*>(Widget(page, c.slider))->sliderPosition());
      }
      return values;
    };
    TakePictures();
    auto* contrast = static_cast<QSlider*>(Widget(page, 19077));
    auto* sharpness = static_cast<QSlider*>(Widget(page, 19081));
    const auto wheel = [](QSlider* slider, int delta) {
      QWheelEvent event(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(slider, &event);
    };
    struct Move {
      const char* name;
      std::function<void()> act;
    } moves[] = {
        {"drag", [&] { contrast->setSliderDown(true); contrast->setSliderPosition(20); contrast->setSliderDown(false); }},
        {"right", [&] { QTest::keyClick(contrast, Qt::Key_Right); }},
        {"left", [&] { QTest::keyClick(contrast, Qt::Key_Left); }},
        {"home", [&] { QTest::keyClick(contrast, Qt::Key_Home); }},
        {"end", [&] { QTest::keyClick(contrast, Qt::Key_End); }},
        {"page down", [&] { QTest::keyClick(contrast, Qt::Key_PageDown); }},
        {"page up", [&] { QTest::keyClick(contrast, Qt::Key_PageUp); }},
        {"wheel down", [&] { wheel(sharpness, -120); }},
        {"wheel up", [&] { wheel(sharpness, 120); }},
        {"step down", [&] { Click(page, 19091); }},
        {"step up", [&] { Click(page, 19084); }},
    };
    contrast->setFocus();
    for (const Move& move : moves) {
      move.act();
      mfc_test::PumpFor(20);
      const std::vector<std::vector<int>> pictures = TakePictures();
      ASSERT_FALSE(pictures.empty()) << move.name;
      EXPECT_EQ(pictures.back(), shown()) << move.name;
      EXPECT_EQ(std::vector<int>(edited->nPicture, edited->nPicture + 5), shown()) << move.name;
    }
    // The sharpness stops at 14.
    for (int i = 0; i < 10; ++i) Click(page, 19090);
    mfc_test::PumpFor(20);
    EXPECT_EQ(sharpness->sliderPosition(), 14);
    TakePictures();

    Click(page, CTlxPcSetUpPictureDlg::kDefaultId);
    EXPECT_EQ(TakePictures(), (std::vector<std::vector<int>>{{15, 15, 15, 15, 7}}));
    EXPECT_EQ(shown(), (std::vector<int>{15, 15, 15, 15, 7}));
    window.EndDialog(IDCANCEL);
  });
}

// While not connected the values show but nothing can move them.
TEST_F(SetUpPages, ThePictureIsFixedWhileNotConnected) {
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicPicture));
    CTlxPcSetUpChildBaseDlg& page = *window.pGetPage(tlx::settings::kPagePicture);
    const int defaults[] = {15, 15, 15, 15, 7};
    for (int i = 0; i < 5; ++i) {
      const auto& c = CTlxPcSetUpPictureDlg::kValueControls[i];
      for (int id : {c.slider, c.down, c.up}) EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
      EXPECT_EQ(static_cast<QSlider*>(Widget(page, c.slider))->sliderPosition(), defaults[i]);
    }
    EXPECT_FALSE(page.GetDlgItem(CTlxPcSetUpPictureDlg::kDefaultId)->IsWindowEnabled());
    QTest::keyClick(Widget(page, 19078), Qt::Key_End);
    Click(page, 19084);
    Click(page, CTlxPcSetUpPictureDlg::kDefaultId);
    mfc_test::PumpFor(20);
    EXPECT_TRUE(TakePictures().empty());
    window.EndDialog(IDCANCEL);
  });
}

// The radio buttons follow the edited settings and write them back; a value
// they have no button for leaves them as they were. Only the colour systems
// the base station offers have a button, each with its number, under the
// title of the input.
TEST_F(SetUpPages, TheRadioButtonsFollowTheSettings) {
  STLXPC_SETUP_PARAMETERS* current = Model().pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT);
  current->nAspect1 = 1;
  current->nAspect2 = 2;
  current->nColorSystemTV = 2;
  current->nColorSystemVideo1 = 8;
  current->nColorSystemVideo2 = 4;
  current->nAutoConnect = 2;
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAspect));
    CTlxPcSetUpChildBaseDlg& aspect = *window.pGetPage(tlx::settings::kPageAspect);
    EXPECT_FALSE(Checked(aspect, 19020));
    EXPECT_TRUE(Checked(aspect, 19022));
    EXPECT_FALSE(Checked(aspect, 19023));
    EXPECT_FALSE(Checked(aspect, 19024));
    Click(aspect, 19023);
    EXPECT_EQ(edited->nAspect2, 0);
    EXPECT_TRUE(Checked(aspect, 19023));
    Click(aspect, 19020);
    EXPECT_EQ(edited->nAspect1, 0);
    EXPECT_TRUE(Checked(aspect, 19020) && !Checked(aspect, 19022) && Checked(aspect, 19023));

    CTlxPcSetUpChildBaseDlg& colors = *window.pGetPage(tlx::settings::kPageColorSystem);
    const auto checkedSystem = [&] {
      int checked = 0;
      for (int i = 0; i < 7; ++i) {
        if (Checked(colors, CTlxPcSetUpColorSystemDlg::kRadioIds[i])) checked = checked * 10 + i + 1;
      }
      return checked;
    };
    // The base station offers codes 2, 3 and 4: systems 1, 2 and 3; video 2's
    // current system 4, which it does not list, is shown too, chosen.
    struct Case {
      int topic;
      UINT title;
      int checked;
      int shownUpTo;
    } cases[] = {{18, 22173, 2, 3}, {19, 22174, 2, 3}, {20, 22175, 4, 4}};  // 8 has no button: 2 stays
    for (const Case& c : cases) {
      ASSERT_TRUE(ClickTopic(window, c.topic));
      EXPECT_EQ(Shown(colors, CTlxPcSetUpColorSystemDlg::kTitleId), ResourceText(c.title).ToUtf8()) << c.topic;
      for (int system = 1; system <= 7; ++system) {
        CWnd* radio = colors.GetDlgItem(CTlxPcSetUpColorSystemDlg::kRadioIds[system - 1]);
        EXPECT_EQ(radio->IsWindowVisible() != FALSE, system <= c.shownUpTo) << c.topic << " " << system;
        EXPECT_EQ(Shown(colors, CTlxPcSetUpColorSystemDlg::kRadioIds[system - 1]),
                  ResourceText(24066 + system).ToUtf8());
      }
      EXPECT_EQ(checkedSystem(), c.checked) << c.topic;
    }
    Click(colors, 22104);
    EXPECT_EQ(edited->nColorSystemVideo2, 1);
    EXPECT_EQ(edited->nColorSystemVideo1, 8);

    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAutoConnect));
    CTlxPcSetUpChildBaseDlg& connect = *window.pGetPage(tlx::settings::kPageAutoConnect);
    EXPECT_TRUE(Checked(connect, 19027));
    EXPECT_FALSE(Checked(connect, 19028));
    EXPECT_EQ(edited->nAutoConnect, 2);
    Click(connect, 19028);
    EXPECT_EQ(edited->nAutoConnect, 0);
    EXPECT_TRUE(!Checked(connect, 19027) && Checked(connect, 19028));
    Click(connect, 19027);
    EXPECT_EQ(edited->nAutoConnect, 1);
    window.EndDialog(IDCANCEL);
  });
}

// The version and add-remote buttons hand the shell their pages' exact
// addresses, the version as the settings recorded it.
TEST_F(SetUpPages, TheDownloadButtonsOpenTheirPages) {
  std::vector<std::string> opened;
  tlx::mfc::SetShellOpener([&](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  });
  CString model;
  CString region;
  TlxPcCmnGetLangAndModel(model, region);
  const std::string upgrade = tlx::settings::UpgradeBase().ToUtf8() + "pc/" + model.ToUtf8() + "/JP/download.cgi?server=";
  const std::string remote = tlx::settings::RemoteDataBase().ToUtf8() + "pc/" + model.ToUtf8() + "/JP/download.cgi?server=";
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVersion));
    CTlxPcSetUpChildBaseDlg& version = *window.pGetPage(tlx::settings::kPageVersion);
    Click(version, 22464);
    ASSERT_TRUE(Model().bSetVerCurrentToReg(u"1.2.3.4"));
    Click(version, 22464);
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicAddRemote));
    Click(*window.pGetPage(tlx::settings::kPageAddRemote), 22315);
    window.EndDialog(IDCANCEL);
  });
  tlx::mfc::SetShellOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{upgrade + "upgrade&version=", upgrade + "upgrade&version=1.2.3.4",
                                              remote + "remote"}));
}

// The version page says which version is installed: the one the player
// recorded at start-up, or this build's before one is recorded.
TEST_F(SetUpPages, TheVersionPageShowsTheInstalledVersion) {
  const std::string prefix = ResourceText(20872).ToUtf8();
  const std::string built = tlx::settings::FormatModuleVersion(tlx::settings::CurrentModuleVersion()).ToUtf8();
  const struct {
    const char16_t* recorded;
    std::string shown;
  } cases[] = {{u"", prefix + built}, {u"1.2.3.4", prefix + "1.2.3.4"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Model().bSetVerCurrentToReg(c.recorded));
    RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
      ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVersion));
      CTlxPcSetUpChildBaseDlg& page = *window.pGetPage(tlx::settings::kPageVersion);
      EXPECT_TRUE(page.GetDlgItem(CTlxPcSetUpVersionDlg::kVersionId)->IsWindowVisible());
      EXPECT_EQ(Shown(page, CTlxPcSetUpVersionDlg::kVersionId), c.shown);
      window.EndDialog(IDCANCEL);
    });
  }
}

// The maker list box's rows.
std::vector<std::string> Rows(CWnd& page, int id) {
  std::vector<std::string> rows;
  auto* list = static_cast<QListWidget*>(Widget(page, id));
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

void Choose(CWnd& page, int id, const std::string& row) {
  auto* list = static_cast<QListWidget*>(Widget(page, id));
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->text().toStdString() != row) continue;
    list->scrollToItem(list->item(i));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    return;
  }
  ADD_FAILURE() << "no row " << row;
}

// Choosing a maker chooses its first model at once, in the edited settings
// and the configuration; learning follows the custom maker, reset a learned
// remote of the slot, whose name shows as written; the other-device button
// moves between the two devices of an input with the table's labels.
TEST_F(SetUpPages, TheRemoteCommanderPage) {
  const Slot slot = FirstCustomSlot(*remocon_);
  ASSERT_GE(slot.index, 0);
  WriteVcrRemote(slot.file, u"User", u"A&B");
  remocon_->vReLoadRemoconFile();
  const int deck = remocon_->nGetAllIndexFromName(u"Fixture maker A", u"Fixture VCR A1", 0);
  ASSERT_GE(deck, 0);
  RunWindow(1, [&](CTlxPcSetUpMainDlg& window) {
    STLXPC_SETUP_PARAMETERS* edited = Model().pGetSetUpParams(TLXPC_SETUP_KIND_EDITED);
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo1Device1));
    CTlxPcSetUpChildBaseDlg& page = *window.pGetPage(tlx::settings::kPageRemote);
    const std::vector<std::string> makers = Rows(page, CTlxPcSetUpRcnVideoDlg::kMakerListId);
    ASSERT_GE(makers.size(), 4u);
    EXPECT_EQ(makers[1], "User");
    const auto enabled = [&](int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; };

    Choose(page, CTlxPcSetUpRcnVideoDlg::kMakerListId, "Fixture maker A");
    EXPECT_EQ(static_cast<QListWidget*>(Widget(page, CTlxPcSetUpRcnVideoDlg::kModelListId))->currentRow(), 0);
    EXPECT_EQ(edited->nRemoconIndex[0], deck);
    EXPECT_EQ(Model().pGetRcnConfig(2)->nAllIndex, deck);
    EXPECT_FALSE(enabled(CTlxPcSetUpRcnVideoDlg::kLearnId) || enabled(CTlxPcSetUpRcnVideoDlg::kLearnNoteId));
    EXPECT_FALSE(enabled(CTlxPcSetUpRcnVideoDlg::kResetId) || enabled(CTlxPcSetUpRcnVideoDlg::kResetNoteId));
    EXPECT_EQ(Shown(page, CTlxPcSetUpRcnVideoDlg::kModelNameId), "");

    Choose(page, CTlxPcSetUpRcnVideoDlg::kMakerListId, "User");
    EXPECT_EQ(edited->nRemoconIndex[0], slot.index);
    EXPECT_TRUE(enabled(CTlxPcSetUpRcnVideoDlg::kLearnId) && enabled(CTlxPcSetUpRcnVideoDlg::kLearnNoteId));
    EXPECT_TRUE(enabled(CTlxPcSetUpRcnVideoDlg::kResetId) && enabled(CTlxPcSetUpRcnVideoDlg::kResetNoteId));
    EXPECT_EQ(Shown(page, CTlxPcSetUpRcnVideoDlg::kModelNameId), "A&B");

    Choose(page, CTlxPcSetUpRcnVideoDlg::kMakerListId, makers[0]);
    EXPECT_EQ(edited->nRemoconIndex[0], -1);

    // The other device and back, for both inputs.
    struct Step {
      int from;
      int to;
      UINT label;
    } steps[] = {{6, 7, 22131}, {7, 6, 22132}, {8, 9, 22131}, {9, 8, 22132}};
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo2Device1));
    EXPECT_EQ(Shown(page, CTlxPcSetUpRcnVideoDlg::kOtherDeviceId), ResourceText(22132).ToUtf8());
    ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo1Device1));
    for (const Step& step : steps) {
      if (step.from == 8) {
        ASSERT_TRUE(ClickTopic(window, tlx::settings::kTopicVideo2Device1));
      }
      ASSERT_EQ(window.nGetCurrentTopic(), step.from);
      Click(page, CTlxPcSetUpRcnVideoDlg::kOtherDeviceId);
      EXPECT_EQ(window.nGetCurrentTopic(), step.to);
      EXPECT_EQ(Shown(page, CTlxPcSetUpRcnVideoDlg::kOtherDeviceId), ResourceText(step.label).ToUtf8()) << step.to;
    }
    window.EndDialog(IDCANCEL);
  });
}

}  // namespace
}  // namespace settings_test
