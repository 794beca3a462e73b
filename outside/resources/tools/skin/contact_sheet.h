// The contact sheet: every picture of a module with its id, for review.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace skin {

struct SheetEntry {
  QString type;
  int id = 0;
  QImage picture;
};

// The pictures in rows, each at its own size over a chequered ground (so an
// icon's transparency shows), labelled with its type, id and size.
QImage ContactSheet(const QString& title, const std::vector<SheetEntry>& entries, const QString& face);

}  // namespace skin
