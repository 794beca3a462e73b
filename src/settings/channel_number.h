// Channel numbers as the channel pages show and step them. A plan stores 0
// (no channel), 1 to 62 (shown "%d") and 113 to 163 (cable channels C13 to
// C63). The formatter holds a display value 0 to 113: the stored value for
// 0 to 62, the stored value minus 50 for 113 to 163; display 63 to 113 shows
// "C" and the display value minus 50.
#pragma once

#include "mfc/cstring.h"

namespace tlx::settings {

class ChannelNumberFormatter {
 public:
  // The number of display values; a step wraps within them.
  static constexpr int kDisplayValues = 114;

  explicit ChannelNumberFormatter(const CString& zeroText = CString()) : m_zeroText(zeroText) {}

  void vSetZeroText(const CString& text) { m_zeroText = text; }
  // Takes a stored value. Any value outside 0, 1..62 and 113..163 is kept as
  // it is but shows as "?", and steps start from display value 0.
  void vSetStored(int stored);
  // Moves the display value by `amount`, wrapping within 0 to 113.
  void vAdd(int amount);

  int nGetDisplay() const { return m_display; }
  // The stored form: the display value for 0 to 62, plus 50 for 63 to 113;
  // the value taken when it was out of range and not stepped since.
  int nGetStored() const;
  // The zero text for 0, "%d" for 1 to 62, "C%d" for 63 to 113, "?" for an
  // out-of-range value.
  CString strGetText() const;

 private:
  CString m_zeroText;
  int m_display = 0;
  bool m_known = true;
  int m_unknownStored = 0;
};

}  // namespace tlx::settings
