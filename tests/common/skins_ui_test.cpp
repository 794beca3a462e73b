// The library's own images and icons as its built-in bundle brings them into
// the resource chain, and a gallery of the controls drawn with them, grabbed
// offscreen and written as a PNG for review.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QTest>
#include <QWidget>
#include <map>
#include <memory>
#include <stdlib.h>
#include <string>
#include <utility>
#include <vector>

#include "common/tlx_pc_cmn_img_bitmap.h"
#include "common/tlx_pc_cmn_img_list_box.h"
#include "common/tlx_pc_cmn_img_progress_ctrl.h"
#include "common/tlx_pc_cmn_img_slider_ctrl.h"
#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "open_dialog.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/fixture_module.h"
#include "support/gui_app.h"
#include "support/picture_compare.h"
#include "support/param_names.h"

namespace {

// The library's images, by id ranges, and which of them come in English and
// Japanese; its group icons.
constexpr std::pair<UINT, UINT> kImages[] = {
    {10500, 10507}, {11006, 11013}, {11027, 11049}, {11051, 11058}, {11063, 11075}, {11080, 11086}, {11301, 11310},
    {11312, 11317}, {11320, 11322}, {11345, 11347}, {11394, 11406}, {11408, 11409}, {11420, 11420}, {11435, 11435},
    {11437, 11437}, {19118, 19118}, {31000, 31097}, {34130, 34131}, {36032, 36042}};
constexpr std::pair<UINT, UINT> kInLanguages[] = {{31000, 31097}, {34130, 34131}, {36032, 36042}};
constexpr UINT kIcons[] = {10508, 11017, 11018, 11019, 11021, 11022, 11023, 11024, 11025, 11026, 11087, 11088};
constexpr LANGID kLanguages[] = {1033, 1041};

bool InLanguages(UINT id) {
  for (const auto& [first, last] : kInLanguages) {
    if (id >= first && id <= last) return true;
  }
  return false;
}

// Sets the UI language for a while.
class UiLanguage {
 public:
  explicit UiLanguage(LANGID id) { setenv("TLX_UI_LANGUAGE", std::to_string(id).c_str(), 1); }
  ~UiLanguage() { unsetenv("TLX_UI_LANGUAGE"); }
};

// A picture's bytes as the resource chain gives them in the UI language;
// empty when no module has it.
QByteArray ChainBytes(UINT id, LPCSTR type) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(id), type);
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(id), type);
  if (resource == nullptr) return QByteArray();
  return QByteArray(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                    static_cast<qsizetype>(SizeofResource(module, resource)));
}

QImage ChainImage(UINT id, LPCSTR type = "IMAGE") { return QImage::fromData(ChainBytes(id, type)); }

// What the skin renderer drew: its manifest's rows by type, id and language
// ("" for a neutral picture), and the folder it drew into.
struct Drawn {
  QString type;
  UINT id;
  QString language;
  QJsonObject row;
};

std::vector<Drawn> Manifest() {
  QFile file(TLX_SKIN_MANIFEST);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Drawn> drawn;
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
    const QJsonObject row = value.toObject();
    drawn.push_back({row["type"].toString(), static_cast<UINT>(row["id"].toInt()), row["language"].toString(), row});
  }
  return drawn;
}

QByteArray DrawnBytes(const Drawn& d) {
  QString folder = TLX_SKIN_MANIFEST;
  folder.chop(5);  // ".json"
  QFile file(folder + "/" + d.type + "/" + (d.language.isEmpty() ? QString() : d.language + "/") +
             QString::number(d.id) + ".png");
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int KeyPixels(const QImage& image) {
  int keys = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) keys += (image.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
  }
  return keys;
}

// Every image and icon of the library is in its bundle, each image of the
// three ranges in English and in Japanese: found through the chain in the UI
// language, the picture the renderer drew for that language, at its size, not
// a stand-in, and with the key colour only where a control copies it with a
// transparent colour.
TEST(CommonSkins, EveryPictureOfTheLibraryIsInItsBundleInEachOfItsLanguages) {
  std::map<std::tuple<QString, UINT, QString>, Drawn> drawn;
  for (const Drawn& d : Manifest()) drawn[{d.type, d.id, d.language}] = d;
  std::vector<std::pair<QString, UINT>> expected;
  for (const auto& [first, last] : kImages) {
    for (UINT id = first; id <= last; ++id) expected.emplace_back("IMAGE", id);
  }
  for (const UINT id : kIcons) expected.emplace_back("ICON", id);
  size_t checked = 0;
  for (const auto& [type, id] : expected) {
    const std::vector<QString> languages =
        InLanguages(id) ? std::vector<QString>{"1033", "1041"} : std::vector<QString>{QString()};
    for (const QString& language : languages) {
      SCOPED_TRACE(type.toStdString() + " " + std::to_string(id) + " " + language.toStdString());
      const auto row = drawn.find({type, id, language});
      ASSERT_NE(row, drawn.end()) << "not drawn";
      UiLanguage ui(language.isEmpty() ? 1033 : language.toUShort());
      const QByteArray bytes = ChainBytes(id, type == "ICON" ? RT_ICON : "IMAGE");
      ASSERT_FALSE(bytes.isEmpty()) << "not in the chain";
      EXPECT_EQ(DrawnBytes(row->second), bytes);
      const QImage image = QImage::fromData(bytes);
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(QSize(row->second.row["width"].toInt(), row->second.row["height"].toInt()), image.size());
      EXPECT_TRUE(image.text("Title").isEmpty()) << "a stand-in";
      if (type == "ICON") {
        EXPECT_TRUE(image.hasAlphaChannel());
      } else if (row->second.row["blit"].toString() == "opaque") {
        EXPECT_EQ(0, KeyPixels(image));
      }
      ++checked;
    }
  }
  EXPECT_EQ(drawn.size(), checked) << "the tables draw pictures the library does not carry";
}

// The inventory lists each picture as the skin tables draw it: the library
// whose window places it (none for a picture no window places), its size,
// authored.
TEST(CommonSkins, TheInventoryListsEachPictureAsDrawn) {
  std::map<std::pair<QString, UINT>, QStringList> inventory;  // type, id -> module, user, size, state
  QFile file(TLX_INVENTORY);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  while (!file.atEnd()) {
    const QStringList columns = QString::fromUtf8(file.readLine()).chopped(1).split(u'\t');
    if (columns.size() == 6 && !columns[0].startsWith(u'#')) {
      inventory[{columns[1], columns[0].toUInt()}] = columns.mid(2);
    }
  }
  for (const Drawn& d : Manifest()) {
    SCOPED_TRACE(d.type.toStdString() + " " + std::to_string(d.id));
    const auto row = inventory.find({d.type, d.id});
    ASSERT_NE(row, inventory.end());
    const QString window = d.row["window"].toString();
    EXPECT_EQ(QStringList({"common", window.section(u':', 0, 0),
                           QString("%1x%2").arg(d.row["width"].toInt()).arg(d.row["height"].toInt()), "authored"}),
              row->second);
  }
}

// Where a picture of the three ranges carries text, the English and the
// Japanese picture differ; the back and next buttons are such pictures.
TEST(CommonSkins, TheEnglishAndJapanesePicturesDifferWhereTheyCarryText) {
  int withText = 0;
  for (const Drawn& d : Manifest()) {
    if (d.language != "1033" || d.row["text"].toString() != "language") continue;
    SCOPED_TRACE(d.id);
    QByteArray english, japanese;
    {
      UiLanguage ui(1033);
      english = ChainBytes(d.id, "IMAGE");
    }
    {
      UiLanguage ui(1041);
      japanese = ChainBytes(d.id, "IMAGE");
    }
    EXPECT_FALSE(english.isEmpty());
    EXPECT_NE(english, japanese);
    ++withText;
  }
  EXPECT_GE(withText, 10);
}

// The frame border's corner, with no other bundle in the chain, loads as the
// image an image control takes and as the bitmap the window layer takes, at
// 4 x 4 both ways.
TEST(CommonSkins, TheFrameCornerLoadsAsAnImageAndAsABitmap) {
  ASSERT_EQ(nullptr, AfxGetResourceHandle());
  tlx::resources::InstallWindowResources();
  CImgBitmap image;
  ASSERT_TRUE(image.LoadBitmapW(10503u));
  BITMAP size{};
  ASSERT_NE(0, image.GetBitmap(&size));
  EXPECT_EQ(4, size.bmWidth);
  EXPECT_EQ(4, size.bmHeight);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(10503));
  ASSERT_NE(0, bitmap.GetBitmap(&size));
  EXPECT_EQ(4, size.bmWidth);
  EXPECT_EQ(4, size.bmHeight);
  EXPECT_EQ(ChainImage(10503).convertToFormat(QImage::Format_RGB32),
            bitmap.image().convertToFormat(QImage::Format_RGB32));
  tlx::mfc::SetResourceSource(nullptr);
}

// The gallery: the connect dialog's list of base stations, its separator and
// wizard button, the control bar's volume slider on the bar's background and
// the wizard's progress bar, drawn by the library's controls with the
// library's pictures.
constexpr UINT kGallery = 340;
constexpr UINT kWizardText = 19117;
constexpr int kList = 21, kSeparator = 22, kWizard = 23, kSlider = 24, kProgress = 25;
constexpr int kRowHeight = 32, kTextX = 33, kTextWidth = 224, kMarkX = 257;
constexpr COLORREF kNormalText = 0x232323, kSelectedText = 0xFBE741, kHoverText = 0x726600;
// The control bar's strip across the dialog, and the slider on it as the bar
// places it (16 pixels down), 30 steps of 6 pixels, at 15.
constexpr int kBarTop = 196, kSliderX = 100, kSliderPosition = 15, kPixelsPerStep = 6;
constexpr int kProgressWidth = 347;

class GalleryDialog : public CDialog {
 public:
  GalleryDialog() : CDialog(kGallery) {}
  CTlxPcCmnImgListBox m_list;
  CTlxPcCmnImgTxtBtn m_separator, m_wizard;
  CTlxPcCmnImgSliderCtrl m_slider;
  CTlxPcCmnImgProgressCtrl m_progress;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kList, m_list);
    DDX_Control(dx, kSeparator, m_separator);
    DDX_Control(dx, kWizard, m_wizard);
    DDX_Control(dx, kSlider, m_slider);
    DDX_Control(dx, kProgress, m_progress);
  }
  // The dialog's own face, with the control bar's background stretched
  // across its strip, as the bar paints it.
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(0xF0, 0xF0, 0xF0));
    CImgBitmap bar;
    BITMAP size{};
    if (bar.LoadBitmapW(11029u) && bar.GetBitmap(&size) != 0) {
      CDC memory;
      memory.CreateCompatibleDC(dc);
      CBitmap* old = memory.SelectObject(bar.GetBitmap());
      dc->StretchBlt(0, kBarTop, client.Width(), size.bmHeight, &memory, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
      memory.SelectObject(old);
    }
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GalleryDialog, CDialog)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

QByteArray GalleryTemplate() {
  const auto style = [](DWORD bits) { return QByteArray::number(static_cast<qulonglong>(bits | WS_VISIBLE)); };
  return "{\"id\": 340, \"caption\": \"Gallery\", \"size\": [379, 290],"
         " \"font\": {\"face\": \"IPAexGothic\", \"size\": 12, \"weight\": 400}, \"controls\": ["
         "{\"id\": 21, \"class\": \"ListBox\", \"rect\": [16, 16, 289, 128], \"style\": " +
         style(LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT) +
         "}, {\"id\": 22, \"class\": \"Button\", \"text\": \"\", \"rect\": [16, 144, 289, 4], \"style\": " +
         style(BS_OWNERDRAW) +
         "}, {\"id\": 23, \"class\": \"Button\", \"text\": \"\", \"rect\": [16, 148, 289, 32], \"style\": " +
         style(WS_TABSTOP | BS_OWNERDRAW) +
         "}, {\"id\": 24, \"class\": \"msctls_trackbar32\", \"rect\": [0, 0, 180, 10], \"style\": " + style(0) +
         "}, {\"id\": 25, \"class\": \"msctls_progress32\", \"rect\": [16, 254, 347, 16], \"style\": " + style(0) +
         "}]}";
}

using tlx::test::PixelsNear;

QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class Gallery : public ::testing::TestWithParam<LANGID> {
 protected:
  void SetUp() override {
    mfc_test::EnsureApp();
    ui_ = std::make_unique<UiLanguage>(GetParam());
    tlx::resources::ModuleBuilder builder;
    builder.Resource("dialogs", kGallery, GalleryTemplate());
    builder.String(20950, "IPAexGothic");
    builder.String(20951, "IPAexGothic");
    builder.String(19115, "Volume", 1033);
    builder.String(19115, "音量", 1041);
    builder.String(19116, "Properties", 1033);
    builder.String(19116, "プロパティ", 1041);
    builder.String(kWizardText, "Connection Wizard", 1033);
    builder.String(kWizardText, "接続ウィザード", 1041);
    fixtures_ = std::make_unique<mfc_test::FixtureModule>(builder);
    ASSERT_TRUE(OpenDialog(dlg_, kGallery));
  }
  void TearDown() override {
    dlg_.DestroyWindow();
    fixtures_.reset();
    ui_.reset();
  }

  std::unique_ptr<UiLanguage> ui_;
  std::unique_ptr<mfc_test::FixtureModule> fixtures_;
  GalleryDialog dlg_;
};

TEST_P(Gallery, TheControlsShowTheLibrarysPictures) {
  const bool japanese = GetParam() == 1041;
  // The list, separator and wizard button as the connect dialog sets them up.
  CTlxPcCmnImgListBox& list = dlg_.m_list;
  list.BuildBackItem(11085, 11084, 11086);
  list.BuildTextColor(kNormalText, kSelectedText, kHoverText, kTextX, kTextWidth, 9);
  list.BuildHXR1IconItem(11021, 11022, 11023, 0);
  list.BuildHXR2IconItem(11024, 11025, 11026, 0);
  list.BuildPrptyIconItem(11017, 11018, 11019, 11087, 11088, kMarkX);
  list.ConfigAttribs(4, LBATTR_HOVERSELECT | LBATTR_CLICKSELECT);
  const char16_t* names[2][3] = {{u"Living room", u"Study", u"Office"}, {u"リビング", u"書斎", u"事務所"}};
  for (int i = 0; i < 3; ++i) {
    CExtItem item(CString(names[japanese][i]), i == 1 ? 3 : 2, 1);
    list.SetListItem(list.AddListItem(), &item);
  }
  ASSERT_TRUE(dlg_.m_separator.bSetButtonBaseImg(11437, 0, 0, 0, 0));
  CTlxPcCmnImgTxtBtn& wizard = dlg_.m_wizard;
  ASSERT_TRUE(wizard.bSetButtonBaseImg(11007, 11006, 0, 0, 11008));
  CString caption;
  caption.LoadString(kWizardText);
  ASSERT_TRUE(wizard.bSetButtonText(0, caption));
  wizard.SetTextFont(CString(), 9, FALSE);
  ASSERT_TRUE(wizard.bSetTextPosition(0, CMNPOS_LEFT | CMNPOS_VCENTER, 17, 0));
  wizard.SetTextColor(kNormalText, 0, kSelectedText, 0, 0, 0, 0, 0, kHoverText, 0);
  // The volume slider on the control bar's strip, at a position.
  CTlxPcCmnImgSliderCtrl& slider = dlg_.m_slider;
  slider.BuildBackItem(11010, 11009);
  slider.BuildThumbItem(11012, 11011, 11013);
  slider.SetRange(0, 30);
  slider.SetPos(kSliderPosition);
  slider.MoveWindow(kSliderX, kBarTop + 16, 180, 10);
  // The wizard's progress bar at half.
  CTlxPcCmnImgProgressCtrl& progress = dlg_.m_progress;
  ASSERT_TRUE(progress.bSetPrgBkgImg(31051));
  ASSERT_TRUE(progress.bSetPrgBarImg(31050));
  ASSERT_TRUE(progress.bSizeToContent());
  progress.SetRange(0, kProgressWidth);
  progress.SetPos(kProgressWidth / 2);

  // The second row is clicked: it takes the selected look.
  QWidget* viewport = static_cast<QListWidget*>(list.GetWidget())->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(120, kRowHeight + 16) - viewport->pos());
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return list.GetCurSel() == 1; }));
  dlg_.Invalidate();
  mfc_test::PumpFor(50);

  const QImage shot = dlg_.GetWidget()->grab().toImage();
  QDir().mkpath(TLX_TEST_OUTPUT_DIR);
  EXPECT_TRUE(shot.save(QString(TLX_TEST_OUTPUT_DIR "/skin_gallery_%1.png").arg(GetParam())));

  const QImage rows = list.GetWidget()->grab().toImage();
  const QImage normalRow = ChainImage(11085), selectedRow = ChainImage(11084);
  auto row = [&](int index) {
    CRect rect;
    list.GetItemRect(index, &rect);
    return QRect(rect.left, rect.top, 289, kRowHeight);
  };
  // Row backgrounds: the first row normal, the clicked one selected.
  EXPECT_EQ(normalRow.pixelColor(200, 4), rows.pixelColor(row(0).topLeft() + QPoint(200, 4)));
  EXPECT_EQ(selectedRow.pixelColor(200, 4), rows.pixelColor(row(1).topLeft() + QPoint(200, 4)));
  // Row text in its colours: dark on the normal rows, sky blue on the selected one.
  const auto text = [&](int index) { return QRect(row(index).topLeft() + QPoint(kTextX, 4), QSize(kTextWidth, 24)); };
  EXPECT_GT(PixelsNear(rows, text(0), FromColorRef(kNormalText)), 20);
  EXPECT_GT(PixelsNear(rows, text(1), FromColorRef(kSelectedText)), 20);
  EXPECT_GT(PixelsNear(rows, text(2), FromColorRef(kNormalText)), 20);
  // The family icons: the first family's normal icon on the first row, the
  // second family's selected icon on the selected row; the property marks at
  // their offset.
  const auto icon = [&](int index, int x) { return QRect(row(index).topLeft() + QPoint(x, 0), QSize(32, 32)); };
  EXPECT_GT(PixelsNear(rows, icon(0, 0), QColor(0x66, 0x66, 0x66)), 30);
  EXPECT_GT(PixelsNear(rows, icon(1, 0), FromColorRef(0xFBE741)), 30);
  EXPECT_GT(PixelsNear(rows, icon(0, kMarkX), QColor(0x73, 0x73, 0x73)), 10);
  EXPECT_GT(PixelsNear(rows, icon(1, kMarkX), FromColorRef(0xFBE741)), 10);

  // The wizard button: its picture, its wand glyph and its caption from x 17.
  const QImage button = wizard.GetWidget()->grab().toImage();
  EXPECT_EQ(ChainImage(11007).pixelColor(280, 16), button.pixelColor(280, 16));
  EXPECT_GT(PixelsNear(button, QRect(0, 0, 17, 32), QColor(0, 0x97, 0xB0)), 10);
  EXPECT_GT(PixelsNear(button, QRect(17, 4, 200, 24), FromColorRef(kNormalText)), 20);

  // The slider: the filled part up to the thumb, the thumb at the position,
  // the track after it.
  const QImage track = ChainImage(11010), filled = ChainImage(11009), thumb = ChainImage(11012);
  const QImage sliderShot = slider.GetWidget()->grab().toImage();
  const int thumbCentre = kSliderPosition * kPixelsPerStep;
  const int thumbLeft = thumbCentre - thumb.width() / 2;
  for (const int x : {10, thumbLeft - 1}) EXPECT_EQ(filled.pixelColor(x, 5), sliderShot.pixelColor(x, 5)) << x;
  EXPECT_EQ(thumb.pixelColor(thumb.width() / 2, 5), sliderShot.pixelColor(thumbCentre, 5));
  for (const int x : {thumbLeft + thumb.width(), 170}) {
    EXPECT_EQ(track.pixelColor(x, 5), sliderShot.pixelColor(x, 5)) << x;
  }

  // The progress bar: the tiled bar over the left half, the background after.
  const QImage tile = ChainImage(31050), back = ChainImage(31051);
  const QImage progressShot = progress.GetWidget()->grab().toImage();
  const int fill = kProgressWidth / 2;
  for (const int x : {3, fill - 1}) EXPECT_EQ(tile.pixelColor(x % tile.width(), 8), progressShot.pixelColor(x, 8)) << x;
  for (const int x : {fill + 1, kProgressWidth - 3}) EXPECT_EQ(back.pixelColor(x, 8), progressShot.pixelColor(x, 8)) << x;
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, Gallery, ::testing::ValuesIn(kLanguages), ::tlx::test::UiLanguageCaseName());

}  // namespace
