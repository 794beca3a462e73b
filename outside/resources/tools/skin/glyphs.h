// The glyphs and pictograms of the skins, drawn as vector paths so they stay
// sharp at every size and come out the same on every machine.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace skin {

// Whether a glyph of that name exists.
bool IsGlyph(const QString& name);
QStringList GlyphNames();

// Draws the glyph filled with `colour`, as large as fits `box` and centred in
// it. Glyphs are single-colour shapes: close, minimize, maximize, restore,
// play, stop, pause, record, rewind, fast-forward, skip, speaker, volume-up,
// volume-down, mute, minus, plus, channel-up, channel-down, power, connect,
// disconnect, settings, remote, list, help, info, back, next, check, signal,
// grip, sound-channel, wand, warning, and the icons' base-station,
// base-station-flat and tv.
void DrawGlyph(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

// Whether a pictogram of that name exists.
bool IsPictogram(const QString& name);
QStringList PictogramNames();

// Draws a pictogram of the pictures (base-station, base-station-flat, tv, pc,
// router, globe, remote, file, browser, logo) as large as fits `box`, centred
// in it: a light body with a grey outline and accent details, or, with
// `dark`, a graphite body for a dark picture.
void DrawPictogram(QPainter& painter, const QString& name, const QRectF& box, bool dark);

}  // namespace skin
