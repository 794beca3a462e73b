// Skin tables: the rows that say what each picture of a module shows. The
// format is written down in skin_tables.md beside this file.
#pragma once

#include <QColor>
#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "palette.h"

namespace skin {

// How a control shows the picture: the states change the face, the glyph and
// the text as the visual language says.
enum class State { kNormal, kHover, kPressed, kFocus, kDisabled, kBlink, kSelected };

// What lies under the picture where it is placed: a face running `length`
// pixels along `horizontal` or vertical, of which the picture covers the part
// from `offset` on.
struct Backdrop {
  Tone tone;
  int length = 0;
  int offset = 0;
  bool horizontal = false;
};

// A shape filled with a face: a button's or a knob's body.
struct Face {
  QString shape;  // rect, round, pill, circle
  QRect box;
  Tone tone;
  int radius = 0;
};

// A line along an edge of the picture.
struct Line {
  QString edge;  // top, bottom, left, right
  QColor colour;
  int width = 1;
};

// Rings of a border piece: colours from the outer edge inward, the outer
// edges being `sides` (top, bottom, left, right).
struct Rings {
  std::vector<QColor> colours;
  QStringList sides;
};

struct Glyph {
  QString name;
  QRect box;
  std::optional<QColor> colour;  // else from the face
};

struct Text {
  // "1033" -> text; "0" alone: the same text in every language.
  std::map<QString, QString> byLanguage;

  bool PerLanguage() const { return !byLanguage.count("0"); }
  const QString& In(const QString& language) const {
    return byLanguage.at(PerLanguage() ? language : QString("0"));
  }
  QRect box;
  int size = 12;  // pixels
  bool bold = false;
  QString align;  // left, center, right
  std::optional<QColor> colour;
};

// One item of a picture.
struct SceneItem {
  QString kind;  // pictogram, link, waves, badge, glow
  QString name;  // the pictogram's or the badge glyph's name
  QRectF box;    // pictogram, glow
  QLineF line;   // link
  QPointF centre;
  double radius = 0;
  double angle = 0;
  double width = 3;
  int count = 3;
  bool dashed = false;
  bool dark = false;
  QColor colour;
  Tone tone;
};

struct Row {
  QString table;  // the file it came from, for messages
  int id = 0;
  QString type;                // IMAGE, ICON, BITMAP
  QStringList languages;       // empty: one neutral picture
  QSize size;
  QString window;              // "<library>: <window>"; empty when nothing places it
  QString role;
  State state = State::kNormal;
  bool checked = false;
  bool transparent = false;    // copied with the key colour left out
  std::optional<Backdrop> backdrop;  // none: an icon on nothing
  std::optional<Face> face;
  std::vector<Line> lines;
  std::optional<Rings> rings;
  std::optional<Glyph> glyph;
  std::optional<Text> text;
  std::vector<SceneItem> scene;
};

// Reads and checks a table: every field known and of its kind, every box
// inside the picture, every colour, face, glyph and pictogram known, text in
// each of the row's languages. Throws TableError naming the file and row.
std::vector<Row> ReadTable(const QString& path);

struct TableError {
  QString message;
};

}  // namespace skin
