// Message boxes on a real X display (an Xvfb of the test's own, with openbox
// where the window manager's answer matters): the keys a user types at a box
// answer it, also when its owner takes those keys as shortcuts, and the box
// opens centred and asks for a close button alone. Keys go to whatever has the
// keyboard: the test never focuses the box itself. Skipped where Xvfb,
// openbox, xdotool or xprop is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "messages/tlx_pc_message.h"
#include "mfc/afxwin.h"
#include "support/gui_app.h"
#include "support/x_display.h"

namespace {

using tlx::test::XDisplay;

constexpr char kXprop[] = "/usr/bin/xprop";

// An owner that takes every key offered to it, as the main frame takes its
// hot keys.
class GreedyOwner : public CWnd {
 public:
  int taken = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_CHAR) return FALSE;
    ++taken;
    return TRUE;
  }
};

// The numbers of _MOTIF_WM_HINTS: flags, functions, decorations; empty when
// the window has none.
std::vector<unsigned long> MotifHints(WId window) {
  const std::string text = XDisplay::Properties(window, {"_MOTIF_WM_HINTS"});
  const size_t equals = text.find(" = ");
  if (equals == std::string::npos) return {};
  std::vector<unsigned long> values;
  std::istringstream in(text.substr(equals + 3));
  for (std::string item; std::getline(in, item, ',');) values.push_back(std::stoul(item, nullptr, 0));
  return values;
}

// Whose box it is: a shown owner's, a hidden owner's, or nobody's.
struct Owning {
  const char* what;
  bool owned;
  bool ownerShown;
};
constexpr Owning kOwnings[] = {{"shown owner", true, true}, {"hidden owner", true, false}, {"no owner", false, false}};

class BoxesOnX : public ::testing::Test {
 protected:
  // An X display of the test's own, with openbox when `windowManager`; the
  // application is made for it. False where a program it needs is missing.
  bool OpenDisplay(bool windowManager) {
    if (!XDisplay::MissingTools(windowManager).empty() || !std::filesystem::exists(kXprop)) return false;
    display_ = std::make_unique<XDisplay>(windowManager, "1024x768x24");
    EXPECT_TRUE(display_->ready()) << "no X display";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    mfc_test::EnsureApp();
    EXPECT_EQ(QGuiApplication::platformName(), "xcb");
    return true;
  }

  // Shows box `style` owned by `owner` (may be null); once the box holds the
  // keyboard, `act` gets it. A box that never takes the keyboard, or is still
  // open 5 s after `act`, is closed, and the answer is then none.
  static std::optional<int> RunBox(UINT style, HWND owner, const std::function<void(QMessageBox*)>& act) {
    bool acted = false;
    bool stuck = false;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (!acted && QGuiApplication::focusWindow() == box->windowHandle()) {
        acted = true;
        clock.restart();
        act(box);
      } else if (clock.elapsed() > (acted ? 5000 : 10000)) {
        stuck = true;
        box->reject();
      }
    });
    timer.start(5);
    const int answer = nTlxPcMessageBoxEx2(u"Disconnect from the base station?", style, owner);
    EXPECT_TRUE(acted) << "the box never took the keyboard";
    if (stuck) return std::nullopt;
    return answer;
  }

  void Type(const char* key) { EXPECT_EQ(display_->Xdotool({"key", key}), 0) << key; }

  // A shown owner.
  static void ShowOwner(GreedyOwner& owner) {
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 120, 90, 400, 300, nullptr, 0));
    // A window manager may take its time to map it; the boxes need it shown,
    // not drawn.
    mfc_test::PumpUntil([&] { return owner.GetWidget()->windowHandle()->isExposed(); }, 10000);
  }

  // Shows box `style` once for each kind of owning in kOwnings, an owner
  // shown or hidden as the kind says; `check` gets the box, the owner, the
  // kind and where the box belongs centred, and must answer it `answer`.
  void EachOwning(UINT style, int answer,
                  const std::function<void(QMessageBox*, const GreedyOwner&, const Owning&, const QRect&)>& check) {
    GreedyOwner owner;
    ShowOwner(owner);
    for (const Owning& c : kOwnings) {
      SCOPED_TRACE(c.what);
      owner.ShowWindow(c.ownerShown ? SW_SHOW : SW_HIDE);
      const QRect area = c.ownerShown ? owner.GetWidget()->frameGeometry() : Screen();
      EXPECT_EQ(RunBox(style, c.owned ? owner.GetSafeHwnd() : nullptr, [&](QMessageBox* box) { check(box, owner, c, area); }),
                std::optional<int>(answer));
    }
    owner.DestroyWindow();
  }

  static QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

  static QPoint CentredIn(const QRect& area, const QSize& size) {
    return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
  }

 private:
  std::unique_ptr<XDisplay> display_;
};

TEST_F(BoxesOnX, EnterSpaceAndEscapeTypedAtABoxAnswerItThoughItsOwnerTakesThoseKeys) {
  if (!OpenDisplay(false)) GTEST_SKIP() << "no Xvfb, xdotool or xprop";
  GreedyOwner owner;
  ShowOwner(owner);
  struct Case {
    UINT style;
    const char* key;
    int answer;
  } cases[] = {
      {48, "Return", IDOK},       {48, "KP_Enter", IDOK},     {48, "space", IDOK},      {48, "Escape", IDOK},
      {33, "Return", IDOK},       {33, "KP_Enter", IDOK},     {33, "space", IDOK},      {33, "Escape", IDCANCEL},
      {36, "Return", IDYES},      {36, "space", IDYES},       {36, "Escape", IDNO},     {5, "KP_Enter", IDRETRY},
      {5, "space", IDRETRY},      {5, "Escape", IDCANCEL},
  };
  for (const Case& c : cases) {
    const std::optional<int> answer = RunBox(c.style, owner.GetSafeHwnd(), [&](QMessageBox*) { Type(c.key); });
    EXPECT_EQ(answer, std::optional<int>(c.answer)) << "style " << c.style << ", " << c.key;
  }
  EXPECT_EQ(owner.taken, 0) << "the box's keys reached its owner";
  owner.DestroyWindow();
}

TEST_F(BoxesOnX, ABoxOpensCentredOnItsShownOwnerElseOnTheScreenAndAsksForACloseButtonAlone) {
  if (!OpenDisplay(false)) GTEST_SKIP() << "no Xvfb, xdotool or xprop";
  EachOwning(MB_YESNO, IDNO, [&](QMessageBox* box, const GreedyOwner& owner, const Owning& c, const QRect& area) {
    EXPECT_EQ(box->geometry().topLeft(), CentredIn(area, box->size()));
    const std::vector<unsigned long> hints = MotifHints(box->winId());
    ASSERT_EQ(hints.size(), 5u) << "no _MOTIF_WM_HINTS";
    // flags: functions (1) and decorations (2) given; functions: neither
    // all (1) nor minimize (8) nor maximize (16), close (32); decorations:
    // neither all (1) nor minimize (32) nor maximize (64), a title (8).
    EXPECT_EQ(hints[0] & 3u, 3u);
    EXPECT_EQ(hints[1] & (1u | 8u | 16u | 32u), 32u);
    EXPECT_EQ(hints[2] & (1u | 8u | 32u | 64u), 8u);
    const std::string type = XDisplay::Properties(box->winId(), {"_NET_WM_WINDOW_TYPE"});
    EXPECT_NE(type.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << type;
    if (c.ownerShown) {
      const std::string transient = XDisplay::Properties(box->winId(), {"WM_TRANSIENT_FOR"});
      EXPECT_NE(transient.find(QString::number(owner.GetWidget()->winId(), 16).toStdString()), std::string::npos)
          << "transient for its owner: " << transient;
    }
    Type("Escape");
  });
}

// Under a window manager: what it allows the box (openbox keeps a minimize
// box on every captioned window, whatever the window asks), and the box
// still opens centred (within its caption's height) and answers Enter.
TEST_F(BoxesOnX, UnderAWindowManagerABoxOpensCentredAndCanBeClosedButNotMaximized) {
  if (!OpenDisplay(true)) GTEST_SKIP() << "no Xvfb, openbox, xdotool or xprop";
  EachOwning(MB_OKCANCEL, IDOK, [&](QMessageBox* box, const GreedyOwner&, const Owning&, const QRect& area) {
    std::string actions;
    ASSERT_TRUE(mfc_test::PumpUntil(
        [&] {
          actions = XDisplay::Properties(box->winId(), {"_NET_WM_ALLOWED_ACTIONS"});
          return actions.find("_NET_WM_ACTION_CLOSE") != std::string::npos;
        },
        5000))
        << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
    // The window manager frames the box a while after it shows.
    const auto offCentre = [&] { return (box->geometry().center() - area.center()).manhattanLength(); };
    mfc_test::PumpUntil([&] { return offCentre() <= 40; }, 3000);
    EXPECT_LE(offCentre(), 40) << box->geometry().x() << "," << box->geometry().y() << " "
                               << box->geometry().width() << "x" << box->geometry().height();
    Type("Return");
  });
}

}  // namespace
