// The wizard frame with a page as it is drawn, in English and Japanese: the
// title image, the two rules, the black border, the header band with its
// title and step image, and every button's image where it belongs, with
// the texts of Help and the second choice present and whole. The pictures
// go to the test output folder for review.
#include <QDir>
#include <QFont>
#include <QFontMetrics>

#include "mfc/resources.h"
#include "remote/scoped_env.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard_fixture.h"
#include "support/param_names.h"

namespace wizard_test {
namespace {

class WizardLook : public WizardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardLook, TheFrameWithAPage) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  TestPage page(WZD_PAGE_02);
  page.headerTitle = kFixtureTitle;
  page.headerStep = 1;
  page.showSecond = TRUE;
  page.visited = TRUE;
  QImage shot;
  CTlxPcWzdFrameDlg frame(nullptr);
  RunFrame(frame, {&page}, [&](CTlxPcWzdFrameDlg& f) {
    shot = Grab(f);
    f.bFinishWizard();
  });
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/wizard_frame_%1.png").arg(GetParam())));
  ASSERT_EQ(shot.size(), QSize(800, 600));

  EXPECT_EQ(Differing(shot, Image(IDB_WZD_TITLE), WZD_TITLE_AT), 0) << "the title";
  for (const POINT at : WZD_RULE_AT) EXPECT_EQ(Differing(shot, Image(IDB_WZD_RULE), at), 0) << "a rule at " << at.y;
  for (const QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(799, 599), QPoint(0, 599), QPoint(400, 0),
                         QPoint(799, 300), QPoint(400, 599), QPoint(0, 300)}) {
    EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, 0u) << "the border at " << p.x() << "," << p.y();
  }

  // The header band under the title band, its title in white and the step
  // image at its right end.
  const POINT band{WZD_PAGE_AT.x + 2, WZD_PAGE_AT.y + 18};
  const QRect title(20, 3, 478, 28);  // the title's slot in the band's coordinates
  const QRect step(725, 8, 26, 15);
  EXPECT_EQ(Differing(shot, Image(WZD_HEADER_BAND_IMAGE), band, {title, step}), 0) << "the header band";
  EXPECT_EQ(Differing(shot, Image(34130), POINT{727, WZD_PAGE_AT.y + 26}), 0) << "the step image";
  const QRect titleOnFrame = title.translated(band.x, band.y);
  EXPECT_GT(Pixels(shot, titleOnFrame, 0xFFFFFF), 20) << "the title text";
  EXPECT_LE(QFontMetrics(WizardFont()).horizontalAdvance(Text(kFixtureTitle)), titleOnFrame.width());

  // Every button's image at its place; the texts right of Help and the
  // second choice, whole before the next button.
  for (const SWzdFrameButton& b : TlxPcWzdFrameButtons()) {
    const QImage image = Image(b.nNormal);
    EXPECT_EQ(Differing(shot, image, b.at), 0) << "button " << b.nId;
    if (b.nText == 0) continue;
    const int textLeft = b.at.x + image.width() + WZD_BUTTON_TEXT_GAP;
    const int room = (b.nId == IDC_WZD_HELP ? 304 : 744) - textLeft;
    const QRect text(textLeft, b.at.y, room, image.height());
    EXPECT_GT(Pixels(shot, text, 0x0097B0), 5) << "the text of " << b.nId;
    EXPECT_LE(QFontMetrics(WizardFont()).horizontalAdvance(Text(b.nText)), room) << b.nId;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardLook, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace wizard_test
