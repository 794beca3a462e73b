// How the preset remote window looks: every kind with layout rows, opened
// through its "User" slot of the shipped database in English and Japanese,
// grabbed offscreen and written to the test output folder. The grab shows
// the face wherever nothing stands on it, the title in its colour inside its
// rectangle, the footer at its y, every visible key's image at its place,
// and the labels inside the face; no caption is cut.
#include <QDir>

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "rcn_window_fixture.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/rcn_dlg_paint.h"
#include "support/param_names.h"

namespace rcn_test {
namespace {

constexpr QRgb kKey = 0xFF00FF;
constexpr QRgb kTitleColour = 0xB8B8B8;
constexpr QRgb kLabelColour = 0x737373;

QImage Bitmap(int id) {
  CImgBitmap image;
  if (id <= 0 || !image.LoadBitmapW(static_cast<UINT>(id))) return QImage();
  return image.GetBitmap()->image().convertToFormat(QImage::Format_RGB32);
}

bool Same(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

// The extent of a text in a font.
SIZE Extent(CWnd& window, CFont& font, const CString& text) {
  CClientDC dc(&window);
  CFont* old = dc.SelectObject(&font);
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  return SIZE{size.cx, size.cy};
}

// The keys' caption font (the region's UI face, 9 points, bold).
void KeyFont(CFont& font) {
  LOGFONT lf{};
  const std::u16string face = tlxRcnLoadString(20951);
  std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
  lf.lfHeight = 90;
  lf.lfWeight = FW_BOLD;
  font.CreatePointFontIndirect(&lf);
}

CString StringOf(int id) { return CString(tlxRcnLoadString(id).c_str()); }

class RcnDlgLook : public RcnWindowTest, public testing::WithParamInterface<std::string> {};

TEST_P(RcnDlgLook, EveryKindThroughItsUserSlot) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  const QImage face = Bitmap(20490);
  const QImage footer = Bitmap(20504);
  ASSERT_EQ(face.size(), QSize(209, 511));
  CFont keyFont;
  KeyFont(keyFont);
  for (int kind : kindsWithRows()) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const int slot = modelOf(kRcnCustomMakerId, kind);
    ASSERT_NE(slot, -1);
    CTlxPcRcnDlg* window = show(slot);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->nGetDisplayedKind(), kind);
    const QImage shot = grab(*window);
    ASSERT_EQ(shot.size(), QSize(209, 511));
    EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/remote_kind_%1_%2.png").arg(kind).arg(GetParam().c_str())));

    // A one-kind remote with a preset only: no kind keys, no swap key, the
    // wide title.
    for (int id : {rcn_dlg::kKindKey, rcn_dlg::kDubKey, rcn_dlg::kSwapKey}) {
      EXPECT_FALSE(window->GetDlgItem(id)->IsWindowVisible()) << id;
    }
    const QRect title = RectOf(window->layout().title);
    EXPECT_EQ(title, QRect(8, 12, 170, 14));

    // What covers the face: the keys, the title, the footer, the labels (a
    // text's edge may shade the pixels next to its box: a tall glyph's
    // ascender above the title's).
    std::vector<QRect> covered = {title.adjusted(-1, -2, 1, 2)};
    const int footerY = tlxRcnKindFooterY(kind);
    if (footerY != -1) covered.push_back(QRect(8, footerY, footer.width(), footer.height()));

    for (const RcnControlPlace& place : window->layout().controls) {
      CWnd* control = window->GetDlgItem(place.control);
      EXPECT_EQ(control->IsWindowVisible() != FALSE, place.visible) << place.control;
      if (!place.visible) continue;
      SCOPED_TRACE("key " + std::to_string(place.control));
      const QRect at = RectOf(place.rect);
      covered.push_back(at);
      const QImage image = Bitmap(place.normalImage);
      ASSERT_EQ(at.size(), image.size());
      // The caption, centred on the key, is left out of the comparison; it
      // fits the key whole.
      QRect caption;
      const CString text = place.captionId == -1 ? CString() : StringOf(place.captionId);
      if (!text.IsEmpty()) {
        const SIZE extent = Extent(*window, keyFont, text);
        EXPECT_LE(extent.cx, at.width()) << "a cut caption: " << text.ToUtf8();
        caption = QRect((at.width() - extent.cx) / 2 - 2, 0, extent.cx + 4, at.height());
      }
      int differ = 0;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (Same(image.pixel(x, y), kKey) || caption.contains(x, y)) continue;
          differ += !Same(image.pixel(x, y), shot.pixel(at.x() + x, at.y() + y));
        }
      }
      EXPECT_EQ(differ, 0);
    }

    // The labels: in their colour where they are drawn, inside the face.
    for (const RcnLabelRow* row = kRcnLabelTable; row->kind != -1; ++row) {
      if (row->kind != kind || (row->page != window->nGetPage() && row->page != kRcnEveryPage)) continue;
      SCOPED_TRACE("label at " + std::to_string(row->x) + "," + std::to_string(row->y));
      QRect box(row->x, row->y, 16, 16);
      if (row->captionId != -1) {
        CFont font;
        tlxRcnMakeTextFont(font, *window, row->fontHeight);
        const SIZE extent = Extent(*window, font, StringOf(row->captionId));
        box = QRect(row->x, row->y, extent.cx, extent.cy);
        // Drawn: the brightest pixel of its box is the label's grey, or
        // nearly so where no pixel is wholly covered.
        int brightest = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
          for (int x = box.left(); x <= box.right(); ++x) brightest = std::max(brightest, qGreen(shot.pixel(x, y)));
        }
        EXPECT_LE(brightest, qGreen(kLabelColour));
        EXPECT_GE(brightest, qGreen(kLabelColour) - 0x18);
      }
      EXPECT_TRUE(QRect(8, 101, 193, 401).contains(box)) << "outside the key area";
      covered.push_back(box.adjusted(-1, -1, 1, 1));
    }

    // The title's glyphs in its colour, inside its rectangle.
    int titleInk = 0;
    for (int y = title.top(); y <= title.bottom(); ++y) {
      for (int x = title.left(); x <= title.right(); ++x) titleInk += Same(shot.pixel(x, y), kTitleColour);
    }
    EXPECT_GT(titleInk, 10);

    // The footer where no key stands on it, and the face everywhere else.
    int faceDiffers = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        bool hidden = false;
        for (const QRect& r : covered) hidden = hidden || r.contains(x, y);
        if (!hidden) faceDiffers += !Same(shot.pixel(x, y), face.pixel(x, y));
      }
    }
    EXPECT_EQ(faceDiffers, 0);
    if (footerY != -1) {
      int footerDiffers = 0;
      for (int y = 0; y < footer.height(); ++y) {
        for (int x = 0; x < footer.width(); ++x) footerDiffers += !Same(shot.pixel(8 + x, footerY + y), footer.pixel(x, y));
      }
      EXPECT_EQ(footerDiffers, 0);
    }
    remocon_->bCloseRcnWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RcnDlgLook, testing::Values("1033", "1041"),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace rcn_test
