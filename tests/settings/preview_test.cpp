// The settings model's previews reach the application's main window, made
// here under the offscreen platform: what arrives, when nothing is posted,
// and that a record that is not delivered is freed (the leak checker of the
// sanitizer build sees any that is lost, and a second free).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mfc/win_app.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "support/fake_tlx_bcf.h"
#include "support/gui_app.h"
#include "support/recording_main_wnd.h"

namespace {

using tlx::test::RecordingMainWnd;

STLXPC_SETUP_JP_CHANNEL_CONFIG Channel(const CString& label) {
  STLXPC_SETUP_JP_CHANNEL_CONFIG config;
  config.nSelectChannel = 3;
  config.nChNumber = 113;
  config.nChNumber2 = 13;
  config.strChLabel = label;
  return config;
}

class PreviewTest : public testing::Test {
 protected:
  void SetUp() override {
    mfc_test::EnsureApp();
    manager_.vSetRavixStatus(0);
  }

  tlx::test::FakeTlxBcf fake_;
  CTlxPcSetUpDataManager manager_;
};

// While connected both previews arrive with their values; a label of 100
// characters arrives cut to 63 with its zero, and the rest of the field
// zero.
TEST_F(PreviewTest, WhileConnectedBothPreviewsArriveWithTheirValues) {
  RecordingMainWnd main;
  const std::u16string longLabel(100, u'局');
  const STLXPC_SETUP_JP_CHANNEL_CONFIG config = Channel(CString(longLabel.c_str()));
  manager_.vChangeChannel(&config);
  const STLXPC_SETUP_PICTURE picture{1, 2, 3, 4, 5};
  manager_.vChangePicture(&picture);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETPICTURECTRL));

  const auto channels = main.MessagesOf(WM_TLXAPP_SETCHNUMBER);
  ASSERT_EQ(1u, channels.size());
  EXPECT_EQ(0, channels[0].lParam);
  std::unique_ptr<CTlxPcCmnWmNotifySetChNumber> channel(
      reinterpret_cast<CTlxPcCmnWmNotifySetChNumber*>(channels[0].wParam));
  EXPECT_EQ(3, channel->m_nIndex);
  EXPECT_EQ(113, channel->m_nChNumber);
  EXPECT_EQ(13, channel->m_nSecondChNumber);
  EXPECT_EQ(std::u16string(63, u'局'), std::u16string(channel->m_szLabel, 63));
  EXPECT_EQ(u'\0', channel->m_szLabel[63]);

  const auto pictures = main.MessagesOf(WM_TLXAPP_SETPICTURECTRL);
  ASSERT_EQ(1u, pictures.size());
  std::unique_ptr<STLXPC_SETUP_PICTURE> sent(reinterpret_cast<STLXPC_SETUP_PICTURE*>(pictures[0].wParam));
  EXPECT_NE(&picture, sent.get());
  EXPECT_EQ(1, sent->nBrightness);
  EXPECT_EQ(2, sent->nContrast);
  EXPECT_EQ(3, sent->nSaturation);
  EXPECT_EQ(4, sent->nHue);
  EXPECT_EQ(5, sent->nSharpness);

  // Without a label the field stays all zero.
  const STLXPC_SETUP_JP_CHANNEL_CONFIG unlabelled = Channel(CString());
  manager_.vChangeChannel(&unlabelled);
  ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETCHNUMBER, 2));
  std::unique_ptr<CTlxPcCmnWmNotifySetChNumber> empty(
      reinterpret_cast<CTlxPcCmnWmNotifySetChNumber*>(main.MessagesOf(WM_TLXAPP_SETCHNUMBER)[1].wParam));
  EXPECT_EQ(std::u16string(64, u'\0'), std::u16string(empty->m_szLabel, 64));
}

TEST_F(PreviewTest, WhileNotConnectedNothingIsPosted) {
  RecordingMainWnd main;
  manager_.vSetRavixStatus(1);
  const STLXPC_SETUP_JP_CHANNEL_CONFIG config = Channel(u"label");
  const STLXPC_SETUP_PICTURE picture{1, 2, 3, 4, 5};
  manager_.vChangeChannel(&config);
  manager_.vChangePicture(&picture);
  mfc_test::PumpFor(50);
  EXPECT_TRUE(main.MessagesOf(WM_TLXAPP_SETCHNUMBER).empty());
  EXPECT_TRUE(main.MessagesOf(WM_TLXAPP_SETPICTURECTRL).empty());
}

// Without a main window, or with one that takes no posts, the record is
// freed at once; one whose window goes before delivery is freed by the
// post's disposer.
TEST_F(PreviewTest, RecordsThatAreNotDeliveredAreFreed) {
  const STLXPC_SETUP_JP_CHANNEL_CONFIG config = Channel(u"label");
  const STLXPC_SETUP_PICTURE picture{1, 2, 3, 4, 5};
  ASSERT_EQ(nullptr, AfxGetMainWnd());
  manager_.vChangeChannel(&config);
  manager_.vChangePicture(&picture);

  RecordingMainWnd main;
  main.RefusePosts(true);
  manager_.vChangeChannel(&config);
  manager_.vChangePicture(&picture);

  main.RefusePosts(false);
  manager_.vChangeChannel(&config);
  manager_.vChangePicture(&picture);
  main.RefusePosts(true);
  mfc_test::PumpFor(50);
  EXPECT_TRUE(main.MessagesOf(WM_TLXAPP_SETCHNUMBER).empty());
  EXPECT_TRUE(main.MessagesOf(WM_TLXAPP_SETPICTURECTRL).empty());
}

}  // namespace
