// What the three windows over the picture share, on the real classes: they
// start hidden, hand keys to the main window and the panel, lie at their
// places over the movie window as the frame moves, and end showing the last
// state the controller's thread set while the user-interface thread works.
// Their resources in the JP bundle and the inventory.
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "overlay_fixture.h"

namespace overlay_test {
namespace {

enum class eKind { kDisplay, kBar, kPanel };

class Overlays : public OverlayFixture {
 protected:
  // All three made through the factory over the frame's movie window.
  void Make() {
    display = static_cast<CTlxPcPanelChDispDlg*>(windows.pCreateChDisp());
    bar = static_cast<CTlxPcPanelCtrlBarDlg*>(windows.pCreateCtrlBar());
    panel = static_cast<CTlxPcPanelChannelDlg*>(windows.pCreateChannel());
    owned_.emplace_back(display);
    owned_.emplace_back(bar);
    owned_.emplace_back(panel);
    for (auto& overlay : owned_) ASSERT_TRUE(overlay->bCreateWindow(&frame->Movie()));
    for (int n = 0; n < 3; ++n) EXPECT_EQ(panel->nAddChannel(n, n + 1, n + 1, u"Channel", n == 0), TRUE);
    panel->bSetInput(12, u"Video 1", FALSE);
    panel->bSetInput(13, u"Video 2", FALSE);
    panel->bFinish();
  }
  // Each placed over the movie window and shown.
  void PlaceAndShow() {
    const RECT area = frame->MovieArea();
    display->vPlace(area);
    bar->vPlace(area);
    panel->vLayOut(area, TRUE);
    display->vShow(TRUE);
    bar->vShow(TRUE);
    panel->vShow(TRUE);
    Settle();
  }
  void TearDown() override {
    for (auto& overlay : owned_) overlay->vDestroyWindow();
    owned_.clear();
  }
  CTlxPcPanelBaseDlg& Window(eKind kind) {
    switch (kind) {
      case eKind::kDisplay:
        return *display;
      case eKind::kBar:
        return *bar;
      default:
        return *panel;
    }
  }
  // A control to give the focus to, in each.
  QWidget* FocusOf(eKind kind) {
    const int id = kind == eKind::kDisplay ? 11351 : kind == eKind::kBar ? 21549 : 21550;
    return Window(kind).GetDlgItem(id)->GetWidget();
  }
  // Where each lies over the movie window's area.
  CRect Expected(eKind kind, const RECT& a) {
    switch (kind) {
      case eKind::kDisplay:
        return CRect(a.left - 2, a.top - 2, a.right + 2, a.top + 32);
      case eKind::kBar:
        return CRect(a.left - 2, a.bottom - 40, a.right + 2, a.bottom + 2);
      default: {
        const int height = 66 + 33 * 3;
        const int top = a.top + (a.bottom - a.top) / 2 - height / 2;
        return CRect(a.right - 171, top, a.right + 2, top + height);
      }
    }
  }

  CTlxPcPanelChDispDlg* display = nullptr;
  CTlxPcPanelCtrlBarDlg* bar = nullptr;
  CTlxPcPanelChannelDlg* panel = nullptr;

 private:
  std::vector<std::unique_ptr<CTlxPcPanelOverlayIf>> owned_;
};

constexpr eKind kKinds[] = {eKind::kDisplay, eKind::kBar, eKind::kPanel};

// Hidden at first; Alt+F4 closes the player and the window stays; letters go
// to the panel; its answer 2 stops the player with its last error.
TEST_F(Overlays, StartHiddenAndHandKeysOn) {
  Make();
  for (eKind kind : kKinds) EXPECT_FALSE(Window(kind).IsWindowVisible());
  PlaceAndShow();
  frame->Frame().GetWidget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame->Frame().GetWidget()));
  for (eKind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    CTlxPcPanelBaseDlg& window = Window(kind);
    EXPECT_TRUE(window.IsWindowVisible());
    EXPECT_TRUE(window.GetStyle() & WS_CHILD) << "a child of the frame";
    main.Clear();
    fakes.host.Log().Clear();
    fakes.host.Answers().Set("nHotKeyEvent", 0);
    QWidget* focus = FocusOf(kind);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
    ASSERT_TRUE(main.WaitFor(WM_SYSCOMMAND));
    EXPECT_EQ(Posted(WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_TRUE(window.IsWindowVisible());
    fakes.host.Answers().Set("nHotKeyEvent", 1);
    QTest::keyClick(focus, Qt::Key_A);
    std::vector<intptr_t> keys;
    for (const PanelCall& call : fakes.host.Log().CallsOf("nHotKeyEvent")) {
      if (call.values[0] == WM_KEYDOWN) keys.push_back(call.values[1]);
    }
    EXPECT_EQ(keys, std::vector<intptr_t>{'A'});
    fakes.host.SetLastError(CTlxPcCmnErrInfo(2, 1, 454, 4, 0));
    fakes.host.Answers().Queue("nHotKeyEvent", {2});
    presenter->Answer(IDOK);
    QTest::keyClick(focus, Qt::Key_B);
    ASSERT_TRUE(main.WaitFor(WM_TLXAPP_QUIT));
    EXPECT_EQ(presenter->shown().back().id, 20942u);
    EXPECT_EQ(presenter->shown().back().record.toStdString(), "(2-1-454-4)");
  }
  fakes.host.Answers().Set("nHotKeyEvent", 0);
}

// The panel hidden while its list menu is open closes the menu and makes the
// main window active.
TEST_F(Overlays, HidingThePanelClosesItsMenu) {
  Make();
  for (int n = 3; n < 12; ++n) panel->nAddChannel(n, n + 1, n + 1, u"More", FALSE);
  panel->bFinish();
  frame->Move(100, 120, 640, 300);
  PlaceAndShow();
  ASSERT_TRUE(panel->GetDlgItem(21569)->IsWindowVisible());
  bool openWhenHidden = false;
  QTimer::singleShot(50, [&] {
    openWhenHidden = QApplication::activePopupWidget() != nullptr;
    panel->vShow(FALSE);
  });
  panel->SendMessage(WM_COMMAND, 21569, 0);
  EXPECT_TRUE(openWhenHidden);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(mfc_test::PumpUntil([this] { return QApplication::activeWindow() == main.GetWidget(); }));
}

// Each lies at its place over the movie window, moves with the frame, and
// takes its place again when the frame is sized.
TEST_F(Overlays, LieAtTheirPlacesAsTheFrameMovesAndSizes) {
  Make();
  PlaceAndShow();
  for (eKind kind : kKinds) EXPECT_EQ(ScreenRect(Window(kind)), Expected(kind, frame->MovieArea()));
  frame->Move(160, 150, 640, 360);
  for (eKind kind : kKinds) {
    EXPECT_EQ(ScreenRect(Window(kind)), Expected(kind, frame->MovieArea())) << "moved with the frame";
  }
  frame->Move(60, 40, 800, 500);
  PlaceAndShow();
  for (eKind kind : kKinds) EXPECT_EQ(ScreenRect(Window(kind)), Expected(kind, frame->MovieArea()));
  // The bar and the display reach 2 pixels into the frame's border band.
  const CRect client = ScreenRect(frame->Movie());
  EXPECT_EQ(ScreenRect(*bar).left, client.left - 2);
  EXPECT_EQ(ScreenRect(*display).top, client.top - 2);
}

// The controller's thread sets the windows' state while the user-interface
// thread paints them and a button is clicked: each ends showing the last
// state set.
TEST_F(Overlays, EndShowingTheLastStateTheControllersThreadSet) {
  Make();
  PlaceAndShow();
  std::atomic<bool> done{false};
  std::thread controller([&] {
    constexpr int kRounds = 80;
    for (int round = 0; round < kRounds; ++round) {
      const RECT area = frame->MovieArea();
      display->vPlace(area);
      display->vSetChannel(1 + round % 4, round, u"Round");
      display->vSetReception(round % 2);
      display->vSetTunerStatus(round % 6);
      bar->vPlace(area);
      bar->vSetConnected(round % 2);
      bar->vSetVolume(4200 + 200 * (round % 30), round % 3 == 0);
      bar->vEnableRemocon(round % 2);
      bar->vEnableVolume(round % 3 != 0);
      bar->vShowConnectDlgButton(round % 5 == 0);
      panel->vClear();
      panel->nAddChannel(0, round, round, u"First", FALSE);
      panel->nAddChannel(1, 7, 7, u"Second", TRUE);
      panel->bSetInput(12, u"Video 1", FALSE);
      panel->bSetInput(13, u"Video 2", FALSE);
      panel->bFinish();
      panel->vLayOut(area, TRUE);
      panel->bSelect(round % 14);
      RECT rect;
      bar->vGetWindowRect(rect);
      display->bIsVisible();
    }
    display->vSetChannel(1, 112, u"Last");
    display->vSetReception(TRUE);
    display->vSetTunerStatus(3);
    bar->vSetConnected(TRUE);
    bar->vSetVolume(8200, TRUE);
    bar->vEnableRemocon(FALSE);
    bar->vShowConnectDlgButton(FALSE);
    panel->bSelect(12);
    done = true;
  });
  CWnd& remote = *bar->GetDlgItem(21574);
  while (!done) {
    if (remote.IsWindowVisible()) QTest::mouseClick(remote.GetWidget(), Qt::LeftButton, {}, QPoint(20, 20));
    bar->Invalidate(FALSE);
    display->Invalidate(FALSE);
    mfc_test::PumpFor(2);
  }
  controller.join();
  auto& slider = static_cast<CTlxPcCmnImgSliderCtrl&>(*bar->GetDlgItem(11004));
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return slider.GetPos() == 20; }));
  Settle();
  const QImage barShot = Grab(*bar);
  EXPECT_EQ(PictureMismatches(barShot, 11056, QPoint(14, 0), [&](QPoint p) { return barShot.pixel(p); }), 0);
  EXPECT_FALSE(bar->GetDlgItem(21575)->IsWindowEnabled());
  EXPECT_TRUE(bar->GetDlgItem(21562)->IsWindowVisible());
  const QImage displayShot = Grab(*display);
  EXPECT_EQ(PictureMismatches(displayShot, 11395, QPoint(73, 10)), 0);
  EXPECT_EQ(PictureMismatches(displayShot, 11397, QPoint(85, 10)), 0);
  EXPECT_EQ(PictureMismatches(displayShot, 11398, QPoint(97, 10)), 0);
  const QImage panelShot = Grab(*panel);
  EXPECT_EQ(panelShot.pixel(160, 2 * 33 + 16), ChainImage(20831).pixel(160, 16)) << "video 1 selected";
  EXPECT_EQ(panelShot.pixel(160, 1 * 33 + 16), ChainImage(20822).pixel(160, 16));
}

// --- Resources ---

std::map<std::string, std::vector<std::string>> Inventory() {
  std::map<std::string, std::vector<std::string>> rows;  // "type id" -> module, user, size, state
  std::ifstream file(TLX_INVENTORY);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> columns;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      columns.push_back(line.substr(start, tab - start));
    }
    columns.push_back(line.substr(start));
    if (columns.size() == 6) rows[columns[1] + " " + columns[0]] = {columns[2], columns[3], columns[4], columns[5]};
  }
  return rows;
}

constexpr UINT kStrings[] = {20876, 20961, 22045, 22046, 22047, 22048, 22049, 22050, 22051,
                             22052, 22053, 22054, 22055, 22056, 22057, 22058, 22060, 23550,
                             23551, 23552, 23553};

// Every template, menu, string and region picture of these windows is
// authored, the region pictures at their sizes.
TEST(OverlayResources, TheInventoryHasThemAuthored) {
  const auto rows = Inventory();
  auto authored = [&](const std::string& key) {
    const auto row = rows.find(key);
    return row != rows.end() && row->second[0] == "region" && row->second[3] == "authored";
  };
  for (const char* key : {"dialog 11300", "dialog 20841", "dialog 20842", "menu 20869", "menu 20870", "menu 20871"}) {
    EXPECT_TRUE(authored(key)) << key;
  }
  for (UINT id : kStrings) EXPECT_TRUE(authored("string " + std::to_string(id))) << id;
  std::vector<UINT> pictures = {11318, 11410, 11411, 11412, 11413, 11414, 11415, 11416, 11417, 11419, 11438, 20769};
  for (UINT id = 20782; id <= 20838; ++id) pictures.push_back(id);
  for (UINT id : pictures) EXPECT_TRUE(authored("BITMAP " + std::to_string(id))) << id;
}

// The pictures these windows place, whoever drew them, at the sizes the
// layout gives, every state of each present.
TEST(OverlayResources, EachPictureHasItsSize) {
  mfc_test::EnsureApp();
  RegionBundle bundle;
  ASSERT_TRUE(bundle.Loaded());
  std::vector<std::pair<std::pair<UINT, UINT>, QSize>> sizes = {
      // The control bar.
      {{11009, 11010}, {180, 26}}, {{11011, 11013}, {10, 26}}, {{11027, 11028}, {14, 14}},
      {{11030, 11041}, {57, 42}},  {{11042, 11045}, {14, 42}}, {{11046, 11049}, {21, 42}},
      {{11051, 11058}, {57, 42}},  {{11063, 11066}, {57, 42}}, {{11067, 11070}, {42, 42}},
      {{11072, 11074}, {42, 42}},  {{11080, 11083}, {57, 42}},
      // The channel display.
      {{11302, 11304}, {29, 34}},  {{11305, 11307}, {25, 34}}, {{11308, 11310}, {29, 34}},
      {{11345, 11347}, {25, 34}},  {{11395, 11406}, {12, 14}}, {{11408, 11409}, {60, 34}},
      {{11318, 11318}, {114, 34}}, {{11410, 11410}, {114, 34}}, {{11412, 11413}, {114, 34}},
      {{11438, 11438}, {114, 34}}, {{11411, 11411}, {106, 34}}, {{11414, 11414}, {106, 34}},
      {{11415, 11417}, {60, 34}},  {{11419, 11419}, {60, 34}},
      // The channel panel.
      {{20769, 20769}, {173, 462}}, {{20782, 20814}, {14, 19}}, {{20815, 20817}, {40, 21}},
      {{20818, 20826}, {173, 33}},  {{20827, 20827}, {60, 31}}, {{20828, 20833}, {173, 33}},
      {{20834, 20835}, {60, 31}},   {{20836, 20838}, {173, 33}}};
  for (const LANGID language : {LANGID{1033}, LANGID{1041}}) {
    UiLanguage ui(language);
    for (const auto& [range, size] : sizes) {
      for (UINT id = range.first; id <= range.second; ++id) EXPECT_EQ(ChainImage(id).size(), size) << id;
    }
    const QImage strip = ChainImage(11029);
    EXPECT_EQ(strip.height(), 42);
    for (int y = 0; y < strip.height(); ++y) EXPECT_EQ(strip.pixel(0, y), strip.pixel(strip.width() - 1, y)) << y;
    const QImage right = ChainImage(11301);
    EXPECT_EQ(right.height(), 34);
    EXPECT_LE(ChainImage(11420).width(), 60);
  }
}

// Both languages have every text; 20892 is the controller's text, read here
// after a restart, with no second text in the bundle's sources.
TEST(OverlayResources, BothLanguagesHaveEveryText) {
  mfc_test::EnsureApp();
  RegionBundle bundle;
  ASSERT_TRUE(bundle.Loaded());
  auto text = [](UINT id, LANGID language) {
    UiLanguage ui(language);
    CString loaded;
    loaded.LoadString(id);
    return QString::fromUtf16(loaded.GetString(), loaded.GetLength());
  };
  for (UINT id : kStrings) {
    const QString english = text(id, 1033), japanese = text(id, 1041);
    EXPECT_FALSE(english.trimmed().isEmpty()) << id;
    EXPECT_FALSE(english.startsWith('[')) << id << " is a stand-in";
    for (QChar c : english) EXPECT_LT(c.unicode(), 0x80) << id;
    EXPECT_NE(english, japanese) << id;
    EXPECT_LE(english.size(), id == 20876 ? 160 : 32) << id;
  }
  for (const char* language : {"1033", "1041"}) {
    QFile strings(QString(TLX_REGION_SOURCE "/strings/%1.json").arg(language));
    ASSERT_TRUE(strings.open(QIODevice::ReadOnly));
    EXPECT_EQ(strings.readAll().count("\"20892\""), 1) << language;
  }
  UiLanguage ui(1041);
  CString lost;
  ASSERT_TRUE(bTlxPcGetMessage(20892, lost));
  EXPECT_TRUE(QString::fromUtf16(lost.GetString(), lost.GetLength()).startsWith(u"ベースステーションとの接続が切れた"));
}

}  // namespace
}  // namespace overlay_test
