// End to end in this process, with screenshots: the player started as the
// launcher starts it (the shell's entry on this thread) over a registry
// prepared as a registered player with automatic connection, against the
// test peer streaming static colour bars. A driver on a second thread waits
// for the connection and the first pictures, selects a channel, pins the
// panel windows with a click on the picture and grabs the main window;
// hides them with a second click and grabs it again; then closes the player
// as the close button does. The grabs are kept in the build tree.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "acceptance/player_run.h"
#include "app/border_band.h"
#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/presenter.h"
#include "panel/tlx_pc_panel_if.h"
#include "settings/tlx_pc_setup_if.h"
#include "support/child_process.h"
#include "support/peer_process.h"
#include "support/peer_scenario.h"
#include "support/picture_compare.h"
#include "support/player_identity.h"
#include "support/presented_pictures.h"
#include "support/region_bundle.h"
#include "support/registered_player.h"

namespace {

using std::chrono::milliseconds;
using tlx::test::ChainImage;
using tlx::test::PictureMismatches;
using tlx::test::PlayerDriver;

constexpr char kNonce[] = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr char kBaseId[] = "BASE-0065";
// The JP edition, as the region table names it.
constexpr int kJapaneseModelId = 0x301;
// The link library's search and reply ports in this test, apart from the
// other tests' and the machine's.
constexpr int kSearchPort = 17795;
constexpr int kReplyPort = 17796;
// The channel the driver selects, as the channel panel's fourth button does.
constexpr int kSelectedIndex = 3;

// The base station: discovery in registration mode until the player has
// registered, the link, TV, session and remote-commander services, and the
// stream of the colour bars, repeated for as long as the session lasts.
std::string Scenario() {
  const std::string clip = TLX_COLOUR_BARS_DIR;
  return tlx::test::BaseStationScenarioJson({.searchPort = kSearchPort,
                                             .baseId = kBaseId,
                                             .nonce = kNonce,
                                             .model = "QZA-B1JP",
                                             .nickname = "Bars",
                                             .serial = "BARS0065",
                                             .identities = tlx::test::PlayerIdentityJson("QZA-K20JP"),
                                             .video = clip + "/bars.m4v",
                                             .audio = clip + "/bars.aac",
                                             .picture = {{.width = 320, .height = 240, .fps = 30}}});
}

// What the player reads at its start: a runtime folder, shared folders and a
// system bus of the test's own, the link library's discovery on loopback,
// Japanese windows.
class PlayerEnvironment {
 public:
  PlayerEnvironment() {
    setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    setenv("ALLUSERSPROFILE", shared_.path().c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (runtime_.path() / "no-system-bus").string()).c_str(), 1);
    setenv("TLX_LINK_PORTS",
           ("search=" + std::to_string(kSearchPort) + ",reply=" + std::to_string(kReplyPort)).c_str(), 1);
    setenv("TLX_DISCOVERY_IFACES", "127.0.0.2/8", 1);
    setenv("TLX_DISCOVERY_RANGES", "127.0.0.0/8", 1);
    setenv("TLX_UI_LANGUAGE", "1041", 1);
    tlx::test::ProcessRegistryFolder();
    tlx::test::WritePlayerIdentity();
  }

 private:
  tlx::test::TempFolder runtime_;
  tlx::test::TempFolder shared_;
};

// The 100% bars of the clip, left to right.
const QColor kBars[8] = {QColor(255, 255, 255), QColor(255, 255, 0), QColor(0, 255, 255), QColor(0, 255, 0),
                         QColor(255, 0, 255),   QColor(255, 0, 0),   QColor(0, 0, 255),   QColor(0, 0, 0)};
// How far a decoded and converted pixel may lie from its bar's colour, per
// channel, and how wide the blend between two bars may be where the picture
// is scaled.
constexpr int kBarTolerance = 10;
constexpr int kBarEdge = 6;

// Controls of the panel windows: the display's digits and close button,
// the bar's connect and settings buttons, the channel panel's buttons of
// the entries, top to bottom.
constexpr int kDisplayDigits[3] = {11421, 11422, 11423};
constexpr int kDisplayClose = 11349;
constexpr int kBarConnect = 21562;
constexpr int kBarSetting = 21549;
constexpr int kChannelButtons[12] = {21550, 21554, 21555, 21556, 21557, 21558,
                                     21559, 21560, 21561, 21551, 21552, 21553};
// Pictures of the resource bundles: the digits "0" to "9", the display's
// left part for a TV channel and its close button, the bar's background
// (stretched across it) and its connect button connected and settings
// button, a channel button's base selected and not.
constexpr UINT kDigitPictures[10] = {11396, 11397, 11398, 11399, 11400, 11401, 11402, 11403, 11404, 11405};
constexpr UINT kDisplayTvLeft = 11318;
constexpr UINT kDisplayClosePicture = 11302;
constexpr UINT kBarStrip = 11029;
constexpr UINT kBarConnectedPicture = 11056;
constexpr UINT kBarSettingPicture = 11039;
constexpr UINT kChannelSelected = 20821;
constexpr UINT kChannelNormal = 20822;

// The three windows over the picture, each known by a control of its own.
struct PanelWindows {
  HWND display = nullptr;
  HWND bar = nullptr;
  HWND channels = nullptr;
  bool Found() const { return display != nullptr && bar != nullptr && channels != nullptr; }
  bool Shown() const { return IsWindowVisible(display) && IsWindowVisible(bar) && IsWindowVisible(channels); }
  bool Hidden() const { return !IsWindowVisible(display) && !IsWindowVisible(bar) && !IsWindowVisible(channels); }
};

// One grab of the main window and where things lay in it (in the grab's
// coordinates), taken on the GUI thread at once.
struct Shot {
  QImage image;
  bool panelsShown = false;
  QRect movie;
  QRect display, bar, channels;
  std::vector<QRect> digits;       // the display's visible digit controls, left to right
  std::vector<QRect> barControls;  // the bar's visible controls
  QRect close, connect, setting, selectedButton, otherButton;
  std::vector<QRect> Panels() const { return {display, bar, channels}; }
};

QRect Place(HWND hwnd, const RECT& origin) {
  RECT r{};
  if (hwnd == nullptr || !IsWindowVisible(hwnd) || !GetWindowRect(hwnd, &r)) return QRect();
  return QRect(r.left - origin.left, r.top - origin.top, r.right - r.left, r.bottom - r.top);
}

QRect ControlPlace(HWND dialog, int id, const RECT& origin) {
  CWnd* wnd = CWnd::FromHandle(dialog);
  CWnd* control = wnd != nullptr ? wnd->GetDlgItem(id) : nullptr;
  return control != nullptr ? Place(control->GetSafeHwnd(), origin) : QRect();
}

// On the GUI thread.
Shot TakeShot(HWND frame, HWND movie, const PanelWindows& panels) {
  Shot shot;
  CWnd* main = CWnd::FromHandle(frame);
  if (main == nullptr || main->GetWidget() == nullptr) return shot;
  RECT origin{};
  GetWindowRect(frame, &origin);
  shot.image = main->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  shot.panelsShown = panels.Shown();
  shot.movie = Place(movie, origin);
  shot.display = Place(panels.display, origin);
  shot.bar = Place(panels.bar, origin);
  shot.channels = Place(panels.channels, origin);
  for (int id : kDisplayDigits) {
    const QRect digit = ControlPlace(panels.display, id, origin);
    if (!digit.isEmpty()) shot.digits.push_back(digit);
  }
  for (HWND control : PlayerDriver::ChildWindows(panels.bar)) {
    const QRect place = Place(control, origin);
    if (!place.isEmpty()) shot.barControls.push_back(place);
  }
  shot.close = ControlPlace(panels.display, kDisplayClose, origin);
  shot.connect = ControlPlace(panels.bar, kBarConnect, origin);
  shot.setting = ControlPlace(panels.bar, kBarSetting, origin);
  shot.selectedButton = ControlPlace(panels.channels, kChannelButtons[kSelectedIndex], origin);
  shot.otherButton = ControlPlace(panels.channels, kChannelButtons[kSelectedIndex + 1], origin);
  return shot;
}

bool Inside(const std::vector<QRect>& areas, QPoint p) {
  return std::any_of(areas.begin(), areas.end(), [&](const QRect& r) { return r.contains(p); });
}

// The bar whose colour the pixel has, -1 for none.
int BarOf(QColor c) {
  for (int bar = 0; bar < 8; ++bar) {
    if (std::abs(c.red() - kBars[bar].red()) <= kBarTolerance &&
        std::abs(c.green() - kBars[bar].green()) <= kBarTolerance &&
        std::abs(c.blue() - kBars[bar].blue()) <= kBarTolerance) {
      return bar;
    }
  }
  return -1;
}

// The bars along fifteen fixed rows of the movie window, on every pixel that
// no panel window covers (nor lies within 2 pixels of one): each pixel shows
// a bar's colour, or is one of at most kBarEdge pixels blending two
// neighbouring bars; the bars follow each other left to right. Returns
// which bars were seen.
std::vector<bool> ExpectBars(const Shot& shot, const char* when) {
  std::vector<QRect> covered;
  for (const QRect& r : shot.Panels()) {
    if (!r.isEmpty()) covered.push_back(r.adjusted(-2, -2, 2, 2));
  }
  std::vector<bool> seen(8, false);
  for (int row = 1; row < 16; ++row) {
    const int y = shot.movie.top() + row * shot.movie.height() / 16;
    int last = -1;     // the last bar met on the row
    int blended = 0;   // pixels since a bar's colour was last met
    for (int x = shot.movie.left(); x <= shot.movie.right(); ++x) {
      if (Inside(covered, QPoint(x, y))) {
        blended = 0;
        continue;
      }
      const int bar = BarOf(shot.image.pixelColor(x, y));
      if (bar < 0) {
        ++blended;
        EXPECT_LE(blended, kBarEdge) << when << ": at (" << x << ", " << y << ") "
                                     << shot.image.pixelColor(x, y).name().toStdString() << " is no bar's colour";
        if (blended > kBarEdge) return seen;
        continue;
      }
      blended = 0;
      EXPECT_GE(bar, last) << when << ": bar " << bar << " after bar " << last << " at (" << x << ", " << y << ")";
      if (bar < last) return seen;
      last = bar;
      seen[static_cast<size_t>(bar)] = true;
    }
    if (shot.panelsShown) continue;
    EXPECT_EQ(last, 7) << when << ": the row at " << y << " ends with bar " << last;
  }
  return seen;
}

// The display's pictures (its left part for a TV channel, the selected
// channel's digits, its close button) over the top of the movie window.
void ExpectDisplay(const Shot& shot, int selectedNumber) {
  const QRect& d = shot.display;
  ASSERT_FALSE(d.isEmpty()) << "the channel display";
  EXPECT_LE(d.left(), shot.movie.left());
  EXPECT_GE(d.right(), shot.movie.right());
  EXPECT_LE(d.top(), shot.movie.top()) << "at the top";
  EXPECT_LT(d.bottom(), shot.movie.top() + shot.movie.height() / 8);
  const QImage left = ChainImage(kDisplayTvLeft);
  ASSERT_FALSE(left.isNull());
  int leftMismatches = 0;
  for (int y = 0; y < left.height(); ++y) {
    for (int x = 0; x < left.width(); ++x) {
      const QPoint p = d.topLeft() + QPoint(x, y);
      if (Inside(shot.digits, p)) continue;
      leftMismatches += (shot.image.pixel(p) & 0xFFFFFF) != (left.pixel(x, y) & 0xFFFFFF);
    }
  }
  EXPECT_EQ(leftMismatches, 0) << "the display's left part for a TV channel";
  const std::string number = std::to_string(selectedNumber);
  ASSERT_EQ(shot.digits.size(), number.size()) << "the digits of channel " << number;
  for (size_t n = 0; n < number.size(); ++n) {
    EXPECT_EQ(PictureMismatches(shot.image, kDigitPictures[number[n] - '0'], shot.digits[n].topLeft()), 0)
        << "digit " << n << " of channel " << number;
  }
  const auto self = [&](QPoint p) { return shot.image.pixel(p); };
  EXPECT_EQ(PictureMismatches(shot.image, kDisplayClosePicture, shot.close.topLeft(), self), 0) << "the close button";
}

// The bar's background and buttons over the bottom of the movie window.
void ExpectControlBar(const Shot& shot) {
  const QRect& b = shot.bar;
  ASSERT_FALSE(b.isEmpty()) << "the control bar";
  EXPECT_LE(b.left(), shot.movie.left());
  EXPECT_GE(b.right(), shot.movie.right());
  EXPECT_GE(b.bottom(), shot.movie.bottom()) << "at the bottom";
  EXPECT_GT(b.top(), shot.movie.bottom() - shot.movie.height() / 8);
  const QImage strip = ChainImage(kBarStrip);
  ASSERT_FALSE(strip.isNull());
  const auto background = [&](QPoint p) { return strip.pixel(0, p.y() - b.top()); };
  int stripMismatches = 0;
  int background_pixels = 0;
  for (int y = b.top(); y < b.top() + strip.height() && y <= b.bottom(); ++y) {
    for (int x = b.left(); x <= b.right(); ++x) {
      if (Inside(shot.barControls, QPoint(x, y))) continue;
      ++background_pixels;
      stripMismatches += (shot.image.pixel(x, y) & 0xFFFFFF) != (background(QPoint(x, y)) & 0xFFFFFF);
    }
  }
  EXPECT_GT(background_pixels, 0);
  EXPECT_EQ(stripMismatches, 0) << "the bar's background where no control lies";
  EXPECT_EQ(PictureMismatches(shot.image, kBarConnectedPicture, shot.connect.topLeft(), background), 0)
      << "the connect button, connected";
  EXPECT_EQ(PictureMismatches(shot.image, kBarSettingPicture, shot.setting.topLeft(), background), 0)
      << "the settings button";
}

// How many pixels of `button` show `base` at the same place.
int SameAs(const Shot& shot, const QRect& button, const QImage& base) {
  int same = 0;
  for (int y = 0; y < button.height() && y < base.height(); ++y) {
    for (int x = 0; x < button.width() && x < base.width(); ++x) {
      same += (shot.image.pixel(button.topLeft() + QPoint(x, y)) & 0xFFFFFF) == (base.pixel(x, y) & 0xFFFFFF);
    }
  }
  return same;
}

// The channel panel at the right edge, the selected channel's button in its
// selected look and the next one in the normal look (their number and name
// drawn over the look).
void ExpectChannelPanel(const Shot& shot) {
  const QRect& c = shot.channels;
  ASSERT_FALSE(c.isEmpty()) << "the channel panel";
  EXPECT_GE(c.right(), shot.movie.right()) << "at the right edge";
  EXPECT_GT(c.left(), shot.movie.center().x());
  EXPECT_GT(c.top(), shot.display.bottom());
  EXPECT_LT(c.bottom(), shot.bar.top());
  const QImage selected = ChainImage(kChannelSelected);
  const QImage normal = ChainImage(kChannelNormal);
  ASSERT_FALSE(selected.isNull());
  ASSERT_FALSE(normal.isNull());
  ASSERT_FALSE(shot.selectedButton.isEmpty());
  ASSERT_FALSE(shot.otherButton.isEmpty());
  const int area = shot.selectedButton.width() * shot.selectedButton.height();
  EXPECT_GT(SameAs(shot, shot.selectedButton, selected), area * 3 / 4) << "the selected channel's look";
  EXPECT_GT(SameAs(shot, shot.otherButton, normal), area * 3 / 4) << "the next channel's look";
  EXPECT_LT(SameAs(shot, shot.selectedButton, normal), area / 4);
}

// Keeps the grab in the build tree and says where.
void Keep(const QImage& image, const char* name) {
  std::filesystem::create_directories(TLX_ARTIFACT_DIR);
  const std::string path = (std::filesystem::path(TLX_ARTIFACT_DIR) / name).string();
  EXPECT_TRUE(image.save(QString::fromStdString(path))) << path;
  std::cout << "grab kept: " << path << std::endl;
}

// The RTSP requests of `method` the peer received.
long RtspRequests(const tlx::test::PeerProcess& peer, const std::string& method) {
  const std::vector<std::string> requests = tlx::test::RecordEvents(peer, "rtsp_request");
  return std::count_if(requests.begin(), requests.end(),
                       [&](const std::string& line) { return tlx::test::RecordField(line, "method") == method; });
}

TEST(InProcess, PlaysTheColourBarsUnderThePinnedPanelAndClosesWithZero) {
  PlayerEnvironment environment;
  tlx::test::PeerProcess peer(Scenario());
  ASSERT_TRUE(peer.running()) << peer.error();
  const auto presenter = std::make_shared<tlx::messages::ScriptedPresenter>();
  const std::shared_ptr<tlx::messages::Presenter> previous = tlx::messages::SetPresenter(presenter);
  {
    const tlx::test::RegionBundle bundle;
    ASSERT_TRUE(bundle.Loaded());
    ASSERT_EQ(tlx::test::RegisterPlayer(peer, std::u16string(kBaseId, kBaseId + sizeof kBaseId - 1), kJapaneseModelId),
              "");
  }
  tlx::test::PresentedPictures presented;
  ASSERT_TRUE(presented.watching());

  Shot pinned;
  Shot hidden;
  int selectedNumber = -1;
  const int result = tlx::test::RunPlayer(u"", [&](PlayerDriver& driver) {
    const HWND frame = PlayerDriver::WaitForWindow([&](HWND h) { return driver.IsOfClass(h, "CMainFrame"); },
                                                   milliseconds(20000));
    if (frame == nullptr) {
      ADD_FAILURE() << "no main window";
      return;
    }
    // Ends the run as the display's close button does, after a failure too.
    struct Close {
      HWND frame;
      ~Close() { PostMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0); }
    } close{frame};

    // Connected by itself, and pictures presented.
    const auto connected = [&] {
      BOOL running = FALSE;
      driver.OnGui([&] {
        CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance();
        running = panel != nullptr && panel->bIsRanMovie();
      });
      return running != FALSE;
    };
    ASSERT_TRUE(PlayerDriver::WaitUntil(connected, milliseconds(60000))) << "connected";
    ASSERT_TRUE(PlayerDriver::WaitUntil([&] { return presented.count() >= 30; }, milliseconds(30000)))
        << presented.count() << " pictures presented";

    // The movie window, and the panel windows among the frame's children.
    HWND movie = nullptr;
    PanelWindows panels;
    driver.OnGui([&] {
      CWnd* view = CWnd::FromHandle(frame)->GetDlgItem(TLXAPP_IDW_VIEW);
      CWnd* movieWnd = view != nullptr ? view->GetDlgItem(TLXAPP_IDW_MOVIE) : nullptr;
      movie = movieWnd != nullptr ? movieWnd->GetSafeHwnd() : nullptr;
      for (HWND child : PlayerDriver::ChildWindows(frame)) {
        CWnd* wnd = CWnd::FromHandle(child);
        if (wnd == nullptr) continue;
        if (wnd->GetDlgItem(kDisplayDigits[0]) != nullptr) panels.display = child;
        if (wnd->GetDlgItem(kBarConnect) != nullptr) panels.bar = child;
        if (wnd->GetDlgItem(kChannelButtons[0]) != nullptr) panels.channels = child;
      }
    });
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(panels.Found());

    // A channel, as its button in the channel panel selects it; the number
    // the display shows for it is the entry's second number.
    SendMessage(frame, WM_TLXAPP_SETCHINDEX, 0, kSelectedIndex);
    const auto selected = [&] {
      int index = -1;
      driver.OnGui([&] {
        if (CTlxPcPanelIf* panel = CTlxPcPanelIf::pGetInstance()) index = panel->nGetChIndex();
      });
      return index == kSelectedIndex;
    };
    ASSERT_TRUE(PlayerDriver::WaitUntil(selected, milliseconds(5000))) << "channel " << kSelectedIndex;
    driver.OnGui([&] {
      int number = -1;
      CString label;
      if (CTlxPcSetUpIF* setUp = CTlxPcSetUpIF::pGetInstance()) {
        setUp->bGetChInfo(kSelectedIndex, selectedNumber, number, label);
      }
    });

    // A click on the picture pins the three panel windows; pictures go on.
    const auto click = [&] {
      SendMessage(movie, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
      SendMessage(movie, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    };
    const auto presentMore = [&] {
      const long before = presented.count();
      return PlayerDriver::WaitUntil([&] { return presented.count() >= before + 3; }, milliseconds(5000));
    };
    click();
    ASSERT_TRUE(PlayerDriver::WaitUntil([&] { return panels.Shown(); }, milliseconds(5000))) << "pinned";
    EXPECT_TRUE(presentMore());
    driver.OnGui([&] { pinned = TakeShot(frame, movie, panels); });

    // A second click hides them; the picture shows where they were.
    click();
    ASSERT_TRUE(PlayerDriver::WaitUntil([&] { return panels.Hidden(); }, milliseconds(5000))) << "hidden";
    EXPECT_TRUE(presentMore());
    driver.OnGui([&] { hidden = TakeShot(frame, movie, panels); });
  });
  EXPECT_EQ(result, 0) << "the entry's result after SC_CLOSE";
  EXPECT_EQ(RtspRequests(peer, "PLAY"), 1);
  // The TEARDOWN goes out without its answer awaited: the peer may still be
  // reading it.
  PlayerDriver::WaitUntil([&] { return RtspRequests(peer, "TEARDOWN") > 0; }, milliseconds(10000));
  EXPECT_EQ(RtspRequests(peer, "TEARDOWN"), 1) << "the session stopped at the close";
  tlx::messages::SetPresenter(previous);
  EXPECT_TRUE(presenter->shown().empty()) << presenter->shown().size() << " message boxes";
  ASSERT_FALSE(pinned.image.isNull());
  ASSERT_FALSE(hidden.image.isNull());
  Keep(pinned.image, "in_process_pinned.png");
  Keep(hidden.image, "in_process_hidden.png");

  // The pictures of the player's resource bundles, as it had them.
  const tlx::test::RegionBundle bundle;
  ASSERT_TRUE(bundle.Loaded());
  {
    SCOPED_TRACE("pinned");
    EXPECT_TRUE(pinned.panelsShown);
    EXPECT_EQ(app_test::BorderBandMismatches(pinned.image, pinned.Panels()), 0) << "the border band";
    ExpectDisplay(pinned, selectedNumber);
    ExpectControlBar(pinned);
    ExpectChannelPanel(pinned);
    EXPECT_EQ(ExpectBars(pinned, "pinned"), std::vector<bool>(8, true)) << "every bar shows beside the panel";
  }
  SCOPED_TRACE("hidden");
  EXPECT_FALSE(hidden.panelsShown);
  EXPECT_EQ(app_test::BorderBandMismatches(hidden.image), 0) << "the border band";
  EXPECT_EQ(ExpectBars(hidden, "hidden"), std::vector<bool>(8, true)) << "the bars over the whole movie window";
}

}  // namespace
