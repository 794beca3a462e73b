/*
 * Splits channel text into three display digits and shifts typed digits in. Also maps digit keys
 * to characters and converts between channel text and numbers.
 */
#include "remote/rcn_channel_digits.h"

#include <string_view>

#include "remote/data/rcn_fields.h"

namespace {

constexpr UINT kKey0 = 48;
constexpr UINT kKey9 = 57;
constexpr UINT kPad0 = 96;
constexpr UINT kPad9 = 105;

}  // namespace

RcnChannelDigits RcnChannelDigits::Split(const CString& text) {
  const int length = text.GetLength();
  RcnChannelDigits digits;
  if (length >= 3) {
    digits.hundreds = text.Mid(0, 1);
    digits.tens = text.Mid(1, 1);
    digits.units = text.Mid(2, 1);
  } else if (length == 2) {
    digits.tens = text.Mid(0, 1);
    digits.units = text.Mid(1, 1);
  } else if (length == 1) {
    digits.units = text;
  }
  return digits;
}

CString RcnChannelDigits::ShiftIn(WCHAR digit) {
  // For example, digits 1, 2, 3 shifting in 4 become 2, 3, 4 and give "234"; the old hundreds
  // digit is dropped.
  hundreds = tens;
  tens = units;
  units = CString(digit);
  return Joined();
}

void RcnChannelDigits::Clear() { hundreds = tens = units = CString(); }

WCHAR tlxRcnDigitOfKey(UINT key) {
  // Key 53 gives '5' from the top row, and pad key 101 gives '5' too, since 101 - 96 = 5.
  if (key >= kKey0 && key <= kKey9) return static_cast<WCHAR>(u'0' + (key - kKey0));
  if (key >= kPad0 && key <= kPad9) return static_cast<WCHAR>(u'0' + (key - kPad0));
  return 0;
}

int tlxRcnChannelNumber(const CString& text) {
  // The view covers exactly the text's GetLength() units of its buffer.
  return tlxRcnDecimal(std::u16string_view(text, static_cast<size_t>(text.GetLength())));
}

CString tlxRcnChannelText(int number) {
  CString text;
  text.Format(u"%d", number);
  return text;
}
