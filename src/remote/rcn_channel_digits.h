// A TV channel number as it is typed: the three-digit display (hundreds, tens
// and units, each one character or empty), the digit keys that feed it, and
// the channel's text and number. The TV remote's channel state and the
// channel-entry window both keep their entries so.
#pragma once

#include "mfc/cstring.h"
#include "win32/types.h"

struct RcnChannelDigits {
  CString hundreds;
  CString tens;
  CString units;

  // The digits of `text`: the first three characters for three or more, an
  // empty hundreds digit and the two for two, the units digit alone for
  // one, nothing for an empty text.
  static RcnChannelDigits Split(const CString& text);
  // Shifts the digits left and puts `digit` in the units place; returns the
  // three joined, the new entry.
  CString ShiftIn(WCHAR digit);
  void Clear();
  CString Joined() const { return hundreds + tens + units; }
};

// The digit of a digit key ('0' to '9' for the keys 0 to 9 and the numeric
// pad's 0 to 9); 0 for any other key.
WCHAR tlxRcnDigitOfKey(UINT key);
// The channel number a text gives (its leading decimal number, 0 for none).
int tlxRcnChannelNumber(const CString& text);
// A channel number as its text ("%d").
CString tlxRcnChannelText(int number);
