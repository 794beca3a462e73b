// The skin renderer as the build runs it: a program that reads skin tables
// and writes the pictures, the contact sheets and the manifest.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

const std::string kTables = TLX_SKIN_TABLES;
constexpr char kFace[] = "IPAexGothic";

struct Outcome {
  int status;
  std::string output;
};

// Runs the renderer on the tables into `folder`, with its error output.
Outcome Render(const fs::path& folder, const std::vector<std::string>& tables, const std::string& face = kFace) {
  // Each path is wrapped in single quotes so the shell passes it as one word even with spaces; the
  // sheet prefix and the manifest both sit inside the output folder.
  std::string command = std::string(TLX_SKINRENDER) + " --face '" + face + "' --output '" + folder.string() +
                        "' --sheet '" + (folder / "sheet").string() + "' --manifest '" +
                        (folder / "manifest.json").string() + "'";
  // Tables are appended in order after the options, one quoted argument each.
  for (const std::string& table : tables) command += " '" + table + "'";
  // Going through /bin/sh lets 2>&1 merge the renderer's error output into the same stream
  // ReadLine reads, so the failure messages show up in Outcome::output.
  tlx::test::ChildProcess child("/bin/sh", {"-c", command + " 2>&1"});
  // Status starts at -1 and is only replaced by what Wait returns.
  Outcome run{-1, {}};
  // Reads until ReadLine gives an empty string, adding back a newline per line so a find() over
  // the whole text can match any message.
  for (std::string line; !(line = child.ReadLine(30000)).empty();) run.output += line + "\n";
  // Waiting only after the output is drained means the child is not left blocked on a full pipe.
  run.status = child.Wait(30000);
  return run;
}

// A file that cannot be opened gives an empty QByteArray, so two missing files compare equal in
// the byte comparisons below.
QByteArray Bytes(const fs::path& path) {
  QFile file(QString::fromStdString(path.string()));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A missing or unreadable file gives a null QImage, which the sheet checks detect with isNull().
QImage Picture(const fs::path& path) { return QImage(QString::fromStdString(path.string())); }

// Only the RGB bits are compared, so alpha is ignored: 0x00FF00FF and 0xFFFF00FF are both the key.
bool IsKey(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFF00FF; }

// Magenta mixed into a pixel: both red and blue well above green. No colour
// of the palette is like this, so such a pixel is the key bleeding in.
bool IsPinkish(QRgb pixel) { return qRed(pixel) > qGreen(pixel) + 40 && qBlue(pixel) > qGreen(pixel) + 40; }

// Each test gets a fresh render of good.json into its own folder; if the renderer fails, SetUp's
// assertion stops the test and prints the renderer's output.
class SkinRender : public ::testing::Test {
 protected:
  void SetUp() override {
    const Outcome run = Render(folder_.path(), {kTables + "/good.json"});
    ASSERT_EQ(0, run.status) << run.output;
  }
  fs::path At(const std::string& relative) const { return folder_.path() / relative; }

  tlx::test::TempFolder folder_;
};

TEST_F(SkinRender, DrawsEachRowWhereTheBundleLooksForIt) {
  struct Case {
    const char* path;
    QSize size;
  };
  // Rows 103 and 104 are drawn once per language, under a folder named by the language id; the
  // other rows sit directly under their type's folder.
  for (const Case& c : {Case{"IMAGE/100.png", {30, 20}}, Case{"IMAGE/101.png", {30, 20}},
                        Case{"IMAGE/102.png", {12, 16}}, Case{"IMAGE/1033/103.png", {64, 28}},
                        Case{"IMAGE/1041/103.png", {64, 28}}, Case{"IMAGE/1033/104.png", {40, 2}},
                        Case{"IMAGE/1041/104.png", {40, 2}}, Case{"ICON/105.png", {32, 32}},
                        Case{"BITMAP/106.png", {8, 8}}, Case{"IMAGE/107.png", {120, 80}}}) {
    EXPECT_EQ(c.size, Picture(At(c.path)).size()) << c.path;
  }
  // 103 exists only per language, so a file at the neutral path would mean the language rows were
  // also drawn once without a language.
  EXPECT_FALSE(fs::exists(At("IMAGE/103.png"))) << "a row in languages has no neutral picture";

  // The manifest names each picture once, as drawn.
  const QJsonArray manifest = QJsonDocument::fromJson(Bytes(At("manifest.json"))).array();
  // Ten entries, one per picture in the cases above, each language variant counting as its own
  // entry.
  ASSERT_EQ(10, manifest.size());
  // If no entry matches id 103 in 1041, next stays an empty object and every field check below
  // fails against its default value.
  QJsonObject next;
  for (const QJsonValue& value : manifest) {
    if (value["id"].toInt() == 103 && value["language"].toString() == "1041") next = value.toObject();
  }
  EXPECT_EQ("test: page", next["window"].toString());
  EXPECT_EQ("language", next["text"].toString());
  EXPECT_EQ(64, next["width"].toInt());
  EXPECT_EQ("opaque", next["blit"].toString());

  // An icon keeps its transparency; the glyph is drawn in its colour.
  const QImage icon = Picture(At("ICON/105.png"));
  EXPECT_TRUE(icon.hasAlphaChannel());
  // The corner pixel has alpha 0, so the transparency survives in the PNG.
  EXPECT_EQ(0, qAlpha(icon.pixel(0, 0)));
  EXPECT_EQ(QColor(0x41, 0xE7, 0xFB), icon.pixelColor(16, 18)) << "the stem of the i, in sky blue";

  // A picture holds what its scene draws, not only its backdrop.
  const QImage picture = Picture(At("IMAGE/107.png"));
  // Counts every non-white pixel; the check needs more than a quarter, which for the 120 by 80
  // picture means more than 2400 of 9600.
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) drawn += picture.pixel(x, y) != qRgb(255, 255, 255);
  }
  EXPECT_GT(drawn, picture.width() * picture.height() / 4);

  // One contact sheet per language, each with every picture.
  EXPECT_FALSE(Picture(At("sheet_1033.png")).isNull());
  EXPECT_FALSE(Picture(At("sheet_1041.png")).isNull());
}

TEST_F(SkinRender, TheKeyColourStandsOnlyOutsideTheFaceOfATransparentPicture) {
  for (const char* path : {"IMAGE/100.png", "IMAGE/101.png"}) {
    SCOPED_TRACE(path);
    const QImage button = Picture(At(path));
    // (0, 0) and (29, 19) are the opposite corners of the 30 by 20 button.
    EXPECT_TRUE(IsKey(button.pixel(0, 0)));
    EXPECT_TRUE(IsKey(button.pixel(29, 19)));
    EXPECT_TRUE(IsKey(button.pixel(3, 3))) << "outside the rounded corner";
    EXPECT_FALSE(IsKey(button.pixel(15, 10)));
    EXPECT_FALSE(IsKey(button.pixel(4, 10))) << "the face's edge";
  }
  // No pixel anywhere is the key blended with something else, and an opaque
  // picture has no key pixel at all.
  for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 is a prefix test, so the contact sheets sheet_1033.png and
    // sheet_1041.png are left out of the scan.
    if (!entry.is_regular_file() || entry.path().extension() != ".png" || name.rfind("sheet", 0) == 0) continue;
    const QImage picture = Picture(entry.path());
    // The check goes by file name alone, so any file called 100.png or 101.png in any folder may
    // keep key pixels.
    const bool transparent = name == "100.png" || name == "101.png";
    int keys = 0, pinkish = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, y);
        // An exact key pixel is counted as a key first and never as pinkish; pinkish is only
        // counted at full alpha.
        if (IsKey(pixel)) ++keys;
        else if (qAlpha(pixel) == 255 && IsPinkish(pixel)) ++pinkish;
      }
    }
    EXPECT_EQ(0, pinkish) << entry.path();
    if (!transparent) {
      EXPECT_EQ(0, keys) << entry.path();
    }
  }
}

TEST_F(SkinRender, LanguageVariantsDifferWhereTheirTextDoes) {
  // 103 carries text that differs between 1033 and 1041, so its bytes must differ; 104 must come
  // out byte for byte the same in both languages.
  EXPECT_NE(Bytes(At("IMAGE/1033/103.png")), Bytes(At("IMAGE/1041/103.png")));
  EXPECT_EQ(Bytes(At("IMAGE/1033/104.png")), Bytes(At("IMAGE/1041/104.png")));
  // The text is drawn: on the grey face, the English and the Japanese both
  // leave the cyan of their colour.
  for (const char* path : {"IMAGE/1033/103.png", "IMAGE/1041/103.png"}) {
    const QImage next = Picture(At(path));
    int ink = 0;
    for (int y = 0; y < next.height(); ++y) {
      // A pixel counts as ink when blue exceeds red by more than 60: cyan (0, 255, 255) counts, a
      // grey (128, 128, 128) does not.
      for (int x = 0; x < next.width(); ++x) ink += qBlue(next.pixel(x, y)) > qRed(next.pixel(x, y)) + 60;
    }
    EXPECT_GT(ink, 20) << path;
  }
}

TEST_F(SkinRender, TheSameTablesGiveTheSameBytesAndReplaceWhatWasThere) {
  tlx::test::TempFolder again;
  fs::create_directories(again.path() / "IMAGE");
  // A stale picture planted before the run must be gone afterwards, showing the renderer replaces
  // the folder's contents rather than adding to them.
  std::ofstream(again.path() / "IMAGE/999.png") << "left from an earlier table";
  const Outcome run = Render(again.path(), {kTables + "/good.json"});
  ASSERT_EQ(0, run.status) << run.output;
  EXPECT_FALSE(fs::exists(again.path() / "IMAGE/999.png"));
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), folder_.path());
    // The manifest is skipped here.
    if (relative == "manifest.json") continue;  // it names its own folder's pictures only by id
    EXPECT_EQ(Bytes(entry.path()), Bytes(again.path() / relative)) << relative;
    ++compared;
  }
  // Twelve files are compared: the ten pictures and the two contact sheets.
  EXPECT_EQ(12, compared);  // ten pictures and two sheets
}

// A table the renderer cannot draw stops it with a message naming the table
// and the row, and leaves the output folder as it was.
TEST(SkinRenderRefusal, AFaultyTableIsNamedAndNothingIsWritten) {
  // The row is left without braces so each case can append one faulty field before closing the
  // object.
  const std::string row = R"("id": 7, "type": "IMAGE", "window": "", "role": "r", "size": [20, 10], "backdrop": "white")";
  struct Case {
    const char* what;
    std::string table;
    const char* message;
  };
  const Case cases[] = {
      {"not JSON", "{\"rows\": [", "not JSON"},
      {"unknown field", "{\"rows\": [{" + row + ", \"colour\": \"red\"}]}", "row 7: unknown field colour"},
      {"unknown glyph", "{\"rows\": [{" + row + ", \"glyph\": \"spoon\"}]}", "spoon is not a glyph"},
      {"colour outside the palette", "{\"rows\": [{" + row + ", \"glyph\": \"close\", \"glyph_colour\": \"pink\"}]}",
       "pink is not a colour of the palette"},
      {"box outside the picture", "{\"rows\": [{" + row + ", \"glyph\": \"close\", \"glyph_box\": [15, 0, 10, 10]}]}",
       "glyph_box must be a box inside the picture"},
      {"past the backdrop", "{\"rows\": [{" + row + ", \"backdrop_offset\": 1}]}", "past the end of its backdrop"},
      {"no backdrop", R"({"rows": [{"id": 7, "type": "IMAGE", "window": "", "role": "r", "size": [4, 4]}]})",
       "says what it lies on"},
      {"transparent without a face", "{\"rows\": [{" + row + ", \"blit\": \"transparent\"}]}",
       "transparent picture has a face"},
      {"text too long", "{\"rows\": [{" + row + ", \"text\": {\"0\": \"Connection\"}}]}", "does not fit its box"},
      {"a character the face lacks", "{\"rows\": [{" + row + ", \"text\": {\"0\": \"\xED\x95\x9C\"}}]}",
       "has no glyph for U+d55c"},
      {"a language without text",
       "{\"rows\": [{" + row + ", \"languages\": [1033, 1041], \"text\": {\"1033\": \"A\"}}]}", "no text in 1041"},
      {"a style that is its own",
       "{\"styles\": {\"a\": {\"style\": \"b\"}, \"b\": {\"style\": \"a\"}}, \"rows\": [{" + row +
           ", \"style\": \"a\"}]}",
       "its own ancestor"},
      {"an id drawn twice", "{\"rows\": [{" + row + "}, {" + row + "}]}", "IMAGE 7 is drawn twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tlx::test::TempFolder folder;
    const fs::path table = folder.path() / "table.json";
    std::ofstream(table) << c.table;
    fs::create_directories(folder.path() / "out/IMAGE");
    // This file was written before the run; it must still be there after the refusal, and no
    // manifest may appear, which shows a refused table writes nothing.
    std::ofstream(folder.path() / "out/IMAGE/1.png") << "drawn before";
    const Outcome run = Render(folder.path() / "out", {table.string()});
    // A refusal exits with status 1, not merely some non-zero value.
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.output.find(c.message)) << run.output;
    // Besides the case's own message, the output must name the table file, here table.json.
    EXPECT_NE(std::string::npos, run.output.find("table.json")) << run.output;
    EXPECT_TRUE(fs::exists(folder.path() / "out/IMAGE/1.png"));
    EXPECT_FALSE(fs::exists(folder.path() / "out/manifest.json"));
  }
}

TEST(SkinRenderRefusal, AFaceThatIsNotInstalledDrawsNothing) {
  tlx::test::TempFolder folder;
  // The good tables are used, so the only fault in this run is the face name.
  const Outcome run = Render(folder.path(), {kTables + "/good.json"}, "No Such Face");
  EXPECT_EQ(1, run.status);
  EXPECT_NE(std::string::npos, run.output.find("the face No Such Face is not installed")) << run.output;
  // No IMAGE folder is created, so nothing is drawn before the face is found missing.
  EXPECT_FALSE(fs::exists(folder.path() / "IMAGE"));
}

}  // namespace
