/*
 * Draws a review sheet of pictures 1680 pixels wide. A first pass places each picture in rows left
 * to right, wrapping when the next cell would cross the right margin; the sheet's height follows
 * from the last row. A second pass paints the title, each picture over a chequer when it has an
 * alpha channel, and a label below it with id, type and size.
 */
#include "contact_sheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "palette.h"
#include "skin_paint.h"

namespace skin {
namespace {

constexpr int kWidth = 1680;
constexpr int kMargin = 16;
constexpr int kGap = 14;
constexpr int kLabel = 16;
constexpr int kTitle = 34;

struct Placed {
  const SheetEntry* entry;
  QPoint at;
};

// White ground with grey 6-pixel squares; each 6-pixel row starts 6 further right than the one
// above, and squares are cut to the area at its edges.
void Chequer(QPainter& painter, const QRect& area) {
  painter.fillRect(area, QColor(0xFF, 0xFF, 0xFF));
  for (int y = area.top(); y <= area.bottom(); y += 6) {
    for (int x = area.left() + ((y - area.top()) / 6 % 2) * 6; x <= area.right(); x += 12) {
      painter.fillRect(QRect(x, y, 6, 6).intersected(area), QColor(0xDD, 0xDD, 0xDD));
    }
  }
}

}  // namespace

QImage ContactSheet(const QString& title, const std::vector<SheetEntry>& entries, const QString& face) {
  const QFont label = SkinFont(face, 11, false);
  const QFontMetrics metrics(label);
  // Lay the pictures out in rows, left to right.
  std::vector<Placed> placed;
  // A cell is as wide as its picture or its label, whichever is larger; the label is measured with
  // " 000x000" standing in for the size. A cell wraps only when it is not the first in its row, so
  // a picture wider than the sheet still takes a row of its own. Each row is as tall as its
  // tallest picture plus kLabel.
  int x = kMargin, y = kMargin + kTitle, rowHeight = 0;
  for (const SheetEntry& entry : entries) {
    // Type "IMAGE" is left out of the label.
    const QString text = QString("%1 %2").arg(entry.id).arg(entry.type == "IMAGE" ? QString() : entry.type);
    const int width = std::max(entry.picture.width(), metrics.horizontalAdvance(text + " 000x000"));
    if (x > kMargin && x + width > kWidth - kMargin) {
      x = kMargin;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    placed.push_back({&entry, QPoint(x, y)});
    x += width + kGap;
    rowHeight = std::max(rowHeight, entry.picture.height() + kLabel);
  }
  // y is the last row's top, so its height and the bottom margin close the sheet.
  QImage sheet(kWidth, y + rowHeight + kMargin, QImage::Format_RGB32);
  sheet.fill(Named("grey-b8"));
  QPainter painter(&sheet);
  painter.setFont(SkinFont(face, 18, true));
  painter.setPen(Named("grey-1a"));
  painter.drawText(QRect(kMargin, kMargin, kWidth, kTitle), Qt::AlignLeft | Qt::AlignTop, title);
  painter.setFont(label);
  for (const Placed& p : placed) {
    const QImage& picture = p.entry->picture;
    const QRect area(p.at, picture.size());
    if (picture.hasAlphaChannel()) Chequer(painter, area);
    painter.drawImage(p.at, picture);
    painter.setPen(Named("grey-1a"));
    const QString text = QString("%1%2 %3x%4")
                             .arg(p.entry->id)
                             .arg(p.entry->type == "IMAGE" ? QString() : " " + p.entry->type)
                             .arg(picture.width())
                             .arg(picture.height());
    // The label's baseline is its ascent plus 2 pixels below the picture.
    painter.drawText(QPoint(p.at.x(), p.at.y() + picture.height() + metrics.ascent() + 2), text);
  }
  return sheet;
}

}  // namespace skin
