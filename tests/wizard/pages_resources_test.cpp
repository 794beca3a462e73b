// What the start, registration and TV-area pages take from the bundles: the
// ids are authored in the inventory, each page's template makes exactly the
// controls its page binds, every string is there in English and Japanese,
// and every picture is there at the size its place gives. Each page as it is
// drawn after it was shown, in both languages: the frame's title over it,
// its header, its picture pixel for pixel, its buttons' images, its texts
// whole in their slots and clear of the rule above the frame's buttons, its
// controls apart and inside the page, its buttons in reach of the mouse.
// The pictures go to the test output folder for review.
#include <QDir>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <set>

#include "mfc/resources.h"
#include "remote/scoped_env.h"
#include "support/inventory_rows.h"
#include "wizard/page_creators.h"
#include "wizard/page_ids.h"
#include "wizard/registration_rules.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard/wizard_rcn_find_page.h"
#include "wizard_fixture.h"
#include "support/param_names.h"

namespace wizard_test {
namespace {

// Page 08's check box.

// The controls each page's template holds.
const std::map<UINT, std::set<int>> kTemplateControls = {
    {WZD_PAGE_01, {IDC_WZD_START}},
    {WZD_PAGE_02, {}},
    {WZD_PAGE_03, {IDC_WZD_CHECK, IDC_WZD_PROGRESS, IDC_WZD_BASE_LIST}},
    {WZD_PAGE_04, {IDC_WZD_FILE_CHECKBOX}},
    {WZD_PAGE_05, {IDC_WZD_REGIST_AUTO, IDC_WZD_BASE_LIST}},
    {WZD_PAGE_06, {IDC_WZD_PREFECTURES, IDC_WZD_LOCAL_AREAS}},
    {WZD_PAGE_32, {}},
    {WZD_PAGE_33, {IDC_WZD_REGIST_FILE, IDC_WZD_ADDRESS, IDC_WZD_PORT, IDC_WZD_PASSWORD, IDC_WZD_BASE_LIST}},
    {WZD_PAGE_07, {}},
    {WZD_PAGE_08, {IDC_WZD_MANUAL_CHECKBOX}},
    {WZD_PAGE_13, {IDC_WZD_FINISH_13}},
    {WZD_PAGE_14, {}},
    {WZD_PAGE_41, {IDC_WZD_FINISH_41}},
    {WZD_PAGE_63, {}},
    {WZD_PAGE_15, {IDC_WZD_NET_TEST, IDC_WZD_NET_PROGRESS}},
    {WZD_PAGE_61, {IDC_WZD_OPEN_WLAN, IDC_WZD_BASE_LIST}},
    {WZD_PAGE_62, {IDC_WZD_RECONNECT, IDC_WZD_BASE_LIST}},
    {WZD_PAGE_09, {IDC_WZD_RESULT_LIST, IDC_WZD_START_OVER_09}},
    {WZD_PAGE_10, {IDC_WZD_TEST_10}},
    {WZD_PAGE_12, {IDC_WZD_TEST_12}},
    {WZD_PAGE_11, {IDC_WZD_RESULT_LIST, IDC_WZD_START_OVER_11}},
    {WZD_PAGE_51, {IDC_WZD_MAKER_LIST}},
    {WZD_PAGE_52, {IDC_WZD_MODEL_LIST, IDC_WZD_TEST_52}},
    {WZD_PAGE_53, {IDC_WZD_MAKER_LIST}},
    {WZD_PAGE_54, {IDC_WZD_MODEL_LIST, IDC_WZD_TEST_54}},
};

// The check boxes among the templates' buttons.
const std::set<int> kCheckBoxes = {IDC_WZD_FILE_CHECKBOX, IDC_WZD_MANUAL_CHECKBOX};

std::vector<UINT> Strings() {
  std::vector<UINT> ids = {IDS_WZD_NO_BASE_IN_REGIST_MODE, IDS_WZD_SEVERAL_IN_REGIST_MODE, IDS_WZD_HISTORY_FULL,
                           IDS_WZD_BAD_REGIST_FILE, 34125};
  for (UINT id : {34001, 34003, 34004, 34005, 34006, 34007, 34008, 34009, 34010, 34011, 34012, 34013, 34014, 34015,
                  34016, 34017, 34018, 34019, 34020, 34021, 34022, 34023, 34067, 34068, 34071, 34072, 34073, 34074,
                  34075, 34076, 34077, 34078, 34079, 34080,
                  // The remote set-up's start and the end pages.
                  34024, 34025, 34026, 34027, 34028, 34029, 34030, 34054, 34055, 34056, 34057, 34058, 34059, 34060,
                  34081, 34082, 34083, 34084, 34085, 34126, 34127, 34128,
                  // The power tests of the remotes found.
                  34037, 34038, 34039, 34040, 34041, 34049, 34050, 34051, 34052, 34053,
                  // The base station's set-up for outside access.
                  34103, 34104, 34105, 34106, 34107, 34108, 34109, 34110, 34111, 34112,
                  // The outside-access test.
                  34061, 34062, 34063, 34064, 34065, 34066,
                  // The remote search's results.
                  34031, 34032, 34033, 34034, 34035, 34036, 34042, 34043, 34044, 34045, 34046, 34047, 34048,
                  // The manual choice of the remotes.
                  34086, 34087, 34088, 34089, 34090, 34091, 34092, 34093, 34094, 34095, 34096, 34097, 34098,
                  34099, 34100, 34101, 34102}) {
    ids.push_back(id);
  }
  return ids;
}

// The pictures these pages place, at the size of their place.
const std::map<UINT, QSize> kPictures = {
    {IDB_WZD_WELCOME, {400, 120}},          {IDB_WZD_INTRODUCTION, {696, 254}},
    {IDB_WZD_REGIST_WAY, {696, 254}},       {IDB_WZD_NETWORK_CHECK, {338, 254}},
    {IDB_WZD_REGIST_AUTO, {338, 254}},      {IDB_WZD_REGIST_AUTO_FIRST, {338, 254}},
    {IDB_WZD_REGIST_FILE, {338, 254}},      {IDB_WZD_PREVIEW_BAND, {296, 30}},
    {IDB_WZD_LIST_ROW, {338, 32}},          {IDB_WZD_LIST_ROW_SELECTED, {338, 32}},
    {IDB_WZD_PROGRESS_BACK, {347, 16}},
    {31061, {338, 254}},                    {31062, {338, 254}},
};
// Each button's states, one size.
const std::vector<std::vector<UINT>> kButtonStates = {
    {31027, 31028, 31029, 36038},
    {31030, 31031, 31032, 31033, 36039},
    {31043, 31044, 31045, 31047, 31048, 31049},
    {31038, 31039, 31040, 31041, 36042},
    {31034, 31035, 31036, 31037, 36041},
};
// The result formats: one number each.
const std::vector<UINT> kResultFormats = {34033, 34045};

TEST(WizardPagesResources, TheirIdsAreAuthored) {
  const auto rows = tlx::test::InventoryRows(TLX_INVENTORY);
  for (const UINT id : Strings()) {
    const auto row = rows.find({std::to_string(id), "string"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
  for (const auto& [id, controls] : kTemplateControls) {
    const auto row = rows.find({std::to_string(id), "dialog"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
}

class WizardPagesResources : public WizardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardPagesResources, EveryStringAndPictureIsThere) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  const bool japanese = std::string(GetParam()) == "1041";
  for (const UINT id : Strings()) {
    const QString text = Text(id);
    EXPECT_FALSE(text.isEmpty()) << id;
    EXPECT_FALSE(text.startsWith('[')) << id;
    bool cjk = false;
    for (const QChar c : text) cjk = cjk || (c.unicode() >= 0x3040 && c.unicode() <= 0x9FFF);
    EXPECT_EQ(cjk, japanese) << id << " " << text.toStdString();
  }
  // Filled with up to three digits, a result format stays on one line of
  // its slot, beside the start-over button.
  const RECT resultSlot = TlxPcWzdTextLook(IDC_WZD_SLOT_FOUND_TEXT, 0, 0, 0)->rect;
  const QFontMetrics metrics(WizardFont());
  for (const UINT id : kResultFormats) {
    EXPECT_EQ(Text(id).count("%d"), 1) << id;
    EXPECT_EQ(Text(id).count('%'), 1) << id;
    const QString filled = QString(Text(id)).replace("%d", "999");
    EXPECT_LE(metrics.horizontalAdvance(filled), resultSlot.right - resultSlot.left) << id << " " << filled.toStdString();
  }
  for (const auto& [id, size] : kPictures) EXPECT_EQ(Image(id).size(), size) << id;
  for (const auto& states : kButtonStates) {
    for (const UINT id : states) EXPECT_EQ(Image(id).size(), Image(states.front()).size()) << id;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardPagesResources, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

TEST_F(WizardTest, ThePagesTemplatesHoldTheControlsTheirPagesBind) {
  for (const auto& [id, expected] : kTemplateControls) {
    QByteArray json;
    ASSERT_TRUE(tlx::mfc::LoadDialogTemplate(id, &json)) << id;
    const QJsonObject dialog = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(dialog.value("size").toArray(), QJsonArray({800, 506})) << id;
    EXPECT_TRUE(dialog.value("style").toObject().value("child").toBool()) << id;
    EXPECT_FALSE(dialog.value("style").toObject().value("visible").toBool()) << id;
    std::set<int> ids;
    for (const QJsonValue value : dialog.value("controls").toArray()) {
      const QJsonObject control = value.toObject();
      const int controlId = control.value("id").toInt();
      ids.insert(controlId);
      const DWORD style = static_cast<DWORD>(control.value("style").toInt());
      if (control.value("class").toString() == "Button") {
        EXPECT_EQ(style & BS_TYPEMASK, kCheckBoxes.count(controlId) != 0 ? BS_CHECKBOX : BS_PUSHBUTTON) << controlId;
      }
      if (control.value("class").toString() == "ListBox") {
        EXPECT_EQ(style & LBS_OWNERDRAWFIXED, LBS_OWNERDRAWFIXED) << controlId;
        EXPECT_EQ((style & WS_VISIBLE) != 0, controlId != static_cast<int>(IDC_WZD_BASE_LIST)) << controlId;
      }
    }
    EXPECT_EQ(ids, expected) << id;
  }
}

// --- The pages as they are drawn ---

struct Look {
  int page;
  UINT picture;  // 0: none
  UINT slot;     // the picture's slot
  std::vector<UINT> buttons;
  // The text slots the page fills, with their strings.
  std::vector<std::pair<UINT, UINT>> texts;
};

const std::vector<Look> kLooks = {
    {WZD_PAGE_01, IDB_WZD_WELCOME, IDC_WZD_SLOT_WELCOME_IMAGE, {IDC_WZD_START}, {{IDC_WZD_SLOT_GREETING, 34001}}},
    {WZD_PAGE_02, IDB_WZD_INTRODUCTION, IDC_WZD_SLOT_WIDE_IMAGE, {}, {{IDC_WZD_SLOT_TEXT, 34006}}},
    {WZD_PAGE_03, IDB_WZD_NETWORK_CHECK, IDC_WZD_SLOT_RIGHT_IMAGE, {IDC_WZD_CHECK},
     {{IDC_WZD_SLOT_TEXT, 34008}, {IDC_WZD_SLOT_LEFT_TEXT, 34009}, {IDC_WZD_SLOT_DONE_TEXT, 34010}}},
    {WZD_PAGE_04, IDB_WZD_REGIST_WAY, IDC_WZD_SLOT_WIDE_IMAGE, {IDC_WZD_FILE_CHECKBOX},
     {{IDC_WZD_SLOT_TEXT, 34014}, {IDC_WZD_SLOT_BOTTOM_TEXT, 34125}}},
    {WZD_PAGE_05, IDB_WZD_REGIST_AUTO, IDC_WZD_SLOT_LEFT_IMAGE, {IDC_WZD_REGIST_AUTO}, {{IDC_WZD_SLOT_TEXT, 34017}}},
    {WZD_PAGE_06, 0, 0, {}, {{IDC_WZD_SLOT_TEXT, 34021}, {IDC_WZD_SLOT_LEFT_LIST_LABEL, 34022},
                             {IDC_WZD_SLOT_RIGHT_LIST_LABEL, 34023}}},
    {WZD_PAGE_32, IDB_WZD_REGIST_FILE, IDC_WZD_SLOT_RIGHT_IMAGE, {}, {{IDC_WZD_SLOT_TEXT, 34072}, {IDC_WZD_SLOT_LEFT_TEXT, 34073}}},
    {WZD_PAGE_33, IDB_WZD_PREVIEW_BAND, IDC_WZD_SLOT_PREVIEW_BAND, {IDC_WZD_REGIST_FILE},
     {{IDC_WZD_SLOT_TEXT, 34075}, {IDC_WZD_SLOT_ADDRESS_LABEL, 34076}, {IDC_WZD_SLOT_PORT_LABEL, 34077},
      {IDC_WZD_SLOT_PASSWORD_LABEL, 34078}}},
    // The remote set-up, the network and the end pages; the preview band,
    // under the channel label there, is page 33's.
    {WZD_PAGE_07, 31059, IDC_WZD_SLOT_LEFT_IMAGE, {},
     {{IDC_WZD_SLOT_TEXT, 34025}, {IDC_WZD_SLOT_FOOT_TEXT, 34026}, {IDC_WZD_SLOT_FOOT_TEXT, 34027}}},
    {WZD_PAGE_08, 31060, IDC_WZD_SLOT_LEFT_IMAGE, {IDC_WZD_MANUAL_CHECKBOX}, {{IDC_WZD_SLOT_TEXT, 34029}}},
    {WZD_PAGE_09, 31061, IDC_WZD_SLOT_LEFT_IMAGE, {IDC_WZD_START_OVER_09},
     {{IDC_WZD_SLOT_TEXT, 34032}, {IDC_WZD_SLOT_FOUND_TEXT, 34033}, {IDC_WZD_SLOT_NOTHING_TEXT, 34034}}},
    {WZD_PAGE_10, 0, 0, {IDC_WZD_TEST_10},
     {{IDC_WZD_SLOT_TEXT, 34038}, {IDC_WZD_SLOT_LEFT_TEXT, 34039}}},
    {WZD_PAGE_11, 31062, IDC_WZD_SLOT_LEFT_IMAGE, {IDC_WZD_START_OVER_11},
     {{IDC_WZD_SLOT_TEXT, 34044}, {IDC_WZD_SLOT_FOUND_TEXT, 34045}, {IDC_WZD_SLOT_NOTHING_TEXT, 34046},
      {IDC_WZD_SLOT_FOOT_TEXT, 34047}}},
    {WZD_PAGE_12, 0, 0, {IDC_WZD_TEST_12},
     {{IDC_WZD_SLOT_TEXT, 34050}, {IDC_WZD_SLOT_LEFT_TEXT, 34051}}},
    {WZD_PAGE_13, 31063, IDC_WZD_SLOT_LEFT_IMAGE, {IDC_WZD_FINISH_13}, {{IDC_WZD_SLOT_TEXT, 34055}}},
    {WZD_PAGE_14, 0, 0, {},
     {{IDC_WZD_SLOT_TEXT, 34059}, {IDC_WZD_SLOT_LEFT_TEXT, 34060}}},
    {WZD_PAGE_15, 0, 0, {IDC_WZD_NET_TEST},
     {{IDC_WZD_SLOT_TEXT, 34062}, {IDC_WZD_SLOT_LEFT_TEXT, 34063}, {IDC_WZD_SLOT_DONE_TEXT, 34064}}},
    {WZD_PAGE_41, 0, 0, {IDC_WZD_FINISH_41},
     {{IDC_WZD_SLOT_TEXT, 34082}, {IDC_WZD_SLOT_LEFT_TEXT, 34083}}},
    {WZD_PAGE_51, 0, 0, {}, {{IDC_WZD_SLOT_TEXT, 34087}, {IDC_WZD_SLOT_LIST_LABEL, 34088}}},
    {WZD_PAGE_52, 0, 0, {IDC_WZD_TEST_52},
     {{IDC_WZD_SLOT_TEXT, 34090}, {IDC_WZD_SLOT_LIST_LABEL, 34091}}},
    {WZD_PAGE_53, 0, 0, {},
     {{IDC_WZD_SLOT_TEXT, 34095}, {IDC_WZD_SLOT_LIST_LABEL, 34096}, {IDC_WZD_SLOT_FOOT_TEXT, 34097}}},
    {WZD_PAGE_54, 0, 0, {IDC_WZD_TEST_54},
     {{IDC_WZD_SLOT_TEXT, 34099}, {IDC_WZD_SLOT_LIST_LABEL, 34100}}},
    {WZD_PAGE_61, 31066, IDC_WZD_SLOT_RIGHT_IMAGE, {IDC_WZD_OPEN_WLAN},
     {{IDC_WZD_SLOT_TEXT, 34104}, {IDC_WZD_SLOT_LEFT_TEXT, 34105}, {IDC_WZD_SLOT_FOOT_TEXT, 34106}}},
    {WZD_PAGE_62, 31067, IDC_WZD_SLOT_LEFT_IMAGE, {IDC_WZD_RECONNECT}, {{IDC_WZD_SLOT_TEXT, 34110}}},
    {WZD_PAGE_63, 31097, IDC_WZD_SLOT_RIGHT_IMAGE, {}, {{IDC_WZD_SLOT_TEXT, 34127}, {IDC_WZD_SLOT_LEFT_TEXT, 34128}}},
};

// The rule above the frame's buttons, in the page's coordinates, and the
// room every text keeps above it.
constexpr int kRuleTop = WZD_RULE_AT[1].y - WZD_PAGE_AT.y;
constexpr int kRuleMargin = 8;

class WizardPagesLook : public WizardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WizardPagesLook, EveryPageShowsItsPartsWholeAndApart) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  // The region's TV tables, as the player loads them at start, for page 06.
  ASSERT_TRUE(wizard_->pGetDataMng()->bReadAllChData());
  // Pages 09 and 11 say that the player is not connected.
  boxes_->Answer(IDOK);
  boxes_->Answer(IDOK);
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.page);
    std::unique_ptr<CTlxPcWzdAbsPageDlg> page = TlxPcWzdCreatePage(*TlxPcWzdFindPageRow(look.page));
    CTlxPcWzdFrameDlg frame(main_.get());
    RunFrame(frame, {page.get()}, [&](CTlxPcWzdFrameDlg& f) {
      const QImage shot = Grab(f);
      EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/wizard_page_%1_%2.png").arg(look.page).arg(GetParam())));
      const POINT origin = WZD_PAGE_AT;
      EXPECT_EQ(Differing(shot, Image(IDB_WZD_TITLE), WZD_TITLE_AT), 0) << "the frame's title";
      if (look.page != WZD_PAGE_01) {
        const QRect title(22, 21 + 3, 478, 22);
        EXPECT_GT(Pixels(shot, title.translated(origin.x, origin.y), 0xFFFFFF), 20) << "the title text";
        const UINT step = TlxPcWzdStepImage(TlxPcWzdFindPageRow(look.page)->nStep);
        EXPECT_EQ(Differing(shot, Image(step), POINT{WZD_STEP_IMAGE.left, origin.y + WZD_STEP_IMAGE.top}), 0)
            << "the step of page " << look.page;
      }
      if (look.picture != 0) {
        const RECT slot = *TlxPcWzdImageSlot(look.slot);
        const QImage picture = Image(look.picture);
        const POINT at{origin.x + (slot.left + slot.right - picture.width()) / 2,
                       origin.y + (slot.top + slot.bottom - picture.height()) / 2};
        // Where a text slot lies over the picture (the greeting over the
        // welcome picture's empty bottom), the text is drawn over it.
        std::vector<QRect> underText;
        const QRect placed(at.x - origin.x, at.y - origin.y, picture.width(), picture.height());
        for (const auto& [textSlot, string] : look.texts) {
          const RECT r = TlxPcWzdTextLook(textSlot, 0, 0, 0)->rect;
          const QRect text = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).intersected(placed);
          if (!text.isEmpty()) underText.push_back(text.translated(-placed.topLeft()));
        }
        EXPECT_EQ(Differing(shot, picture, at, underText), 0) << "the picture of page " << look.page;
      }
      // Controls apart from each other and inside the page.
      std::vector<std::pair<int, QRect>> controls;
      const QRect pageRect(0, 0, WZD_PAGE_SIZE.cx, WZD_PAGE_SIZE.cy);
      for (int id = 35006; id <= 35061; ++id) {
        CWnd* control = page->GetDlgItem(id);
        if (control == nullptr || !control->IsWindowVisible()) continue;
        CRect rect;
        control->GetWindowRect(&rect);
        page->ScreenToClient(&rect);
        const QRect place(rect.left, rect.top, rect.Width(), rect.Height());
        // The controls and the pictures; the text slots are checked by
        // their texts below.
        if (id > 35035 && (id < 35037 || id > 35041)) continue;
        EXPECT_TRUE(pageRect.contains(place)) << id;
        controls.emplace_back(id, place);
      }
      for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
          EXPECT_FALSE(controls[i].second.intersects(controls[j].second))
              << controls[i].first << " and " << controls[j].first;
        }
      }
      for (const UINT id : look.buttons) {
        CWnd* button = page->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->IsWindowVisible()) << id;
        // The mouse at its middle reaches it, whatever text or picture lies
        // over it.
        QWidget* widget = button->GetWidget();
        QWidget* top = widget->window();
        QWidget* hit = top->childAt(widget->mapTo(top, widget->rect().center()));
        EXPECT_TRUE(hit == widget || widget->isAncestorOf(hit)) << id << " is covered";
      }
      // Each text whole in its slot, wrapped where the slot has room for
      // more lines.
      const QFontMetrics metrics(WizardFont());
      // The left text and the list's label begin right under the
      // explanation's slot.
      const bool textBelow = std::any_of(look.texts.begin(), look.texts.end(), [](const auto& text) {
        return text.first == IDC_WZD_SLOT_LEFT_TEXT || text.first == IDC_WZD_SLOT_LIST_LABEL;
      });
      for (const auto& [slot, string] : look.texts) {
        const RECT r = TlxPcWzdTextLook(slot, 0, 0, 0)->rect;
        const QRect room(0, 0, r.right - r.left, r.bottom - r.top);
        const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, Text(string));
        EXPECT_LE(needed.width(), room.width()) << string;
        EXPECT_LE(needed.height(), room.height()) << string;
        EXPECT_LE(r.top + needed.height(), kRuleTop - kRuleMargin) << string << " runs into the rule";
        // Over such a text, the explanation ends a line above it rather
        // than running on into it.
        if (slot == IDC_WZD_SLOT_TEXT && textBelow) {
          EXPECT_LE(needed.height(), 3 * metrics.lineSpacing()) << string << " runs into the text below";
        }
      }
      f.bFinishWizard();
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, WizardPagesLook, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace wizard_test
