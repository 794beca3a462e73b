// Draws a skin row's picture.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include "skin_table.h"

namespace skin {

// Draws `row` in `language` (empty for a neutral row) with the UI face
// `face`. An opaque picture has no pixel of the key colour; a transparent one
// has the key colour exactly where its face is not, and its edges blended
// with what it lies on. An icon keeps its alpha channel. Throws TableError
// when a text does not fit its box or the face lacks one of its characters.
QImage Paint(const Row& row, const QString& language, const QString& face);

// The font of the skins' texts: the UI face at `pixels`, unhinted, with no
// fallback to another face. Throws TableError when the face is not installed.
QFont SkinFont(const QString& face, int pixels, bool bold);

}  // namespace skin
