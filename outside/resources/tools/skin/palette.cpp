#include "palette.h"

#include <algorithm>
#include <map>

namespace skin {
namespace {

// Every colour the windows name, as the windows name it.
const std::map<QString, unsigned>& Palette() {
  static const std::map<QString, unsigned> palette = {
      {"white", 0xFFFFFF},     {"black", 0x000000},
      // Greys: the remote's title and selected tab, the wizard's disabled
      // button text, the splash's version, the remote's labels, and the dark
      // greys of the wizard's texts, the channel panel and the connect dialog.
      {"grey-c2", 0xC2C2C2},   {"grey-b8", 0xB8B8B8},   {"grey-d4", 0xD4D4D4},
      {"grey-b4", 0xB4B4B4},   {"grey-73", 0x737373},   {"grey-66", 0x666666},
      {"grey-33", 0x333333},   {"grey-23", 0x232323},   {"grey-1a", 0x1A1A1A},
      // The accent: the base-station list's selected text, the wizard
      // buttons' pressed and normal text, the wizard's lists and labels, the
      // list's hover text.
      {"sky", 0xFBE741},       {"cyan", 0xFFE800},      {"cyan-blue", 0xB09700},
      {"dark-cyan", 0x9E8800}, {"teal", 0x726600},
      // The wizard's input warning.
      {"red", 0x0000FF},
  };
  return palette;
}

}  // namespace

QColor FromColorRef(unsigned colorRef) {
  return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

std::optional<QColor> PaletteColour(const QString& name) {
  const auto found = Palette().find(name);
  if (found == Palette().end()) return std::nullopt;
  return FromColorRef(found->second);
}

QColor Named(const char* name) { return PaletteColour(name).value(); }

QColor KeyColour() { return QColor(255, 0, 255); }

QColor Mix(const QColor& a, const QColor& b, double fraction) {
  const double f = std::clamp(fraction, 0.0, 1.0);
  auto channel = [f](int x, int y) { return static_cast<int>(x + (y - x) * f + 0.5); };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()),
                channel(a.alpha(), b.alpha()));
}

std::optional<Tone> ToneByName(const QString& name) {
  const QColor white = Named("white");
  if (name == "white") return Tone{white, white};
  if (name == "black") return Tone{Named("black"), Named("black")};
  if (name == "light") return Tone{white, Mix(white, Named("grey-d4"), 0.55)};
  if (name == "graphite") return Tone{Named("grey-33"), Named("grey-1a")};
  if (name == "accent") return Tone{Named("sky"), Named("cyan-blue")};
  if (name == "teal") return Tone{Named("dark-cyan"), Named("teal")};
  if (name == "red") return Tone{Named("red"), Named("red")};
  return std::nullopt;
}

QColor ToneAt(const Tone& tone, int position, int length) {
  if (length <= 1) return tone.first;
  return Mix(tone.first, tone.last, static_cast<double>(position) / (length - 1));
}

Tone Lighter(const Tone& tone, double fraction) {
  const QColor white(255, 255, 255);
  return Tone{Mix(tone.first, white, fraction), Mix(tone.last, white, fraction)};
}

Tone Darker(const Tone& tone, double fraction) {
  const QColor black(0, 0, 0);
  return Tone{Mix(tone.first, black, fraction), Mix(tone.last, black, fraction)};
}

bool IsDark(const Tone& tone) { return Mix(tone.first, tone.last, 0.5).lightness() < 128; }

}  // namespace skin
