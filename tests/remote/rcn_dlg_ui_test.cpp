// The preset remote window at work, over the fixture preset bundle: its keys
// send codes through the link library's stand-in with the main frame's
// notices, closing it ends a held key, the close runs in its order, the swap,
// kind and tab keys change what it shows, its keys and body act as the
// floating windows' do, and a taught remote's keys carry their labels.
#include <QTest>
#include <map>

#include "mfc/controls.h"
#include "rcn_database_fixture.h"
#include "rcn_window_fixture.h"

namespace rcn_test {
namespace {

constexpr int kPlayKey = 21495;  // kind 1's page-5 PLAY key

// Converts tab n's RECT, given as edges, into a QRect of position and size. It returns an empty
// QRect when no tab n exists, so a copy of the grab over it has no pixels to count.
QRect RectOfTab(const CTlxPcRcnDlg& window, int n) {
  for (const RcnControlPlace& place : window.layout().controls) {
    if (place.control == rcn_dlg::kTabs + n) {
      return QRect(place.rect.left, place.rect.top, place.rect.right - place.rect.left, place.rect.bottom - place.rect.top);
    }
  }
  return QRect();
}

class RcnDlgWindow : public RcnWindowTest {
 protected:
  RcnDlgWindow() : RcnWindowTest(TLX_REGION_FIXTURE_DIR) {}

  // The fixture VCR's code bytes of `command`.
  std::string codeOf(int allIndex, int command) {
    // Fills kinds as a side effect of the lookup. Returns "none" when no row's command matches the
    // loaded string, which can never equal a hex code the window sends, so an expectation built
    // from it fails rather than passing by chance.
    int kinds[2];
    for (const RcnButtonItem& code : db().tlxRcnGetButtonTable(allIndex, kinds)) {
      if (code.command == tlxRcnLoadString(command)) return toHex(code.code.data(), code.code.length());
    }
    return "none";
  }
  // The kind-0 model of `maker`.
  int combinationOf(int maker) { return modelOf(maker, 0); }

  // The window counts as closed once the remote object no longer holds its dialog.
  bool closed() const { return remocon_->pGetRcnDlgHWnd() == nullptr; }
};

// The press sends "1 " plus the code's hex and the main frame gets the notice (1,1). The release
// sends "2" and the notice (0,0). WaitFor counts the remote-button messages, reaching 1 after the
// press and 2 after the release.
TEST_F(RcnDlgWindow, AKeySendsItsCodeAtThePressAndStopsAtTheRelease) {
  const int vcr = modelOf(kFixtureMakerA, kVcr);
  CTlxPcRcnDlg* window = show(vcr);
  ASSERT_NE(window, nullptr);
  QWidget* play = keyOf(*window, kPlayKey);
  ASSERT_NE(play, nullptr);
  QTest::mousePress(play, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_REMOTEBUTTON, 1));
  QTest::mouseRelease(play, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_REMOTEBUTTON, 2));
  EXPECT_EQ(sent(), (std::vector<std::string>{"1 " + codeOf(vcr, 21013), "2"}));
  EXPECT_EQ(notices(), (std::vector<std::string>{"(1,1)", "(0,0)"}));
}

// Escape closes the window while PLAY is held. The close must send exactly one release: two lines
// in all. The 50 ms pump gives a late second release time to show up.
TEST_F(RcnDlgWindow, ClosingWithAKeyHeldEndsItsTransmissionOnce) {
  CTlxPcRcnDlg* window = show(modelOf(kFixtureMakerA, kVcr));
  ASSERT_NE(window, nullptr);
  QWidget* play = keyOf(*window, kPlayKey);
  QTest::mousePress(play, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_REMOTEBUTTON, 1));
  type(*window, Qt::Key_Escape);
  ASSERT_TRUE(closed());
  mfc_test::PumpFor(50);
  const std::vector<std::string> lines = sent();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(notices(), (std::vector<std::string>{"(1,1)", "(0,0)"}));
}

// When the main frame handles the close's show-remocon message, the remote object must already
// hold the displayed record, the kind shown and the position set by MoveWindow (70, 90). The
// window must already be destroyed, the flag cleared and the pointer null. checked proves the
// check ran, and only one such message may arrive.
TEST_F(RcnDlgWindow, TheCloseTellsTheInterfaceThenTheMainFrame) {
  const int combination = combinationOf(kFixtureMakerB);
  CTlxPcRcnDlg* window = show(combination);
  ASSERT_NE(window, nullptr);
  window->MoveWindow(70, 90, 209, 511);
  // The handle is kept because the window object is deleted by the close; IsWindow on it then
  // tells whether the window was destroyed.
  const HWND hwnd = window->GetSafeHwnd();
  int kinds[2];
  db().tlxRcnGetButtonTable(combination, kinds);
  const int shown = window->nGetDisplayedKind();
  bool checked = false;
  main_->onShowRemocon = [&] {
    checked = true;
    EXPECT_TRUE(remocon_->bCompareRcnInfo(kinds[0], kinds[1])) << "the displaying record";
    EXPECT_EQ(remocon_->nGetDisplayingRcnInfo(), shown);
    EXPECT_EQ(remocon_->bGetRcnDispPos()->x, 70) << "the position";
    EXPECT_EQ(remocon_->bGetRcnDispPos()->y, 90);
    EXPECT_FALSE(IsWindow(hwnd)) << "destroyed";
    EXPECT_EQ(remocon_->bGetRcnDlgDispFlag(), 0) << "the flag";
    EXPECT_EQ(remocon_->pGetRcnDlgHWnd(), nullptr) << "the window deleted";
  };
  QTest::mouseClick(window->GetDlgItem(rcn_dlg::kCloseKey)->GetWidget(), Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(mfc_test::PumpUntil([&] { return checked; }));
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_SHOWREMOCON).size(), 1u);
  main_->onShowRemocon = nullptr;
}

// With a second remote on the input, the swap key shows and the title narrows to 130. Each click
// toggles between the two models, taking the other model's kind and title and starting again on
// page 1.
TEST_F(RcnDlgWindow, TheSwapKeyShowsTheInputsOtherRemote) {
  const int vcr = modelOf(kFixtureMakerA, kVcr);
  const int recorder = modelOf(kFixtureMakerB, tlxRcnFindKindByName(u"HDD_RECORDER"));
  ASSERT_NE(recorder, -1);
  CTlxPcRcnDlg* window = show(vcr, recorder);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetDlgItem(rcn_dlg::kSwapKey)->IsWindowVisible());
  EXPECT_EQ(window->layout().title.right - window->layout().title.left, 130);
  EXPECT_EQ(window->nGetCurrentIndex(), vcr);
  QWidget* swap = window->GetDlgItem(rcn_dlg::kSwapKey)->GetWidget();
  QTest::mouseClick(swap, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(window->nGetCurrentIndex(), recorder);
  EXPECT_EQ(window->nGetDisplayedKind(), db().tlxRcnGetModelKind(recorder));
  EXPECT_EQ(window->strGetTitle().ToUtf8(), tlxUtf8Of(tlxRcnKindTitle(window->nGetDisplayedKind())));
  EXPECT_EQ(window->nGetPage(), 1);
  QTest::mouseClick(swap, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(window->nGetCurrentIndex(), vcr);
  EXPECT_EQ(window->nGetDisplayedKind(), kVcr);
}

TEST_F(RcnDlgWindow, TheKindKeyOfATwoKindRemoteSwitchesKindsAndTheKindShownIsRemembered) {
  // Fixture maker A's combination: a cable box of kind 13, then a DVD player.
  const int combination = combinationOf(kFixtureMakerA);
  int kinds[2];
  db().tlxRcnGetButtonTable(combination, kinds);
  ASSERT_EQ(kinds[0], 13);
  CTlxPcRcnDlg* window = show(combination);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetDlgItem(rcn_dlg::kKindKey)->IsWindowVisible());
  EXPECT_TRUE(window->GetDlgItem(rcn_dlg::kDubKey)->IsWindowVisible());
  QWidget* kindKey = window->GetDlgItem(rcn_dlg::kKindKey)->GetWidget();
  std::vector<int> shown = {window->nGetDisplayedKind()};
  for (int n = 0; n < 2; ++n) {
    QTest::mouseClick(kindKey, Qt::LeftButton, {}, QPoint(10, 10));
    shown.push_back(window->nGetDisplayedKind());
  }
  // Starting on kind 13, two clicks of the kind key show kind 6 and then the combination's second
  // kind.
  EXPECT_EQ(shown, (std::vector<int>{13, 6, kinds[1]}));
  EXPECT_EQ(window->strGetTitle().ToUtf8(), tlxUtf8Of(tlxRcnKindTitle(kinds[1])));
  // The remote has no code for the kind key's command: its presses send
  // nothing.
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(notices().empty());

  // Maker B's combination, switched to its second kind, opens on it again.
  const int other = combinationOf(kFixtureMakerB);
  db().tlxRcnGetButtonTable(other, kinds);
  remocon_->bCloseRcnWindow();
  window = show(other);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->nGetDisplayedKind(), kinds[0]);
  QTest::mouseClick(window->GetDlgItem(rcn_dlg::kKindKey)->GetWidget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(window->nGetDisplayedKind(), kinds[1]);
  remocon_->bCloseRcnWindow();
  window = show(other);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->nGetDisplayedKind(), kinds[1]);
  EXPECT_EQ(window->strGetTitle().ToUtf8(), tlxUtf8Of(tlxRcnKindTitle(kinds[1])));
  // A one-kind remote forgets it.
  remocon_->bCloseRcnWindow();
  show(modelOf(kFixtureMakerA, kVcr));
  remocon_->bCloseRcnWindow();
  EXPECT_FALSE(remocon_->bCompareRcnInfo(kinds[0], kinds[1]));
}

// The recorder opens on page 1 with tab 0 in the selected colour and tab 1 only in the plain one.
// Clicking tab 1 swaps the colours and replaces the visible page keys with page 2's rows, in table
// order.
TEST_F(RcnDlgWindow, ATabShowsItsPageInTheSelectedColour) {
  const int recorder = modelOf(kFixtureMakerB, tlxRcnFindKindByName(u"HDD_RECORDER"));
  CTlxPcRcnDlg* window = show(recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->nGetPage(), 1);
  auto identifiers = [&] {
    std::vector<int> ids;
    for (const RcnControlPlace& place : window->layout().controls) {
      // Page-key ids sort after every other control, so this keeps only the visible keys of the
      // current page.
      if (place.visible && place.control >= rcn_dlg::kPageKeys) ids.push_back(place.identifier);
    }
    return ids;
  };
  // Counts the pixels of one colour inside tab n's rectangle in a fresh grab, ignoring alpha.
  auto captionPixels = [&](int tab, QRgb colour) {
    const QImage shot = grab(*window).copy(RectOfTab(*window, tab));
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) count += (shot.pixel(x, y) & 0xFFFFFF) == colour;
    }
    return count;
  };
  const std::vector<int> first = identifiers();
  EXPECT_GT(captionPixels(0, 0xC2C2C2), 0);
  EXPECT_EQ(captionPixels(1, 0xC2C2C2), 0);
  EXPECT_GT(captionPixels(1, 0x737373), 0);
  QTest::mouseClick(window->GetDlgItem(rcn_dlg::kTabs + 1)->GetWidget(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(window->nGetPage(), 2);
  EXPECT_GT(captionPixels(1, 0xC2C2C2), 0);
  EXPECT_EQ(captionPixels(0, 0xC2C2C2), 0);
  EXPECT_GT(captionPixels(0, 0x737373), 0);
  std::vector<int> expected;
  RcnButtonRow rows[kRcnButtonBufferRows];
  RcnLabelRow labels[kRcnLabelBufferRows];
  tlxRcnLayoutLookup(window->nGetDisplayedKind(), rows, labels);
  for (const RcnButtonRow& row : rows) {
    if (row.kind != -1 && row.page == 2) expected.push_back(row.control);
  }
  EXPECT_EQ(identifiers(), expected);
  EXPECT_NE(identifiers(), first);
}

TEST_F(RcnDlgWindow, TheKeysCloseTheWindowOrBringUpTheMenuAndNoneReachesAnotherWindow) {
  const int vcr = modelOf(kFixtureMakerA, kVcr);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
  } cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, true},     {Qt::Key_F6, Qt::NoModifier, true},
      {Qt::Key_R, Qt::ControlModifier, true},     {Qt::Key_F4, Qt::AltModifier, true},
      {Qt::Key_Escape, Qt::ControlModifier, false}, {Qt::Key_F6, Qt::ControlModifier, false},
      {Qt::Key_R, Qt::NoModifier, false},          {Qt::Key_F4, Qt::NoModifier, false},
      {Qt::Key_Return, Qt::NoModifier, false},     {Qt::Key_A, Qt::NoModifier, false},
  };
  // Each case opens a fresh window; the close afterwards tidies up whether the key closed it or
  // not. None of these keys may post the context-menu message.
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
    CTlxPcRcnDlg* window = show(vcr);
    ASSERT_NE(window, nullptr);
    type(*window, c.key, c.modifiers);
    mfc_test::PumpFor(10);
    EXPECT_EQ(closed(), c.closes);
    remocon_->bCloseRcnWindow();
  }
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONTEXTMENU).empty());

  // The context-menu key: the main frame becomes active and gets its menu.
  CTlxPcRcnDlg* window = show(vcr);
  ASSERT_NE(window, nullptr);
  // The Menu key posts WM_TLXAPP_CONTEXTMENU with wParam 0, makes the main frame active and leaves
  // the remote open.
  type(*window, Qt::Key_Menu);
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_CONTEXTMENU));
  EXPECT_EQ(main_->MessagesOf(WM_TLXAPP_CONTEXTMENU).back().wParam, 0u);
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return main_->GetWidget()->isActiveWindow(); }));
  EXPECT_FALSE(closed());

  // An edit of the main frame gets none of the keys typed on the remote.
  CEdit edit;
  ASSERT_TRUE(edit.Create(u"Edit", u"", WS_CHILD | WS_VISIBLE, RECT{4, 4, 200, 28}, main_.get(), 4711));
  // The menu made the main frame active, so the remote is activated again before typing. Otherwise
  // the keys would go to the edit by focus alone.
  activate(*window);
  // Digits, letters, Space, Return and Tab typed on the remote must not reach the main frame's
  // edit, and none of them closes the window.
  for (Qt::Key key : {Qt::Key_1, Qt::Key_A, Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab, Qt::Key_B}) type(*window, key);
  CString typed;
  edit.GetWindowText(typed);
  EXPECT_TRUE(typed.IsEmpty()) << typed.ToUtf8();
  EXPECT_FALSE(closed());
}

// A press at (100, 505), a point of the face, starts a system move of the remote's own window. The
// hook is cleared before the asserts so a failure does not leave it installed.
TEST_F(RcnDlgWindow, TheBodyDragsTheWindow) {
  std::vector<HWND> moved;
  tlx::mfc::SetSystemMoveHook([&](HWND hwnd) { moved.push_back(hwnd); });
  CTlxPcRcnDlg* window = show(modelOf(kFixtureMakerA, kVcr));
  ASSERT_NE(window, nullptr);
  QTest::mousePress(window->GetWidget(), Qt::LeftButton, {}, QPoint(100, 505));
  EXPECT_TRUE(mfc_test::PumpUntil([&] { return !moved.empty(); }));
  tlx::mfc::SetSystemMoveHook(nullptr);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.front(), window->GetSafeHwnd());
  // A key is not the body.
  moved.clear();
  tlx::mfc::SetSystemMoveHook([&](HWND hwnd) { moved.push_back(hwnd); });
  // Clicking a tab must not start a move.
  QTest::mouseClick(window->GetDlgItem(rcn_dlg::kTabs)->GetWidget(), Qt::LeftButton, {}, QPoint(5, 5));
  mfc_test::PumpFor(20);
  tlx::mfc::SetSystemMoveHook(nullptr);
  EXPECT_TRUE(moved.empty());
}

TEST_F(RcnDlgWindow, ATaughtRemotesKeysCarryTheLabelsItWasTaughtWith) {
  // The file names three commands, each with a label and a hex code: TV_VCR labelled "Switch",
  // DISPLAY with an empty label, and PLAY with code 0102.
  writeWhole(store_.path() / "taught.rcd", rcdRemote({"Name: My recorder", "Type: VCR", "RCode-Encoding: hex", "Make-Name: Custom"},
                                    {"PLAY\tGo\t0102", "TV_VCR\tSwitch\t05", "DISPLAY\t\t06"}));
  remocon_->vReLoadRemoconFile();
  int taught = -1;
  for (const auto& model : db().models()) {
    // The taught model is found by its file flag and the name from its Name line.
    if (model->fileFlag == 1 && model->name == u"My recorder") taught = model->allIndex;
  }
  ASSERT_NE(taught, -1);
  // White caption pixels on kind 1's TV/VCR key (a caption row the file
  // labels), DISPLAY key (one it names without a label) and EJECT key (one
  // it does not name).
  auto captioned = [&](CTlxPcRcnDlg& window, int identifier) {
    const QImage key = keyOf(window, identifier)->grab().toImage();
    int white = 0;
    for (int y = 0; y < key.height(); ++y) {
      for (int x = 0; x < key.width(); ++x) white += (key.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    }
    return white > 0;
  };
  constexpr int kTvVcrKey = 21530;
  constexpr int kEjectKey = 21531;
  constexpr int kDisplayKey = 21532;
  CTlxPcRcnDlg* window = show(modelOf(kFixtureMakerA, kVcr));
  ASSERT_NE(window, nullptr);
  std::map<int, QImage> preset;
  for (int key : {kTvVcrKey, kEjectKey, kDisplayKey}) {
    EXPECT_TRUE(captioned(*window, key)) << key;
    preset[key] = keyOf(*window, key)->grab().toImage();
  }
  remocon_->bCloseRcnWindow();

  window = show(taught);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->strGetTitle().ToUtf8(), "My recorder");
  EXPECT_TRUE(captioned(*window, kTvVcrKey));
  // TV_VCR's label replaces the table's caption, so its grab differs from the preset window's.
  // EJECT, which the file does not name, and DISPLAY, whose label is empty, must match the preset
  // grab pixel for pixel.
  EXPECT_NE(keyOf(*window, kTvVcrKey)->grab().toImage(), preset[kTvVcrKey]) << "the label, not the table's caption";
  // A key the file leaves without a label keeps the table's caption.
  for (int key : {kEjectKey, kDisplayKey}) {
    EXPECT_EQ(keyOf(*window, key)->grab().toImage(), preset[key]) << key;
  }
  // PLAY sends the file's own code, 0102, and then its release.
  QTest::mouseClick(keyOf(*window, kPlayKey), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(main_->WaitFor(WM_TLXAPP_REMOTEBUTTON, 2));
  EXPECT_EQ(sent(), (std::vector<std::string>{"1 0102", "2"}));
}

}  // namespace
}  // namespace rcn_test
