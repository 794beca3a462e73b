/*
 * Converts a plan slot to and from the text "enable:number:number2:label", the form the registry
 * stores for each slot.
 */
#include "settings/channel_value.h"

#include "settings/number_text.h"

namespace tlx::settings {

CString FormatChannelValue(const STLXPC_SET_ONE_CH_INFO& slot) {
  CString text;
  text.Format(u"%i:%i:%i:%s", slot.nEnable != 0 ? 1 : 0, slot.nChNum, slot.nChNum2,
              static_cast<const WCHAR*>(slot.strLabel));
  return text;
}

bool ParseChannelValue(const CString& text, STLXPC_SET_ONE_CH_INFO& slot) {
  // Empty text leaves the slot untouched, which lets a missing registry value keep the default.
  if (text.IsEmpty()) return false;
  int numbers[3] = {0, 0, 0};
  int start = 0;
  for (int& number : numbers) {
    if (start > text.GetLength()) break;
    number = WideToInt(text.Mid(start));
    const int colon = text.Find(u':', start);
    // Past the last colon, start moves beyond the length. For "1:5" it ends at 4, past length 3:
    // the third number stays 0 and the label empty.
    start = colon < 0 ? text.GetLength() + 1 : colon + 1;
  }
  slot.nEnable = numbers[0] != 0 ? 1 : 0;
  slot.nChNum = numbers[1];
  slot.nChNum2 = numbers[2];
  // The label is the rest of the text after the third colon, so it may itself contain colons.
  slot.strLabel = start > text.GetLength() ? CString() : text.Mid(start);
  return true;
}

}  // namespace tlx::settings
