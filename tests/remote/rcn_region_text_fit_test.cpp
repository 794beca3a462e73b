// The JP region's remote texts fit where the remote window draws them, in
// the region's UI face (string 20951) in English and Japanese, measured with
// the face's metrics: every kind title in the title rectangle at its narrower
// width (14-pixel bold), every key's caption on its key (9-point bold), and
// every label in the room its row leaves it (bold at the row's height).
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <memory>

#include "rcn_region_bundle.h"

namespace {

// The title rectangle's width while the swap button shows.
constexpr int kTitleWidth = 130;
constexpr int kTitleHeight = 14;
// A caption keeps this many pixels free at either side of its key.
constexpr int kCaptionMargin = 2;
constexpr int kCaptionPixels = 12;  // 9 points
constexpr int kPageRight = 203;

class RcnRegionTextFit : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "remote_region_text_fit_test";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) app_ = std::make_unique<QGuiApplication>(argc, argv);
  }
  // Gone before the program's exit, while the libraries it needs are there.
  static void TearDownTestSuite() { app_.reset(); }

  // The width of `id`'s text in the region's face at `pixels`, bold.
  static int width(int id, int pixels) {
    QFont font(QString::fromStdString(regionText(20951)));
    font.setPixelSize(pixels);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(QString::fromStdString(regionText(id)));
  }

  static std::unique_ptr<QGuiApplication> app_;
};

std::unique_ptr<QGuiApplication> RcnRegionTextFit::app_;

// The width of a key of `image`, from the key families.
std::map<int, int> keyWidths() {
  std::map<int, int> widths;
  const QJsonObject families = regionTable("remote_keys.json")["families"].toObject();
  for (const QString& name : families.keys()) {
    const QJsonObject family = families[name].toObject();
    for (const QJsonValue& pair : family["images"].toArray()) widths[pair[0].toInt()] = family["size"][0].toInt();
  }
  return widths;
}

TEST_F(RcnRegionTextFit, TheFaceIsInstalledAndHasGlyphsForBothLanguages) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const QFont font(QString::fromStdString(regionText(20951)));
  EXPECT_EQ(QFontInfo(font).family().toStdString(), regionText(20951));
  QFontMetrics metrics(font);
  for (char16_t c : std::u16string(u"録A")) EXPECT_TRUE(metrics.inFont(QChar(c))) << static_cast<int>(c);
}

TEST_F(RcnRegionTextFit, EveryKindTitleFitsTheTitleRectangle) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  for (const std::string& language : kRegionLanguages) {
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    for (const RcnKindRow* kind = kRcnKindTable; kind->kind != -1; ++kind) {
      if (kind->titleId <= 0) continue;  // the combination and the user remote have none
      EXPECT_TRUE(authoredText(kind->titleId)) << kind->kind;
      EXPECT_LE(width(kind->titleId, kTitleHeight), kTitleWidth)
          << "kind " << kind->kind << " in " << language << ": " << regionText(kind->titleId);
    }
  }
}

TEST_F(RcnRegionTextFit, EveryCaptionFitsItsKeyAndEveryLabelItsRoom) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const std::map<int, int> widths = keyWidths();
  for (const std::string& language : kRegionLanguages) {
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    for (const RcnButtonRow* b = kRcnButtonTable; b->kind != -1; ++b) {
      if (b->captionId == -1) continue;
      EXPECT_LE(width(b->captionId, kCaptionPixels), widths.at(b->normalImage) - 2 * kCaptionMargin)
          << "kind " << b->kind << " control " << b->control << " in " << language << ": " << regionText(b->captionId);
    }
    for (const RcnTopButtonRow* t = kRcnTopButtonTable; t->kind != -1; ++t) {
      EXPECT_LE(width(t->captionId, kCaptionPixels), widths.at(t->normalImage) - 2 * kCaptionMargin)
          << "kind " << t->kind << " in " << language << ": " << regionText(t->captionId);
    }
    for (const RcnLabelRow* l = kRcnLabelTable; l->kind != -1; ++l) {
      if (l->captionId == -1) continue;
      int right = kPageRight;
      for (const RcnLabelRow* o = kRcnLabelTable; o->kind != -1; ++o) {
        const bool together = o->page == l->page || o->page == kRcnEveryPage || l->page == kRcnEveryPage;
        if (o->kind == l->kind && together && o->captionId != -1 && o->y == l->y && o->x > l->x) {
          right = std::min(right, o->x);
        }
      }
      EXPECT_LE(width(l->captionId, l->fontHeight), right - l->x - kCaptionMargin)
          << "kind " << l->kind << " label at " << l->x << "," << l->y << " in " << language << ": "
          << regionText(l->captionId);
    }
  }
}

}  // namespace
