// The wizard's resources as the build makes them: its strings and the frame's
// template authored in the inventory and present in the bundles, the strings
// in English and in Japanese, the template with exactly the frame's six
// buttons, the single-line texts within their places at the wizard font,
// and every picture the frame and the common page show found at a size that
// fits where it goes.
#include <QFont>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

#include "mfc/resources.h"
#include "remote/scoped_env.h"
#include "support/inventory_rows.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard_fixture.h"
#include "support/param_names.h"

namespace wizard_test {
namespace {

std::vector<UINT> Strings() {
  std::vector<UINT> ids = {IDS_WZD_CANCEL_QUESTION};
  for (UINT id = 34113; id <= 34124; ++id) ids.push_back(id);
  return ids;
}

// The pictures the frame and the common page show, with the size their
// place allows: exactly, or at most.
struct Picture {
  UINT id;
  int width, height;
  bool exact;
};

std::vector<Picture> Pictures() {
  std::vector<Picture> pictures = {
      {IDB_WZD_TITLE, 236, 35, true},
      {IDB_WZD_RULE, 796, 2, true},
      {WZD_HEADER_BAND_IMAGE, 796, 31, true},
  };
  for (int step = 1; step <= 16; ++step) pictures.push_back({TlxPcWzdStepImage(step), 26, 15, true});
  for (const SWzdWarningStrip& s : WZD_WARNING_STRIPS) {
    pictures.push_back({s.nImage, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top, true});
  }
  for (const SWzdFrameButton& b : TlxPcWzdFrameButtons()) {
    const int width = b.nId == IDC_WZD_CLOSE ? 26 : b.nId == IDC_WZD_CANCEL ? 52 : 93;
    const int height = b.nId == IDC_WZD_CLOSE ? 26 : 50;
    for (const UINT id : {b.nNormal, b.nPressed, b.nDisabled, b.nHover, b.nBlink}) {
      if (id != 0) pictures.push_back({id, width, height, false});
    }
  }
  return pictures;
}

class WizardResources : public WizardTest, public ::testing::WithParamInterface<const char*> {};

TEST(WizardResourcesInventory, TheStringsAndTheFramesTemplateAreAuthored) {
  const auto rows = tlx::test::InventoryRows(TLX_INVENTORY);
  for (const UINT id : Strings()) {
    const auto row = rows.find({std::to_string(id), "string"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
  const auto frame = rows.find({"30000", "dialog"});
  ASSERT_NE(frame, rows.end());
  EXPECT_EQ(frame->second, "30000\tdialog\tcommon\twizard\t\tauthored");
  for (const Picture& p : Pictures()) {
    const auto row = rows.find({std::to_string(p.id), "IMAGE"});
    ASSERT_NE(row, rows.end()) << p.id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
}

TEST_P(WizardResources, EveryStringInBothLanguages) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  const bool japanese = std::string(GetParam()) == "1041";
  for (const UINT id : Strings()) {
    const QString text = Text(id);
    EXPECT_FALSE(text.isEmpty()) << id;
    EXPECT_FALSE(text.startsWith('[')) << id;
    bool kana = false;
    bool ascii = true;
    for (const QChar c : text) {
      kana = kana || (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
      ascii = ascii && c.unicode() < 0x80;
    }
    EXPECT_EQ(kana, japanese) << id << " " << text.toStdString();
    EXPECT_EQ(ascii, !japanese) << id << " " << text.toStdString();
  }
}

// Each single-line text within the place it is shown at, at the wizard font.
TEST_P(WizardResources, EverySingleLineTextFitsItsPlace) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  const QFontMetrics metrics(WizardFont());
  const auto width = [](UINT slot) {
    const RECT rect = TlxPcWzdTextLook(slot, 0, 0, 0)->rect;
    return rect.right - rect.left;
  };
  const struct {
    UINT id;
    int room;
  } texts[] = {
      {34113, width(IDC_WZD_SLOT_CHANNEL_LABEL)},
      {34114, width(IDC_WZD_SLOT_CHANNEL_LABEL)},
      {34115, width(IDC_WZD_SLOT_CHANNEL_LABEL)},
      {34116, width(IDC_WZD_SLOT_INPUT_WARNING)},
      // Right of the Help and second-choice images, before the next button.
      {34123, 304 - (2 + 44 + WZD_BUTTON_TEXT_GAP)},
      {34124, 744 - (498 + 44 + WZD_BUTTON_TEXT_GAP)},
  };
  for (const auto& t : texts) EXPECT_LE(metrics.horizontalAdvance(Text(t.id)), t.room) << t.id;
}

TEST_P(WizardResources, EveryPictureIsThereAndFitsItsPlace) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  for (const Picture& p : Pictures()) {
    QImage image;
    ASSERT_TRUE(tlx::mfc::LoadResourceImage(p.id, &image)) << p.id;
    if (p.exact) {
      EXPECT_EQ(image.size(), QSize(p.width, p.height)) << p.id;
    } else {
      EXPECT_LE(image.width(), p.width) << p.id;
      EXPECT_LE(image.height(), p.height) << p.id;
    }
  }
  // A button's states are one size.
  for (const SWzdFrameButton& b : TlxPcWzdFrameButtons()) {
    QImage normal;
    ASSERT_TRUE(tlx::mfc::LoadResourceImage(b.nNormal, &normal));
    for (const UINT id : {b.nPressed, b.nDisabled, b.nHover, b.nBlink}) {
      QImage state;
      if (id != 0 && tlx::mfc::LoadResourceImage(id, &state)) {
        EXPECT_EQ(state.size(), normal.size()) << id;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardResources, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

// The frame's template makes exactly the controls the frame binds: its six
// push buttons, none drawn by the template's owner.
TEST_F(WizardTest, TheFramesTemplateHasItsSixButtons) {
  QByteArray json;
  ASSERT_TRUE(tlx::mfc::LoadDialogTemplate(IDD_TLXPC_WZD_FRAME, &json));
  const QJsonObject dialog = QJsonDocument::fromJson(json).object();
  EXPECT_EQ(dialog.value("size").toArray(), QJsonArray({800, 600}));
  std::set<int> ids;
  for (const QJsonValue value : dialog.value("controls").toArray()) {
    const QJsonObject control = value.toObject();
    ids.insert(control.value("id").toInt());
    EXPECT_EQ(control.value("class").toString(), "Button");
    EXPECT_EQ(static_cast<DWORD>(control.value("style").toInt()) & BS_TYPEMASK, BS_PUSHBUTTON);
  }
  std::set<int> bound;
  for (const SWzdFrameButton& b : TlxPcWzdFrameButtons()) bound.insert(static_cast<int>(b.nId));
  EXPECT_EQ(ids, bound);
  // It makes a window with them.
  CDialog made;
  ASSERT_TRUE(made.Create(IDD_TLXPC_WZD_FRAME));
  for (const int id : bound) EXPECT_NE(made.GetDlgItem(id), nullptr) << id;
  made.DestroyWindow();
}

}  // namespace
}  // namespace wizard_test
