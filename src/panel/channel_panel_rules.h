// What the channel panel shows, without a window: how many channel rows fit
// an area and where the panel goes, which button lies in which row, the
// pictures of a channel number and of each button by its look, and the texts
// of the list menu. Pure functions; the panel calls them and then only
// moves, shows and draws.
#pragma once

#include <string>
#include <vector>

#include "win32/rect.h"
#include "win32/types.h"

inline constexpr int kChannelPanelWidth = 173;
inline constexpr int kChannelPanelRow = 33;
inline constexpr int kChannelPanelEntries = 12;
// The indexes of the two video inputs.
inline constexpr int kChannelPanelInput1 = 12;
inline constexpr int kChannelPanelInput2 = 13;

// The channel rows shown for `entries` entries over an area `height` high:
// all of them when 66 + 33 n fits height - 86, else the most below n that
// fit; -1 when the area is empty or not even 0 rows fit (the panel hides).
int nChannelPanelRows(int height, int entries);

// Where the panel lies over `area` (screen coordinates) with `rows` channel
// rows: against the area's right edge (2 pixels beyond it), 173 wide, 66 +
// 33 rows high, centred vertically.
RECT ChannelPanelRect(const RECT& area, int rows);

// The button in each row, top to bottom: with all `entries` shown, the
// channels and then both inputs; with fewer rows, channels 0 to rows and
// then the list button. Channel buttons are their index (0 to 11), the
// inputs 12 and 13, the list button kChannelPanelList.
inline constexpr int kChannelPanelList = 14;
std::vector<int> ChannelPanelRowButtons(int rows, int entries);

// A button's three looks: normal, normal while selected (or, for the list
// button, marked), pressed.
struct SChannelPanelLook {
  UINT normal;
  UINT selected;
  UINT pressed;
};
// The base images of channel button `index`; of input 12 or 13, video 1
// taking the top look when `entries` is 0; of the list button.
SChannelPanelLook ChannelPanelChannelLook(int index);
SChannelPanelLook ChannelPanelInputLook(int index, int entries);
SChannelPanelLook ChannelPanelListLook();
// The inside pictures of the inputs and of the list button.
SChannelPanelLook ChannelPanelInputInsideLook();
SChannelPanelLook ChannelPanelListInsideLook();

// The pictures of a channel number in its button, left to right: one digit
// at x 36 for 1 to 9, two at 22 and 36 for 10 to 99, the one at 8 and two
// digits for 100 to 199; none for any other number.
struct SChannelPanelDigit {
  int x;
  SChannelPanelLook look;
};
std::vector<SChannelPanelDigit> ChannelPanelDigits(int number);

// A channel name as one line, as the channel display and the list menu show
// it: its line feeds (and carriage returns) taken out, so its lines join
// directly.
std::u16string PanelJoinedName(const std::u16string& name);
// A channel's item in the list menu: "%d %s" below 100, "C%d %s" of number
// - 100 from 100, just the name for a number of 0 or less.
std::u16string ChannelPanelMenuText(int number, const std::u16string& name);
// An input's item: a name of two lines becomes its first line, `between`
// and its second line.
std::u16string ChannelPanelInputMenuText(const std::u16string& name, const std::u16string& between);
