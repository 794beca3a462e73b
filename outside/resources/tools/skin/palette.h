// The player's one palette and the faces made from it.
//
// Every colour a window draws with is a Windows colour word 0x00BBGGRR (low
// byte red, third byte blue), so 0xFBE741 is red 0x41, green 0xE7, blue 0xFB.
// Read so, the windows use greys, white, black, one red and one accent family
// from light sky blue to dark teal. The skins name these colours and nothing
// else, so every picture belongs to the same product.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace skin {

// The colour of a Windows colour word.
QColor FromColorRef(unsigned colorRef);

// A palette colour by name ("sky", "grey-33", ...); empty for another name.
std::optional<QColor> PaletteColour(const QString& name);
// A palette colour the renderer's own code names (a name of the palette).
QColor Named(const char* name);

// The key colour of pictures copied with a transparent colour: pixels of
// exactly this colour are left out, so it stands only where the picture is
// not.
QColor KeyColour();

// A face: a vertical (or, for pieces that lie on their side, horizontal)
// gradient from `first` to `last` over the face's whole length, so pieces cut
// from one face at different offsets meet without a seam.
struct Tone {
  QColor first;
  QColor last;
};

// A face by name: "white", "black", "light" (white to a pale grey: the
// wizard's and the connect dialog's buttons and rows), "graphite" (dark grey:
// the panel's bars and the remote windows), "accent" (sky blue to cyan blue),
// "teal" (dark cyan to dark teal), "red" (the warning). Empty for another name.
std::optional<Tone> ToneByName(const QString& name);

// The colour `fraction` (0 to 1) of the way from `a` to `b`.
QColor Mix(const QColor& a, const QColor& b, double fraction);

// The colour of the face at `position` of `length` (0 at the start).
QColor ToneAt(const Tone& tone, int position, int length);

// A tone made lighter (toward white) or darker (toward black) by `fraction`.
Tone Lighter(const Tone& tone, double fraction);
Tone Darker(const Tone& tone, double fraction);

// Whether text and glyphs on the tone are drawn light (on a dark face) or dark.
bool IsDark(const Tone& tone);

}  // namespace skin
