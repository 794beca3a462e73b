// The common page in a running frame, offscreen: its texts in their slots'
// colours and the wizard font, a string that is not there, images that
// replace each other, the header's step images and the channel labels, the
// preview's messages to the main window, the input warning as the base
// station reports the video input, the frame buttons it sets, and the
// wizard font itself.
#include <QFontMetrics>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/wizard_font_cache.h"
#include "wizard/wizard_ids.h"
#include "wizard/wizard_layout.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

// Images the page loads, counted as they are made and deleted.
std::atomic<int> g_liveImages{0};

class CountedImage : public CImgBitmap {
 public:
  CountedImage() { ++g_liveImages; }
  ~CountedImage() override { --g_liveImages; }
};

class CountingPage : public TestPage {
 public:
  using TestPage::TestPage;

 protected:
  std::unique_ptr<CImgBitmap> pLoadBitmap(UINT bitmapId) override {
    auto image = std::make_unique<CountedImage>();
    if (!image->LoadBitmapW(bitmapId)) return nullptr;
    return image;
  }
};

// A COLORREF as the shot's pixels hold it.
QRgb Rgb(COLORREF c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) & 0xFFFFFF; }

// A RECT of the layout as a QRect.
QRect Rect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

class WizardPage : public WizardTest {
 protected:
  // Runs a frame with `page` and `during` while it is up.
  void WithPage(TestPage& page, const std::function<void(CTlxPcWzdFrameDlg&)>& during) {
    CTlxPcWzdFrameDlg frame(nullptr);
    RunFrame(frame, {&page}, [&](CTlxPcWzdFrameDlg& f) {
      during(f);
      f.bFinishWizard();
    });
  }
};

TEST_F(WizardPage, TextsTakeTheirSlotsColourAndTheWizardFontUnlessGiven) {
  TestPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    CTlxPcWzdFontCache* fonts = CTlxPcWzdFontCache::pGetInstance();
    ASSERT_NE(fonts, nullptr);
    page.vSetText(35042, IDS_WZD_CANCEL_QUESTION, WS_VISIBLE, 0, 0);
    page.vSetText(35043, 34120, WS_VISIBLE, 0x00C000, 140);
    page.vSetText(35058, 34117, WS_VISIBLE, 0, 0);
    page.vSetText(35047, 34113, WS_VISIBLE, 0, 0);
    const QImage shot = Grab(page);
    const struct {
      UINT slot;
      COLORREF colour;
      int size;
    } cases[] = {{35042, 0x1A1A1A, 180}, {35043, 0x00C000, 140}, {35047, 0xFFFFFF, 180}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.slot);
      CTlxPcCmnTransparentStatic* control = page.Slot(c.slot);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->GetFont(), fonts->pGetFont(c.size));
      if (c.colour != 0xFFFFFF) {
        EXPECT_GT(Pixels(shot, Rect(TlxPcWzdTextLook(c.slot, 0, 0, 0)->rect), Rgb(c.colour)), 20);
      }
    }
    // The header title's slot takes the size as given, 0 too.
    ASSERT_NE(page.Slot(35058), nullptr);
    EXPECT_EQ(page.Slot(35058)->GetFont(), fonts->pGetFont(0));
    // A later call sets the text anew in the same control.
    CTlxPcCmnTransparentStatic* first = page.Slot(35042);
    page.vSetText(35042, 34123, WS_VISIBLE, 0, 0);
    EXPECT_EQ(page.Slot(35042), first);
    CString help;
    help.LoadString(34123);
    EXPECT_EQ(first->GetWindowTextString(), help);
  });
}

TEST_F(WizardPage, AStringThatIsNotThereLeavesItsSlotEmpty) {
  TestPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    page.vSetText(35046, 39999, WS_VISIBLE, 0, 0);
    CTlxPcCmnTransparentStatic* control = page.Slot(35046);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->GetWindowTextString().IsEmpty());
    EXPECT_TRUE(control->IsWindowVisible());
    // A slot that is not a text slot makes nothing.
    page.vSetText(35037, 34113, WS_VISIBLE, 0, 0);
    EXPECT_EQ(page.Slot(35037), nullptr);
  });
}

TEST_F(WizardPage, AnImageReplacesTheOneBeforeIt) {
  CountingPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    const int before = g_liveImages;
    page.vSetImage(35037, 31055);
    EXPECT_EQ(g_liveImages, before + 1);
    page.vSetImage(35037, 31056);
    EXPECT_EQ(g_liveImages, before + 1) << "the first is deleted";
    EXPECT_EQ(Differing(Grab(page), Image(31056), POINT{410, 151}), 0);
    // An image that does not load leaves the slot empty.
    page.vSetImage(35037, 39999);
    EXPECT_EQ(g_liveImages, before);
    EXPECT_NE(page.Slot(35037), nullptr);
  });
  EXPECT_EQ(g_liveImages, 0);
}

TEST_F(WizardPage, TheHeaderShowsTheStepsImage) {
  TestPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    for (const auto& [step, image] : {std::pair{0, 34130u}, {1, 34130u}, {2, 31069u}, {16, 31083u}, {17, 0u},
                                      {-1, 0u}}) {
      SCOPED_TRACE(step);
      page.vSetHeader(kFixtureTitle, step);
      const QImage shot = Grab(page);
      const auto shown = page.m_slotImages.find(IDC_WZD_STEP_IMAGE);
      if (image == 0) {
        EXPECT_EQ(shown, page.m_slotImages.end());
        // The band shows where the step would be.
        EXPECT_EQ(Differing(shot, Image(WZD_HEADER_BAND_IMAGE).copy(725, 8, 26, 15), POINT{727, 26}), 0);
      } else {
        ASSERT_NE(shown, page.m_slotImages.end());
        EXPECT_EQ(Differing(shot, Image(image), POINT{727, 26}), 0);
      }
    }
    EXPECT_GT(Pixels(Grab(page), Rect(RECT{22, 21, 500, 49}), 0xFFFFFF), 20) << "the title in white";
  });
}

TEST_F(WizardPage, ChannelLabels) {
  TestPage page(WZD_PAGE_07);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    page.vSetChannelLabel(-1);
    EXPECT_EQ(page.Slot(IDC_WZD_SLOT_CHANNEL_LABEL), nullptr);
    for (const auto& [index, id] : {std::pair{12, 34114u}, {13, 34115u}, {0, 34113u}, {11, 34113u}}) {
      page.vSetChannelLabel(index);
      CString text;
      text.LoadString(id);
      ASSERT_NE(page.Slot(IDC_WZD_SLOT_CHANNEL_LABEL), nullptr);
      EXPECT_EQ(page.Slot(IDC_WZD_SLOT_CHANNEL_LABEL)->GetWindowTextString(), text) << index;
    }
    page.vSetChannelLabel(-1);
    EXPECT_FALSE(page.Slot(IDC_WZD_SLOT_CHANNEL_LABEL)->GetWindowTextString().IsEmpty()) << "-1 changes nothing";
  });
}

TEST_F(WizardPage, ThePreviewMovesTheMovieWindowInAndOut) {
  TestPage page(WZD_PAGE_07);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    main_->Clear();
    main_->movieRects.clear();
    page.vShowMovie(TRUE, TRUE, 13);
    EXPECT_TRUE(main_->WaitFor(WM_TLXAPP_SETCHINDEX));
    page.vShowMovie(FALSE, FALSE, 0);
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> seen;
    for (const auto& m : main_->Messages()) {
      if (m.message == WM_TLXAPP_SETMOVIEPARENT || m.message == WM_TLXAPP_MOVEMOVIE ||
          m.message == WM_TLXAPP_ENABLEMOVIE || m.message == WM_TLXAPP_SETCHINDEX) {
        seen.emplace_back(m.message, m.wParam, m.lParam);
      }
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], std::make_tuple(WM_TLXAPP_SETMOVIEPARENT, reinterpret_cast<WPARAM>(static_cast<CWnd*>(&page)),
                                       LPARAM{0}));
    EXPECT_EQ(std::get<0>(seen[1]), WM_TLXAPP_MOVEMOVIE);
    EXPECT_EQ(std::get<2>(seen[1]), 64);
    EXPECT_EQ(seen[2], std::make_tuple(WM_TLXAPP_ENABLEMOVIE, WPARAM{0}, LPARAM{0}));
    EXPECT_EQ(seen[3], std::make_tuple(WM_TLXAPP_SETCHINDEX, WPARAM{0}, LPARAM{13}));
    EXPECT_EQ(std::get<0>(seen[4]), WM_TLXAPP_MOVEMOVIE);
    EXPECT_EQ(std::get<2>(seen[4]), 131);
    ASSERT_EQ(main_->movieRects.size(), 2u);
    for (const RECT& r : main_->movieRects) EXPECT_EQ(CRect(r), CRect(451, 182, 747, 404));
    // Without selecting, no channel is asked for.
    main_->Clear();
    page.vShowMovie(TRUE, FALSE, 12);
    mfc_test::PumpFor(20);
    EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_SETCHINDEX).empty());
  });
}

// With the preview shown and a video input selected, the base station's
// report of video input 0 shows the warning at the next tick; another
// report hides it. Not connected, or on a TV channel, nothing is asked.
TEST_F(WizardPage, TheInputWarningFollowsTheBaseStationsVideoInput) {
  TestPage page(WZD_PAGE_07);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    setUp_->pGetDataMng()->vSetSelectChannel(12);
    wizard_->vNotifyConnected();
    page.vShowMovie(TRUE, FALSE, 12);
    // The ticks come from the test: the page's own timer stops.
    page.bKillActive();
    const auto tick = [&] { page.SendMessage(WM_TIMER, WZD_PAGE_TIMER, 0); };
    const auto warned = [&] {
      CTlxPcCmnTransparentStatic* text = page.Slot(IDC_WZD_SLOT_INPUT_WARNING);
      const bool shown = text != nullptr && text->IsWindowVisible();
      for (const SWzdWarningStrip& strip : WZD_WARNING_STRIPS) {
        CTlxPcCmnTransparentStatic* control = page.Slot(strip.nControl);
        EXPECT_EQ(control != nullptr && control->IsWindowVisible(), shown) << strip.nControl;
      }
      return shown;
    };
    link_.SetResult("tlxTvMgr_GetVideoIn", 0);
    tick();
    EXPECT_TRUE(warned());
    const QImage shot = Grab(page);
    for (const SWzdWarningStrip& strip : WZD_WARNING_STRIPS) {
      EXPECT_EQ(Differing(shot, Image(strip.nImage), POINT{strip.rect.left, strip.rect.top}), 0) << strip.nControl;
    }
    EXPECT_GT(Pixels(shot, Rect(RECT{600, 156, 736, 181}), 0xFF0000), 10) << "the red text";
    link_.SetResult("tlxTvMgr_GetVideoIn", 1);
    tick();
    EXPECT_FALSE(warned());
    link_.SetResult("tlxTvMgr_GetVideoIn", 0);
    tick();
    EXPECT_TRUE(warned()) << "shown again";
    EXPECT_EQ(link_.CountCalls("tlxTvMgr_GetVideoIn"), 3);

    setUp_->pGetDataMng()->vSetSelectChannel(3);
    tick();
    wizard_->vNotifyDisconnected();
    setUp_->pGetDataMng()->vSetSelectChannel(13);
    tick();
    EXPECT_EQ(link_.CountCalls("tlxTvMgr_GetVideoIn"), 3) << "not asked";
    wizard_->vNotifyConnected();
    page.vShowMovie(FALSE, FALSE, 0);
    tick();
    EXPECT_EQ(link_.CountCalls("tlxTvMgr_GetVideoIn"), 3) << "not while the preview is hidden";
    wizard_->vNotifyDisconnected();
  });
}

TEST_F(WizardPage, TheFrameButtonsAsAPageIsShown) {
  TestPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg& frame) {
    for (const auto& [id, shown] : {std::pair{IDC_WZD_BACK, true}, {IDC_WZD_NEXT, true}, {IDC_WZD_SECOND, false},
                                    {IDC_WZD_CANCEL, true}, {IDC_WZD_HELP, true}, {IDC_WZD_CLOSE, true}}) {
      EXPECT_EQ(frame.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE, shown) << id;
      if (shown) {
        EXPECT_TRUE(frame.bIsButtonEnabled(id)) << id;
      }
    }
    // A message box of the page: Help enabled, so it blinks first.
    boxes_->Answer(IDOK);
    EXPECT_EQ(page.nMessageBox(34123, MB_OK, page.GetSafeHwnd()), IDOK);
    EXPECT_EQ(boxes_->shown().at(0).id, 34123u);
  });
}

// A page may put a text in the frame's bottom band in place of its title
// image; a page shown afterwards puts the title back and the text away.
TEST_F(WizardPage, TheFramesTitleImageAndStatusText) {
  TestPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg& frame) {
    const QRect status(56, 546, 444, 53);
    const QRect title(WZD_TITLE_AT.x, WZD_TITLE_AT.y, WZD_TITLE_SIZE.cx, WZD_TITLE_SIZE.cy);
    QImage shot = Grab(frame);
    EXPECT_EQ(Differing(shot, Image(IDB_WZD_TITLE), WZD_TITLE_AT), 0);
    EXPECT_EQ(Pixels(shot, status, 0x666666), 0);
    frame.vSetTitleImage(FALSE);
    frame.vSetStatusText(TRUE, 34116);
    shot = Grab(frame);
    EXPECT_EQ(Pixels(shot, title, 0xFFFFFF), title.width() * title.height());
    EXPECT_GT(Pixels(shot, status, 0x666666), 10);
    page.vSetActive();
    shot = Grab(frame);
    EXPECT_EQ(Differing(shot, Image(IDB_WZD_TITLE), WZD_TITLE_AT), 0);
    EXPECT_EQ(Pixels(shot, status, 0x666666), 0);
  });
}

TEST_F(WizardPage, TheWizardFontIsTheUiFaceFourPointsSmaller) {
  TestPage page(WZD_PAGE_02);
  WithPage(page, [&](CTlxPcWzdFrameDlg&) {
    CTlxPcWzdFontCache* fonts = CTlxPcWzdFontCache::pGetInstance();
    ASSERT_NE(fonts, nullptr);
    CFont* font = fonts->pGetFont(WZD_FONT_SIZE);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(fonts->pGetFont(WZD_FONT_SIZE), font) << "one font per face and size";
    EXPECT_NE(fonts->pGetFont(140), font);
    LOGFONT lf{};
    ASSERT_GT(font->GetLogFont(&lf), 0);
    CString face;
    face.LoadString(20951);
    EXPECT_EQ(CString(lf.lfFaceName), face);
    // 14 points at 96 dots an inch.
    EXPECT_EQ(lf.lfHeight, -19);
    EXPECT_EQ(font->qfont().pixelSize(), 19);
  });
  EXPECT_EQ(CTlxPcWzdFontCache::pGetInstance(), nullptr) << "gone with the frame";
}

}  // namespace
}  // namespace wizard_test
