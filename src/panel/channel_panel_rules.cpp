/*
 * Works out everything the channel panel shows without touching a window. It finds how many
 * channel rows fit the area's height, the panel's rectangle, which button sits in each row, the
 * picture ids of each look and digit, and the list menu texts, all from the arguments alone.
 */
#include "panel/channel_panel_rules.h"

namespace {

// 66 + 33 rows: the channel rows and two more.
int PanelHeight(int rows) { return 2 * kChannelPanelRow + kChannelPanelRow * rows; }
// The area must leave 86 pixels besides the panel.
constexpr int kAreaMargin = 86;

std::u16string Decimal(int value) {
  // Each ASCII digit (and a leading "-") widens one to one into UTF-16.
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

SChannelPanelLook DigitLook(int digit) {
  // Digit pictures come in threes, with selected one below normal and pressed one above. For digit
  // 2 that gives normal 20789, selected 20788 and pressed 20790.
  const UINT normal = 20783 + 3 * static_cast<UINT>(digit);
  return {normal, normal - 1, normal + 1};
}

}  // namespace

int nChannelPanelRows(int height, int entries) {
  if (height < 1) return -1;
  // The count is tried from all entries downward. For example, height 300 leaves 214; 66 + 33 × 4
  // = 198 fits, so 10 entries give 4 rows and 3 entries give 3. A height below 152 fits not even 0
  // rows and gives -1.
  for (int rows = entries; rows >= 0; --rows) {
    if (PanelHeight(rows) <= height - kAreaMargin) return rows;
  }
  return -1;
}

RECT ChannelPanelRect(const RECT& area, int rows) {
  const int height = PanelHeight(rows);
  // The left edge is right − 173 + 2, so the panel reaches 2 pixels past the area's right edge.
  // The top uses integer halves to centre it.
  const int left = area.right - kChannelPanelWidth + 2;
  const int top = area.top + (area.bottom - area.top) / 2 - height / 2;
  return RECT{left, top, left + kChannelPanelWidth, top + height};
}

std::vector<int> ChannelPanelRowButtons(int rows, int entries) {
  std::vector<int> buttons;
  if (rows < 0) return buttons;
  // Both branches stack rows + 2 buttons, which matches PanelHeight: all entries with the two
  // inputs when rows reaches entries, or channels 0 to rows with the list button otherwise.
  if (rows >= entries) {
    for (int index = 0; index < entries; ++index) buttons.push_back(index);
    buttons.push_back(kChannelPanelInput1);
    buttons.push_back(kChannelPanelInput2);
  } else {
    for (int index = 0; index <= rows; ++index) buttons.push_back(index);
    buttons.push_back(kChannelPanelList);
  }
  return buttons;
}

SChannelPanelLook ChannelPanelChannelLook(int index) {
  return index == 0 ? SChannelPanelLook{20825, 20824, 20826} : SChannelPanelLook{20822, 20821, 20823};
}

SChannelPanelLook ChannelPanelInputLook(int index, int entries) {
  if (index == kChannelPanelInput2) return {20829, 20828, 20830};
  return entries == 0 ? SChannelPanelLook{20837, 20836, 20838} : SChannelPanelLook{20832, 20831, 20833};
}

SChannelPanelLook ChannelPanelListLook() { return {20819, 20818, 20820}; }

SChannelPanelLook ChannelPanelInputInsideLook() { return {20834, 20827, 20835}; }

SChannelPanelLook ChannelPanelListInsideLook() { return {20816, 20815, 20817}; }

std::vector<SChannelPanelDigit> ChannelPanelDigits(int number) {
  if (number >= 1 && number <= 9) return {{36, DigitLook(number)}};
  if (number >= 10 && number <= 99) return {{22, DigitLook(number / 10)}, {36, DigitLook(number % 10)}};
  // For example, 123 gives the "C" picture at 8, then "2" at 22 and "3" at 36.
  if (number >= 100 && number <= 199) {
    const int rest = number - 100;
    return {{8, {20813, 20812, 20814}}, {22, DigitLook(rest / 10)}, {36, DigitLook(rest % 10)}};
  }
  return {};
}

std::u16string PanelJoinedName(const std::u16string& name) {
  std::u16string joined;
  for (char16_t c : name) {
    if (c != u'\n' && c != u'\r') joined += c;
  }
  return joined;
}

std::u16string ChannelPanelMenuText(int number, const std::u16string& name) {
  const std::u16string joined = PanelJoinedName(name);
  if (number <= 0) return joined;
  if (number < 100) return Decimal(number) + u" " + joined;
  // For example, 105 with the name "News" gives "C5 News".
  return u"C" + Decimal(number - 100) + u" " + joined;
}

std::u16string ChannelPanelInputMenuText(const std::u16string& name, const std::u16string& between) {
  // Only the first line feed splits the name; any later ones are dropped from the second part.
  const size_t feed = name.find(u'\n');
  if (feed == std::u16string::npos) return PanelJoinedName(name);
  return PanelJoinedName(name.substr(0, feed)) + between + PanelJoinedName(name.substr(feed + 1));
}
