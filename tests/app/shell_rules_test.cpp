// The shell's decisions apart from its windows: the command line, the single
// instance, the placement, the movie window's fit and clicks, the border and
// the start-up messages.
#include <gtest/gtest.h>

#include <string>

#include "app/border_plan.h"
#include "app/command_line.h"
#include "app/instance_rule.h"
#include "app/movie_fit.h"
#include "app/placement_rules.h"
#include "app/shell_failure.h"

namespace {

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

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
  for (const Case& c : cases) {
    STLXAPP_COMMAND_LINE record;
    std::memset(&record, 0x55, sizeof(record));
    vParseCommandLine(c.line.c_str(), record);
    EXPECT_EQ(c.data, Narrow(record.szData)) << Narrow(c.line.c_str());
    EXPECT_EQ(c.language, Narrow(record.szLanguage)) << Narrow(c.line.c_str());
    EXPECT_EQ(0, record.szData[259]);
    EXPECT_EQ(0, record.szLanguage[7]);
    // The record is zero beyond each value.
    for (size_t i = c.data.size(); i < 260; ++i) ASSERT_EQ(0, record.szData[i]) << Narrow(c.line.c_str());
    for (size_t i = c.language.size(); i < 8; ++i) ASSERT_EQ(0, record.szLanguage[i]) << Narrow(c.line.c_str());
  }
  STLXAPP_COMMAND_LINE none;
  vParseCommandLine(nullptr, none);
  EXPECT_EQ(0, none.szData[0]);
}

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

WINDOWPLACEMENT Placement(UINT flags, UINT show, RECT normal, UINT length = sizeof(WINDOWPLACEMENT)) {
  WINDOWPLACEMENT p{};
  p.length = length;
  p.flags = flags;
  p.showCmd = show;
  p.rcNormalPosition = normal;
  return p;
}

TEST(Placement, ARestoreTakesTheSavedPlaceOrNoneAndMaximizesWhatWasMaximized) {
  const std::vector<RECT> screens = {RECT{0, 0, 1920, 1080}, RECT{1920, 0, 3200, 1024}};
  const RECT normal{100, 80, 740, 560};
  struct Case {
    WINDOWPLACEMENT saved;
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
      {Placement(0, SW_SHOWNORMAL, RECT{-5000, 50, -10, 2050}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{0, 0, 4990, 2000}},
      // A rectangle that reaches a screen by one pixel is left alone.
      {Placement(0, SW_SHOWNORMAL, RECT{-639, 10, 1, 490}), ePlacementRestore::kAsSaved, 0, SW_SHOWNORMAL,
       RECT{-639, 10, 1, 490}},
  };
  for (const Case& c : cases) {
    const STLXAPP_PLACEMENT_RESTORE plan = PlanPlacementRestore(c.saved, screens);
    const RECT& r = c.saved.rcNormalPosition;
    const std::string label = std::to_string(r.left) + "," + std::to_string(r.top) + " flags " +
                              std::to_string(c.saved.flags) + " show " + std::to_string(c.saved.showCmd);
    ASSERT_EQ(c.how, plan.how) << label;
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
    const WINDOWPLACEMENT saved = PlacementToSave(Placement(0, c.show, normal), c.zoomed);
    EXPECT_EQ(c.savedShow, saved.showCmd) << c.show;
    EXPECT_EQ(c.savedFlags, saved.flags) << c.show;
    EXPECT_TRUE(normal == saved.rcNormalPosition);
    EXPECT_EQ(sizeof(WINDOWPLACEMENT), saved.length);
  }
}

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
    const STLXAPP_BORDER_PLAN plan = BorderPlan(c.width, c.height, 4, 4, c.corner);
    const int W = c.width;
    const int H = c.height;
    const int w = W - 8;
    const int h = H - 8;
    const int cw = c.corner.cx;
    const int ch = c.corner.cy;
    // With a band as wide as the pictures the fills are empty.
    EXPECT_TRUE((plan.fills[0] == RECT{4, 4, 4, H - 4}));
    EXPECT_TRUE((plan.fills[1] == RECT{W - 4, 4, W - 4, H - 4}));
    EXPECT_TRUE((plan.fills[2] == RECT{4, 4, W - 4, 4}));
    EXPECT_TRUE((plan.fills[3] == RECT{4, H - 4, W - 4, H - 4}));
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

TEST(StartUpMessage, AFailedStartUpShowsTheMessageOfItsErrorCode) {
  struct Case {
    int code;
    UINT message;
  } cases[] = {{4, 20941}, {24, 20940}, {25, 20943}, {6, 20942}, {1, 20942}, {0, 20942}, {7, 20942}};
  for (const Case& c : cases) EXPECT_EQ(c.message, nStartUpErrorMessage(c.code)) << c.code;
}

}  // namespace
