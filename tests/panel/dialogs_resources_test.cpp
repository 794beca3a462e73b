// The busy and quality dialogs' resources in the JP region's bundle as the
// build makes it: their texts in English and Japanese and their inventory
// rows, every text of the two templates within its control at the
// template's font, every busy text within the busy dialog's progress line,
// and the splash picture under the version text.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <map>
#include <string>

#include "dialogs_fixture.h"
#include "mfc/controls.h"
#include "mfc/resources.h"
#include "support/param_names.h"

namespace panel_test {
namespace {

constexpr UINT kBusyTemplate = 20840;
constexpr UINT kQualityTemplate = 20843;

// The texts these dialogs bring: the version prefix, the busy dialog's two
// messages, the templates' texts, the speed test's two results and the
// combo boxes' automatic entry.
std::vector<UINT> AuthoredTexts() {
  std::vector<UINT> ids = {20872, 20944, 22259};
  for (UINT id = 23500; id <= 23529; ++id) ids.push_back(id);
  return ids;
}

// The inventory's rows by (id, type): the whole line.
std::map<std::pair<std::string, std::string>, std::string> Inventory() {
  std::ifstream file(TLX_INVENTORY);
  std::map<std::pair<std::string, std::string>, std::string> rows;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('\t');
    const size_t second = line.find('\t', first + 1);
    rows[{line.substr(0, first), line.substr(first + 1, second - first - 1)}] = line;
  }
  return rows;
}

QString Text(UINT id) {
  QString text;
  tlx::mfc::LoadResourceString(id, &text);
  return text;
}

QJsonObject Template(UINT id) {
  QByteArray json;
  EXPECT_TRUE(tlx::mfc::LoadDialogTemplate(id, &json)) << id;
  return QJsonDocument::fromJson(json).object();
}

// The template's font as the window layer makes it: the face string, the
// point size at 96 dots an inch.
QFont TemplateFont(const QJsonObject& dialog, bool bold = false) {
  const QJsonObject font = dialog.value("font").toObject();
  QFont qfont(Text(static_cast<UINT>(font.value("faceId").toInt())));
  qfont.setPixelSize(font.value("size").toInt() * 96 / 72);
  qfont.setBold(bold);
  return qfont;
}

// The room a control leaves its text: a radio button or check box its
// mark, a push button its edges, a group box the gaps of its caption.
int TextRoom(const QJsonObject& control) {
  const int width = control.value("rect").toArray().at(2).toInt();
  if (control.value("class").toString() != "Button") return width;
  switch (static_cast<DWORD>(control.value("style").toInt()) & BS_TYPEMASK) {
    case BS_AUTORADIOBUTTON:
    case BS_AUTOCHECKBOX:
      return width - 22;
    case BS_GROUPBOX:
      return width - 16;
    default:
      return width - 12;
  }
}

class DialogResources : public ::testing::TestWithParam<const char*> {
 protected:
  DialogResources() { mfc_test::EnsureApp(); }
};

TEST(DialogResourcesInventory, TheTemplatesAndTextsAreAuthored) {
  const auto rows = Inventory();
  for (const UINT id : {kBusyTemplate, kQualityTemplate}) {
    const auto row = rows.find({std::to_string(id), "dialog"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
  for (const UINT id : AuthoredTexts()) {
    const auto row = rows.find({std::to_string(id), "string"});
    ASSERT_NE(row, rows.end()) << id;
    EXPECT_TRUE(row->second.ends_with("\tauthored")) << row->second;
  }
}

// Every text in both languages, Japanese where the words are words.
TEST_P(DialogResources, EveryTextIsThere) {
  RegionBundle resources(GetParam());
  const bool japanese = std::string(GetParam()) == "1041";
  for (const UINT id : AuthoredTexts()) {
    const QString text = Text(id);
    EXPECT_FALSE(text.isEmpty()) << id;
    EXPECT_FALSE(text.startsWith('[')) << id;
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    const bool word = id == 20872 || id == 20944 || id == 22259 || (id >= 23526 && id <= 23529) ||
                      (id >= 23501 && id <= 23524 && id != 23511 && id != 23513 && id != 23517);
    EXPECT_EQ(ascii, !(japanese && word)) << id << " " << text.toStdString();
  }
}

// No text of the templates is cut at their size (one line, or wrapped in a
// static of several lines), and every text the busy
// dialog shows fits its progress line.
TEST_P(DialogResources, EveryTextFitsItsControl) {
  RegionBundle resources(GetParam());
  for (const UINT id : {kBusyTemplate, kQualityTemplate}) {
    const QJsonObject dialog = Template(id);
    ASSERT_FALSE(dialog.isEmpty()) << id;
    const QFontMetrics metrics(TemplateFont(dialog));
    for (const QJsonValue value : dialog.value("controls").toArray()) {
      const QJsonObject control = value.toObject();
      const QString text = control.contains("textId") ? Text(static_cast<UINT>(control.value("textId").toInt()))
                                                      : control.value("text").toString();
      // A static of several lines' height wraps its text within its width.
      const QJsonArray rect = control.value("rect").toArray();
      const int height = rect.at(3).toInt();
      if (control.value("class").toString() == "Static" && height >= 2 * metrics.lineSpacing()) {
        EXPECT_LE(metrics.boundingRect(QRect(0, 0, rect.at(2).toInt(), 10000), Qt::TextWordWrap, text).height(), height)
            << id << " control " << control.value("id").toInt() << " " << text.toStdString();
        continue;
      }
      EXPECT_LE(metrics.horizontalAdvance(text), TextRoom(control))
          << id << " control " << control.value("id").toInt() << " " << text.toStdString();
    }
  }

  const QJsonObject busy = Template(kBusyTemplate);
  int progressWidth = 0;
  for (const QJsonValue value : busy.value("controls").toArray()) {
    if (value.toObject().value("id").toInt() == kProgressText) {
      progressWidth = value.toObject().value("rect").toArray().at(2).toInt();
    }
  }
  ASSERT_GT(progressWidth, 0);
  // The busy dialog's own texts and the connection's progress texts that
  // are authored by now.
  const auto rows = Inventory();
  const QFontMetrics metrics(TemplateFont(busy));
  for (const UINT id : {20944u, 22259u, 20873u, 20874u, 20875u, 20946u}) {
    const auto row = rows.find({std::to_string(id), "string"});
    if (row == rows.end() || !row->second.ends_with("\tauthored")) continue;
    EXPECT_LE(metrics.horizontalAdvance(Text(id)), progressWidth) << id;
  }
}

// The splash is at least 150 pixels high and, behind the version text at
// (15, 135), dark and even, so the grey text reads; the text fits there.
TEST_P(DialogResources, TheVersionReadsOnTheSplash) {
  RegionBundle resources(GetParam());
  QImage splash;
  ASSERT_TRUE(tlx::mfc::LoadResourceImage(11075, &splash));
  EXPECT_GE(splash.height(), 150);
  const QRect box(13, 131, 242, 24);
  int darkest = 255;
  int lightest = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const int grey = qGray(splash.pixel(x, y));
      darkest = std::min(darkest, grey);
      lightest = std::max(lightest, grey);
    }
  }
  EXPECT_LE(lightest - darkest, 16);
  EXPECT_GE(0xB4 - lightest, 0x60);

  QFont font(Text(20950));
  font.setPixelSize(12);
  font.setBold(true);
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(Text(20872) + "10.10"), box.width() - 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogResources, ::testing::ValuesIn(::tlx::test::kUiLanguageCases),
                         ::tlx::test::UiLanguageCaseName());

}  // namespace
}  // namespace panel_test
