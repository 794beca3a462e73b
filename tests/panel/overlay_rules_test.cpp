// What the windows over the picture decide without a window, as tables: the
// control bar's layout, its grip and volume scale; the channel display's
// number, pictures and layout; the channel panel's fit, rows, digits and
// list-menu texts.
#include <gtest/gtest.h>

#include <climits>

#include "panel/ch_disp_rules.h"
#include "panel/channel_panel_rules.h"
#include "panel/ctrl_bar_layout.h"
#include "mfc/geometry.h"

namespace {

// --- Control bar ---

TEST(CtrlBarLayout, TheRightGroupClosesUpAndHidesAsTheBarNarrows) {
  struct Case {
    int width;
    bool tuner;
    bool mute, volume, slider;
    int muteX, downX, sliderX, upX, gripX;
    int setting;
  };
  const Case cases[] = {
      // 300 with a tuner: the left group ends at 303, nothing of the right group fits.
      {300, true, false, false, false, 205, 247, 85, 265, 286, 246},
      // 400 without: mute and volume down close up to volume up, no slider.
      {400, false, true, true, false, 305, 347, 185, 365, 386, 188},
      // 600 with a tuner: the full right group.
      {600, true, true, true, true, 329, 371, 385, 565, 586, 246},
      // The edges: volume down and up show from 303 + 53, mute from 303 + 95,
      // the slider from 303 + 271.
      {355, true, false, false, false, 260, 302, 140, 320, 341, 246},
      {356, true, false, true, false, 261, 303, 141, 321, 342, 246},
      {398, true, true, true, false, 303, 345, 183, 363, 384, 246},
      {573, true, true, true, false, 478, 520, 358, 538, 559, 246},
      {574, true, true, true, true, 303, 345, 359, 539, 560, 246},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.tuner ? " tuner" : " no tuner"));
    const SCtrlBarLayout layout = CtrlBarLayout(c.width, c.tuner, false);
    EXPECT_EQ(layout.muteShown, c.mute);
    EXPECT_EQ(layout.volumeShown, c.volume);
    EXPECT_EQ(layout.sliderShown, c.slider);
    EXPECT_EQ(layout.mute, c.muteX);
    EXPECT_EQ(layout.volumeDown, c.downX);
    EXPECT_EQ(layout.slider, c.sliderX);
    EXPECT_EQ(layout.volumeUp, c.upX);
    EXPECT_EQ(layout.grip, c.gripX);
    EXPECT_EQ(layout.setting, c.setting);
    EXPECT_EQ(layout.multiSoundShown, c.tuner);
    EXPECT_EQ(layout.multiSound, 188);
    EXPECT_EQ(layout.connect, 14);
    EXPECT_EQ(layout.remocon, 72);
    EXPECT_EQ(layout.bitrate, 130);
  }
  EXPECT_TRUE(CtrlBarLayout(600, true, false).gripShown);
  EXPECT_FALSE(CtrlBarLayout(600, true, true).gripShown);
}

// The grip is the bottom-right triangle of 14 pixels: its corners, its
// diagonal and one pixel beyond each edge.
TEST(CtrlBarLayout, TheGripIsTheCornerTriangle) {
  constexpr int kRight = 600;
  constexpr int kBottom = 42;
  const struct {
    int x, y;
    bool on;
  } points[] = {
      {kRight, kBottom, true},            // a 14, b 0: the corner
      {kRight - 14, kBottom, true},       // a 0, b 0: the bottom-left corner of the triangle
      {kRight, kBottom - 14, true},       // a 14, b 14: its top corner
      {kRight - 7, kBottom - 7, true},    // on the diagonal a = b
      {kRight - 1, kBottom - 1, true},    // the last pixel of the window
      {kRight - 8, kBottom - 7, false},   // beside the diagonal, above it
      {kRight - 15, kBottom, false},      // left of the triangle
      {kRight + 1, kBottom - 2, false},   // right of it
      {kRight - 2, kBottom + 1, false},   // below it
      {kRight, kBottom - 15, false},      // above it
      {kRight - 1, kBottom - 14, false},  // the top-right pixel of the square, above the diagonal
  };
  for (const auto& p : points) {
    EXPECT_EQ(bCtrlBarOnSizeGrip(p.x, p.y, kRight, kBottom), p.on) << p.x << "," << p.y;
  }
}

TEST(CtrlBarLayout, TheSliderStandsForTheVolumeInStepsOf200) {
  const struct {
    int volume;
    int position;
  } cases[] = {{4200, 0}, {6200, 10}, {6300, 10}, {7200, 15}, {10000, 29}, {20000, 29}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(nCtrlBarSliderOfVolume(c.volume), c.position) << c.volume;
}

// --- Channel display ---

TEST(ChDispRules, TheNumberTextByKind) {
  const struct {
    int kind, number;
    std::u16string text;
  } cases[] = {{1, 0, u"--"},     {1, -5, u"--"},  {1, 7, u"7"},    {1, 100, u"100"},
               {1, 101, u"C1"},   {1, 112, u"C12"}, {1, 199, u"C99"}, {0, 112, u"--"},
               {2, 7, u""},       {3, 7, u""},      {4, 1, u""},
               // Past "C99" the three pictures would show the text's beginning:
               // 250 as "C15", the number of another channel.
               {1, 200, u"--"},   {1, 250, u"--"},  {1, 1000, u"--"}, {1, INT_MAX, u"--"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChDispNumberText(c.kind, c.number), c.text) << c.kind << " " << c.number;
  }
}

TEST(ChDispRules, EachCharacterHasItsPicture) {
  for (char16_t d = u'0'; d <= u'9'; ++d) EXPECT_EQ(nChDispDigitBitmap(d), 11396u + (d - u'0'));
  EXPECT_EQ(nChDispDigitBitmap(u'-'), 11406u);
  EXPECT_EQ(nChDispDigitBitmap(u'C'), 11395u);
  for (char16_t other : {u'c', u'A', u' ', u'\0'}) EXPECT_EQ(nChDispDigitBitmap(other), 0u);
}

TEST(ChDispRules, ThePicturesOfEachStateAndTunerStatus) {
  const UINT left[] = {11410, 11318, 11412, 11413, 11438, 11410};
  const UINT middle[] = {11411, 11414, 11414, 11414, 11414, 11411};
  for (int state = 0; state <= 5; ++state) {
    EXPECT_EQ(nChDispLeftBitmap(state), left[state]) << state;
    EXPECT_EQ(nChDispMiddleBitmap(state), middle[state]) << state;
  }
  EXPECT_EQ(nChDispLeftBitmap(-1), 11410u);
  const struct {
    int value;
    UINT id;
  } tuner[] = {{0, 11420}, {1, 11415}, {2, 11416}, {3, 11417}, {4, 11420}, {5, 11419}, {6, 11420}};
  for (const auto& t : tuner) EXPECT_EQ(nChDispTunerBitmap(t.value), t.id) << t.value;
  EXPECT_EQ(nChDispReceptionBitmap(true), 11409u);
  EXPECT_EQ(nChDispReceptionBitmap(false), 11408u);
}

// The name shows above 303, the reception picture above 371 and the tuner
// picture above 431; the buttons and pictures keep to the right edge.
TEST(ChDispRules, WhatShowsAtEachWidth) {
  const struct {
    int width;
    bool name, reception, tuner;
    int middleWidth, stripLeft;
  } cases[] = {{300, false, false, false, 103, 217}, {303, false, false, false, 106, 220},
               {304, true, false, false, 106, 220},  {371, true, false, false, 106, 220},
               {372, true, true, false, 106, 220},   {431, true, true, false, 106, 220},
               {432, true, true, true, 106, 220},    {150, false, false, false, 0, 114}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const SChDispLayout layout = ChDispLayout(c.width);
    EXPECT_EQ(layout.nameVisible, c.name);
    EXPECT_EQ(layout.receptionVisible, c.reception);
    EXPECT_EQ(layout.tunerVisible, c.tuner);
    EXPECT_EQ(layout.middleWidth, c.middleWidth);
    EXPECT_EQ(layout.stripLeft, c.stripLeft);
    EXPECT_EQ(layout.close, c.width - 29);
    EXPECT_EQ(layout.maximize, c.width - 54);
    EXPECT_EQ(layout.minimize, c.width - 83);
    EXPECT_EQ(layout.reception, c.width - 151);
    EXPECT_EQ(layout.tuner, c.width - 211);
  }
}

// --- Channel panel ---

TEST(ChannelPanelRules, RowsThatFitAnAreaAndWhereThePanelGoes) {
  const struct {
    int height, entries, rows;
  } cases[] = {{600, 12, 12}, {400, 12, 7}, {151, 12, -1}, {0, 12, -1}, {-5, 12, -1},
               {152, 12, 0},  {184, 12, 0}, {185, 12, 1},  {600, 0, 0}, {548, 12, 12}, {547, 12, 11}};
  for (const auto& c : cases) {
    EXPECT_EQ(nChannelPanelRows(c.height, c.entries), c.rows) << c.height << " " << c.entries;
  }
  // Centred on the area, 2 pixels beyond its right edge.
  EXPECT_EQ(CRect(ChannelPanelRect(RECT{100, 50, 740, 650}, 12)), CRect(569, 50 + 300 - 231, 742, 50 + 300 + 231));
  EXPECT_EQ(CRect(ChannelPanelRect(RECT{100, 50, 740, 450}, 7)), CRect(569, 50 + 200 - 148, 742, 50 + 200 - 148 + 297));
}

TEST(ChannelPanelRules, TheButtonOfEachRow) {
  EXPECT_EQ(ChannelPanelRowButtons(12, 12), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(ChannelPanelRowButtons(7, 12), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, kChannelPanelList}));
  EXPECT_EQ(ChannelPanelRowButtons(0, 3), (std::vector<int>{0, kChannelPanelList}));
  EXPECT_EQ(ChannelPanelRowButtons(0, 0), (std::vector<int>{12, 13}));
  EXPECT_TRUE(ChannelPanelRowButtons(-1, 12).empty());
}

TEST(ChannelPanelRules, TheDigitsOfANumber) {
  using Digits = std::vector<std::pair<int, UINT>>;
  auto digits = [](int number) {
    Digits out;
    for (const SChannelPanelDigit& d : ChannelPanelDigits(number)) out.emplace_back(d.x, d.look.normal);
    return out;
  };
  EXPECT_EQ(digits(5), (Digits{{36, 20798}}));
  EXPECT_EQ(digits(45), (Digits{{22, 20795}, {36, 20798}}));
  EXPECT_EQ(digits(112), (Digits{{8, 20813}, {22, 20786}, {36, 20789}}));
  EXPECT_EQ(digits(100), (Digits{{8, 20813}, {22, 20783}, {36, 20783}}));
  EXPECT_TRUE(digits(250).empty());
  EXPECT_TRUE(digits(0).empty());
  EXPECT_TRUE(digits(-3).empty());
  const SChannelPanelDigit seven = ChannelPanelDigits(7)[0];
  EXPECT_EQ(seven.look.selected, 20803u);
  EXPECT_EQ(seven.look.pressed, 20805u);
  const SChannelPanelDigit one = ChannelPanelDigits(150)[0];
  EXPECT_EQ(one.look.selected, 20812u);
  EXPECT_EQ(one.look.pressed, 20814u);
}

TEST(ChannelPanelRules, TheLooksOfTheButtons) {
  auto look = [](const SChannelPanelLook& l) { return std::vector<UINT>{l.normal, l.selected, l.pressed}; };
  EXPECT_EQ(look(ChannelPanelChannelLook(0)), (std::vector<UINT>{20825, 20824, 20826}));
  EXPECT_EQ(look(ChannelPanelChannelLook(5)), (std::vector<UINT>{20822, 20821, 20823}));
  EXPECT_EQ(look(ChannelPanelInputLook(12, 0)), (std::vector<UINT>{20837, 20836, 20838}));
  EXPECT_EQ(look(ChannelPanelInputLook(12, 3)), (std::vector<UINT>{20832, 20831, 20833}));
  EXPECT_EQ(look(ChannelPanelInputLook(13, 0)), (std::vector<UINT>{20829, 20828, 20830}));
  EXPECT_EQ(look(ChannelPanelInputInsideLook()), (std::vector<UINT>{20834, 20827, 20835}));
  EXPECT_EQ(look(ChannelPanelListLook()), (std::vector<UINT>{20819, 20818, 20820}));
  EXPECT_EQ(look(ChannelPanelListInsideLook()), (std::vector<UINT>{20816, 20815, 20817}));
}

TEST(ChannelPanelRules, TheTextsOfTheListMenu) {
  EXPECT_EQ(ChannelPanelMenuText(8, u"News"), u"8 News");
  EXPECT_EQ(ChannelPanelMenuText(99, u"News"), u"99 News");
  EXPECT_EQ(ChannelPanelMenuText(112, u"Cable\nTwelve"), u"C12 CableTwelve");
  EXPECT_EQ(ChannelPanelMenuText(100, u"Hundred"), u"C0 Hundred");
  EXPECT_EQ(ChannelPanelMenuText(0, u"Unnumbered"), u"Unnumbered");
  EXPECT_EQ(ChannelPanelMenuText(-1, u"Two\r\nLines"), u"TwoLines");
  EXPECT_EQ(ChannelPanelInputMenuText(u"Video\nRecorder", u" / "), u"Video / Recorder");
  EXPECT_EQ(ChannelPanelInputMenuText(u"Camera", u" / "), u"Camera");
  EXPECT_EQ(PanelJoinedName(u"BS\nNews"), u"BSNews");
}

}  // namespace
