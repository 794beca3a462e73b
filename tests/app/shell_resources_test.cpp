// What the shell takes from the bundles as the build makes them: its own
// strings and icon, the region's about box and support address, and the
// common library's border pictures and idle picture it paints with.
#include <gtest/gtest.h>

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/border_plan.h"
#include "app/shell_ids.h"
#include "mfc/afxwin.h"
#include "mfc/resources.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/gui_app.h"

namespace {

// The region's bundle of the build as the resource handle, as the frame
// makes it.
class ShellResources : public ::testing::Test {
 protected:
  // The app and the window resources are set up before the region's bundle is loaded. ASSERT_NE
  // ends SetUp on a failed load, so a null module is never made the resource handle.
  void SetUp() override {
    mfc_test::EnsureApp();
    tlx::resources::InstallWindowResources();
    region_ = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    ASSERT_NE(region_, nullptr);
    AfxSetResourceHandle(region_);
  }
  // The handle is cleared before its library is freed, so it never names an unloaded module.
  // Removing TLX_UI_LANGUAGE keeps a language one test sets out of the next test.
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    TlxPcFreeResourceLibrary(region_);
    unsetenv("TLX_UI_LANGUAGE");
  }
  // Whether the load succeeded is not checked; the tests judge the text that comes back.
  static QString Text(UINT id) {
    QString text;
    tlx::mfc::LoadResourceString(id, &text);
    return text;
  }
  // Converting to ARGB32 puts every picture in one format, so the pixel reads, qAlpha and image
  // comparisons below hold whatever format the resource was stored in.
  static QImage Picture(UINT id) {
    QImage image;
    tlx::mfc::LoadResourceImage(id, &image);
    return image.convertToFormat(QImage::Format_ARGB32);
  }

 private:
  HINSTANCE region_ = nullptr;
};

// The JP region bundle is the resource handle here, yet each language value must still give the
// OLE failure text in that language's own word. Four other strings must be present in every
// language.
TEST_F(ShellResources, TheShellSpeaksItsSevenLanguagesBeforeTheRegionsBundle) {
  const std::pair<const char*, const char*> languages[] = {{"1028", "元件"}, {"1031", "Komponentensystem"},
                                                           {"1033", "component system"}, {"1036", "composants"},
                                                           {"1041", "コンポーネント"}, {"1042", "구성 요소"},
                                                           {"2057", "component system"}};
  for (const auto& [language, word] : languages) {
    // Overwrite 1 replaces the previous pass's value, so each pass reads under one language only.
    setenv("TLX_UI_LANGUAGE", language, 1);
    EXPECT_TRUE(Text(kIdsOleFailed).contains(QString::fromUtf8(word))) << language;
    for (UINT id : {kIdrMainFrame, kIdsAlreadyRunning, kIdsFatalStart, kIdsMainWindowTitle}) {
      EXPECT_FALSE(Text(id).isEmpty()) << language << " " << id;
      // A text beginning with '[' counts as a failure, even though it is not empty.
      EXPECT_FALSE(Text(id).startsWith('[')) << language << " " << id;
    }
  }
}

TEST_F(ShellResources, TheIconIsTheMarkLegibleDownToSixteenPixels) {
  const QImage icon = Picture(kIdrMainFrame);
  ASSERT_EQ(icon.size(), QSize(256, 256));
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the mark stands on nothing";
  // The 16 x 16 copy is taken with smoothing, and the spread is measured over its central 8 x 8
  // pixels, columns and rows 4 to 11. For example, greys from 40 to 130 pass with 90, while a
  // spread of exactly 80 fails.
  const QImage small = icon.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int darkest = 255;
  int lightest = 0;
  for (int y = 4; y < 12; ++y) {
    for (int x = 4; x < 12; ++x) {
      const int grey = qGray(small.pixel(x, y));
      darkest = std::min(darkest, grey);
      lightest = std::max(lightest, grey);
    }
  }
  EXPECT_GT(lightest - darkest, 80) << "the mark's sign stands out from its face at 16 pixels";
}

TEST_F(ShellResources, TheAboutBoxHasTheIconTheVersionLineAndOkInBothLanguages) {
  QByteArray json;
  ASSERT_TRUE(tlx::mfc::LoadDialogTemplate(kIddAboutBox, &json));
  const QJsonObject about = QJsonDocument::fromJson(json).object();
  bool icon = false;
  bool version = false;
  bool ok = false;
  // Each flag stays set once a matching control is seen, so the order of the controls and any
  // extra controls do not matter.
  for (const QJsonValue value : about.value("controls").toArray()) {
    const QJsonObject control = value.toObject();
    // SS_TYPEMASK keeps only the static control's type bits, so the icon still matches when other
    // style bits sit beside SS_ICON.
    icon = icon || (control.value("image").toInt() == static_cast<int>(kIdrMainFrame) &&
                    (control.value("style").toInt() & SS_TYPEMASK) == static_cast<int>(SS_ICON));
    version = version || control.value("id").toInt() == static_cast<int>(kIdcAboutVersion);
    ok = ok || control.value("id").toInt() == IDOK;
  }
  EXPECT_TRUE(icon && version && ok);
  const UINT caption = static_cast<UINT>(about.value("captionId").toInt());
  setenv("TLX_UI_LANGUAGE", "1033", 1);
  const QString english = Text(caption);
  setenv("TLX_UI_LANGUAGE", "1041", 1);
  const QString japanese = Text(caption);
  EXPECT_TRUE(english.contains("Telvara Player"));
  EXPECT_TRUE(japanese.contains("Telvara Player"));
  // Both captions must name the player and still differ, so each language needs a caption of its
  // own.
  EXPECT_NE(english, japanese) << "the caption in each language";
}

TEST_F(ShellResources, TheSupportAddressIsTheReadmeThePlayerWasBuiltWith) {
  const QUrl address(Text(20949));
  // This is an ASSERT because the file-name and existence checks below mean nothing for a URL that
  // is not a file.
  ASSERT_TRUE(address.isLocalFile()) << Text(20949).toStdString();
  EXPECT_EQ(QFileInfo(address.toLocalFile()).fileName(), "README.md");
  EXPECT_TRUE(QFileInfo(address.toLocalFile()).isFile());
}

TEST_F(ShellResources, TheBorderPiecesAreFourPixelCornersAndEdgesThatMeetWithoutASeam) {
  // The loop walks every id from kBorderBottom to kBorderTop, so it relies on the pieces' ids
  // being consecutive.
  for (UINT id = kBorderBottom; id <= kBorderTop; ++id) EXPECT_EQ(Picture(id).size(), QSize(4, 4)) << id;
  const QImage top = Picture(kBorderTop);
  const QImage bottom = Picture(kBorderBottom);
  const QImage left = Picture(kBorderLeft);
  const QImage right = Picture(kBorderRight);
  // An edge is one line repeated along its side, so stretching it keeps it.
  for (int i = 1; i < 4; ++i) {
    // copy(i, 0, 1, 4) is column i of a horizontal edge and copy(0, i, 4, 1) is row i of a
    // vertical one. Each must match the first, so an edge looks the same at any stretched length.
    EXPECT_EQ(top.copy(i, 0, 1, 4), top.copy(0, 0, 1, 4));
    EXPECT_EQ(bottom.copy(i, 0, 1, 4), bottom.copy(0, 0, 1, 4));
    EXPECT_EQ(left.copy(0, i, 4, 1), left.copy(0, 0, 4, 1));
    EXPECT_EQ(right.copy(0, i, 4, 1), right.copy(0, 0, 4, 1));
  }
  // A corner's inner column and row are the edges' lines it meets.
  struct Corner {
    UINT id;
    const QImage& across;  // the top or bottom edge
    int column;            // the corner's column next to it
    const QImage& down;    // the left or right edge
    int row;               // the corner's row next to it
  } corners[] = {{kBorderTopLeft, top, 3, left, 3},
                 {kBorderTopRight, top, 0, right, 3},
                 {kBorderBottomLeft, bottom, 3, left, 0},
                 {kBorderBottomRight, bottom, 0, right, 0}};
  // The top-left corner's column 3 is its rightmost column, which touches the top edge, and its
  // row 3 is its lowest row, which touches the left edge. The right-hand corners use column 0 and
  // the bottom ones use row 0.
  for (const Corner& c : corners) {
    const QImage corner = Picture(c.id);
    EXPECT_EQ(corner.copy(c.column, 0, 1, 4), c.across.copy(0, 0, 1, 4)) << c.id;
    EXPECT_EQ(corner.copy(0, c.row, 4, 1), c.down.copy(0, 0, 4, 1)) << c.id;
  }
}

TEST_F(ShellResources, TheIdlePictureSitsOnBlackInsideTheFirstView) {
  const QImage idle = Picture(kIdbIdlePicture);
  ASSERT_FALSE(idle.isNull());
  // It fits the movie window of the frame's first size, 800 x 600.
  EXPECT_LE(idle.width(), 789);
  EXPECT_LE(idle.height(), 591);
  // ASSERT stops at the first pixel that is not black, so a wrong picture reports one position
  // instead of one failure per pixel.
  for (int x = 0; x < idle.width(); ++x) {
    ASSERT_EQ(QColor(idle.pixel(x, 0)), QColor(Qt::black)) << x;
    ASSERT_EQ(QColor(idle.pixel(x, idle.height() - 1)), QColor(Qt::black)) << x;
  }
  for (int y = 0; y < idle.height(); ++y) {
    ASSERT_EQ(QColor(idle.pixel(0, y)), QColor(Qt::black)) << y;
    ASSERT_EQ(QColor(idle.pixel(idle.width() - 1, y)), QColor(Qt::black)) << y;
  }
}

}  // namespace
