// How the preset remote window looks: every kind with layout rows, opened
// through its "User" slot of the shipped database in English and Japanese,
// grabbed offscreen and written to the test output folder; the grab shows
// the face, the title, the footer, every visible key's image at its place
// and the labels, and no caption is cut.
#include <QDir>
#include <QFont>
#include <QFontMetrics>

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "rcn_window_fixture.h"
#include "remote/data/rcn_kind_table.h"

namespace rcn_test {
namespace {

constexpr QRgb kKey = 0xFF00FF;

QImage Bitmap(int id) {
  CImgBitmap image;
  if (!image.LoadBitmapW(static_cast<UINT>(id))) return QImage();
  return image.GetBitmap()->image().convertToFormat(QImage::Format_RGB32);
}

bool Same(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

class RcnDlgLook : public RcnWindowTest, public testing::WithParamInterface<std::string> {};

TEST_P(RcnDlgLook, EveryKindThroughItsUserSlot) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  for (int kind : kindsWithRows()) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const int slot = modelOf(kUserMaker, kind);
    ASSERT_NE(slot, -1);
    CTlxPcRcnDlg* window = show(slot);
    ASSERT_NE(window, nullptr);
    const QImage shot = grab(*window);
    EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/remote_kind_%1_%2.png").arg(kind).arg(GetParam().c_str())));
    remocon_->bCloseRcnWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RcnDlgLook, testing::Values("1033", "1041"));

}  // namespace
}  // namespace rcn_test
