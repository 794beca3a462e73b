/*
 * Renders one table row into a picture. Backdrop and rings are written straight into the base
 * pixels. Lines, scene items, a face, a glyph and text are painted onto a separate transparent
 * layer, which is then drawn over the base. Keeping the layer apart lets non-ICON rows tell which
 * pixels nothing was painted on, so those can become the key colour and any other pixel equal to
 * the key can be moved off it. Text is checked against the font and its box, and SkinFont checks
 * the installed face; both throw TableError instead of drawing.
 */
#include "skin_paint.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "glyphs.h"
#include "palette.h"

namespace skin {
namespace {

// How strongly glyphs and text of a disabled control show.
constexpr double kDisabledOpacity = 0.4;

// The backdrop drawn across the whole picture.
void PaintBackdrop(QImage& image, const Backdrop& backdrop) {
  // Pixels are written directly, without blending. The offset places this picture along a longer
  // face, so with offset 10, length 40 and y 5, along is 15 and the colour is 15/39 of the way.
  // Positions past the length keep the last colour, because Mix clamps the fraction.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int along = backdrop.offset + (backdrop.horizontal ? x : y);
      line[x] = ToneAt(backdrop.tone, along, backdrop.length).rgb();
    }
  }
}

// The inset shrinks every side. For "round" the radius shrinks by the same amount, so inner
// outlines stay concentric. A "round" with radius 0 or an unknown shape falls back to a plain
// rectangle.
QPainterPath FacePath(const Face& face, double inset = 0) {
  const QRectF box = QRectF(face.box).adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  if (face.shape == "circle") {
    path.addEllipse(box);
  } else if (face.shape == "pill") {
    const double r = std::min(box.width(), box.height()) / 2;
    path.addRoundedRect(box, r, r);
  } else if (face.shape == "round" && face.radius > 0) {
    const double r = std::max(0.0, face.radius - inset);
    path.addRoundedRect(box, r, r);
  } else {
    path.addRect(box);
  }
  return path;
}

// The face's look in the row's state.
Tone StateTone(const Row& row, const Tone& tone) {
  // Dark tones move only a little under hover and press, while light ones move further to show.
  // Disabled flattens the face to one colour: its midpoint, mixed 30% toward grey-1a or white.
  const bool dark = IsDark(tone);
  switch (row.state) {
    case State::kHover:
      return Lighter(tone, dark ? 0.12 : 0.6);
    case State::kPressed:
      return Darker(tone, dark ? 0.3 : 0.1);
    case State::kDisabled: {
      const QColor middle = Mix(tone.first, tone.last, 0.5);
      const QColor flat = dark ? Mix(middle, Named("grey-1a"), 0.3) : Mix(middle, Named("white"), 0.3);
      return Tone{flat, flat};
    }
    case State::kBlink:
      return Tone{Mix(tone.first, Named("sky"), 0.35), Mix(tone.last, Named("sky"), 0.35)};
    default:
      return tone;
  }
}

// The accent a face's edge, ring or checked glyph takes: the light sky blue on
// a dark face, its deeper cyan on a light one, where sky blue would fade.
QColor Accent(bool dark) { return dark ? Named("sky") : Named("cyan-blue"); }

void PaintFace(QPainter& painter, const Row& row, const Face& face) {
  const Tone tone = StateTone(row, face.tone);
  // Darkness is judged on the unchanged face tone, not the state tone, so lightening on hover
  // cannot switch the edge and accent choice.
  const bool dark = IsDark(face.tone);
  painter.setRenderHint(QPainter::Antialiasing);
  if (row.state == State::kBlink) {
    // The glow: rings of the accent fading outward, under the face.
    for (int ring = 4; ring >= 1; --ring) {
      QColor glow = Named("sky");
      glow.setAlpha(30 + 30 * (4 - ring));
      painter.setPen(QPen(glow, 2.0 * ring, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(FacePath(face, 0.5));
    }
  }
  const QPainterPath body = FacePath(face);
  // The gradient reaches bottom()+1, because an integer rect's bottom is its last pixel row, so
  // the last colour falls on that row's far edge.
  QLinearGradient gradient(QPointF(0, face.box.top()), QPointF(0, face.box.bottom() + 1));
  gradient.setColorAt(0, tone.first);
  gradient.setColorAt(1, tone.last);
  painter.setPen(Qt::NoPen);
  painter.setBrush(gradient);
  painter.drawPath(body);
  // Light falls from above: a soft highlight along the top inside edge.
  if (row.state != State::kDisabled && row.state != State::kPressed) {
    // Clipping to the body makes the highlight follow rounded corners. Restoring drops the clip
    // before the edge is drawn.
    painter.save();
    painter.setClipPath(body);
    painter.setPen(QPen(QColor(255, 255, 255, dark ? 40 : 150), 1));
    painter.drawLine(QPointF(face.box.left(), face.box.top() + 1.5), QPointF(face.box.right() + 1, face.box.top() + 1.5));
    painter.restore();
  }
  // The edge: a darker line, the accent while hovered or blinking.
  QColor edge = dark ? Mix(tone.last, Named("black"), 0.45) : Mix(tone.last, Named("grey-73"), 0.45);
  // The later assignment wins, so a disabled edge overrides hover and blink.
  if (row.state == State::kHover || row.state == State::kBlink) edge = Accent(dark);
  if (row.state == State::kDisabled) edge = dark ? Mix(tone.last, Named("black"), 0.25) : Named("grey-d4");
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(edge, 1));
  // A half-pixel inset puts the one-pixel pen on pixel centres, so the edge is crisp. The focus
  // ring sits one pixel inside it.
  painter.drawPath(FacePath(face, 0.5));
  if (row.state == State::kFocus) {
    painter.setPen(QPen(Accent(dark), 1));
    painter.drawPath(FacePath(face, 1.5));
  }
}

// The colour glyphs and text take on the row's face (or backdrop).
bool RowIsDark(const Row& row) {
  // The face decides before the backdrop. With neither, content is drawn as on a light ground.
  if (row.face) return IsDark(row.face->tone);
  if (row.backdrop) return IsDark(row.backdrop->tone);
  return false;
}

// Pressed content drops one pixel, along with the darkened face.
QPoint ContentShift(const Row& row) { return row.state == State::kPressed ? QPoint(0, 1) : QPoint(0, 0); }

void PaintGlyph(QPainter& painter, const Row& row, const Glyph& glyph) {
  const bool dark = RowIsDark(row);
  QColor colour = glyph.colour.value_or(dark ? Named("white") : Named("grey-66"));
  // Checked overrides even an explicit glyph colour.
  if (row.checked) colour = Accent(dark);
  painter.save();
  if (row.state == State::kDisabled) painter.setOpacity(kDisabledOpacity);
  DrawGlyph(painter, glyph.name, QRectF(glyph.box.translated(ContentShift(row))), colour);
  painter.restore();
}

void PaintText(QPainter& painter, const Row& row, const Text& text, const QString& language, const QString& face) {
  const QString line = text.In(language);
  const QFont font = SkinFont(face, text.size, text.bold);
  const QFontMetrics metrics(font);
  // SkinFont turns off font merging, so every code point must exist in the face itself. The error
  // shows the code point in at least four hex digits.
  for (const char32_t c : line.toUcs4()) {
    if (!metrics.inFontUcs4(c)) {
      throw TableError{row.table + QString(": row %1: the face %2 has no glyph for U+%3")
                                       .arg(row.id)
                                       .arg(face)
                                       .arg(static_cast<uint>(c), 4, 16, QChar('0'))};
    }
  }
  // Both the advance and the ink bounds must fit, since overhanging glyphs can ink wider than they
  // advance. The height check uses the full font height.
  const QRect ink = metrics.boundingRect(line);
  if (metrics.horizontalAdvance(line) > text.box.width() || std::max(ink.width(), 0) > text.box.width() ||
      metrics.height() > text.box.height()) {
    throw TableError{row.table + QString(": row %1: \"%2\" does not fit its box").arg(row.id).arg(line) +
                     (language.isEmpty() ? QString() : " in " + language)};
  }
  const bool dark = RowIsDark(row);
  painter.save();
  if (row.state == State::kDisabled) painter.setOpacity(kDisabledOpacity);
  painter.setFont(font);
  painter.setPen(text.colour.value_or(dark ? Named("white") : Named("grey-33")));
  // Any align other than "left" or "right" centres. Vertical placement is always centred on a
  // single line.
  const Qt::Alignment horizontal = text.align == "left"    ? Qt::AlignLeft
                                   : text.align == "right" ? Qt::AlignRight
                                                           : Qt::AlignHCenter;
  painter.drawText(QRectF(text.box.translated(ContentShift(row))), horizontal | Qt::AlignVCenter | Qt::TextSingleLine,
                   line);
  painter.restore();
}

void PaintLines(QPainter& painter, const Row& row) {
  const QRect bounds(QPoint(0, 0), row.size);
  for (const Line& line : row.lines) {
    QRect band = bounds;
    // With width 2 and a row height of 20, the bottom band starts at 19-2+1 = 18, covering rows 18
    // and 19. An unrecognised edge leaves the band as the whole row.
    if (line.edge == "top") band.setHeight(line.width);
    if (line.edge == "bottom") band.setTop(bounds.bottom() - line.width + 1);
    if (line.edge == "left") band.setWidth(line.width);
    if (line.edge == "right") band.setLeft(bounds.right() - line.width + 1);
    painter.fillRect(band, line.colour);
  }
}

// Each pixel takes the ring of its distance to the nearest outer side.
void PaintRings(QImage& image, const Rings& rings) {
  const int w = image.width(), h = image.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // w+h exceeds any real distance, so a pixel with no listed side stays untouched. With sides
      // top and left and three colours, pixel (1,5) takes colours[1], while (4,4) is left alone.
      int distance = w + h;
      if (rings.sides.contains("top")) distance = std::min(distance, y);
      if (rings.sides.contains("bottom")) distance = std::min(distance, h - 1 - y);
      if (rings.sides.contains("left")) distance = std::min(distance, x);
      if (rings.sides.contains("right")) distance = std::min(distance, w - 1 - x);
      if (distance < static_cast<int>(rings.colours.size())) image.setPixelColor(x, y, rings.colours[distance]);
    }
  }
}

void PaintScene(QPainter& painter, const Row& row) {
  painter.setRenderHint(QPainter::Antialiasing);
  for (const SceneItem& item : row.scene) {
    // Items of an unrecognised kind are skipped.
    if (item.kind == "pictogram") {
      DrawPictogram(painter, item.name, item.box, item.dark);
    } else if (item.kind == "link") {
      QPen pen(item.colour, item.width, Qt::SolidLine, Qt::RoundCap);
      // With a round cap, a dash of 0.1 pen widths and a gap of 2.2 draws dots.
      if (item.dashed) pen.setDashPattern({0.1, 2.2});
      painter.setPen(pen);
      painter.drawLine(item.line);
    } else if (item.kind == "waves") {
      painter.setBrush(Qt::NoBrush);
      for (int i = 1; i <= item.count; ++i) {
        QColor colour = item.colour;
        // With count 3, the arcs have radii r/3, 2r/3 and r, and alphas 255, 205 and 155. Each arc
        // spans 70 degrees centred on the item's angle, in Qt's sixteenths of a degree. A count of
        // 0 or less draws nothing.
        colour.setAlpha(255 - 150 * (i - 1) / std::max(1, item.count));
        painter.setPen(QPen(colour, item.width, Qt::SolidLine, Qt::RoundCap));
        const double r = item.radius * i / item.count;
        painter.drawArc(QRectF(item.centre.x() - r, item.centre.y() - r, 2 * r, 2 * r),
                        static_cast<int>((item.angle - 35) * 16), 70 * 16);
      }
    } else if (item.kind == "badge") {
      QLinearGradient face(QPointF(0, item.centre.y() - item.radius), QPointF(0, item.centre.y() + item.radius));
      face.setColorAt(0, item.tone.first);
      face.setColorAt(1, item.tone.last);
      painter.setPen(QPen(Named("white"), 2.5));
      painter.setBrush(face);
      painter.drawEllipse(item.centre, item.radius, item.radius);
      // The glyph's square is 1.25 times the radius, centred on the badge.
      const double g = item.radius * 1.25;
      DrawGlyph(painter, item.name, QRectF(item.centre.x() - g / 2, item.centre.y() - g / 2, g, g), Named("white"));
    } else if (item.kind == "glow") {
      // The glow fades from alpha 120 at the centre to 0 at half the larger side of the box.
      QRadialGradient glow(item.box.center(), std::max(item.box.width(), item.box.height()) / 2);
      QColor inner = item.colour, outer = item.colour;
      inner.setAlpha(120);
      outer.setAlpha(0);
      glow.setColorAt(0, inner);
      glow.setColorAt(1, outer);
      painter.setPen(Qt::NoPen);
      painter.setBrush(glow);
      painter.drawEllipse(item.box);
    }
  }
}

}  // namespace

QFont SkinFont(const QString& face, int pixels, bool bold) {
  QFont font(face);
  font.setPixelSize(pixels);
  font.setBold(bold);
  // No hinting and antialiasing keep glyph shapes independent of the screen's hinting. The family
  // check throws when Qt substituted another face.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
  if (QFontInfo(font).family() != face) throw TableError{"the face " + face + " is not installed"};
  return font;
}

QImage Paint(const Row& row, const QString& language, const QString& face) {
  QImage base(row.size, QImage::Format_ARGB32_Premultiplied);
  base.fill(Qt::transparent);
  if (row.backdrop) PaintBackdrop(base, *row.backdrop);
  if (row.rings) PaintRings(base, *row.rings);
  // What the picture shows over its backdrop, kept apart so the pixels it does
  // not touch are known.
  QImage layer(row.size, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    // Order sets stacking: lines, scene, face, glyph, then text on top. The scope ends the painter
    // before the layer is read.
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintLines(painter, row);
    PaintScene(painter, row);
    if (row.face) PaintFace(painter, row, *row.face);
    if (row.glyph) PaintGlyph(painter, row, *row.glyph);
    if (row.text) PaintText(painter, row, *row.text, language, face);
  }
  {
    QPainter painter(&base);
    painter.drawImage(0, 0, layer);
  }
  // Icons keep their alpha; every other picture is flattened to RGB32.
  if (row.type == "ICON") return base.convertToFormat(QImage::Format_ARGB32);
  QImage picture = base.convertToFormat(QImage::Format_RGB32);
  const QRgb key = KeyColour().rgb();
  for (int y = 0; y < picture.height(); ++y) {
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* over = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      // Transparency is judged on the layer alone, so a backdrop or rings with nothing painted
      // over them also become the key. Partly covered pixels keep their blended colour.
      if (row.transparent && qAlpha(over[x]) == 0) {
        out[x] = key;
      } else if ((out[x] & 0xFFFFFF) == (key & 0xFFFFFF)) {
        // A drawn pixel that happens to be the key would vanish when copied.
        out[x] = qRgb(254, 0, 255);
      }
    }
  }
  return picture;
}

}  // namespace skin
