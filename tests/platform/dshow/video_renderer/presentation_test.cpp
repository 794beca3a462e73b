// The video renderer without a QApplication: its classes, the types it takes,
// when it presents, its end of stream and its picture rectangles. Here it
// presents into its frame slot only.
#include <chrono>
#include <mutex>
#include <thread>

#include "dshow/base_filter.h"
#include "renderer_fixture.h"

namespace tlx::dshow::video::test {
namespace {

using dshow::test::PinOf;
using dshow::test::WaitFor;

// Samples in these tests are one frame apart, so frame i is due at stream time i * kFrame.
constexpr REFERENCE_TIME kFrame = 400000;  // 40 ms

// Each renderer class answers the window, video and seeking interfaces but never IReferenceClock;
// only the VMR9 class answers the version 9 aspect-ratio control and only the VMR class answers
// the older one.
TEST(VideoRendererClasses, EachKindAnswersItsOwnAspectControlAndNoClock) {
  struct Case {
    const CLSID* clsid;
    bool aspect9;
    bool aspect7;
  };
  for (const Case& c : {Case{&CLSID_VideoMixingRenderer9, true, false}, Case{&CLSID_VideoMixingRenderer, false, true},
                        Case{&CLSID_VideoRenderer, false, false}}) {
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(CoCreateInstance(*c.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.ReceiveVoid()), S_OK);
    CLSID clsid{};
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, *c.clsid);
    EXPECT_TRUE(filter.As<IVideoWindow>(IID_IVideoWindow));
    EXPECT_TRUE(filter.As<IBasicVideo>(IID_IBasicVideo));
    EXPECT_TRUE(filter.As<IMediaSeeking>(IID_IMediaSeeking)) << "seeking passes upstream";
    EXPECT_FALSE(filter.As<IReferenceClock>(IID_IReferenceClock)) << "the audio renderer's clock leads";
    auto aspect9 = filter.As<IVMRAspectRatioControl9>(IID_IVMRAspectRatioControl9);
    auto aspect7 = filter.As<IVMRAspectRatioControl>(IID_IVMRAspectRatioControl);
    EXPECT_EQ(bool(aspect9), c.aspect9);
    EXPECT_EQ(bool(aspect7), c.aspect7);
    if (aspect9) {
      // Starting from 99 shows that GetAspectRatioMode really wrote the value.
      DWORD mode = 99;
      EXPECT_EQ(aspect9->GetAspectRatioMode(&mode), S_OK);
      EXPECT_EQ(mode, VMR_ARMODE_NONE) << "the start value";
      EXPECT_EQ(aspect9->SetAspectRatioMode(VMR_ARMODE_LETTER_BOX), S_OK);
      // Only VMR_ARMODE_NONE (0) and VMR_ARMODE_LETTER_BOX (1) exist, so 2 is refused.
      EXPECT_EQ(aspect9->SetAspectRatioMode(2), E_INVALIDARG);
      aspect9->GetAspectRatioMode(&mode);
      EXPECT_EQ(mode, VMR_ARMODE_LETTER_BOX) << "a refused mode changes nothing";
    }
  }
}

class VideoRendererTypes : public RendererGraph {};

// ReceiveConnection is called on the renderer's input directly, with no graph, so the pin's type
// check alone decides each case.
TEST_F(VideoRendererTypes, TakesTheListedLayoutsAndRefusesTheRest) {
  ASSERT_EQ(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                             renderer.ReceiveVoid()),
            S_OK);
  ComPtr<IPin> in = PinOf(renderer.Get(), u"In");
  ComPtr<IPin> out = PinOf(sourceFilter.Get(), u"1");
  struct Case {
    CMediaType type;
    bool accepted;
  };
  CMediaType audio = VideoType(MEDIASUBTYPE_RGB32, 8, 8);
  audio.SetType(&MEDIATYPE_Audio);
  CMediaType shortBlock = VideoType(MEDIASUBTYPE_RGB32, 8, 8);
  // A format block four bytes shorter than VIDEOINFOHEADER, so its header cannot be read whole.
  shortBlock.ReallocFormatBuffer(sizeof(VIDEOINFOHEADER) - 4);
  std::vector<Case> cases = {
      {VideoType(MEDIASUBTYPE_YV12, 8, 8), true},
      {VideoType(MEDIASUBTYPE_YUY2, 7, 3, false, true), true},
      {VideoType(MEDIASUBTYPE_RGB32, 8, 8, true), true},
      {VideoType(MEDIASUBTYPE_RGB24, 5, 5, false, true), true},
      {VideoType(MEDIASUBTYPE_RGB565, 8, 8), true},
      {VideoType(MEDIASUBTYPE_RGB555, 8, 8, true, true), true},
      {VideoType(MEDIASUBTYPE_Y41P, 8, 8), false},
      {VideoType(MEDIASUBTYPE_UYVY, 8, 8), false},
      {VideoType(MEDIASUBTYPE_RGB8, 8, 8), false},
      {audio, false},
      {shortBlock, false},
      {VideoType(MEDIASUBTYPE_RGB32, 0, 8), false},
      {VideoType(MEDIASUBTYPE_RGB32, 8, 0), false},
      {VideoType(MEDIASUBTYPE_RGB32, kMaxPictureSide + 1, 8), false},
      {VideoType(MEDIASUBTYPE_RGB32, 8, kMaxPictureSide + 1, true), false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    HRESULT hr = in->ReceiveConnection(out.Get(), &cases[i].type);
    // Each refusal must be VFW_E_TYPE_NOT_ACCEPTED, not some other failure.
    EXPECT_EQ(hr, cases[i].accepted ? S_OK : VFW_E_TYPE_NOT_ACCEPTED);
    if (hr == S_OK) {
      long width = 0, height = 0;
      EXPECT_EQ(renderer.As<IBasicVideo>(IID_IBasicVideo)->GetVideoSize(&width, &height), S_OK);
      // The bitmap header sits at a different offset in VIDEOINFOHEADER2, so it is looked up again
      // for that format type.
      const auto* header = &reinterpret_cast<VIDEOINFOHEADER*>(cases[i].type.Format())->bmiHeader;
      if (cases[i].type.formattype == FORMAT_VideoInfo2) {
        header = &reinterpret_cast<VIDEOINFOHEADER2*>(cases[i].type.Format())->bmiHeader;
      }
      EXPECT_EQ(width, header->biWidth);
      // Top-down pictures carry a negative biHeight, so the reported height is its absolute value.
      EXPECT_EQ(height, std::abs(header->biHeight));
      // Disconnecting lets the next case connect the same pin again.
      in->Disconnect();
    }
  }
}

// The ranks the cases show: RGB32 above YUY2 and YV12, those above RGB24, and RGB24 above RGB565
// and RGB555; a type the renderer refuses, such as Y41P, is passed over, and within one rank the
// source's first offer wins.
TEST_F(VideoRendererTypes, ConnectsWithTheTypeCheapestToPresentThatTheSourceOffers) {
  struct Case {
    std::vector<const GUID*> offered;
    const GUID* connected;
  };
  const Case cases[] = {
      // The AVC decoder's order: its RGB32, converted once in the decoder.
      {{&MEDIASUBTYPE_YV12, &MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_RGB32, &MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB565},
       &MEDIASUBTYPE_RGB32},
      // Without RGB32, as from the MPEG-4 decoder: YUY2 before RGB24, whatever the order.
      {{&MEDIASUBTYPE_RGB24, &MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_Y41P, &MEDIASUBTYPE_YUY2},
       &MEDIASUBTYPE_YUY2},
      {{&MEDIASUBTYPE_RGB565, &MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB24}, &MEDIASUBTYPE_RGB24},
      // Of one rank, the source's order.
      {{&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_YV12}, &MEDIASUBTYPE_YUY2},
      {{&MEDIASUBTYPE_RGB555, &MEDIASUBTYPE_RGB565}, &MEDIASUBTYPE_RGB555},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    // A fresh graph and source for each case, since the offered types and the connection are set
    // up from scratch.
    TearDown();
    SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               renderer.ReceiveVoid()),
              S_OK);
    std::vector<CMediaType> types;
    // Pictures of 16 by 8; only the subtype differs between the offers.
    for (const GUID* subtype : c.offered) types.push_back(VideoType(*subtype, 16, 8));
    source->SetMediaTypes(types);
    ASSERT_EQ(graph->AddFilter(sourceFilter.Get(), u"source"), S_OK);
    ASSERT_EQ(graph->AddFilter(renderer.Get(), u"Video Renderer"), S_OK);
    ComPtr<IPin> in = PinOf(renderer.Get(), u"In");
    ASSERT_EQ(graph->ConnectDirect(PinOf(sourceFilter.Get(), u"1").Get(), in.Get(), nullptr), S_OK);
    // ConnectionMediaType fills in a type whose format block FreeMediaType releases after the
    // check.
    AM_MEDIA_TYPE connected;
    ASSERT_EQ(in->ConnectionMediaType(&connected), S_OK);
    EXPECT_EQ(connected.subtype, *c.connected);
    FreeMediaType(connected);
  }
}

// The clock starts at 50 s, so a run's start lies well above zero and a sample can be due before
// it; the tests move the clock themselves and nothing else advances it.
class VideoRendererSchedule : public RendererGraph {
 protected:
  void SetUp() override {
    RendererGraph::SetUp();
    clock->SetTime(50 * UNITS);
  }
  // Records every presentation.
  void Watch() {
    // The hook may be called from a thread other than the test's, so the list is guarded against
    // Presented reading it at the same time.
    probe->SetPresentHook([this](const PresentedFrame& frame) {
      std::lock_guard lock(lock_);
      presented_.push_back(frame);
    });
  }
  std::vector<PresentedFrame> Presented() {
    std::lock_guard lock(lock_);
    return presented_;
  }
  // The stream-time origin of the latest Run, against which each sample's start is measured.
  REFERENCE_TIME RunStart() { return static_cast<CBaseFilter*>(renderer.Get())->StartTime(); }

 private:
  std::mutex lock_;
  std::vector<PresentedFrame> presented_;
};

// For each frame i the clock is first set one unit before its due time start + i * kFrame, then
// exactly on it; for i = 1 that is start + 399999, where nothing may show, then start + 400000.
TEST_F(VideoRendererSchedule, NoFrameBeforeItsTimeThenOneCompletionAfterTheLast) {
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4)));
  Watch();
  // Each picture its own grey, all through the source's one buffer.
  auto grey = [](LONG i) { return static_cast<BYTE>(40 * (i + 1)); };
  source->SetScript({ScriptItem::Sample(std::vector<BYTE>(64, grey(0)), 0, kFrame),
                     ScriptItem::Sample(std::vector<BYTE>(64, grey(1)), kFrame, 2 * kFrame),
                     ScriptItem::Sample(std::vector<BYTE>(64, grey(2)), 2 * kFrame, 3 * kFrame), ScriptItem::EndOfStream()});
  Run();
  const REFERENCE_TIME start = RunStart();
  QImage first;
  for (LONG i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Just before the frame's time the clock is read many times, in vain.
    clock->SetTime(start + i * kFrame - 1);
    // The pause gives the renderer time to present early, if it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(probe->PresentedCount(), i);
    EXPECT_EQ(NextEvent(0), 0) << "no completion before the last frame";
    // Exactly due: the frame must now be shown.
    clock->SetTime(start + i * kFrame);
    EXPECT_TRUE(WaitFor([&] { return probe->PresentedCount() == i + 1; }));
    EXPECT_EQ(probe->CurrentFrame().pixel(3, 3), qRgb(grey(i), grey(i), grey(i))) << "the frame due shows";
    // The first frame is kept, to check that later presentations do not write over the pixels it
    // holds.
    if (i == 0) first = probe->CurrentFrame();
  }
  // As a window still painting the first frame holds it.
  EXPECT_EQ(first.pixel(0, 0), qRgb(grey(0), grey(0), grey(0))) << "a frame held stays as it was shown";
  EXPECT_EQ(NextEvent(2000), EC_COMPLETE);
  EXPECT_EQ(NextEvent(100), 0) << "one completion";
  auto frames = Presented();
  ASSERT_EQ(frames.size(), 3u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].timed);
    EXPECT_EQ(frames[i].sampleStart, static_cast<REFERENCE_TIME>(i) * kFrame) << "in order";
    EXPECT_EQ(frames[i].runStart, start);
    // clockTime - runStart is the stream time at presentation, which must be at least the sample's
    // start.
    EXPECT_GE(frames[i].clockTime - frames[i].runStart, frames[i].sampleStart) << "not before it is due";
  }
  EXPECT_FALSE(probe->CurrentFrame().isNull()) << "headless, the frame slot holds the picture";
}

TEST_F(VideoRendererSchedule, StopDuringAWaitReturnsPromptlyWithoutPresenting) {
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4)));
  // Due 100 s after the run's start while the clock stands near 50 s, so the renderer is left
  // waiting on its advise.
  source->SetScript({ScriptItem::Sample(std::vector<BYTE>(64, 0), 100 * UNITS, 101 * UNITS)});
  Run();
  // The sample is held in the wait while the clock stands still.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(control->Stop(), S_OK);
  // Stop must cut the wait short: within 500 ms and with nothing presented.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_EQ(probe->PresentedCount(), 0);
}

TEST_F(VideoRendererSchedule, PauseHoldsTheWaitingSampleUntilTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4)));
  // One sample, due one frame after the run's start.
  source->SetScript({ScriptItem::Sample(std::vector<BYTE>(64, 0), kFrame, 2 * kFrame)});
  Run();
  const REFERENCE_TIME firstStart = RunStart();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(control->Pause(), S_OK);
  // The time the sample had in the first run passes while paused.
  clock->SetTime(firstStart + 10 * kFrame);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(probe->PresentedCount(), 0);
  Run();
  const REFERENCE_TIME secondStart = RunStart();
  // The second run has its own later start, and the sample is due again at secondStart + kFrame:
  // one unit before it nothing shows, and at that time it does.
  EXPECT_GT(secondStart, firstStart);
  clock->SetTime(secondStart + kFrame - 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(probe->PresentedCount(), 0) << "due again by the new run's start";
  clock->SetTime(secondStart + kFrame);
  EXPECT_TRUE(WaitFor([&] { return probe->PresentedCount() == 1; }));
}

// Each case must present its single sample without the clock moving: an untimed one, one 10 s
// before the run's start, one so early that its due time falls below the clock's zero, and a timed
// one in a graph with no clock.
TEST_F(VideoRendererSchedule, UntimedLateAndClocklessSamplesAreShownAtOnce) {
  struct Case {
    const char* name;
    bool timed;
    REFERENCE_TIME start;
    bool clocked;
  };
  // The clock stands at 50 s: a sample 100 s before the run's start is due
  // before the clock's zero, where no advise can be set.
  for (const Case& c : {Case{"untimed", false, 0, true}, Case{"late", true, -10 * UNITS, true},
                        Case{"before the clock's zero", true, -100 * UNITS, true},
                        Case{"no clock", true, 100 * UNITS, false}}) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each case, so the clock is back at 50 s and the graph keeps its clock
    // unless the case removes it after Build.
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4)));
    if (!c.clocked) graph.As<IMediaFilter>(IID_IMediaFilter)->SetSyncSource(nullptr);
    std::vector<BYTE> picture(64, 0);
    source->SetScript({c.timed ? ScriptItem::Sample(picture, c.start, c.start + kFrame) : ScriptItem::Untimed(picture)});
    Run();
    EXPECT_TRUE(WaitFor([&] { return probe->PresentedCount() == 1; })) << "the clock never moves";
  }
}

// GetState with no wait returns S_OK only when the pause has completed, so the renderer must not
// hold the pause open waiting for a first sample.
TEST_F(VideoRendererSchedule, PauseIsCompleteWithoutAFirstSample) {
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4)));
  EXPECT_EQ(control->Pause(), S_OK);
  OAFilterState state = -1;
  EXPECT_EQ(control->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Paused);
}

TEST_F(VideoRendererSchedule, TypeChangesOnSamplesAndShortSamples) {
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4), CLSID_VideoMixingRenderer9, 4096));
  Watch();
  // 48 bytes: each 7-pixel YUY2 row takes (7 + 1) / 2 * 4 = 16, written here as 7 * 2 + 2, for
  // three rows.
  ScriptItem changed = ScriptItem::Untimed(std::vector<BYTE>(7 * 3 * 2 + 3 * 2, 0x80));
  changed.type = VideoType(MEDIASUBTYPE_YUY2, 7, 3, false, true);
  // Ten bytes, shorter than one picture of the YUY2 type then in force, so it is not shown.
  ScriptItem shortOne = ScriptItem::Untimed(std::vector<BYTE>(10, 0));
  ScriptItem refused = ScriptItem::Untimed(std::vector<BYTE>(64, 0));
  // UYVY is a type the renderer refuses, so this sample ends the stream with EC_ERRORABORT.
  refused.type = VideoType(MEDIASUBTYPE_UYVY, 4, 4);
  source->SetScript({ScriptItem::Untimed(std::vector<BYTE>(64, 0)), changed, shortOne, refused});
  Run();
  ASSERT_TRUE(WaitFor([&] { return probe->PresentedCount() == 2; }));
  EXPECT_EQ(probe->CurrentFrame().size(), QSize(7, 3)) << "the second picture came in its own type";
  long width = 0, height = 0;
  EXPECT_EQ(video->GetVideoSize(&width, &height), S_OK);
  EXPECT_EQ(QSize(width, height), QSize(7, 3));
  // A YUY2 grey of 0x80 is RGB 130 in studio range.
  EXPECT_EQ(probe->CurrentFrame().pixel(6, 2), qRgb(130, 130, 130));
  // NextEvent with a 10 ms wait is polled until the abort comes.
  EXPECT_TRUE(WaitFor([&] { return NextEvent(10) == EC_ERRORABORT; })) << "a stream that turns to a refused type stops";
  EXPECT_EQ(probe->PresentedCount(), 2) << "neither the short sample nor the refused one";
}

TEST_F(VideoRendererSchedule, ASampleThatTurnsThePictureOverIsShownTheNewWay) {
  // The same bytes read bottom row first, then, with the sample's new type,
  // top row first.
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 4, 4)));
  Watch();
  // Both samples carry the same bytes; the second one's type marks them as top-down.
  ScriptItem turned = ScriptItem::Untimed(QuadrantPicture(4, 4));
  turned.type = VideoType(MEDIASUBTYPE_RGB32, 4, 4, true);
  source->SetScript({ScriptItem::Untimed(QuadrantPicture(4, 4)), turned});
  Run();
  ASSERT_TRUE(WaitFor([&] { return probe->PresentedCount() == 2; }));
  // After the turned sample, (0, 0) shows the first quadrant colour and (3, 3) the last.
  EXPECT_EQ(probe->CurrentFrame().pixel(0, 0), kQuadrantColours[0]);
  EXPECT_EQ(probe->CurrentFrame().pixel(3, 3), kQuadrantColours[3]);
}

TEST_F(VideoRendererSchedule, SeekingTheGraphReachesTheSource) {
  ASSERT_NO_FATAL_FAILURE(Build(VideoType(MEDIASUBTYPE_RGB32, 1, 1)));
  Watch();
  std::vector<ScriptItem> script;
  // Three 1 by 1 samples one second apart, with the bytes 1, 2 and 3; the third starts at 2 s.
  for (int i = 0; i < 3; ++i) script.push_back(ScriptItem::Sample(std::vector<BYTE>(4, BYTE(i + 1)), i * UNITS, (i + 1) * UNITS));
  source->SetScript(script);
  auto seeking = graph.As<IMediaSeeking>(IID_IMediaSeeking);
  ASSERT_TRUE(seeking);
  LONGLONG position = 2 * UNITS;
  // The seek is made on the graph before Run; the renderer passes it upstream to the source, which
  // then starts with the sample at 2 s.
  ASSERT_EQ(seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  Run();
  // Setting the clock to the run's start makes the first sample after the seek due.
  clock->SetTime(RunStart());
  ASSERT_TRUE(WaitFor([&] { return probe->PresentedCount() == 1; }));
  // In RGB32 the first byte of a pixel is its blue, so the blue channel tells which sample was
  // shown.
  EXPECT_EQ(qBlue(probe->CurrentFrame().pixel(0, 0)), 3) << "the source went on from the third sample";
}

class VideoRendererRectangles : public RendererGraph {};

TEST_F(VideoRendererRectangles, DefaultsAndLimitsOfTheSourceAndDestination) {
  // The renderer is created as IBasicVideo; before any connection, the size and source calls
  // answer VFW_E_NOT_CONNECTED.
  ASSERT_EQ(CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBasicVideo,
                             video.ReceiveVoid()),
            S_OK);
  long l, t, w, h;
  EXPECT_EQ(video->GetVideoSize(&w, &h), VFW_E_NOT_CONNECTED);
  EXPECT_EQ(video->SetSourcePosition(0, 0, 4, 4), VFW_E_NOT_CONNECTED);
  renderer = video.As<IBaseFilter>(IID_IBaseFilter);
  window = video.As<IVideoWindow>(IID_IVideoWindow);
  CMediaType type = VideoType(MEDIASUBTYPE_RGB32, 64, 48);
  ASSERT_EQ(PinOf(renderer.Get(), u"In")->ReceiveConnection(PinOf(sourceFilter.Get(), u"1").Get(), &type), S_OK);

  EXPECT_EQ(video->GetSourcePosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<long>{l, t, w, h}), (std::vector<long>{0, 0, 64, 48})) << "the whole picture";
  EXPECT_EQ(window->GetWindowPosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<long>{w, h}), (std::vector<long>{64, 48})) << "the window takes the picture's size";
  // The window's position may lie partly outside its owner; the destination still covers the whole
  // 320 by 240 widget.
  ASSERT_EQ(window->SetWindowPosition(-10, -20, 320, 240), S_OK) << "partly outside the owner";
  EXPECT_EQ(video->GetDestinationPosition(&l, &t, &w, &h), S_OK);
  EXPECT_EQ((std::vector<long>{l, t, w, h}), (std::vector<long>{0, 0, 320, 240})) << "the whole widget";
  EXPECT_EQ(video->IsUsingDefaultSource(), S_OK);

  struct Case {
    long l, t, w, h;
    HRESULT source;
    HRESULT dest;
  };
  // The source must have a positive size and lie inside the 64 by 48 picture: 4 + 60 = 64 fits, 4
  // + 61 = 65 does not, and a negative left is out. The destination takes any positive size at any
  // place, but with left 1 and width 0x7FFFFFFF its right edge would be 0x80000000, past the
  // largest 32-bit signed value, and it is refused.
  for (const Case& c : {Case{0, 0, 64, 48, S_OK, S_OK}, Case{4, 4, 60, 44, S_OK, S_OK},
                        Case{4, 4, 61, 44, E_INVALIDARG, S_OK}, Case{-1, 0, 10, 10, E_INVALIDARG, S_OK},
                        Case{0, 0, 0, 10, E_INVALIDARG, E_INVALIDARG}, Case{0, 0, 10, -5, E_INVALIDARG, E_INVALIDARG},
                        Case{-50, -50, 500, 500, E_INVALIDARG, S_OK},
                        Case{0, 0, 0x7FFFFFFFL, 10, E_INVALIDARG, S_OK},
                        Case{1, 0, 0x7FFFFFFFL, 10, E_INVALIDARG, E_INVALIDARG}}) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.w << "," << c.h);
    // Each case starts from the whole picture, so a refused source can be checked to have changed
    // nothing.
    video->SetDefaultSourcePosition();
    EXPECT_EQ(video->SetSourcePosition(c.l, c.t, c.w, c.h), c.source);
    video->GetSourcePosition(&l, &t, &w, &h);
    const std::vector<long> expected =
        c.source == S_OK ? std::vector<long>{c.l, c.t, c.w, c.h} : std::vector<long>{0, 0, 64, 48};
    EXPECT_EQ((std::vector<long>{l, t, w, h}), expected) << "a refused source changes nothing";
    EXPECT_EQ(video->SetDestinationPosition(c.l, c.t, c.w, c.h), c.dest);
    if (c.dest == S_OK) {
      video->GetDestinationPosition(&l, &t, &w, &h);
      EXPECT_EQ((std::vector<long>{l, t, w, h}), (std::vector<long>{c.l, c.t, c.w, c.h}));
    }
  }
  // Setting destinations in the loop left the default behind.
  EXPECT_EQ(video->IsUsingDefaultDestination(), S_FALSE);
  ASSERT_EQ(video->SetSourcePosition(0, 0, 32, 24), S_OK);
  EXPECT_EQ(video->put_SourceLeft(8), S_OK);
  EXPECT_EQ(video->get_SourceLeft(&l), S_OK);
  EXPECT_EQ(l, 8);
  // A width of 60 from left 8 would end at 68, beyond the picture's 64.
  EXPECT_EQ(video->put_SourceWidth(60), E_INVALIDARG) << "8 + 60 leaves the picture";
  PinOf(renderer.Get(), u"In")->Disconnect();
  // After Disconnect the renderer answers as unconnected again.
  EXPECT_EQ(video->GetVideoSize(&w, &h), VFW_E_NOT_CONNECTED);
}

}  // namespace
}  // namespace tlx::dshow::video::test
