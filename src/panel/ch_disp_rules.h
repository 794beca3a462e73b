// What the channel display shows, without a window: the number text and the
// picture of each of its characters, the bitmaps of each state and tuner
// status, and the layout for a client width. Pure functions; the display
// calls them and then only moves, shows and draws.
#pragma once

#include <string>

#include "win32/types.h"

// The display's states, the kinds of a channel set on it.
inline constexpr int kChDispNone = 0;
inline constexpr int kChDispTv = 1;

// The number text of a channel of `kind`: for a TV channel "--" below 1,
// "%d" up to 100, "C%d" of number - 100 up to 199 and "--" above, where the
// three digit pictures could show only the text's beginning; "--" for kind
// 0; nothing for the other kinds.
std::u16string ChDispNumberText(int kind, int number);

// The picture of one character of the number text: "0" to "9", "-" and "C";
// 0 (the picture hides) for any other.
UINT nChDispDigitBitmap(char16_t character);

// The left part by state (0, 0), the middle part by state (at x 114).
UINT nChDispLeftBitmap(int state);
UINT nChDispMiddleBitmap(int state);
// The tuner status picture of a value.
UINT nChDispTunerBitmap(int value);
// The reception picture.
UINT nChDispReceptionBitmap(bool receiving);

// Where the display's parts go for client width `width`.
struct SChDispLayout {
  bool nameVisible;
  bool receptionVisible;  // picture 11363
  bool tunerVisible;      // picture 11366
  int close;
  int maximize;
  int minimize;
  int reception;
  int tuner;
  // How wide the middle part is drawn, and where the right strip starts.
  int middleWidth;
  int stripLeft;
};
inline constexpr int kChDispHeight = 34;
inline constexpr int kChDispMiddleLeft = 114;
inline constexpr int kChDispStripLeft = 220;
inline constexpr int kChDispDigitX[3] = {73, 85, 97};
inline constexpr int kChDispDigitY = 10;
SChDispLayout ChDispLayout(int width);
