// The connect dialog as it is drawn, in English and Japanese, with three
// history rows of both model families: the row backgrounds, each row's
// family icon and property mark, the nicknames, the separator and the
// wizard button with its text; and the resources of the connect,
// properties and wait dialogs as the build makes them. The pictures go to
// the test output folder for review.
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

#include "mfc/controls.h"
#include "mfc/resources.h"
#include "remote/scoped_env.h"
#include "support/inventory_rows.h"
#include "wizard/connect_dialog.h"
#include "wizard/wizard_ids.h"
#include "wizard_dialogs.h"
#include "wizard_fixture.h"
#include "support/param_names.h"

namespace wizard_test {
namespace {

constexpr QRgb kMagenta = 0xFF00FF;

QImage Argb(UINT id) {
  QImage image;
  EXPECT_TRUE(tlx::mfc::LoadResourceImage(id, &image)) << id;
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixels of the picture, drawn at `at` of the shot, that the shot does
// not show: its transparent and magenta pixels (which let what is beneath
// show) and the `skip` rectangles are not looked at.
int Unmatched(const QImage& shot, const QImage& picture, QPoint at, const std::vector<QRect>& skip = {}) {
  int differing = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb pixel = picture.pixel(x, y);
      if (qAlpha(pixel) < 255 || (pixel & 0xFFFFFF) == kMagenta) continue;
      if (std::any_of(skip.begin(), skip.end(), [&](const QRect& r) { return r.contains(x, y); })) continue;
      differing += (shot.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) != (pixel & 0xFFFFFF);
    }
  }
  return differing;
}

// The COLORREF (0x00BBGGRR) as a pixel value (0xRRGGBB).
QRgb Pixel(COLORREF colour) { return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF) & 0xFFFFFF; }

// The UI face at `points` points, bold, as the list and the button draw.
QFont UiFont(int points) {
  QFont font(Text(IDS_WZD_FONT_FACE));
  font.setPixelSize(points * 96 / 72);
  font.setBold(true);
  return font;
}

class ConnectLook : public WizardTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    ClearStoredState(setUp_);
  }
};

TEST_P(ConnectLook, ThreeRowsOfBothFamilies) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"},
                      {u"B", u"192.0.2.2", u"5021", u"HX-Z11", u"Bedroom"},
                      {u"C", u"192.0.2.3", u"5021", u"HX-KT20", u"Study"}});
  const RECT anchor{100, 700, 200, 740};
  ASSERT_TRUE(wizard_->bShowConnectDialog(5, &anchor));
  auto* dialog = dynamic_cast<CTlxPcPnlConnectDlg*>(wizard_->pGetConnectDlgHWnd());
  ASSERT_NE(dialog, nullptr);
  dialog->pGetList()->SetCurSel(1);  // drawn as the row under the pointer
  const QImage shot = Grab(*dialog);
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/connect_dialog_%1.png").arg(GetParam())));
  ASSERT_EQ(shot.size(), QSize(289, 36 + 96));

  struct Row {
    UINT background;
    QRgb text;
    std::vector<UINT> icons;  // normal, selected, hover of the family
    const char* nickname;
  };
  const Row rows[] = {
      {11085, Pixel(0x232323), {11024, 11025, 11026}, "Living room"},
      {11086, Pixel(0x726600), {11021, 11022, 11023}, "Bedroom"},
      {11085, Pixel(0x232323), {11024, 11025, 11026}, "Study"},
  };
  const QRect textColumn(33, 0, 224, 32);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const Row& row = rows[n];
    const QPoint at(0, 32 * n);
    // The background where neither icon, text nor mark is drawn: the text
    // column's top and bottom lines.
    EXPECT_EQ(Unmatched(shot, Argb(row.background), at, {QRect(0, 0, 33, 32), QRect(33, 2, 224, 28),
                                                          QRect(257, 0, 32, 32)}),
              0);
    // The family's icon: the one of the row's state matches where it is
    // opaque. A selection the program makes shows as the row under the
    // pointer does.
    const int selectedIcon = n == 1 ? 2 : 0;
    EXPECT_EQ(Unmatched(shot, Argb(row.icons[static_cast<size_t>(selectedIcon)]), at), 0) << "the family icon";
    // A property mark at 257.
    int bestMark = 1 << 20;
    for (UINT mark : {11017, 11018, 11019, 11087, 11088}) {
      bestMark = std::min(bestMark, Unmatched(shot, Argb(mark), at + QPoint(257, 0)));
    }
    EXPECT_EQ(bestMark, 0) << "the property mark";
    EXPECT_GT(Pixels(shot, textColumn.translated(at), row.text), 5) << "the nickname";
    EXPECT_LE(QFontMetrics(UiFont(9)).horizontalAdvance(row.nickname), textColumn.width());
  }
  // The separator and the wizard button with its text.
  EXPECT_EQ(Unmatched(shot, Argb(11437), QPoint(0, 96)), 0) << "the separator";
  const QRect buttonText(33, 0, 256, 32);
  EXPECT_EQ(Unmatched(shot, Argb(11007), QPoint(0, 100), {buttonText}), 0) << "the wizard button";
  EXPECT_GT(Pixels(shot, buttonText.translated(0, 100), Pixel(0x232323)), 5) << "the wizard button's text";
  EXPECT_LE(QFontMetrics(UiFont(9)).horizontalAdvance(Text(IDS_WZD_WIZARD_BUTTON)), buttonText.width());
}

INSTANTIATE_TEST_SUITE_P(Languages, ConnectLook, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

// --- Resources ---

const UINT kStrings[] = {IDS_WZD_WIZARD_BUTTON, IDS_WZD_NO_WEB_SETTINGS, IDS_WZD_WEB_NOT_OPENED,
                         IDS_WZD_FORGET_QUESTION, IDS_WZD_BASE_FOUND,   IDS_WZD_BASE_NOT_FOUND,
                         IDS_WZD_BASE_NICKNAME,  IDS_WZD_WAIT_TEXT,      IDS_WZD_SETTINGS_NOT_STORED,
                         IDS_WZD_ONE_FILE};

TEST(ConnectResourcesInventory, TheStringsAndTemplatesAreAuthored) {
  const auto rows = tlx::test::InventoryRows(TLX_INVENTORY);
  for (const UINT id : kStrings) {
    const auto row = rows.find({std::to_string(id), "string"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
  for (const char* id : {"11430", "11386", "20840"}) {
    const auto row = rows.find({id, "dialog"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
}

class ConnectResources : public WizardTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ConnectResources, EveryStringInItsLanguageAndEachLineFits) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  const bool japanese = std::string(GetParam()) == "1041";
  for (const UINT id : kStrings) {
    const QString text = Text(id);
    EXPECT_FALSE(text.isEmpty() || text.startsWith('[')) << id;
    bool kana = false;
    for (const QChar c : text) {
      kana = kana || (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
    }
    EXPECT_EQ(kana, japanese) << id << " " << text.toStdString();
  }
  // The messages the panel shows too say nothing of a dialog of their own.
  for (const UINT id : {IDS_WZD_SETTINGS_NOT_STORED, IDS_WZD_ONE_FILE}) {
    EXPECT_FALSE(Text(id).contains("dialog", Qt::CaseInsensitive) || Text(id).contains("drop", Qt::CaseInsensitive))
        << id;
  }
  // The single-line texts in the template font (the UI face at 9 points).
  QFont font(Text(IDS_WZD_FONT_FACE));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  EXPECT_LE(metrics.horizontalAdvance(Text(IDS_WZD_BASE_FOUND)), 240);
  EXPECT_LE(metrics.horizontalAdvance(Text(IDS_WZD_BASE_NOT_FOUND)), 240);
  EXPECT_LE(metrics.horizontalAdvance(Text(IDS_WZD_WAIT_TEXT)), 328);
  EXPECT_LE(metrics.horizontalAdvance(Text(IDS_WZD_BASE_NICKNAME) + " 1000"), 224);
}

TEST_P(ConnectResources, TheTemplatesLoadWithTheirControls) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  // The properties dialog: the controls it binds, the hidden list as the
  // common list expects it, its own caption in each language.
  QByteArray json;
  ASSERT_TRUE(tlx::mfc::LoadDialogTemplate(IDD_TLXPC_PROPERTY_DLG, &json));
  const QJsonObject properties = QJsonDocument::fromJson(json).object();
  std::set<int> ids;
  for (const QJsonValue value : properties.value("controls").toArray()) {
    const QJsonObject control = value.toObject();
    ids.insert(control.value("id").toInt());
    if (control.value("class").toString() == "Button") {
      EXPECT_NE(static_cast<DWORD>(control.value("style").toInt()) & BS_TYPEMASK, BS_OWNERDRAW);
    }
    // Every label's text fits its place.
    if (control.value("class").toString() == "Static" && control.contains("text")) {
      QFont font(Text(IDS_WZD_FONT_FACE));
      font.setPixelSize(12);
      EXPECT_LE(QFontMetrics(font).horizontalAdvance(control.value("text").toString()),
                control.value("rect").toArray().at(2).toInt());
    }
  }
  for (const UINT id : {IDC_PROPERTY_NICKNAME, IDC_PROPERTY_ADDRESS_EDIT, IDC_PROPERTY_PORT_EDIT, IDC_PROPERTY_STATUS,
                        IDC_PROPERTY_WEB, IDC_PROPERTY_FORGET, IDC_PROPERTY_ADDRESS_TEXT, IDC_PROPERTY_PORT_TEXT,
                        IDC_WZD_BASELIST, UINT(IDOK), UINT(IDCANCEL)}) {
    EXPECT_EQ(ids.count(static_cast<int>(id)), 1u) << id;
  }
  const bool japanese = std::string(GetParam()) == "1041";
  EXPECT_EQ(properties.value("caption").toString().contains(QChar(0x30D9)), japanese);  // ベ
  ASSERT_TRUE(tlx::mfc::LoadDialogTemplate(IDD_TLXPC_WAIT_DLG, &json));

  // The connect dialog: exactly the controls it binds.
  ASSERT_TRUE(tlx::mfc::LoadDialogTemplate(IDD_TLXPC_CONNECT_DLG, &json));
  const QJsonObject connect = QJsonDocument::fromJson(json).object();
  EXPECT_EQ(connect.value("size").toArray().at(0).toInt(), 289);
  std::set<int> connectIds;
  for (const QJsonValue value : connect.value("controls").toArray()) {
    const QJsonObject control = value.toObject();
    connectIds.insert(control.value("id").toInt());
    const DWORD style = static_cast<DWORD>(control.value("style").toInt());
    // The list as the common list expects it; the image+text buttons drawn
    // by their owner from creation on, the hidden OK and Cancel plain.
    const int id = control.value("id").toInt();
    if (control.value("class").toString() == "ListBox") {
      EXPECT_EQ(style & (LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT), LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT);
    } else if (id == IDOK || id == IDCANCEL) {
      EXPECT_NE(style & BS_TYPEMASK, BS_OWNERDRAW) << id;
    } else {
      EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW) << id;
    }
  }
  EXPECT_EQ(connectIds, (std::set<int>{static_cast<int>(IDC_WZD_BASELIST), static_cast<int>(IDC_CONNDLG_SEPARATOR),
                                       static_cast<int>(IDC_CONNDLG_WIZARD), IDOK, IDCANCEL}));
}

TEST_P(ConnectResources, EveryPictureIsThereAtItsSize) {
  const ScopedEnv language("TLX_UI_LANGUAGE", GetParam());
  struct Picture {
    std::vector<UINT> ids;  // the states of one place, one size
    QSize size;
  };
  const Picture pictures[] = {
      {{11007, 11006, 11008}, QSize(289, 32)},
      {{11085, 11084, 11086}, QSize(289, 32)},
      {{11437}, QSize(289, 4)},
      {{11021, 11022, 11023, 11024, 11025, 11026}, QSize(32, 32)},
      {{11017, 11018, 11019, 11087, 11088}, QSize(32, 32)},
  };
  for (const Picture& p : pictures) {
    for (const UINT id : p.ids) {
      QImage image;
      ASSERT_TRUE(tlx::mfc::LoadResourceImage(id, &image)) << id;
      EXPECT_EQ(image.size(), p.size) << id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ConnectResources, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace wizard_test
