// The shell's decisions apart from its windows: the command line, the single
// instance, the placement, the movie window's fit and clicks, the border, the
// start-up messages, the frame's aspect, sizes and menu points, and the
// reading of other programs' commands.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/border_plan.h"
#include "app/command_line.h"
#include "app/ext_command.h"
#include "app/frame_rules.h"
#include "app/instance_rule.h"
#include "app/movie_fit.h"
#include "app/placement_rules.h"
#include "app/shell_failure.h"
#include "mfc/geometry.h"

namespace {

// This lets RECTs be compared with == inside EXPECT_TRUE. Rectangles are equal only when all four
// sides match.
bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each 16-bit unit becomes one char, which is exact only for ASCII, and the cases hold only ASCII.
std::string Narrow(const WCHAR* text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

TEST(CommandLine, FillsTheRecordAsTheOptionsAndQuotesSay) {
  const std::u16string longData(300, u'v');
  struct Case {
    std::u16string line;
    std::string data;
    std::string language;
  } cases[] = {
      {u"-l ja -d x", "x", "ja"},
      {u"-x -l en", "", "en"},                  // another option leaves the pending one
      {u"-l -x en", "", "en"},
      {u"-l \"en-GB\"", "", "en-GB"},           // without its quotes
      {u"-l \"en\"GB -d \"a b\"c", "a b", "en"},  // text glued to a closing quote is skipped
      {u"-l \"unclosed value", "", "unclose"},
      {u"-l abcdefghi", "", "abcdefg"},         // cut to 7
      {u"-d " + longData, std::string(259, 'v'), ""},
      {u"stray -l ja", "", "ja"},               // a value without an option is ignored
      {u"-l ja value", "", "ja"},
      {u"-l\tde\t\t-d  \t y", "y", "de"},
      {u"-l abcdef -l x", "", "x"},            // a later value replaces the whole field
      {u"-dvalue -l", "", ""},                  // an option's letters run on: it waits for a value
      {u"- -l -", "", ""},
      {u"", "", ""},
      {u"   \t ", "", ""},
  };
  // The cases show the limits. With -l followed by an unclosed quote, the value runs to the end of
  // the line, "unclosed value", and is cut to 7 as "unclose". 300 v's after -d come back as 259.
  for (const Case& c : cases) {
    STLXAPP_COMMAND_LINE record;
    // Prefilling with 0x55 leaves any byte the parser does not write nonzero, so the zero checks
    // below show that the whole record is cleared.
    std::memset(&record, 0x55, sizeof(record));
    vParseCommandLine(c.line.c_str(), record);
    EXPECT_EQ(c.data, Narrow(record.szData)) << Narrow(c.line.c_str());
    EXPECT_EQ(c.language, Narrow(record.szLanguage)) << Narrow(c.line.c_str());
    // Indexes 259 and 7 are the last slots of the 260-unit and 8-unit fields, so each field ends
    // in a terminator however long the input is.
    EXPECT_EQ(0, record.szData[259]);
    EXPECT_EQ(0, record.szLanguage[7]);
    // The record is zero beyond each value.
    for (size_t i = c.data.size(); i < 260; ++i) ASSERT_EQ(0, record.szData[i]) << Narrow(c.line.c_str());
    for (size_t i = c.language.size(); i < 8; ++i) ASSERT_EQ(0, record.szLanguage[i]) << Narrow(c.line.c_str());
  }
  STLXAPP_COMMAND_LINE none;
  // A null line is accepted and leaves the data empty.
  vParseCommandLine(nullptr, none);
  EXPECT_EQ(0, none.szData[0]);
}

// In the cases, a created mutex starts whatever keys are held and a failed one never starts. An
// existing mutex starts only with both control keys held and neither alt nor shift.
TEST(InstanceRule, ASecondPlayerStartsOnlyWithBothControlKeysAndNoOther) {
  struct Case {
    eInstanceMutex mutex;
    STLXAPP_START_KEYS keys;
    BOOL starts;
  } cases[] = {
      {eInstanceMutex::kCreated, {}, TRUE},
      {eInstanceMutex::kCreated, {true, false, true, true}, TRUE},
      {eInstanceMutex::kExisted, {}, FALSE},
      {eInstanceMutex::kExisted, {true, true, false, false}, TRUE},
      {eInstanceMutex::kExisted, {true, false, false, false}, FALSE},
      {eInstanceMutex::kExisted, {false, true, false, false}, FALSE},
      {eInstanceMutex::kExisted, {true, true, true, false}, FALSE},
      {eInstanceMutex::kExisted, {true, true, false, true}, FALSE},
      {eInstanceMutex::kFailed, {true, true, false, false}, FALSE},
      {eInstanceMutex::kFailed, {}, FALSE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.starts, bStartsInstance(c.mutex, c.keys))
        << static_cast<int>(c.mutex) << " " << c.keys.leftControl << c.keys.rightControl << c.keys.alt << c.keys.shift;
  }
}

// The one case that passes a length of 0 shows that such a record is not restored.
WINDOWPLACEMENT Placement(UINT flags, UINT show, RECT normal, UINT length = sizeof(WINDOWPLACEMENT)) {
  WINDOWPLACEMENT p{};
  p.length = length;
  p.flags = flags;
  p.showCmd = show;
  p.rcNormalPosition = normal;
  return p;
}

// The primary screen runs from 0,0 to 1920,1080, with a second screen to its right. A 640 x 480
// window saved at 5000,2000 touches no screen and comes to the primary's bottom-right at 1280,600;
// saved at -900,-700 it comes to 0,0.
TEST(Placement, ARestoreTakesTheSavedPlaceOrNoneAndMaximizesWhatWasMaximized) {
  const std::vector<RECT> screens = {RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
  const RECT normal{100, 80, 740, 560};
  // Left kLeast with right -1 gives a width of 2147483647, which still fits in a LONG, so it is
  // restored. kLeast to 100, or kLeast to kMost, would not fit, so those cases give kNone.
  constexpr LONG kLeast = std::numeric_limits<LONG>::min();
  constexpr LONG kMost = std::numeric_limits<LONG>::max();
  // Shrinking keeps proportions. 1928 x 1440 scales by the smaller of 1920/1928 and 1080/1440,
  // which is 0.75, to 1446 x 1080. 1400 x 1100 on the second screen becomes 1280 x 1005, and its
  // top moves from 100 to 19 so its bottom meets 1024.
  struct Case {
    WINDOWPLACEMENT saved;
    // WPF_RESTORETOMAXIMIZED with SW_SHOWNORMAL and no other flag comes back kAsSaved with the
    // flag kept. With SW_MAXIMIZE, or with another flag bit beside it, the plan is kThenMaximize
    // with flags and showCmd of 0.
    ePlacementRestore how;
    UINT flags;
    UINT show;
    RECT rect;
  } cases[] = {
      {Placement(0, SW_SHOWNORMAL, normal), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL, normal},
      {Placement(WPF_RESTORETOMAXIMIZED, SW_SHOWNORMAL, normal), ePlacementRestore::kAsSaved,
       WPF_RESTORETOMAXIMIZED, SW_SHOWNORMAL, normal},
      {Placement(WPF_RESTORETOMAXIMIZED, SW_MAXIMIZE, normal), ePlacementRestore::kThenMaximize, 0, 0, normal},
      {Placement(WPF_RESTORETOMAXIMIZED | 1, SW_SHOWNORMAL, normal), ePlacementRestore::kThenMaximize, 0, 0, normal},
      {Placement(0, SW_SHOWNORMAL, normal, 0), ePlacementRestore::kNone, 0, 0, RECT{}},
      {Placement(0, SW_SHOWNORMAL, RECT{}), ePlacementRestore::kNone, 0, 0, RECT{}},
      {Placement(0, SW_SHOWNORMAL, RECT{300, 300, 300, 700}), ePlacementRestore::kNone, 0, 0, RECT{}},
      {Placement(0, SW_SHOWNORMAL, RECT{300, 300, 200, 100}), ePlacementRestore::kNone, 0, 0, RECT{}},
      // On the second screen it stays; on no screen it comes onto the primary.
      {Placement(0, SW_SHOWNORMAL, RECT{2000, 100, 2640, 580}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{2000, 100, 2640, 580}},
      {Placement(0, SW_SHOWNORMAL, RECT{5000, 2000, 5640, 2480}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{1280, 600, 1920, 1080}},
      {Placement(0, SW_SHOWNORMAL, RECT{-900, -700, -260, -220}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{0, 0, 640, 480}},
      // Larger than the screen it lies on, or than the primary screen when it
      // lies on none, it shrinks to that screen in its proportions and comes
      // wholly onto it: a full-screen size saved by mistake left the control
      // bar below the screen's edge.
      {Placement(0, SW_SHOWNORMAL, RECT{-5000, 50, -10, 2050}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{0, 50, 1920, 819}},
      {Placement(0, SW_SHOWNORMAL, RECT{-4, -4, 1924, 1436}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{0, 0, 1446, 1080}},
      {Placement(WPF_RESTORETOMAXIMIZED, SW_MAXIMIZE, RECT{-4, -4, 1924, 1436}), ePlacementRestore::kThenMaximize, 0,
       0, RECT{0, 0, 1446, 1080}},
      {Placement(0, SW_SHOWNORMAL, RECT{2000, 100, 3400, 1200}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{1920, 19, 3200, 1024}},
      {Placement(0, SW_SHOWNORMAL, RECT{0, 0, 1920, 1080}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{0, 0, 1920, 1080}},
      // A rectangle that reaches a screen by one pixel is left alone.
      {Placement(0, SW_SHOWNORMAL, RECT{-639, 10, 1, 490}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{-639, 10, 1, 490}},
      // Damaged saved sides further apart than a coordinate reaches, whose
      // difference in 32 bits would wrap: one turned inside out came back as
      // a window two thousand million pixels wide.
      {Placement(0, SW_SHOWNORMAL, RECT{100, 0, kLeast, 100}), ePlacementRestore::kNone, 0, 0, RECT{}},
      {Placement(0, SW_SHOWNORMAL, RECT{0, 100, 100, kLeast}), ePlacementRestore::kNone, 0, 0, RECT{}},
      {Placement(0, SW_SHOWNORMAL, RECT{kLeast, 0, 100, 100}), ePlacementRestore::kNone, 0, 0, RECT{}},
      {Placement(0, SW_SHOWNORMAL, RECT{kLeast, kLeast, kMost, kMost}), ePlacementRestore::kNone, 0, 0, RECT{}},
      // The widest a coordinate holds comes back as wide as the primary
      // screen.
      {Placement(0, SW_SHOWNORMAL, RECT{kLeast, 0, -1, 100}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{0, 0, 1920, 1}},
  };
  for (const Case& c : cases) {
    const STLXAPP_PLACEMENT_RESTORE plan = PlanPlacementRestore(c.saved, screens);
    const RECT& r = c.saved.rcNormalPosition;
    const std::string label = std::to_string(r.left) + "," + std::to_string(r.top) + " flags " +
                              std::to_string(c.saved.flags) + " show " + std::to_string(c.saved.showCmd);
    ASSERT_EQ(c.how, plan.how) << label;
    // A kNone plan has no placement worth comparing, so only its kind is checked.
    if (c.how == ePlacementRestore::kNone) continue;
    EXPECT_EQ(c.flags, plan.placement.flags) << label;
    EXPECT_EQ(c.show, plan.placement.showCmd) << label;
    EXPECT_TRUE(c.rect == plan.placement.rcNormalPosition) << label;
  }
}

TEST(Placement, TheCloseSavesAMinimisedFrameAsNormalAndMarksAMaximizedOne) {
  const RECT normal{10, 20, 650, 500};
  struct Case {
    UINT show;
    BOOL zoomed;
    UINT savedShow;
    UINT savedFlags;
  } cases[] = {
      {SW_SHOWNORMAL, FALSE, SW_SHOWNORMAL, 0},
      {SW_SHOWMINIMIZED, FALSE, SW_SHOWNORMAL, 0},
      {SW_MINIMIZE, FALSE, SW_SHOWNORMAL, 0},
      {SW_MAXIMIZE, TRUE, SW_MAXIMIZE, WPF_RESTORETOMAXIMIZED},
      {SW_SHOWNORMAL, TRUE, SW_SHOWNORMAL, WPF_RESTORETOMAXIMIZED},
  };
  for (const Case& c : cases) {
    // Across the cases, minimized shows are saved as SW_SHOWNORMAL, and zoomed alone decides
    // WPF_RESTORETOMAXIMIZED.
    const WINDOWPLACEMENT saved = PlacementToSave(Placement(0, c.show, normal), c.zoomed);
    EXPECT_EQ(c.savedShow, saved.showCmd) << c.show;
    EXPECT_EQ(c.savedFlags, saved.flags) << c.show;
    EXPECT_TRUE(normal == saved.rcNormalPosition);
    EXPECT_EQ(sizeof(WINDOWPLACEMENT), saved.length);
  }
}

// Aspect 0 is 4:3 and 1 is 16:9; other values fail. Take 800 x 500 at aspect 0: width 666 (500 x
// 4/3, cut down), height 499 (666 x 3/4, cut down), left 67 (half the 134 to spare).
TEST(MovieWindow, FitsTheAreaAtThePanelsAspect) {
  struct Case {
    RECT area;
    int aspect;
    bool fits;
    RECT fitted;
  } cases[] = {
      {RECT{0, 0, 800, 500}, 0, true, RECT{67, 0, 733, 499}},
      {RECT{0, 0, 1600, 900}, 1, true, RECT{0, 0, 1600, 900}},
      {RECT{0, 0, 800, 600}, 0, true, RECT{0, 0, 800, 600}},
      {RECT{0, 0, 800, 600}, 1, true, RECT{0, 75, 800, 525}},
      {RECT{10, 20, 810, 520}, 0, true, RECT{77, 20, 743, 519}},
      {RECT{0, 0, 792, 592}, 0, true, RECT{1, 0, 790, 591}},
      {RECT{0, 0, 0, 0}, 0, true, RECT{0, 0, 0, 0}},
      {RECT{0, 0, 800, 500}, 2, false, RECT{}},
      {RECT{0, 0, 800, 500}, -1, false, RECT{}},
  };
  for (const Case& c : cases) {
    // The -7 sentinel shows that a failed fit leaves the output untouched.
    RECT fitted{-7, -7, -7, -7};
    EXPECT_EQ(c.fits, bFitMovieRect(c.area, c.aspect, &fitted)) << c.area.right << "x" << c.area.bottom;
    const RECT expected = c.fits ? c.fitted : RECT{-7, -7, -7, -7};
    EXPECT_TRUE(expected == fitted) << c.area.right << "x" << c.area.bottom << " aspect " << c.aspect << ": "
                                    << fitted.left << "," << fitted.top << "," << fitted.right << "," << fitted.bottom;
  }
}

TEST(MovieWindow, AClickStaysWithinTwoPixelsAndABiggerMoveDrags) {
  const POINT press{100, 100};
  struct Case {
    POINT at;
    bool click;
  } cases[] = {{{100, 100}, true}, {{102, 98}, true}, {{98, 102}, true}, {{103, 100}, false},
               {{100, 97}, false}, {{102, 103}, false}};
  for (const Case& c : cases) {
    // Movement up to 2 pixels is allowed on each axis separately. So 102,98 is a click, while
    // 103,100 or 100,97 is a drag, and the two functions disagree at every point.
    EXPECT_EQ(c.click, bIsMovieClick(press, c.at)) << c.at.x << "," << c.at.y;
    EXPECT_EQ(!c.click, bIsMovieDrag(press, c.at)) << c.at.x << "," << c.at.y;
  }
}

TEST(Border, ThePlanFillsTheInnerBandAndCopiesCornersAndStretchedEdges) {
  struct Case {
    int width;
    int height;
    SIZE corner;
  } cases[] = {{310, 233, SIZE{4, 4}}, {800, 600, SIZE{4, 4}}, {1920, 1080, SIZE{4, 4}}, {800, 600, SIZE{6, 5}}};
  for (const Case& c : cases) {
    // The third and fourth arguments are the band at the sides and at the top and bottom. In the
    // wide plan, 8 and 6 make the left fill run from x 4 to 8 and the top fill from y 4 to 6.
    const STLXAPP_BORDER_PLAN plan = BorderPlan(c.width, c.height, 4, 4, c.corner);
    const int W = c.width;
    const int H = c.height;
    // w and h are the length each edge is stretched to. At 800 x 600 the top covers 792 pixels
    // from x 4, and the right-hand pieces start at x 796.
    const int w = W - 8;
    const int h = H - 8;
    const int cw = c.corner.cx;
    const int ch = c.corner.cy;
    // With a band as wide as the pictures the fills are empty.
    EXPECT_TRUE((plan.fills[0] == RECT{4, 4, 4, H - 4}));
    EXPECT_TRUE((plan.fills[1] == RECT{W - 4, 4, W - 4, H - 4}));
    EXPECT_TRUE((plan.fills[2] == RECT{4, 4, W - 4, 4}));
    EXPECT_TRUE((plan.fills[3] == RECT{4, H - 4, W - 4, H - 4}));
    // Corners use kOwnSize for both width and height, while edges use it only across their
    // thickness.
    const STLXAPP_BORDER_COPY expected[] = {
        {kBorderTopLeft, 0, 0, kOwnSize, kOwnSize},       {kBorderLeft, 0, ch, kOwnSize, h},
        {kBorderBottomLeft, 0, h + ch, kOwnSize, kOwnSize}, {kBorderTop, cw, 0, w, kOwnSize},
        {kBorderTopRight, w + cw, 0, kOwnSize, kOwnSize},   {kBorderRight, w + cw, ch, kOwnSize, h},
        {kBorderBottomRight, w + cw, h + ch, kOwnSize, kOwnSize}, {kBorderBottom, cw, h + ch, w, kOwnSize}};
    for (size_t i = 0; i < plan.copies.size(); ++i) {
      const STLXAPP_BORDER_COPY& got = plan.copies[i];
      const STLXAPP_BORDER_COPY& want = expected[i];
      EXPECT_EQ(want.id, got.id) << W << "x" << H << " copy " << i;
      EXPECT_EQ(std::vector<int>({want.x, want.y, want.width, want.height}),
                std::vector<int>({got.x, got.y, got.width, got.height}))
          << W << "x" << H << " copy " << i;
    }
  }
  // A wider band leaves a black band inside the pictures.
  const STLXAPP_BORDER_PLAN wide = BorderPlan(800, 600, 8, 6, SIZE{4, 4});
  EXPECT_TRUE((wide.fills[0] == RECT{4, 4, 8, 596}));
  EXPECT_TRUE((wide.fills[1] == RECT{792, 4, 796, 596}));
  EXPECT_TRUE((wide.fills[2] == RECT{8, 4, 792, 6}));
  EXPECT_TRUE((wide.fills[3] == RECT{8, 594, 792, 596}));
}

// Codes 4, 24 and 25 each have a message of their own. Every other code tried, 0, 1, 6 and 7,
// gives 20942.
TEST(StartUpMessage, AFailedStartUpShowsTheMessageOfItsErrorCode) {
  struct Case {
    int code;
    UINT message;
  } cases[] = {{4, 20941}, {24, 20940}, {25, 20943}, {6, 20942}, {1, 20942}, {0, 20942}, {7, 20942}};
  for (const Case& c : cases) EXPECT_EQ(c.message, nStartUpErrorMessage(c.code)) << c.code;
}

// Sizing keeps the picture's aspect: the edge dragged decides which side
// follows, and a top corner dragged beyond the screen stops there.
TEST(FrameSizing, EachEdgeKeepsTheAspect) {
  const STLXAPP_ASPECT wide = FrameAspect(1);
  const STLXAPP_ASPECT normal = FrameAspect(0);
  // Comparing cross products checks the ratio without fixing a and b.
  EXPECT_EQ(wide.a * 9, wide.b * 16);
  EXPECT_EQ(normal.a * 3, normal.b * 4);
  for (int other : {-1, 2, 7}) EXPECT_EQ(FrameAspect(other).a * 3, FrameAspect(other).b * 4) << other;

  // Dragged sides keep the dragged size: a 300-high bottom drag gives 400 wide. The top corners
  // stop at 0 and 1280: top-right at 1300 is pinned to 1280, leaving 280 wide and 210 high, so the
  // top becomes 390.
  constexpr int kScreen = 1280;
  struct Case {
    const char* what;
    UINT edge;
    STLXAPP_ASPECT aspect;
    RECT dragged;
    RECT fixed;
  } cases[] = {
      {"bottom, 4:3 at height 300", WMSZ_BOTTOM, normal, {100, 50, 600, 350}, {100, 50, 500, 350}},
      {"right, 4:3", WMSZ_RIGHT, normal, {100, 50, 500, 999}, {100, 50, 500, 350}},
      {"left, 16:9", WMSZ_LEFT, wide, {0, 0, 640, 1}, {0, 0, 640, 360}},
      {"bottom-left, 4:3", WMSZ_BOTTOMLEFT, normal, {10, 20, 330, 30}, {10, 20, 330, 260}},
      {"bottom-right, 16:9 truncates", WMSZ_BOTTOMRIGHT, wide, {0, 0, 401, 5}, {0, 0, 401, 225}},
      {"top, 4:3", WMSZ_TOP, normal, {0, 100, 800, 400}, {400, 100, 800, 400}},
      {"top-left inside the screen", WMSZ_TOPLEFT, normal, {200, 100, 600, 400}, {200, 100, 600, 400}},
      {"top-left beyond the left edge pins left at 0 and moves the top", WMSZ_TOPLEFT, normal,
       {-50, 100, 400, 500}, {0, 200, 400, 500}},
      {"top-left beyond, 16:9", WMSZ_TOPLEFT, wide, {-10, 0, 320, 400}, {0, 220, 320, 400}},
      {"top-right inside the screen", WMSZ_TOPRIGHT, wide, {100, 100, 900, 460}, {100, 100, 740, 460}},
      {"top-right beyond the screen", WMSZ_TOPRIGHT, normal, {1000, 0, 1300, 600}, {1000, 390, 1280, 600}},
      {"no edge", 0, normal, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"an unknown edge", 9, wide, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Edge 0 and the unknown edge 9 return the rectangle as dragged.
    const RECT fixed = SizingCorrection(c.edge, c.dragged, c.aspect, kScreen);
    EXPECT_EQ(CRect(fixed), CRect(c.fixed))
        << c.what << ": " << fixed.left << "," << fixed.top << "," << fixed.right << "," << fixed.bottom;
  }
}

// With a 4-pixel band the minimum height is 233 for both aspects, and 225 without a band. The
// widest is the screen's 1920, with the height following the aspect. A maximized frame may exceed
// the screen by 12 each way.
TEST(FrameSizing, TrackingSizesFollowTheBandTheAspectAndTheScreen) {
  const SIZE screen{1920, 1080};
  struct Case {
    const char* what;
    int band;
    STLXAPP_ASPECT aspect;
    bool maximized;
    POINT minSize;
    POINT maxSize;
  } cases[] = {
      {"4:3", 4, FrameAspect(0), false, {310, 233}, {1920, 1440}},
      {"16:9", 4, FrameAspect(1), false, {414, 233}, {1920, 1080}},
      {"4:3 without a band", 0, FrameAspect(0), false, {300, 225}, {1920, 1440}},
      {"maximized: the screen and 12", 4, FrameAspect(1), true, {414, 233}, {1932, 1092}},
  };
  for (const Case& c : cases) {
    const STLXAPP_TRACKING sizes = TrackingSizes(c.band, c.aspect, c.maximized, screen);
    EXPECT_EQ(sizes.minSize.x, c.minSize.x) << c.what;
    EXPECT_EQ(sizes.minSize.y, c.minSize.y) << c.what;
    EXPECT_EQ(sizes.maxSize.x, c.maxSize.x) << c.what;
    EXPECT_EQ(sizes.maxSize.y, c.maxSize.y) << c.what;
  }
}

TEST(FrameMenus, TheSystemMenuOpensAtTheCornerAndTheContextMenuInside) {
  struct SysCase {
    RECT window;
    bool maximized;
    POINT at;
  } sysCases[] = {
      {{100, 50, 900, 650}, false, {102, 52}},
      {{-30, -8, 770, 592}, false, {-28, 0}},  // the top above the screen: y 0
      {{-4, -4, 1924, 1084}, true, {0, 0}},
  };
  for (const SysCase& c : sysCases) {
    // The point is 2 pixels inside the window's top-left corner, with y held at 0 when it would go
    // above the screen. So -30,-8 gives -28,0.
    const POINT at = SystemMenuPoint(c.window, c.maximized);
    EXPECT_EQ(at.x, c.at.x);
    EXPECT_EQ(at.y, c.at.y);
  }
  // Right and bottom count as outside, as do left and top. A cursor that is not inside gets the
  // centre, (100+901)/2 and (50+651)/2 cut down to 500,350.
  const RECT window{100, 50, 901, 651};
  struct CtxCase {
    POINT cursor;
    POINT at;
  } ctxCases[] = {
      {{101, 51}, {101, 51}},
      {{900, 650}, {900, 650}},
      {{100, 300}, {500, 350}},  // on the edge: not strictly inside
      {{500, 651}, {500, 350}},
      {{-5, -5}, {500, 350}},
  };
  for (const CtxCase& c : ctxCases) {
    const POINT at = ContextMenuPoint(c.cursor, window);
    EXPECT_EQ(at.x, c.at.x) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(at.y, c.at.y) << c.cursor.x << "," << c.cursor.y;
  }
}

// A command's parts, read from a block whose text ends at its first zero
// byte or at the block's end, never beyond.
TEST(ExtCommand, GroupActionAndValueFromTheBlockOnly) {
  // The group runs to the first colon, a later ':' or '=' stays in the text, and a comma ends the
  // action and the value. So "a:b=c=d" gives the value "c=d", and "a:,b=c" gives an empty action
  // and value.
  struct Case {
    std::string block;
    bool parsed;
    std::string group, action, value;
  } cases[] = {
      {std::string("TV-VOLUME:set=30,more\0", 22), true, "TV-VOLUME", "set", "30"},
      {"TV-CHANNEL:up", true, "TV-CHANNEL", "up", ""},  // no terminator inside the block
      {std::string("Notify:set=1\0tail:x=2", 21), true, "Notify", "set", "1"},
      {"a:b=c=d", true, "a", "b", "c=d"},
      {"a:,b=c", true, "a", "", ""},
      {"a:b,=c", true, "a", "b", ""},
      {":", true, "", "", ""},
      {"::", true, "", ":", ""},
      {"x,y:z", true, "x,y", "z", ""},
      {"no colon=1", false, "", "", ""},
      {"", false, "", "", ""},
      {std::string("\0TV-CHANNEL:up", 14), false, "", "", ""},
  };
  for (const Case& c : cases) {
    // The block is exactly its bytes: a read past them is a fault under ASan.
    std::vector<char> block(c.block.begin(), c.block.end());
    // The prefill lets the failing cases show that the command is left unchanged.
    STLXAPP_EXT_COMMAND command{"g", "a", "v"};
    EXPECT_EQ(ParseExtCommand(block.data(), block.size(), &command), c.parsed) << c.block;
    if (!c.parsed) {
      EXPECT_EQ(command.group, "g");
      continue;
    }
    EXPECT_EQ(command.group, c.group) << c.block;
    EXPECT_EQ(command.action, c.action) << c.block;
    EXPECT_EQ(command.value, c.value) << c.block;
  }
  STLXAPP_EXT_COMMAND untouched{"g", "a", "v"};
  EXPECT_FALSE(ParseExtCommand(nullptr, 5, &untouched));
}

// Leading whitespace and one sign are taken, digits stop at the first other character, and values
// beyond int32 clamp. A space after the sign, as in "- 3", gives 0.
TEST(ExtCommand, NumbersAsAtoiHeldToTheIntRange) {
  struct Case {
    std::string text;
    int32_t value;
  } cases[] = {
      {"7abc", 7},       {" +5", 5},          {"-1", -1},          {"\t\n 12", 12},
      {"", 0},           {"abc", 0},          {"+", 0},            {"- 3", 0},
      {"2147483647", 2147483647},             {"2147483648", 2147483647},
      {"99999999999", 2147483647},            {"-2147483648", INT32_MIN},
      {"-99999999999999999999999", INT32_MIN}, {"00000000000000000042", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtCommandNumber(c.text), c.value) << c.text;
}

}  // namespace
