/*
 * Converts between a plan's stored channel values and a continuous display value that the pages
 * step through. vSetStored maps in, vAdd steps, nGetStored maps back and strGetText formats.
 * Stored 120 gives display 70, text "C20" and stored 120 again. An out-of-range stored value
 * survives unchanged until the first step.
 */
#include "settings/channel_number.h"

namespace tlx::settings {

namespace {

constexpr int kLastChannel = 62;
constexpr int kFirstCable = 113;
constexpr int kLastCable = 163;
constexpr int kCableOffset = 50;        // display value = stored - 50
constexpr int kCableNumberOffset = 50;  // "C" number = display - 50

}  // namespace

void ChannelNumberFormatter::vSetStored(int stored) {
  m_known = true;
  if (stored >= 0 && stored <= kLastChannel) {
    m_display = stored;
  } else if (stored >= kFirstCable && stored <= kLastCable) {
    m_display = stored - kCableOffset;
  } else {
    m_known = false;
    m_unknownStored = stored;
    m_display = 0;
  }
}

void ChannelNumberFormatter::vAdd(int amount) {
  // Stepping drops any out-of-range stored value, and the result counts from display 0.
  m_known = true;
  // The second modulo keeps negative steps in range: display 0 with amount -1 gives (-1 + 114) %
  // 114 = 113.
  m_display = ((m_display + amount) % kDisplayValues + kDisplayValues) % kDisplayValues;
}

int ChannelNumberFormatter::nGetStored() const {
  if (!m_known) return m_unknownStored;
  return m_display <= kLastChannel ? m_display : m_display + kCableOffset;
}

CString ChannelNumberFormatter::strGetText() const {
  if (!m_known) return CString(u"?");
  if (m_display == 0) return m_zeroText;
  CString text;
  if (m_display <= kLastChannel) {
    text.Format(u"%d", m_display);
  } else {
    text.Format(u"C%d", m_display - kCableNumberOffset);
  }
  return text;
}

}  // namespace tlx::settings
