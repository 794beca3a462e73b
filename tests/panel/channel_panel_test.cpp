// The channel panel on the JP bundle over a player frame: how many rows fit
// and where it lies, refused entries, the selection, the digits of a
// number, the list menu and what it chooses, and its look at two heights.
#include <QWidget>

#include "common/tlx_pc_cmn_app_messages.h"
#include "overlay_fixture.h"
#include "support/exit_recorder.h"

namespace overlay_test {
namespace {

constexpr int kChannelIds[12] = {21550, 21554, 21555, 21556, 21557, 21558, 21559, 21560, 21561, 21551, 21552, 21553};
constexpr int kInput1 = 21579;
constexpr int kInput2 = 21580;
constexpr int kList = 21569;

struct Entry {
  int number;
  std::u16string name;
};

// Twelve entries: channels 1 to 8, then numbers the list menu writes in
// each of its forms.
std::vector<Entry> TwelveEntries() {
  std::vector<Entry> entries;
  for (int n = 1; n <= 8; ++n) entries.push_back({n, u"Channel " + std::u16string(1, u'0' + n)});
  entries.push_back({31, u"Eight"});
  entries.push_back({112, u"Cable\nTwelve"});
  entries.push_back({0, u"Local"});
  entries.push_back({150, u"Fifty"});
  return entries;
}

class ChannelPanel : public OverlayFixture {
 protected:
  // A panel over a movie window `height` pixels high, filled with `entries`
  // and the two inputs, laid out and shown.
  CTlxPcPanelChannelDlg& Panel(int height, const std::vector<Entry>& entries, int selected = -1) {
    frame->Move(100, 120, 640, height);
    panel_ = std::make_unique<CTlxPcPanelChannelDlg>();
    EXPECT_TRUE(panel_->bCreateWindow(&frame->Movie()));
    panel_->vClear();
    for (int n = 0; n < static_cast<int>(entries.size()); ++n) {
      EXPECT_EQ(panel_->nAddChannel(n, entries[n].number, entries[n].number, entries[n].name.c_str(), n == selected),
                TRUE);
    }
    EXPECT_TRUE(panel_->bSetInput(12, u"Video\nRecorder", selected == 12));
    EXPECT_TRUE(panel_->bSetInput(13, u"Camera", selected == 13));
    EXPECT_TRUE(panel_->bFinish());
    panel_->vLayOut(frame->MovieArea(), TRUE);
    Settle();
    return *panel_;
  }
  void TearDown() override {
    if (panel_ != nullptr) panel_->vDestroyWindow();
    panel_.reset();
  }
  CWnd& Control(int id) { return *panel_->GetDlgItem(id); }
  // The place of a button in the panel, -1 when hidden.
  int RowOf(int id) {
    CWnd& button = Control(id);
    if (!button.IsWindowVisible()) return -1;
    CRect rect;
    button.GetWindowRect(&rect);
    panel_->ScreenToClient(&rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.Width(), 173);
    EXPECT_EQ(rect.top % 33, 0);
    return rect.top / 33;
  }

  std::unique_ptr<CTlxPcPanelChannelDlg> panel_;
};

// With twelve entries: all of them and both inputs at 600 pixels, seven
// rows and the list button at 400, nothing at 151 and 0; against the right
// edge, centred.
TEST_F(ChannelPanel, ShowsTheRowsThatFitTheArea) {
  const struct {
    int height;
    int rows;
  } cases[] = {{600, 12}, {400, 7}, {151, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    CTlxPcPanelChannelDlg& panel = Panel(c.height, TwelveEntries());
    const RECT area = frame->MovieArea();
    if (c.rows < 0) {
      EXPECT_FALSE(panel.IsWindowVisible());
      TearDown();
      continue;
    }
    ASSERT_TRUE(panel.IsWindowVisible());
    const int height = 66 + 33 * c.rows;
    const int top = area.top + (area.bottom - area.top) / 2 - height / 2;
    EXPECT_EQ(ScreenRect(panel), CRect(area.right - 171, top, area.right + 2, top + height));
    for (int n = 0; n < 12; ++n) {
      const int expected = c.rows == 12 || n <= c.rows ? n : -1;
      EXPECT_EQ(RowOf(kChannelIds[n]), expected) << n;
    }
    EXPECT_EQ(RowOf(kInput1), c.rows == 12 ? 12 : -1);
    EXPECT_EQ(RowOf(kInput2), c.rows == 12 ? 13 : -1);
    EXPECT_EQ(RowOf(kList), c.rows == 12 ? -1 : c.rows + 1);
    // Each row shows its button's picture, the names from x 70.
    const QImage shot = Grab(panel);
    ASSERT_EQ(shot.height(), height);
    std::vector<UINT> rows = {20825};
    for (int n = 1; n < 12 && (c.rows == 12 || n <= c.rows); ++n) rows.push_back(20822);
    if (c.rows == 12) {
      rows.insert(rows.end(), {20832, 20829});
    } else {
      rows.push_back(20819);
    }
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
      const QImage base = ChainImage(rows[row]);
      EXPECT_EQ(shot.pixel(165, 33 * row + 16), base.pixel(165, 16)) << row;
      EXPECT_EQ(shot.pixel(2, 33 * row + 2), base.pixel(2, 2)) << row;
      if (rows[row] != 20819) {
        EXPECT_GT(PixelsNear(shot, QRect(70, 33 * row + 4, 60, 25), QColor(0x33, 0x33, 0x33)), 5) << row;
      }
    }
    TearDown();
  }
  CTlxPcPanelChannelDlg& panel = Panel(600, TwelveEntries());
  panel.vLayOut(RECT{100, 100, 700, 100}, TRUE);
  Settle();
  EXPECT_FALSE(panel.IsWindowVisible()) << "an empty area";
  panel.vLayOut(frame->MovieArea(), TRUE);
  Settle();
  EXPECT_TRUE(panel.IsWindowVisible());
  panel.vShow(FALSE);
  Settle();
  EXPECT_FALSE(panel.IsWindowVisible());
}

// Entries come in order, twelve at most; inputs are 12 and 13. A refusal
// answers its line and changes nothing.
TEST_F(ChannelPanel, RefusesEntriesOutOfOrderOrBeyondTwelve) {
  CTlxPcPanelChannelDlg& panel = Panel(600, {});
  panel.vClear();
  EXPECT_EQ(panel.nAddChannel(1, 5, 5, u"Five", FALSE), 131);
  EXPECT_EQ(panel.nAddChannel(0, 5, 5, u"Five", FALSE), TRUE) << "the refusal added nothing";
  for (int n = 1; n < 12; ++n) EXPECT_EQ(panel.nAddChannel(n, n, n, u"", FALSE), TRUE);
  EXPECT_EQ(panel.nAddChannel(12, 13, 13, u"Thirteen", FALSE), 136);
  EXPECT_EQ(panel.nAddChannel(3, 13, 13, u"Again", FALSE), 131);
  EXPECT_FALSE(panel.bSetInput(14, u"Third", FALSE));
  EXPECT_FALSE(panel.bSetInput(11, u"Channel", FALSE));
  EXPECT_TRUE(panel.bFinish());
  panel.vLayOut(frame->MovieArea(), TRUE);
  Settle();
  EXPECT_EQ(RowOf(kChannelIds[11]), 11);
  EXPECT_EQ(RowOf(kInput2), 13);
}

// Selecting closes the remote window and gives the button its look; the
// index selected already changes nothing; an index outside -1 to 13 is
// refused.
TEST_F(ChannelPanel, SelectsAnIndexOnce) {
  CTlxPcPanelChannelDlg& panel = Panel(600, TwelveEntries(), 2);
  QImage shot = Grab(panel);
  const QImage selectedBase = ChainImage(20821), normalBase = ChainImage(20822);
  EXPECT_EQ(shot.pixel(160, 2 * 33 + 16), selectedBase.pixel(160, 16));
  EXPECT_EQ(shot.pixel(160, 3 * 33 + 16), normalBase.pixel(160, 16));
  fakes.host.Log().Clear();
  EXPECT_TRUE(panel.bSelect(2));
  Settle();
  EXPECT_TRUE(fakes.host.Log().Calls().empty()) << "the index selected already";
  EXPECT_TRUE(panel.bSelect(3));
  Settle();
  EXPECT_EQ(fakes.host.Log().Count("bCloseRemocon"), 1);
  shot = Grab(panel);
  EXPECT_EQ(shot.pixel(160, 2 * 33 + 16), normalBase.pixel(160, 16));
  EXPECT_EQ(shot.pixel(160, 3 * 33 + 16), selectedBase.pixel(160, 16));
  for (const int outside : {-2, 14, 99}) EXPECT_FALSE(panel.bSelect(outside)) << outside;
  Settle();
  EXPECT_EQ(fakes.host.Log().Count("bCloseRemocon"), 1);
  EXPECT_TRUE(panel.bSelect(13));
  EXPECT_TRUE(panel.bSelect(-1));
  Settle();
  EXPECT_EQ(fakes.host.Log().Count("bCloseRemocon"), 3);
  shot = Grab(panel);
  EXPECT_EQ(shot.pixel(160, 13 * 33 + 16), ChainImage(20829).pixel(160, 16));
}

// A number shows as digit pictures: one at 36, two at 22 and 36, the one and
// two digits at 8, 22 and 36; none beyond 199.
TEST_F(ChannelPanel, ShowsTheDigitsOfANumber) {
  CTlxPcPanelChannelDlg& panel = Panel(600, {{5, u"A"}, {45, u"B"}, {112, u"C"}, {250, u"D"}});
  const QImage shot = Grab(panel);
  const auto digit = [&](int row, UINT id, int x) {
    return PictureMismatches(shot, id, QPoint(x, 33 * row + 7));
  };
  EXPECT_EQ(digit(0, 20798, 36), 0);
  EXPECT_EQ(digit(1, 20795, 22), 0);
  EXPECT_EQ(digit(1, 20798, 36), 0);
  EXPECT_EQ(digit(2, 20813, 8), 0);
  EXPECT_EQ(digit(2, 20786, 22), 0);
  EXPECT_EQ(digit(2, 20789, 36), 0);
  const QImage base = ChainImage(20822);
  EXPECT_EQ(AreaMismatches(shot, QRect(8, 33 * 3 + 7, 42, 19), [&](QPoint p) { return base.pixel(p.x(), p.y() - 99); }),
            0)
      << "no digits for 250";
  // The names in dark grey from x 70.
  for (int row = 0; row < 4; ++row) EXPECT_GT(PixelsNear(shot, QRect(70, 33 * row + 4, 60, 25), QColor(0x33, 0x33, 0x33)), 5);
}

// The list button's menu lists the entries the panel has no row for, in the
// list's forms and the input names with the text between their lines; a
// chosen item selects its entry as its button would.
TEST_F(ChannelPanel, TheListMenuOffersTheEntriesWithoutARow) {
  for (const LANGID language : {LANGID{1033}, LANGID{1041}}) {
    SCOPED_TRACE(language);
    UiLanguage ui(language);
    CTlxPcPanelChannelDlg& panel = Panel(400, TwelveEntries());
    MenuRecorder menu;
    menu.choice = kChannelIds[9];
    main.Clear();
    fakes.host.Log().Clear();
    panel.SendMessage(WM_COMMAND, kList, 0);
    ASSERT_EQ(menu.shown, 1);
    const std::u16string between = language == 1033 ? u" / " : u"／";
    EXPECT_EQ(menu.Texts(), (std::vector<std::u16string>{u"31 Eight", u"C12 CableTwelve", u"Local", u"C50 Fifty",
                                                         u"Video" + between + u"Recorder", u"Camera"}));
    CRect list;
    Control(kList).GetWindowRect(&list);
    EXPECT_EQ(menu.at.x, list.left);
    EXPECT_EQ(menu.at.y, list.bottom);
    ASSERT_TRUE(main.WaitFor(WM_TLXAPP_SETCHINDEX));
    EXPECT_EQ(Posted(WM_TLXAPP_SETCHINDEX)[0].wParam, 0u);
    EXPECT_EQ(Posted(WM_TLXAPP_SETCHINDEX)[0].lParam, 9);
    EXPECT_GE(fakes.host.Log().Count("bCloseRemocon"), 2) << "for the menu and for the selection";
    // Entry 9 selected from the menu: the list button takes its marked look.
    Settle();
    const QImage shot = Grab(panel);
    EXPECT_EQ(shot.pixel(160, 8 * 33 + 30), ChainImage(20818).pixel(160, 30));
    TearDown();
  }
}

// A button's refused post stops the player with its line.
TEST_F(ChannelPanel, ARefusedSelectionStopsThePlayerWithItsLine) {
  CTlxPcPanelChannelDlg& panel = Panel(600, TwelveEntries());
  tlx::test::ExitRecorder exits;
  main.RefusePosts(true);
  const struct {
    int id;
    const char* record;
  } cases[] = {{kChannelIds[0], "(1-3-751-1)"}, {kChannelIds[11], "(1-3-965-1)"}, {kInput1, "(1-3-411-1)"},
               {kInput2, "(1-3-431-1)"}};
  for (const auto& c : cases) {
    presenter->Answer(IDOK);
    panel.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.id), 0);
    ASSERT_FALSE(presenter->shown().empty());
    EXPECT_EQ(presenter->shown().back().record.toStdString(), c.record);
  }
  main.RefusePosts(false);
  EXPECT_EQ(exits.Recorded().size(), 4u);
}

}  // namespace
}  // namespace overlay_test
