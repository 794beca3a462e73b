// The TV channel-entry window at work with the region's bundle: its keys,
// the keyboard's and the step keys feed the entry, the digits show white once
// committed and grey while typed, its texts stand whole inside the window, it
// closes as the floating windows do, and its grabs in English and Japanese go
// to the test output folder.
#include <QDir>

#include "rcn_window_fixture.h"
#include "remote/rcn_dlg_paint.h"
#include "support/param_names.h"

namespace rcn_test {
namespace {

using namespace rcn_tv;

class RcnTvWindow : public RcnWindowTest {
 protected:
  QWidget* keyWidget(CTlxPcTvDlg& window, int control) { return window.GetDlgItem(control)->GetWidget(); }
  void click(CTlxPcTvDlg& window, int control) {
    QTest::mouseClick(keyWidget(window, control), Qt::LeftButton, {}, QPoint(6, 6));
  }
  std::string current() {
    CString previous, current;
    remocon_->strGetLastCh(previous, current);
    return current.ToUtf8();
  }
  // Pixels of `colour` in the digits' area.
  static int digitPixels(const QImage& shot, QRgb colour) {
    int count = 0;
    for (int y = kDigitArea.top; y < kDigitArea.bottom; ++y) {
      for (int x = kDigitArea.left; x < kDigitArea.right; ++x) count += (shot.pixel(x, y) & 0xFFFFFF) == colour;
    }
    return count;
  }
};

TEST_F(RcnTvWindow, ItsKeysAndTheKeyboardEnterChannels) {
  CTlxPcTvDlg* window = showTv();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->entry().strCurrent().ToUtf8(), "4");
  // 1, 2 on its keys: typed, grey.
  click(*window, kOneKey);
  click(*window, kOneKey + 1);
  QImage shot = grab(*window);
  EXPECT_EQ(window->entry().strEntry().ToUtf8(), "12");
  EXPECT_FALSE(window->entry().bShowsCommitted());
  EXPECT_GT(digitPixels(shot, 0x737373), 0);
  EXPECT_EQ(digitPixels(shot, 0xFFFFFF), 0);
  // Enter commits: white, and the remote control's channel.
  click(*window, kEnterKey);
  shot = grab(*window);
  EXPECT_EQ(current(), "12");
  EXPECT_GT(digitPixels(shot, 0xFFFFFF), 0);
  EXPECT_EQ(digitPixels(shot, 0x737373), 0);
  // The previous channel key swaps back.
  click(*window, kPreviousKey);
  EXPECT_EQ(current(), "4");
  // The keyboard: 3, 0, E; the remote control hands it its channel keys too.
  type(*window, Qt::Key_3);
  type(*window, Qt::Key_0);
  type(*window, Qt::Key_E);
  EXPECT_EQ(current(), "30");
  remocon_->vSetTvCh('J');
  EXPECT_EQ(current(), "4");
  // A step key: down from 4.
  QWidget* down = keyWidget(*window, kDownKey);
  QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return current() == "3"; }));
  EXPECT_TRUE(window->entry().digits().units.IsEmpty()) << "a step empties the display";
}

TEST_F(RcnTvWindow, ItClosesByItsKeyAndTellsTheMainFrame) {
  CTlxPcTvDlg* window = showTv();
  ASSERT_NE(window, nullptr);
  click(*window, kCloseKey);
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return remocon_->pGetRcnDlgHWnd() == nullptr; }));
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_SHOWREMOCON).size(), 1u);
  EXPECT_EQ(remocon_->bGetRcnDlgDispFlag(), 0);
  // Escape too; Control+Escape does not.
  window = showTv();
  ASSERT_NE(window, nullptr);
  type(*window, Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_NE(remocon_->pGetRcnDlgHWnd(), nullptr);
  type(*window, Qt::Key_Escape);
  EXPECT_EQ(remocon_->pGetRcnDlgHWnd(), nullptr);
}

class RcnTvLook : public RcnTvWindow, public testing::WithParamInterface<std::string> {};

TEST_P(RcnTvLook, ItsTextsStandWholeInsideTheWindow) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  CTlxPcTvDlg* window = showTv();
  ASSERT_NE(window, nullptr);
  click(*window, kOneKey + 6);
  click(*window, kOneKey + 1);
  click(*window, kEnterKey);
  const QImage shot = grab(*window);
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/tv_window_%1.png").arg(GetParam().c_str())));
  ASSERT_EQ(shot.size(), QSize(kWidth, kHeight));
  struct Text {
    UINT id;
    int height;
    POINT at;
    bool centred;
  } texts[] = {{kTitleId, kTitleHeight, kTitleAt, false}, {kHintId, kHintHeight, kHintAt, true}};
  for (const Text& t : texts) {
    SCOPED_TRACE(t.id);
    const CString text(tlxRcnLoadString(static_cast<int>(t.id)).c_str());
    ASSERT_FALSE(text.IsEmpty());
    CFont font;
    tlxRcnMakeTextFont(font, *window, t.height);
    CClientDC dc(window);
    CFont* old = dc.SelectObject(&font);
    const CSize extent = dc.GetTextExtent(text);
    dc.SelectObject(old);
    const QRect box(t.centred ? t.at.x - extent.cx / 2 : t.at.x, t.at.y, extent.cx, extent.cy);
    EXPECT_TRUE(QRect(0, 0, kWidth, kHeight).contains(box.adjusted(-1, -1, 1, 1))) << "clipped";
    int brightest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) brightest = std::max(brightest, qGreen(shot.pixel(x, y)));
    }
    EXPECT_GE(brightest, 0x73 - 0x18) << "no glyph drawn";
    EXPECT_LE(brightest, 0x73);
  }
  EXPECT_GT(digitPixels(shot, 0xFFFFFF), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, RcnTvLook, testing::Values("1033", "1041"),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace rcn_test
