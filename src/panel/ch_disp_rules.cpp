#include "panel/ch_disp_rules.h"

#include <algorithm>

namespace {

// The last number the three digit pictures show whole ("C99").
constexpr int kChDispLastNumber = 199;

std::u16string Decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string ChDispNumberText(int kind, int number) {
  if (kind == kChDispNone) return u"--";
  if (kind != kChDispTv) return {};
  if (number < 1 || number > kChDispLastNumber) return u"--";
  if (number <= 100) return Decimal(number);
  return u"C" + Decimal(number - 100);
}

UINT nChDispDigitBitmap(char16_t character) {
  if (character >= u'0' && character <= u'9') return 11396 + static_cast<UINT>(character - u'0');
  if (character == u'-') return 11406;
  if (character == u'C') return 11395;
  return 0;
}

UINT nChDispLeftBitmap(int state) {
  switch (state) {
    case 1:
      return 11318;
    case 2:
      return 11412;
    case 3:
      return 11413;
    case 4:
      return 11438;
    default:
      return 11410;
  }
}

UINT nChDispMiddleBitmap(int state) { return state >= 1 && state <= 4 ? 11414 : 11411; }

UINT nChDispTunerBitmap(int value) {
  switch (value) {
    case 1:
      return 11415;
    case 2:
      return 11416;
    case 3:
      return 11417;
    case 5:
      return 11419;
    default:
      return 11420;
  }
}

UINT nChDispReceptionBitmap(bool receiving) { return receiving ? 11409 : 11408; }

// Below a width of 303 the middle part is drawn narrower, ending where the
// minimize button starts; the right strip then starts there too, so no
// column of the bar is left unpainted.
SChDispLayout ChDispLayout(int width) {
  SChDispLayout layout{};
  layout.nameVisible = width - 83 > kChDispStripLeft;
  layout.receptionVisible = width - 151 > kChDispStripLeft;
  layout.tunerVisible = width - 211 > kChDispStripLeft;
  layout.close = width - 29;
  layout.maximize = width - 54;
  layout.minimize = width - 83;
  layout.reception = width - 151;
  layout.tuner = width - 211;
  constexpr int kMiddleWidth = kChDispStripLeft - kChDispMiddleLeft;
  layout.middleWidth = std::clamp(width - 197, 0, kMiddleWidth);
  layout.stripLeft = kChDispMiddleLeft + layout.middleWidth;
  return layout;
}
