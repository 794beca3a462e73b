/*
 * Draws the skin's vector pictures, of two kinds, each looked up by name in a table built once.
 * Glyphs are one-colour shapes made as filled QPainterPaths on a 24 x 24 grid; their builders run
 * again on every draw, and DrawGlyph scales the grid evenly into the middle of the box and fills
 * the shape with the colour. Pictograms paint directly in the palette's named colours, each within
 * its own design size; DrawPictogram scales and centres that size the same way and passes the dark
 * flag on. The name lists come from std::map tables and so are sorted.
 */
#include "glyphs.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>
#include <functional>
#include <map>

#include "palette.h"

namespace skin {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Glyphs are designed on a 24 x 24 grid.
constexpr double kGrid = 24.0;

// The outline of a line drawn `width` wide, as a shape to fill.
QPainterPath Stroke(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
  // Joins are always round. Winding fill followed by simplified() merges the parts where the
  // outline overlaps itself into one area, where an odd-even fill would leave holes.
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(cap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath outline = stroker.createStroke(path);
  outline.setFillRule(Qt::WindingFill);
  return outline.simplified();
}

// The first point starts an open line and each further point extends it, so two points give a
// single segment.
QPainterPath Line(std::initializer_list<QPointF> points, double width, Qt::PenCapStyle cap = Qt::RoundCap) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& p : points) {
    if (first) path.moveTo(p);
    else path.lineTo(p);
    first = false;
  }
  return Stroke(path, width, cap);
}

// A closed, filled shape that is not stroked.
QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

QPainterPath Circle(double x, double y, double r) {
  QPainterPath path;
  path.addEllipse(QPointF(x, y), r, r);
  return path;
}

// A radius of 0 gives square corners; any other is in the same units as the rectangle.
QPainterPath Rect(double x, double y, double w, double h, double radius = 0) {
  QPainterPath path;
  if (radius > 0) path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
  else path.addRect(QRectF(x, y, w, h));
  return path;
}

// An arc of a circle around (x, y), angles in degrees counter-clockwise from
// three o'clock, as a line `width` wide.
QPainterPath Arc(double x, double y, double r, double start, double sweep, double width) {
  QPainterPath path;
  const double a = start * kPi / 180;
  // The path starts at the arc's first point; arcTo would otherwise join the arc to the current
  // position with a straight line. y is subtracted because screen y grows downwards while the
  // angles turn counter-clockwise.
  path.moveTo(x + r * std::cos(a), y - r * std::sin(a));
  path.arcTo(QRectF(x - r, y - r, 2 * r, 2 * r), start, sweep);
  return Stroke(path, width);
}

// A box from x 3 to 7 with a cone widening to x 12; the volume glyphs put their arcs around (12,
// 12), its right edge.
QPainterPath Speaker() { return Polygon({{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}}); }

// Body, two prongs and a cable, merged into one area by simplified().
QPainterPath Plug() {
  QPainterPath plug = Rect(7, 9, 10, 7.5, 2);
  plug.addPath(Rect(9, 4, 2, 5.5));
  plug.addPath(Rect(13, 4, 2, 5.5));
  plug.addPath(Line({{12, 16}, {12, 21}}, 2.4));
  return plug.simplified();
}

// A tooth's four corners lie at step × ±0.30 on the inner radius and step × ±0.17 on the outer, so
// with 8 teeth (step 45°) a tooth's base spans ±13.5° and its top ±7.65°, and a straight root of
// 18° joins it to the next. The hole is cut from the middle last.
QPainterPath Gear(double x, double y, double inner, double outer, double hole, int teeth) {
  QPolygonF outline;
  for (int i = 0; i < teeth; ++i) {
    const double step = 2 * kPi / teeth;
    const double a = i * step;
    // Each tooth: flank up, top, flank down, then the root to the next.
    for (const auto& [angle, radius] : {std::pair{a - step * 0.30, inner}, std::pair{a - step * 0.17, outer},
                                        std::pair{a + step * 0.17, outer}, std::pair{a + step * 0.30, inner}}) {
      outline << QPointF(x + radius * std::cos(angle), y + radius * std::sin(angle));
    }
  }
  QPainterPath gear;
  gear.addPolygon(outline);
  gear.closeSubpath();
  return gear.subtracted(Circle(x, y, hole));
}

// Up puts the point at (12, 9) above the ends; down puts it at (12, 15).
QPainterPath Chevron(bool up) {
  return up ? Line({{6, 15}, {12, 9}, {18, 15}}, 2.6) : Line({{6, 9}, {12, 15}, {18, 9}}, 2.6);
}

// The head's two strokes meet at the shaft's end, x 18.5 on the right or 5.5 on the left.
QPainterPath Arrow(bool right) {
  QPainterPath arrow = Line({{5.5, 12}, {18.5, 12}}, 2.6);
  if (right) arrow.addPath(Line({{13, 6.5}, {18.5, 12}, {13, 17.5}}, 2.6));
  else arrow.addPath(Line({{11, 6.5}, {5.5, 12}, {11, 17.5}}, 2.6));
  return arrow.simplified();
}

using Builder = std::function<QPainterPath()>;

const std::map<QString, Builder>& Glyphs() {
  // Built on first use; every value is a function that builds the path anew on each call. Strokes
  // run from 1.9 to 2.9 units wide; the volume arcs span -50° to +50° at radius 4 and 7.5, and the
  // power ring leaves a 70° gap at the top for its stem.
  static const std::map<QString, Builder> glyphs = {
      {"close", [] { return Line({{6.5, 6.5}, {17.5, 17.5}}, 2.6).united(Line({{17.5, 6.5}, {6.5, 17.5}}, 2.6)); }},
      {"minimize", [] { return Line({{6, 17}, {18, 17}}, 2.6); }},
      {"maximize",
       [] { return Rect(5, 5, 14, 14).subtracted(Rect(6.8, 9, 10.4, 8.2)); }},
      {"restore",
       [] {
         // For maximize and restore alike, the cut-outs leave 1.8-wide side and bottom edges and a
         // thicker top bar. Here the back frame loses the whole front rectangle, so it shows only
         // where the front window does not cover it.
         QPainterPath back = Rect(8, 4, 12, 10).subtracted(Rect(9.6, 7, 8.8, 5.4));
         QPainterPath front = Rect(4, 10, 12, 10).subtracted(Rect(5.6, 13, 8.8, 5.4));
         return back.subtracted(Rect(4, 10, 12, 10)).united(front);
       }},
      {"play", [] { return Polygon({{8, 5}, {19.5, 12}, {8, 19}}); }},
      {"stop", [] { return Rect(6.5, 6.5, 11, 11, 1.5); }},
      {"pause", [] { return Rect(7, 6, 3.6, 12, 0.8).united(Rect(13.4, 6, 3.6, 12, 0.8)); }},
      {"record", [] { return Circle(12, 12, 6.5); }},
      {"rewind",
       [] { return Polygon({{11.5, 6}, {3.5, 12}, {11.5, 18}}).united(Polygon({{20, 6}, {12, 12}, {20, 18}})); }},
      {"fast-forward",
       [] { return Polygon({{12.5, 6}, {20.5, 12}, {12.5, 18}}).united(Polygon({{4, 6}, {12, 12}, {4, 18}})); }},
      {"skip", [] { return Polygon({{5.5, 6}, {15, 12}, {5.5, 18}}).united(Rect(15.5, 6, 2.8, 12, 0.6)); }},
      {"speaker", [] { return Speaker(); }},
      {"volume-up",
       [] { return Speaker().united(Arc(12, 12, 4, -50, 100, 1.9)).united(Arc(12, 12, 7.5, -50, 100, 1.9)); }},
      {"volume-down", [] { return Speaker().united(Arc(12, 12, 4, -50, 100, 1.9)); }},
      {"mute",
       [] {
         // Speaker with a cross of two 1.9-wide strokes to its right.
         return Speaker().united(Line({{15, 9}, {21, 15}}, 1.9)).united(Line({{21, 9}, {15, 15}}, 1.9));
       }},
      {"minus", [] { return Line({{6, 12}, {18, 12}}, 2.8); }},
      {"plus", [] { return Line({{6, 12}, {18, 12}}, 2.8).united(Line({{12, 6}, {12, 18}}, 2.8)); }},
      {"channel-up", [] { return Chevron(true); }},
      {"channel-down", [] { return Chevron(false); }},
      {"power", [] { return Arc(12, 13, 7.2, 125, 290, 2.4).united(Line({{12, 3.5}, {12, 11.5}}, 2.4)); }},
      {"connect", [] { return Plug(); }},
      {"disconnect",
       [] {
         // A 4.6-wide gap is cut along the diagonal, then a 1.9-wide slash drawn inside it,
         // leaving 1.35 units of space on each side between slash and plug.
         return Plug().subtracted(Line({{4, 20}, {20, 4}}, 4.6)).united(Line({{4.5, 19.5}, {19.5, 4.5}}, 1.9));
       }},
      {"settings", [] { return Gear(12, 12, 6.8, 9.6, 3.0, 8); }},
      {"remote",
       [] {
         // Upright body with the lamp as a hole and a 3 × 2 grid of square buttons, each 1.6 wide
         // and centred on its row's y, cut out in turn.
         QPainterPath body = Rect(7.5, 2.5, 9, 19, 2.4);
         body = body.subtracted(Circle(12, 7, 1.9));
         for (double y : {12.0, 15.2, 18.4}) {
           for (double x : {9.6, 13.0}) body = body.subtracted(Rect(x, y - 0.8, 1.6, 1.6));
         }
         return body;
       }},
      {"list",
       [] {
         // Three rows of dot and bar, added side by side and merged by simplified().
         QPainterPath list;
         for (double y : {7.0, 12.0, 17.0}) {
           list.addPath(Circle(5.5, y, 1.5));
           list.addPath(Line({{9.5, y}, {19.5, y}}, 2.2));
         }
         return list.simplified();
       }},
      {"help",
       [] {
         // The arc's rectangle is centred on (12, 9) with radius 4, so the start at 180° is the
         // moved-to point; sweeping -225° ends near (14.8, 11.8), from where the lines draw the
         // stem down to y 15.
         QPainterPath hook;
         hook.moveTo(8, 9);
         hook.arcTo(QRectF(8, 5, 8, 8), 180, -225);
         hook.lineTo(12, 13.5);
         hook.lineTo(12, 15);
         return Stroke(hook, 2.5).united(Circle(12, 19, 1.6));
       }},
      {"info",
       [] {
         // A ring 1.8 wide, with a dot above a stem inside.
         return Circle(12, 12, 10).subtracted(Circle(12, 12, 8.2)).united(Circle(12, 7.6, 1.5)).united(
             Line({{12, 11}, {12, 17}}, 2.5));
       }},
      {"back", [] { return Arrow(false); }},
      {"next", [] { return Arrow(true); }},
      {"check", [] { return Line({{5, 12.5}, {10, 17.5}, {19.5, 7}}, 2.9); }},
      {"signal",
       [] {
         // Four bars 3.2 wide whose bottoms all sit at y 20 and whose heights grow 4, 8, 12, 16,
         // spaced 5 apart.
         return Rect(3.5, 16, 3.2, 4, 0.6)
             .united(Rect(8.5, 12, 3.2, 8, 0.6))
             .united(Rect(13.5, 8, 3.2, 12, 0.6))
             .united(Rect(18.5, 4, 3.2, 16, 0.6));
       }},
      {"grip",
       [] {
         // Six 3.2-wide squares in a staircase to the lower right: three at y 19, two at 13, one
         // at 7.
         QPainterPath grip;
         for (const QPointF& p : {QPointF(19, 7), QPointF(19, 13), QPointF(13, 13), QPointF(19, 19), QPointF(13, 19),
                                  QPointF(7, 19)}) {
           grip.addPath(Rect(p.x() - 1.6, p.y() - 1.6, 3.2, 3.2));
         }
         return grip;
       }},
      {"sound-channel",
       [] {
         // Two rings 1.8 wide whose centres lie 7 apart while their radius is 6, so they overlap.
         return Circle(8.5, 12, 6).subtracted(Circle(8.5, 12, 4.2)).united(
             Circle(15.5, 12, 6).subtracted(Circle(15.5, 12, 4.2)));
       }},
      {"wand",
       [] {
         // A stick with an eight-pointed star around (17, 7) at its top.
         return Line({{4.5, 19.5}, {13.5, 10.5}}, 2.6)
             .united(Polygon({{17, 2.5}, {18.2, 5.8}, {21.5, 7}, {18.2, 8.2}, {17, 11.5}, {15.8, 8.2}, {12.5, 7},
                              {15.8, 5.8}}));
       }},
      {"warning",
       [] {
         // The fill united with a 1.5-wide stroke of its own outline softens the triangle's
         // corners and grows it by 0.75; the bar and dot of the mark are then cut out as holes.
         QPainterPath triangle;
         triangle.moveTo(12, 2.5);
         triangle.lineTo(22, 20.5);
         triangle.lineTo(2, 20.5);
         triangle.closeSubpath();
         return Stroke(triangle, 1.5).united(triangle).subtracted(Rect(10.9, 8, 2.2, 7, 1.0)).subtracted(
             Circle(12, 17.5, 1.3));
       }},
      {"base-station",
       [] {
         // Upright unit with a lamp hole and two slots, over a separate stand bar.
         QPainterPath body = Rect(7, 2.5, 10, 17, 2);
         body = body.subtracted(Circle(12, 6.5, 1.3));
         for (double y : {13.0, 15.5}) body = body.subtracted(Rect(9.5, y - 0.5, 5, 1));
         return body.united(Rect(5, 20.5, 14, 2, 1));
       }},
      {"base-station-flat",
       [] {
         // Lying unit with two lamp holes and a slot, over two feet.
         QPainterPath body = Rect(2.5, 8.5, 19, 8, 2);
         body = body.subtracted(Circle(6.5, 12.5, 1.2)).subtracted(Circle(10, 12.5, 1.2));
         body = body.subtracted(Rect(13.5, 12, 5, 1));
         return body.united(Rect(4, 17.5, 3, 1.5)).united(Rect(17, 17.5, 3, 1.5));
       }},
      {"tv",
       [] {
         // Frame with the screen cut out, leaving a border of about 2.1, then a neck and a foot.
         return Rect(2.5, 4, 19, 13, 1.8)
             .subtracted(Rect(4.6, 6.1, 14.8, 8.8, 0.6))
             .united(Rect(11, 17, 2, 2.5))
             .united(Rect(7.5, 19.5, 9, 1.8, 0.9));
       }},
  };
  return glyphs;
}

// Pictograms: each is drawn in its own design box and scaled into the box the
// picture gives it.
struct Pictogram {
  // The size of the drawing's own coordinates, 60 × 100 for the base station.
  QSizeF design;
  // Called with the painter already moved and scaled into the box.
  std::function<void(QPainter&, bool dark)> draw;
};

// The body of a pictogram: a face with an outline.
void Body(QPainter& painter, const QPainterPath& shape, bool dark) {
  // The face shades from the top to the bottom of the shape's bounds. Dark picks the graphite tone
  // and grey-mixes its first colour; light picks the light tone and grey-mixes its last. Pen and
  // brush stay set when it returns, so each caller sets its own before drawing more.
  const QRectF bounds = shape.boundingRect();
  QLinearGradient face(bounds.topLeft(), bounds.bottomLeft());
  const Tone tone = dark ? *ToneByName("graphite") : *ToneByName("light");
  face.setColorAt(0, dark ? Mix(tone.first, Named("grey-66"), 0.5) : tone.first);
  face.setColorAt(1, dark ? tone.last : Mix(tone.last, Named("grey-d4"), 0.6));
  painter.setPen(QPen(dark ? Named("grey-1a") : Named("grey-73"), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(face);
  painter.drawPath(shape);
}

void Screen(QPainter& painter, const QRectF& rect) {
  // The glass shades diagonally from its top left to its bottom right.
  QLinearGradient glass(rect.topLeft(), rect.bottomRight());
  glass.setColorAt(0, Mix(Named("sky"), Named("white"), 0.35));
  glass.setColorAt(1, Named("cyan-blue"));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glass);
  painter.drawRect(rect);
  // A highlight across the glass.
  QPainterPath shine;
  // The shine is a slanted band: 55% of the width along the top, 25% along the bottom, white at
  // alpha 46 of 255.
  shine.moveTo(rect.left(), rect.top());
  shine.lineTo(rect.left() + rect.width() * 0.55, rect.top());
  shine.lineTo(rect.left() + rect.width() * 0.25, rect.bottom());
  shine.lineTo(rect.left(), rect.bottom());
  shine.closeSubpath();
  painter.setBrush(QColor(255, 255, 255, 46));
  painter.drawPath(shine);
}

void Lamp(QPainter& painter, const QPointF& centre, double radius) {
  // A filled disc with no outline.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Named("sky"));
  painter.drawEllipse(centre, radius, radius);
}

// The pictograms always give a radius.
QPainterPath RoundRect(double x, double y, double w, double h, double r) { return Rect(x, y, w, h, r); }

const std::map<QString, Pictogram>& Pictograms() {
  // Built on first use. Stands, feet and antennas are drawn before the body, so the body covers
  // their upper ends; the tv and remote bodies are always dark, and the tv, globe, remote and logo
  // ignore the flag.
  static const std::map<QString, Pictogram> pictograms = {
      {"base-station",
       {{60, 100},
        [](QPainter& p, bool dark) {
          p.setPen(Qt::NoPen);
          p.setBrush(Named("grey-33"));
          p.drawRoundedRect(QRectF(4, 88, 52, 9), 4.5, 4.5);
          Body(p, RoundRect(10, 4, 40, 84, 7), dark);
          Lamp(p, {30, 17}, 3.2);
          p.setPen(QPen(Named("grey-b8"), 2.2, Qt::SolidLine, Qt::RoundCap));
          for (double y : {64.0, 70.0, 76.0}) p.drawLine(QPointF(20, y), QPointF(40, y));
        }}},
      {"base-station-flat",
       {{120, 60},
        [](QPainter& p, bool dark) {
          p.setPen(Qt::NoPen);
          p.setBrush(Named("grey-33"));
          p.drawRoundedRect(QRectF(14, 46, 16, 7), 3, 3);
          p.drawRoundedRect(QRectF(90, 46, 16, 7), 3, 3);
          Body(p, RoundRect(4, 14, 112, 34, 7), dark);
          Lamp(p, {20, 31}, 3.2);
          Lamp(p, {32, 31}, 3.2);
          p.setPen(QPen(Named("grey-b8"), 2.2, Qt::SolidLine, Qt::RoundCap));
          p.drawLine(QPointF(70, 31), QPointF(102, 31));
        }}},
      {"tv",
       {{120, 100},
        [](QPainter& p, bool) {
          p.setPen(Qt::NoPen);
          p.setBrush(Named("grey-33"));
          p.drawRect(QRectF(54, 76, 12, 12));
          p.drawRoundedRect(QRectF(30, 86, 60, 8), 4, 4);
          Body(p, RoundRect(4, 4, 112, 74, 6), true);
          Screen(p, QRectF(11, 11, 98, 60));
        }}},
      {"pc",
       {{110, 100},
        [](QPainter& p, bool dark) {
          p.setPen(Qt::NoPen);
          p.setBrush(Named("grey-73"));
          p.drawRect(QRectF(48, 70, 14, 14));
          p.setBrush(Named("grey-66"));
          p.drawRoundedRect(QRectF(26, 83, 58, 9), 4, 4);
          Body(p, RoundRect(4, 4, 102, 68, 6), dark);
          Screen(p, QRectF(11, 11, 88, 52));
          p.setBrush(QColor(255, 255, 255, 230));
          // A play triangle on the screen, nearly opaque white.
          p.drawPolygon(QPolygonF({QPointF(48, 26), QPointF(66, 37), QPointF(48, 48)}));
        }}},
      {"router",
       {{120, 80},
        [](QPainter& p, bool dark) {
          p.setPen(QPen(Named("grey-66"), 4, Qt::SolidLine, Qt::RoundCap));
          p.drawLine(QPointF(30, 40), QPointF(22, 6));
          p.drawLine(QPointF(90, 40), QPointF(98, 6));
          Body(p, RoundRect(6, 36, 108, 34, 8), dark);
          for (double x : {26.0, 40.0, 54.0}) Lamp(p, {x, 53}, 3.2);
          p.setPen(QPen(Named("grey-b8"), 2.2, Qt::SolidLine, Qt::RoundCap));
          p.drawLine(QPointF(74, 53), QPointF(100, 53));
        }}},
      {"globe",
       {{100, 100},
        [](QPainter& p, bool) {
          // The radial gradient's centre sits up and to the left, so the sea is lightest there.
          QRadialGradient sea(QPointF(38, 34), 60);
          sea.setColorAt(0, Mix(Named("sky"), Named("white"), 0.3));
          sea.setColorAt(1, Named("cyan-blue"));
          p.setPen(QPen(Named("teal"), 2.2));
          p.setBrush(sea);
          p.drawEllipse(QPointF(50, 50), 44, 44);
          p.setBrush(Qt::NoBrush);
          p.setPen(QPen(QColor(255, 255, 255, 200), 2.2));
          p.drawEllipse(QPointF(50, 50), 18, 44);
          p.drawLine(QPointF(50, 6), QPointF(50, 94));
          p.drawLine(QPointF(6, 50), QPointF(94, 50));
          // drawArc counts in sixteenths of a degree: these arcs run 200° to 340° and 20° to 160°,
          // a latitude line below the top and one above the bottom.
          p.drawArc(QRectF(12, 4, 76, 36), 200 * 16, 140 * 16);
          p.drawArc(QRectF(12, 60, 76, 36), 20 * 16, 140 * 16);
        }}},
      {"remote",
       {{44, 120},
        [](QPainter& p, bool) {
          Body(p, RoundRect(4, 4, 36, 112, 12), true);
          p.setPen(Qt::NoPen);
          p.setBrush(Named("sky"));
          p.drawEllipse(QPointF(22, 20), 6, 6);
          p.setBrush(Named("grey-b8"));
          for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 2; ++column) {
              // Four rows of two keys, 9 × 7, set 13 apart across and 14 down.
              p.drawRoundedRect(QRectF(11 + column * 13, 40 + row * 14, 9, 7), 2, 2);
            }
          }
          p.drawEllipse(QPointF(22, 104), 5, 5);
        }}},
      {"file",
       {{84, 100},
        [](QPainter& p, bool dark) {
          QPainterPath page;
          page.moveTo(8, 4);
          page.lineTo(56, 4);
          page.lineTo(76, 24);
          page.lineTo(76, 96);
          page.lineTo(8, 96);
          page.closeSubpath();
          Body(p, page, dark);
          p.setPen(QPen(Named("grey-73"), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
          p.setBrush(Named("grey-d4"));
          // The page's corner is cut from (56, 4) to (76, 24); the fold is drawn over that corner.
          p.drawPolygon(QPolygonF({QPointF(56, 4), QPointF(56, 24), QPointF(76, 24)}));
          p.setPen(QPen(Named("grey-b8"), 3, Qt::SolidLine, Qt::RoundCap));
          for (double y : {40.0, 52.0, 64.0}) p.drawLine(QPointF(20, y), QPointF(64, y));
          p.setPen(Qt::NoPen);
          p.setBrush(Named("cyan-blue"));
          p.drawEllipse(QPointF(58, 80), 9, 9);
          p.setBrush(Named("sky"));
          p.drawEllipse(QPointF(58, 80), 5, 5);
        }}},
      {"browser",
       {{130, 100},
        [](QPainter& p, bool dark) {
          Body(p, RoundRect(4, 4, 122, 92, 6), dark);
          p.setPen(Qt::NoPen);
          p.setBrush(Named("grey-33"));
          // Starts at 5.1 because the body's 2.2-wide outline, centred on x 4, reaches there;
          // 119.8 ends the bar the same distance inside the right edge at 126.
          p.drawRect(QRectF(5.1, 5.1, 119.8, 17));
          for (double x : {14.0, 24.0, 34.0}) {
            // The first dot is sky-coloured, the other two grey.
            p.setBrush(x == 14.0 ? Named("sky") : Named("grey-73"));
            p.drawEllipse(QPointF(x, 13.5), 3.2, 3.2);
          }
          p.setBrush(Named("white"));
          p.drawRoundedRect(QRectF(46, 9, 72, 9), 4, 4);
          p.setBrush(Mix(Named("sky"), Named("white"), 0.55));
          p.drawRect(QRectF(16, 34, 40, 44));
          p.setPen(QPen(Named("grey-b8"), 3, Qt::SolidLine, Qt::RoundCap));
          for (double y : {40.0, 52.0, 64.0, 76.0}) p.drawLine(QPointF(68, y), QPointF(112, y));
        }}},
      {"logo",
       {{100, 100},
        [](QPainter& p, bool) {
          // The gradient runs over the whole design height, 0 to 100.
          QLinearGradient face(QPointF(0, 0), QPointF(0, 100));
          face.setColorAt(0, Named("sky"));
          face.setColorAt(1, Named("teal"));
          p.setPen(Qt::NoPen);
          p.setBrush(face);
          p.drawRoundedRect(QRectF(4, 4, 92, 92), 22, 22);
          p.setBrush(Named("white"));
          p.drawPolygon(QPolygonF({QPointF(38, 30), QPointF(68, 50), QPointF(38, 70)}));
          p.setBrush(Qt::NoBrush);
          p.setPen(QPen(QColor(255, 255, 255, 170), 5, Qt::SolidLine, Qt::RoundCap));
          // Sweeps 120° to 240°, the left part of the ring round the triangle.
          p.drawArc(QRectF(22, 22, 56, 56), 120 * 16, 120 * 16);
        }}},
  };
  return pictograms;
}

}  // namespace

bool IsGlyph(const QString& name) { return Glyphs().count(name) != 0; }

QStringList GlyphNames() {
  QStringList names;
  for (const auto& [name, builder] : Glyphs()) names << name;
  return names;
}

void DrawGlyph(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour) {
  const auto found = Glyphs().find(name);
  // Unknown names and empty boxes draw nothing.
  if (found == Glyphs().end() || box.isEmpty()) return;
  // The grid is scaled evenly by the box's smaller side and centred: a 48 × 32 box gives scale
  // 4/3, a 32 × 32 square at x 8, y 0.
  const double scale = std::min(box.width(), box.height()) / kGrid;
  QTransform place;
  place.translate(box.center().x() - kGrid * scale / 2, box.center().y() - kGrid * scale / 2);
  place.scale(scale, scale);
  const QPainterPath shape = found->second();
  // The path is mapped rather than the painter transformed, and the painter's state is restored,
  // so antialiasing and the brush do not outlast the call.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(place.map(shape));
  painter.restore();
}

bool IsPictogram(const QString& name) { return Pictograms().count(name) != 0; }

QStringList PictogramNames() {
  QStringList names;
  for (const auto& [name, pictogram] : Pictograms()) names << name;
  return names;
}

void DrawPictogram(QPainter& painter, const QString& name, const QRectF& box, bool dark) {
  const auto found = Pictograms().find(name);
  // Unknown names and empty boxes draw nothing.
  if (found == Pictograms().end() || box.isEmpty()) return;
  const QSizeF design = found->second.design;
  // The design box keeps its shape: the base station's 60 × 100 in a 120 × 120 box scales by
  // min(2, 1.2) = 1.2 to 72 × 120, placed at x 24.
  const double scale = std::min(box.width() / design.width(), box.height() / design.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Unlike glyphs, the painter itself is scaled, so the drawing's pen widths scale too: 2.2
  // becomes 2.64 at scale 1.2.
  painter.translate(box.center().x() - design.width() * scale / 2, box.center().y() - design.height() * scale / 2);
  painter.scale(scale, scale);
  found->second.draw(painter, dark);
  painter.restore();
}

}  // namespace skin
