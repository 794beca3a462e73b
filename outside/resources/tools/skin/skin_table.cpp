/*
 * Reads a skin table file as JSON, merges each row with its chain of named styles, and turns the
 * merged fields into a checked Row. It throws TableError naming the file and row at the first
 * problem it finds. ReadTable parses the file, accepts only "rows" and "styles" at the top, and
 * sends each row through Resolve and then ReadRow. ReadRow reads through a Fields wrapper whose
 * typed getters fail with a message naming the field; scene items and lines get their own Fields
 * with a suffix on the location. Fields that others depend on are read first: size before every
 * box, the face before the glyph and text boxes that default to it, and languages before text.
 */
#include "skin_table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <set>

#include "glyphs.h"

namespace skin {
namespace {

// Tables are small hand-written files; anything larger is a mistake.
constexpr qint64 kMaxTable = 4 * 1024 * 1024;
// The largest width or height of a picture. It is also the top of most length ranges, and the
// margin by which a glow's box may pass the picture's edges.
constexpr int kMaxSide = 2048;

// Lists every key a merged row may carry; ReadRow refuses any other, so a new field must be added
// here as well as read in ReadRow. "style" is listed, though Resolve removes it before ReadRow
// sees the row.
const std::set<QString>& RowFields() {
  static const std::set<QString> fields = {
      "style",      "id",          "type",         "languages",   "size",           "window",
      "role",       "state",       "checked",      "blit",        "backdrop",       "backdrop_length",
      "backdrop_offset", "backdrop_axis", "face",  "face_box",    "face_tone",      "face_radius",
      "lines",      "rings",       "ring_sides",   "glyph",       "glyph_box",      "glyph_colour",
      "text",       "text_box",    "text_size",    "text_bold",   "text_align",     "text_colour",
      "scene",
  };
  return fields;
}

// Reads one row's fields, with the row's table and id for messages.
class Fields {
 public:
  // `where` starts every failure message, for example "tables/x.json: row 12".
  Fields(QString where, QJsonObject object) : where_(std::move(where)), object_(std::move(object)) {}

  // Fail always throws, so callers use it as a guard with no else branch.
  [[noreturn]] void Fail(const QString& message) const { throw TableError{where_ + ": " + message}; }

  bool Has(const char* name) const { return object_.contains(name); }

  // Accepts only a JSON number equal to its int conversion and within [low, high]. A missing field
  // is undefined rather than a number, so it fails too, as does 3.5.
  int Int(const char* name, int low, int high) const {
    const QJsonValue value = object_.value(name);
    if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInt()) || value.toInt() < low ||
        value.toInt() > high) {
      Fail(QString("%1 must be a whole number from %2 to %3").arg(name).arg(low).arg(high));
    }
    return value.toInt();
  }
  // The default is used only when the field is absent; a field that is present but out of range
  // still fails, for example width 0 against 1..40.
  int Int(const char* name, int low, int high, int otherwise) const {
    return Has(name) ? Int(name, low, high) : otherwise;
  }

  QString String(const char* name) const {
    const QJsonValue value = object_.value(name);
    if (!value.isString()) Fail(QString("%1 must be a text").arg(name));
    return value.toString();
  }
  QString String(const char* name, const QString& otherwise) const { return Has(name) ? String(name) : otherwise; }

  // The default must itself be one of the choices. Passing "" where "" is not a choice makes the
  // field required, as for "type", "face" and "edge".
  QString OneOf(const char* name, const QStringList& choices, const QString& otherwise) const {
    const QString value = String(name, otherwise);
    if (!choices.contains(value)) Fail(QString("%1 must be one of %2").arg(name, choices.join(", ")));
    return value;
  }

  // Only JSON true or false is accepted; 0 or "true" fails.
  bool Bool(const char* name, bool otherwise) const {
    if (!Has(name)) return otherwise;
    const QJsonValue value = object_.value(name);
    if (!value.isBool()) Fail(QString("%1 must be true or false").arg(name));
    return value.toBool();
  }

  QJsonArray Array(const char* name) const {
    const QJsonValue value = object_.value(name);
    if (!value.isArray()) Fail(QString("%1 must be a list").arg(name));
    return value.toArray();
  }

  // A list of `count` whole numbers.
  std::vector<int> Numbers(const char* name, int count) const {
    const QJsonArray array = Array(name);
    if (array.size() != count) Fail(QString("%1 must hold %2 numbers").arg(name).arg(count));
    std::vector<int> numbers;
    for (const QJsonValue& value : array) {
      if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInt())) {
        Fail(QString("%1 must hold whole numbers").arg(name));
      }
      numbers.push_back(value.toInt());
    }
    return numbers;
  }

  // A box [x, y, width, height] inside `bounds`.
  QRect Box(const char* name, const QRect& bounds) const {
    const std::vector<int> n = Numbers(name, 4);
    const QRect box(n[0], n[1], n[2], n[3]);
    if (n[2] <= 0 || n[3] <= 0 || !bounds.contains(box)) {
      Fail(QString("%1 must be a box inside the picture").arg(name));
    }
    return box;
  }
  QRect Box(const char* name, const QRect& bounds, const QRect& otherwise) const {
    return Has(name) ? Box(name, bounds) : otherwise;
  }

  // The value must be a name that PaletteColour resolves; anything else fails.
  QColor Colour(const char* name) const {
    const QString value = String(name);
    const std::optional<QColor> colour = PaletteColour(value);
    if (!colour) Fail(QString("%1: %2 is not a colour of the palette").arg(name, value));
    return *colour;
  }
  std::optional<QColor> OptionalColour(const char* name) const {
    return Has(name) ? std::optional<QColor>(Colour(name)) : std::nullopt;
  }

  // As with Colour, the name must be one that ToneByName resolves.
  Tone ToneOf(const char* name) const {
    const QString value = String(name);
    const std::optional<Tone> tone = ToneByName(value);
    if (!tone) Fail(QString("%1: %2 is not a face").arg(name, value));
    return *tone;
  }

  const QJsonObject& Object() const { return object_; }
  const QString& Where() const { return where_; }

 private:
  QString where_;
  QJsonObject object_;
};

// The OneOf list and the map hold the same seven names, so at() finds every name that passes; a
// new state must be added to both.
State StateOf(const Fields& fields) {
  const QString name = fields.OneOf("state", {"normal", "hover", "pressed", "focus", "disabled", "blink", "selected"},
                                    "normal");
  static const std::map<QString, State> states = {
      {"normal", State::kNormal},     {"hover", State::kHover}, {"pressed", State::kPressed},
      {"focus", State::kFocus},       {"disabled", State::kDisabled},
      {"blink", State::kBlink},       {"selected", State::kSelected},
  };
  return states.at(name);
}

// Reads one scene item, whose kind is given by which kind key it carries, then reads the fields
// that kind needs.
SceneItem ReadSceneItem(const Fields& parent, const QJsonValue& value, const QRect& bounds) {
  if (!value.isObject()) parent.Fail("a scene item must be an object");
  const Fields item(parent.Where() + " (scene)", value.toObject());
  SceneItem result;
  static const QStringList kinds = {"pictogram", "link", "waves", "badge", "glow"};
  // When more than one kind key is present, the later one in `kinds` wins; pictogram plus glow is
  // read as a glow.
  for (const QString& kind : kinds) {
    if (item.Has(kind.toUtf8().constData())) result.kind = kind;
  }
  if (result.kind.isEmpty()) item.Fail("a scene item is one of " + kinds.join(", "));
  // Unknown keys fail, but a known key that belongs to another kind, such as "dashed" on a
  // pictogram, passes without being read.
  for (auto it = item.Object().begin(); it != item.Object().end(); ++it) {
    static const std::set<QString> known = {"pictogram", "link", "waves",  "badge", "glow", "box",  "dark",
                                            "colour",    "width", "dashed", "radius", "angle", "count", "centre",
                                            "tone"};
    if (!known.count(it.key())) item.Fail("unknown field " + it.key());
  }
  // A glow may spread beyond the picture; it is cut at its edges.
  const QRect loose = bounds.adjusted(-kMaxSide, -kMaxSide, kMaxSide, kMaxSide);
  // A pictogram's box must lie inside the picture. A link's end points, by contrast, are not
  // checked against the bounds.
  if (result.kind == "pictogram") {
    result.name = item.String("pictogram");
    if (!IsPictogram(result.name)) item.Fail(result.name + " is not a pictogram: " + PictogramNames().join(", "));
    result.box = item.Box("box", bounds);
    result.dark = item.Bool("dark", false);
  } else if (result.kind == "link") {
    const std::vector<int> n = item.Numbers("link", 4);
    result.line = QLineF(n[0], n[1], n[2], n[3]);
    result.colour = item.Colour("colour");
    result.width = item.Int("width", 1, 40, 3);
    result.dashed = item.Bool("dashed", false);
  } else if (result.kind == "waves") {
    const std::vector<int> n = item.Numbers("waves", 2);
    result.centre = QPointF(n[0], n[1]);
    // Radius has no default here, so a waves item must give one.
    result.radius = item.Int("radius", 2, kMaxSide);
    result.angle = item.Int("angle", -360, 360, 0);
    result.count = item.Int("count", 1, 8, 3);
    result.width = item.Int("width", 1, 40, 3);
    result.colour = item.Colour("colour");
  } else if (result.kind == "badge") {
    result.name = item.String("badge");
    if (!IsGlyph(result.name)) item.Fail(result.name + " is not a glyph");
    const std::vector<int> n = item.Numbers("centre", 2);
    result.centre = QPointF(n[0], n[1]);
    result.radius = item.Int("radius", 4, kMaxSide);
    // A badge must give both a centre and a tone.
    result.tone = item.ToneOf("tone");
  } else {
    // Checked against `loose`: for a 32 x 32 picture, the box may lie anywhere from -2048 to 2080
    // on each axis.
    result.box = item.Box("glow", loose);
    result.colour = item.Colour("colour");
  }
  return result;
}

Row ReadRow(const QString& path, const QJsonObject& object) {
  // The id is taken only for messages, before it is checked. A non-number id shows as "?", and
  // then f.Int("id") fails.
  const QString id = object.value("id").isDouble() ? QString::number(object.value("id").toInt()) : "?";
  const Fields f(path + ": row " + id, object);
  // Unknown keys are checked before anything else, so a misspelt field is reported as unknown
  // rather than as its correct name going missing.
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!RowFields().count(it.key())) f.Fail("unknown field " + it.key());
  }
  Row row;
  row.table = path;
  row.id = f.Int("id", 1, 65535);
  // The type is required: the default "" is not a choice.
  row.type = f.OneOf("type", {"IMAGE", "ICON", "BITMAP"}, "");
  if (f.Has("languages")) {
    for (const QJsonValue& language : f.Array("languages")) {
      // A language may be a number or a string; 1033 and "1033" both become "1033". The pattern
      // allows one to five digits with no leading zero, and the value must also be at most 0xFFFF,
      // so "70000" fails. Repeated ids also fail.
      const QString text = language.isDouble() ? QString::number(language.toInt()) : language.toString();
      if (!QRegularExpression("^[1-9][0-9]{0,4}$").match(text).hasMatch() || text.toInt() > 0xFFFF ||
          row.languages.contains(text)) {
        f.Fail("languages must be distinct language ids");
      }
      row.languages << text;
    }
    // A present but empty list is refused; an absent list means one neutral picture.
    if (row.languages.isEmpty()) f.Fail("languages must name at least one language");
  }
  const std::vector<int> size = f.Numbers("size", 2);
  if (size[0] < 1 || size[1] < 1 || size[0] > kMaxSide || size[1] > kMaxSide) {
    f.Fail(QString("size must be from 1 x 1 to %1 x %1").arg(kMaxSide));
  }
  row.size = QSize(size[0], size[1]);
  const QRect bounds(QPoint(0, 0), row.size);
  // window has no default, so it must be present, but it may be empty. A non-empty value needs
  // lowercase letters, a colon, a space and then a non-space.
  row.window = f.String("window");
  if (!row.window.isEmpty() && !QRegularExpression("^[a-z]+: \\S").match(row.window).hasMatch()) {
    f.Fail("window must be \"<library>: <window>\", or empty when nothing places the picture");
  }
  row.role = f.String("role");
  if (row.role.isEmpty()) f.Fail("role must say what the picture is");
  row.state = StateOf(f);
  row.checked = f.Bool("checked", false);
  row.transparent = f.OneOf("blit", {"opaque", "transparent"}, "opaque") == "transparent";

  if (f.Has("backdrop")) {
    Backdrop backdrop;
    backdrop.tone = f.ToneOf("backdrop");
    // The side is the picture's extent along the axis, and the length defaults to it. Height 20,
    // length 60 and offset 45 gives 45 + 20 = 65 > 60, which fails.
    backdrop.horizontal = f.OneOf("backdrop_axis", {"x", "y"}, "y") == "x";
    const int side = backdrop.horizontal ? row.size.width() : row.size.height();
    backdrop.length = f.Int("backdrop_length", 1, kMaxSide, side);
    backdrop.offset = f.Int("backdrop_offset", 0, kMaxSide, 0);
    if (backdrop.offset + side > backdrop.length) f.Fail("the picture reaches past the end of its backdrop");
    row.backdrop = backdrop;
  } else if (row.type != "ICON") {
    f.Fail("a picture other than an icon says what it lies on (backdrop)");
  }
  if (row.type == "ICON" && row.transparent) f.Fail("an icon has its own transparency; its blit is opaque");
  if (row.transparent && !f.Has("face")) f.Fail("a transparent picture has a face whose outside is left out");

  if (f.Has("face")) {
    Face face;
    // The shape is required once "face" is present. The box defaults to the whole picture, and the
    // radius defaults to 4 only for "round".
    face.shape = f.OneOf("face", {"rect", "round", "pill", "circle"}, "");
    face.box = f.Box("face_box", bounds, bounds);
    face.tone = f.ToneOf("face_tone");
    face.radius = f.Int("face_radius", 0, kMaxSide, face.shape == "round" ? 4 : 0);
    row.face = face;
  }
  // The default box for the glyph and the text: the face's box if there is a face, else the whole
  // picture.
  const QRect inner = row.face ? row.face->box : bounds;
  if (f.Has("lines")) {
    for (const QJsonValue& value : f.Array("lines")) {
      if (!value.isObject()) f.Fail("a line must be an object");
      const Fields line(f.Where() + " (line)", value.toObject());
      // The edge is required and the width defaults to 1.
      row.lines.push_back(Line{line.OneOf("edge", {"top", "bottom", "left", "right"}, ""), line.Colour("colour"),
                               line.Int("width", 1, kMaxSide, 1)});
    }
  }
  if (f.Has("rings")) {
    Rings rings;
    for (const QJsonValue& value : f.Array("rings")) {
      // Each entry must name a palette colour. ring_sides is then required, since f.Array fails on
      // a missing field.
      const std::optional<QColor> colour = PaletteColour(value.toString());
      if (!colour) f.Fail("rings must name palette colours");
      rings.colours.push_back(*colour);
    }
    for (const QJsonValue& value : f.Array("ring_sides")) {
      if (!QStringList{"top", "bottom", "left", "right"}.contains(value.toString())) {
        f.Fail("ring_sides are top, bottom, left or right");
      }
      rings.sides << value.toString();
    }
    if (rings.colours.empty() || rings.sides.isEmpty()) f.Fail("rings need colours and sides");
    row.rings = rings;
  }
  if (f.Has("glyph")) {
    Glyph glyph;
    glyph.name = f.String("glyph");
    if (!IsGlyph(glyph.name)) f.Fail(glyph.name + " is not a glyph: " + GlyphNames().join(", "));
    glyph.box = f.Box("glyph_box", bounds, inner);
    glyph.colour = f.OptionalColour("glyph_colour");
    row.glyph = glyph;
  }
  if (f.Has("text")) {
    Text text;
    const QJsonValue value = object.value("text");
    if (!value.isObject()) f.Fail("text must give the text per language");
    const QJsonObject byLanguage = value.toObject();
    // "0" alone: the same text in every language (digits, a name).
    const bool neutral = byLanguage.size() == 1 && byLanguage.contains("0");
    // These checks make the text's keys equal the row's languages: no key may be missing and none
    // may be extra.
    if (!neutral && row.languages.isEmpty()) f.Fail("a text given per language needs the row's languages");
    for (auto it = byLanguage.begin(); it != byLanguage.end(); ++it) {
      if (!neutral && !row.languages.contains(it.key())) {
        f.Fail("text for a language the row does not have: " + it.key());
      }
      if (!it.value().isString() || it.value().toString().isEmpty()) f.Fail("text must be a text");
      text.byLanguage[it.key()] = it.value().toString();
    }
    for (const QString& language : row.languages) {
      if (!neutral && !text.byLanguage.count(language)) f.Fail("no text in " + language);
    }
    text.box = f.Box("text_box", bounds, inner);
    // Size runs 6..200 pixels, default 12; align defaults to center.
    text.size = f.Int("text_size", 6, 200, 12);
    text.bold = f.Bool("text_bold", false);
    text.align = f.OneOf("text_align", {"left", "center", "right"}, "center");
    text.colour = f.OptionalColour("text_colour");
    row.text = text;
  }
  if (f.Has("scene")) {
    for (const QJsonValue& value : f.Array("scene")) row.scene.push_back(ReadSceneItem(f, value, bounds));
  }
  return row;
}

// A row's fields: those of its style (and the style's own style, and so on),
// then its own.
QJsonObject Resolve(const QString& path, const QJsonObject& styles, QJsonObject row) {
  QStringList chain;
  QJsonObject merged;
  std::vector<QJsonObject> layers = {row};
  while (layers.back().contains("style")) {
    const QString name = layers.back().value("style").toString();
    // `chain` holds the names already visited, so a style that names itself or any of its
    // ancestors fails instead of looping.
    if (chain.contains(name)) throw TableError{path + ": the style " + name + " is its own ancestor"};
    if (!styles.value(name).isObject()) throw TableError{path + ": no style " + name};
    chain << name;
    layers.push_back(styles.value(name).toObject());
  }
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    for (auto it = layer->begin(); it != layer->end(); ++it) merged[it.key()] = it.value();
  }
  // Removed so that ReadRow never sees the key that only links layers.
  merged.remove("style");
  return merged;
}

}  // namespace

// Opens, parses and checks one table. It returns the rows in file order and does not check for
// repeated ids.
std::vector<Row> ReadTable(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw TableError{path + ": cannot be read"};
  // The size is checked after the file opens, so an unreadable file reports that first.
  if (file.size() > kMaxTable) throw TableError{path + ": larger than a table can be"};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError) {
    throw TableError{path + QString(": not JSON at byte %1: ").arg(error.offset) + error.errorString()};
  }
  if (!document.isObject() || !document.object().value("rows").isArray()) {
    throw TableError{path + ": a table is an object with a list of rows"};
  }
  const QJsonObject top = document.object();
  for (auto it = top.begin(); it != top.end(); ++it) {
    if (it.key() != "rows" && it.key() != "styles") throw TableError{path + ": unknown field " + it.key()};
  }
  // "styles" is optional; when it is absent this is an empty object, and any row that names a
  // style fails in Resolve with "no style".
  const QJsonObject styles = top.value("styles").toObject();
  std::vector<Row> rows;
  for (const QJsonValue& value : top.value("rows").toArray()) {
    if (!value.isObject()) throw TableError{path + ": a row must be an object"};
    rows.push_back(ReadRow(path, Resolve(path, styles, value.toObject())));
  }
  return rows;
}

}  // namespace skin
