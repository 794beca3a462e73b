// A window whose caption is taken away (ModifyStyle), before it is first
// shown or while it shows, on a real X display (an Xvfb of the test's own)
// with and without a window manager: it has no frame from then on, keeps
// the top-left corner it was given and the size of its client area. Skipped
// where the display's programs are missing.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <sstream>
#include <string>

#include "mfc/afxwin.h"
#include "support/gui_app.h"
#include "support/x_display.h"

namespace {

using tlx::test::XDisplay;

// The window manager's frame extents of `window` (xprop's line) while it
// frames the window; "" without a frame.
std::string FrameExtents(WId window) {
  const std::string text = XDisplay::Properties(window, {"_NET_FRAME_EXTENTS"});
  const size_t equals = text.find(" = ");
  if (equals == std::string::npos) return "";
  std::istringstream in(text.substr(equals + 3));
  for (std::string item; std::getline(in, item, ',');) {
    if (std::stoul(item) != 0) return text;
  }
  return "";
}

struct Removal {
  const char* what;
  bool owned;
  bool shownFirst;
};
constexpr Removal kRemovals[] = {{"not yet shown", false, false},
                           {"owned, not yet shown", true, false},
                           {"shown", false, true},
                           {"owned, shown", true, true}};

class CaptionOnX : public testing::TestWithParam<bool> {};

TEST_P(CaptionOnX, AWindowWhoseCaptionIsTakenAwayHasNoFrameAndKeepsItsPlaceAndSize) {
  const bool windowManager = GetParam();
  if (const std::string missing = XDisplay::MissingTools(windowManager); !missing.empty()) GTEST_SKIP() << missing;
  XDisplay display(windowManager, "1024x768x24");
  ASSERT_TRUE(display.ready()) << "no X display";
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  mfc_test::EnsureApp();

  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 40, 40, 200, 150, nullptr, 0));
  // Where every window is made. A frame takes this top-left corner, the
  // window without a frame the same one, at its client area's size.
  const CRect place(200, 150, 500, 350);
  const auto onScreen = [](WId window) {
    const XDisplay::Place p = XDisplay::WindowPlace(window);
    return CRect(p.x, p.y, p.x + p.width, p.y + p.height);
  };
  const auto describe = [](const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
  };
  for (const Removal& c : kRemovals) {
    SCOPED_TRACE(c.what);
    CWnd window;
    // A dialog's frame: a caption with its close box, no sizing border.
    ASSERT_TRUE(window.CreateEx(0, nullptr, u"caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, place.left, place.top,
                                place.Width(), place.Height(), c.owned ? owner.GetSafeHwnd() : nullptr, 0));
    QWidget* w = window.GetWidget();
    const auto shown = [&] { return w->windowHandle() != nullptr && w->windowHandle()->isExposed(); };
    if (c.shownFirst) {
      window.ShowWindow(SW_SHOW);
      ASSERT_TRUE(mfc_test::PumpUntil(
          [&] { return shown() && (!windowManager || !FrameExtents(w->winId()).empty()); }, 10000))
          << "never shown" << (windowManager ? " with a frame" : "");
    }
    window.ModifyStyle(WS_CAPTION, 0);
    if (!c.shownFirst) window.ShowWindow(SW_SHOW);
    mfc_test::PumpUntil([&] { return shown() && FrameExtents(w->winId()).empty() && onScreen(w->winId()) == place; },
                        5000);
    mfc_test::PumpFor(200);
    EXPECT_EQ(FrameExtents(w->winId()), "") << "still framed";
    EXPECT_EQ(describe(onScreen(w->winId())), describe(place));
    window.DestroyWindow();
  }
  owner.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Displays, CaptionOnX, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "UnderOpenbox" : "WithoutWindowManager");
                         });

}  // namespace
