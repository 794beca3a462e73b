// The audio renderer on the manual sound backend and virtual time: the
// sample path and the fill routine driven directly, the render thread driven
// by playing the buffer, and the clock.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "dshow/media_sample.h"
#include "dsound/manual_backend.h"
#include "filters/audio_renderer/ravix_ds_aud_renderer.h"
#include "platform/dsound/support/pcm_format.h"

// Each accessor takes the lock named for the state it touches: m_StreamLock for the queue and the
// stretch, flash and catch-up state, m_BufferLock for the stream buffer, and m_TableLock for the
// block time table.
struct RendererTestAccess {
  using R = CRavixDSAudRenderer;
  static const StreamingConfig& Config(R* r) { return r->m_cfg; }
  static int State(R* r) { return r->m_state; }
  static UINT Queued(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->QueuedBlocks();
  }
  // Fills one notify-sized block directly on the test thread and returns its bytes; only the
  // HRESULT is checked, not the count read back.
  static std::vector<BYTE> Fill(R* r) {
    std::vector<BYTE> block(r->m_cfg.notifySize);
    UINT read = 0;
    EXPECT_EQ(r->Fill(block.data(), r->m_cfg.notifySize, &read), S_OK);
    return block;
  }
  static SampleTimeRecord BlockInHand(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->m_blockInHand;
  }
  static UINT PlayThreshold(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->m_playThreshold;
  }
  static UINT Prebuffer(R* r) { return r->m_prebuffer; }
  static UINT BaseRate(R* r) { return r->m_baseRate; }
  static UINT MaxRate(R* r) { return r->m_maxRate; }
  static UINT OutputRate(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->m_upsampler.OutputRate();
  }
  static bool Stretching(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->m_stretch;
  }
  static bool Flash(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->m_flash;
  }
  static bool CatchUp(R* r) {
    CAutoLock l(&r->m_StreamLock);
    return r->m_catchUp;
  }
  // Sets stretching on with a current rate of twice the maximum before recomputing, so each
  // stretch case starts from the same state whatever the previous case left, and the output rate
  // read afterwards follows from the queue length.
  static void Restretch(R* r) {
    CAutoLock l(&r->m_StreamLock);
    r->m_stretch = true;
    r->m_currentRate = 2 * r->m_maxRate;
    r->StretchUpdate();
  }
  // Queues whole blocks of one value, as the sink does.
  static void Queue(R* r, UINT blocks, REFERENCE_TIME start, int16_t value) {
    CAutoLock l(&r->m_StreamLock);
    std::vector<int16_t> frame(r->m_cfg.notifySize / 2, value);
    for (UINT i = 0; i < blocks; ++i) {
      // Each record's time is start plus i block durations, so three blocks from 0 at 48 kHz
      // stereo are stamped 0, 213333 and 426666.
      SampleTimeRecord record{start + static_cast<REFERENCE_TIME>(i) * r->m_cfg.blockDuration, r->m_cfg.notifySize, 0};
      ASSERT_EQ(r->Deliver(reinterpret_cast<const BYTE*>(frame.data()), r->m_cfg.notifySize, 0, &record), 0);
    }
  }
  static IDirectSoundBuffer* Buffer(R* r) {
    CAutoLock l(&r->m_BufferLock);
    return r->m_pStreamBuffer != nullptr ? r->m_pStreamBuffer->Buffer() : nullptr;
  }
  // Writes one block's time and validity as if that block had just been filled, and marks the
  // table as valid as a whole.
  static void WriteTable(R* r, UINT index, REFERENCE_TIME time, bool valid) {
    CAutoLock l(&r->m_TableLock);
    r->m_table.Write(index, time, valid);
    r->m_tableValid = true;
  }
  // Read reports the most recently written block's index through its out parameter; its return
  // value is ignored here.
  static UINT LastWrittenBlock(R* r) {
    CAutoLock l(&r->m_TableLock);
    UINT index = 0;
    r->m_table.Read(&index);
    return index;
  }
  static bool Alive(R* r) { return r->m_alive; }
  // The render thread is back in its wait with no notification pending.
  static bool Waiting(R* r) { return tlx::win32::WaiterCount(r->m_events[0]) == 1; }
};

namespace {

using namespace std::chrono_literals;
using A = RendererTestAccess;

// Polls every millisecond of real time for up to ten seconds and returns false on timeout so
// callers can ASSERT on it; it never advances the virtual time in now_.
template <typename F>
bool WaitFor(F condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Length is how many bytes of the WAVEFORMATEX are copied: 18 is the whole struct, 16 leaves out
// cbSize and 15 cuts into the format fields. The tag overwrites whatever PcmFormat put in
// wFormatTag.
CMediaType WaveType(WORD channels, DWORD rate, WORD bits = 16, ULONG length = 18, WORD tag = WAVE_FORMAT_PCM) {
  WAVEFORMATEX f = tlx::dsound::test::PcmFormat(channels, rate, bits);
  f.wFormatTag = tag;
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  mt.SetSubtype(&GUID_NULL);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&f), length);
  return mt;
}

class RendererTest : public ::testing::Test {
 protected:
  // The manual backend is installed before the renderer exists, so every sound buffer opened
  // afterwards is one the test moves by hand with Advance.
  void SetUp() override {
    backend_ = tlx::dsound::ManualBackend::Install();
    renderer_ = Make();
  }
  void TearDown() override {
    // The second instance is stopped before the first, and Stop is called even on renderers a test
    // already stopped.
    for (auto* r : {second_, renderer_}) {
      if (r == nullptr) continue;
      r->Stop();
      r->NonDelegatingRelease();
    }
    // Clears the backend factory so the next test starts without this one's backend.
    tlx::dsound::SetBackendFactory(nullptr);
  }
  // The renderer is left holding the test's one reference. Its services read time from now_, sleep
  // by adding the requested milliseconds to now_ and yielding 1 ms of real time so other threads
  // run, and report a null window, so virtual time moves only when the test or such a sleep
  // advances it.
  CRavixDSAudRenderer* Make() {
    HRESULT hr = S_OK;
    auto* r = new CRavixDSAudRenderer(nullptr, &hr);
    r->NonDelegatingAddRef();
    r->SetServices({[this] { return now_.load(); },
                    [this](DWORD ms) {
                      now_ += ms;
                      std::this_thread::sleep_for(1ms);
                    },
                    [] { return static_cast<HWND>(nullptr); }});
    return r;
  }
  // The buffer holds bytes/2+1 values so odd lengths such as 1 still have bytes behind them; the
  // stop time is start+1, and a media start of 1 instead of 0 marks the sample.
  HRESULT Send(CRavixDSAudRenderer* r, UINT bytes, REFERENCE_TIME start, int16_t value = 1000, bool marked = false) {
    std::vector<int16_t> data(bytes / 2 + 1, value);
    CMediaSample sample("test", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), static_cast<LONG>(bytes));
    REFERENCE_TIME stop = start + 1;
    sample.SetTime(&start, &stop);
    LONGLONG mediaStart = marked ? 1 : 0;
    LONGLONG mediaStop = 2;
    sample.SetMediaTime(&mediaStart, &mediaStop);
    return r->Receive(&sample);
  }
  // 48 kHz stereo with samples of 4096 bytes, the render thread's buffer
  // open and playing.
  void Start48k(CRavixDSAudRenderer* r, REFERENCE_TIME start = 0) {
    // At 48000 Hz stereo 16-bit there are 192000 bytes a second, so one 4096-byte sample lasts
    // about 21.33 ms; ready means the buffer exists and the backend's current output reports
    // playing.
    auto mt = WaveType(2, 48000);
    ASSERT_EQ(r->SetMediaType(&mt), S_OK);
    ASSERT_EQ(Send(r, 4096, start), S_OK);
    ASSERT_TRUE(WaitFor([&] { return A::Buffer(r) != nullptr && backend_->Current() != nullptr && backend_->Current()->Playing(); }));
  }

  // Virtual milliseconds; atomic because the test thread adds to it while the renderer's threads
  // read it.
  std::atomic<DWORD> now_{5000};
  std::shared_ptr<tlx::dsound::ManualBackend> backend_;
  CRavixDSAudRenderer* renderer_ = nullptr;
  CRavixDSAudRenderer* second_ = nullptr;
};

// A 4096-byte block gives 2048 samples.
std::vector<int16_t> Samples(const std::vector<BYTE>& block) {
  std::vector<int16_t> s(block.size() / 2);
  std::memcpy(s.data(), block.data(), block.size());
  return s;
}

TEST_F(RendererTest, MediaTypesAreCheckedAndTakenOnlyBeforeStreaming) {
  struct Case {
    CMediaType mt;
    HRESULT expected;
  };
  auto video = WaveType(2, 48000);
  video.SetType(&MEDIATYPE_Video);
  auto noBlock = WaveType(2, 48000);
  noBlock.ResetFormatBuffer();
  auto otherFormat = WaveType(2, 48000);
  otherFormat.SetFormatType(&GUID_NULL);
  // Length 16 is the struct without cbSize and passes; 15 is short of it and fails, as do a
  // changed format tag, a video major type, a missing format block and a format type other than
  // FORMAT_WaveFormatEx.
  const Case cases[] = {
      {WaveType(2, 48000), S_OK},
      {WaveType(1, 22050, 8), S_OK},  // refused only when the first sample comes
      {WaveType(2, 48000, 16, 16), S_OK},
      {WaveType(2, 48000, 16, 15), E_INVALIDARG},
      {WaveType(2, 48000, 16, 18, 3), E_INVALIDARG},
      {video, E_INVALIDARG},
      {noBlock, E_INVALIDARG},
      {otherFormat, E_INVALIDARG},
  };
  for (const Case& c : cases) EXPECT_EQ(renderer_->CheckMediaType(&c.mt), c.expected);
  EXPECT_EQ(renderer_->CheckMediaType(nullptr), E_POINTER);

  // A 16-byte block is taken with no extra bytes.
  auto shortBlock = WaveType(2, 48000, 16, 16);
  ASSERT_EQ(renderer_->SetMediaType(&shortBlock), S_OK);
  // Setting a type moves the state to kRendererTypeSet; the first sample moves it to
  // kRendererRunning, after which a new type is refused.
  EXPECT_EQ(A::State(renderer_), kRendererTypeSet);
  Start48k(renderer_);
  EXPECT_EQ(A::State(renderer_), kRendererRunning);
  auto mt = WaveType(2, 48000);
  EXPECT_EQ(renderer_->SetMediaType(&mt), E_FAIL);
}

TEST_F(RendererTest, TheFirstSampleFixesTheSizes) {
  Start48k(renderer_);
  const auto& cfg = A::Config(renderer_);
  // 4096 bytes at 192000 a second is 213333 units of 100 ns; 23 such blocks, 94208 bytes, are
  // about 0.49 s, the same count as the prebuffer.
  EXPECT_EQ(cfg.notifyCount, 23u);
  EXPECT_EQ(cfg.bufferBytes, 94208u);
  EXPECT_EQ(cfg.blockDuration, 213333);
  // In blocks of 21.33 ms, 117 is about 2.5 s, 164 about 3.5 s and 46 about 0.98 s.
  EXPECT_EQ(cfg.stretchLimit, 117u);
  EXPECT_EQ(cfg.dropThreshold, 164u);
  EXPECT_EQ(cfg.dropAmount, 46u);
  EXPECT_EQ(A::Prebuffer(renderer_), 23u);
  // The base rate is half the 48000 sample rate, and the maximum is 6% above it: 24000 × 1.06 =
  // 25440.
  EXPECT_EQ(A::BaseRate(renderer_), 24000u);
  EXPECT_EQ(A::MaxRate(renderer_), 25440u);
  REFERENCE_TIME correction = 0;
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  ASSERT_EQ(control->GetTimeCorrection(&correction), S_OK);
  // 200000 units are 20 ms; a null out pointer gets E_FAIL, not E_POINTER.
  EXPECT_EQ(correction, 200000);
  EXPECT_EQ(control->GetTimeCorrection(nullptr), E_FAIL);
  control->Release();

  // A sample of another length is refused and the next one taken.
  EXPECT_EQ(Send(renderer_, 4000, 1), E_FAIL);
  EXPECT_EQ(Send(renderer_, 4096, 2), S_OK);

  second_ = Make();
  auto mt = WaveType(2, 24000);
  ASSERT_EQ(second_->SetMediaType(&mt), S_OK);
  ASSERT_EQ(Send(second_, 4096, 0), S_OK);
  // At 24000 Hz a 4096-byte block lasts about 42.67 ms, so 11 blocks, about 0.47 s, fill the
  // buffer.
  EXPECT_EQ(A::Config(second_).notifyCount, 11u);
}

TEST_F(RendererTest, AFirstSampleThePathCannotPlayFailsTheStream) {
  struct Case {
    CMediaType mt;
    UINT bytes;
  };
  // 48 kHz stereo that claims 2^30 bytes a second: 4 s of them wrap 32 bits
  // to an empty queue, which the first sample waited on for room for ever.
  auto wrapping = WaveType(2, 48000);
  const DWORD byteRate = 1u << 30;
  // Patches only nAvgBytesPerSec inside the copied format block, leaving channels, rate and
  // alignment as they were.
  std::memcpy(wrapping.Format() + offsetof(WAVEFORMATEX, nAvgBytesPerSec), &byteRate, sizeof byteRate);
  const Case cases[] = {
      {WaveType(2, 48000), 120004},    // no block fits the buffer
      {WaveType(3, 48000), 4098},      // three channels
      {WaveType(2, 48000, 8), 4096},   // 8-bit samples
      {WaveType(2, 48000), 1000},      // 96 blocks, more than a wait takes
      {WaveType(1, 50), 1},            // a block without a whole sample
      {wrapping, 4096},
  };
  // Each case gets its own renderer, released inside the loop because TearDown knows only
  // renderer_ and second_; after the first failure, later samples fail too.
  for (const Case& c : cases) {
    auto* r = Make();
    ASSERT_EQ(r->SetMediaType(&c.mt), S_OK);
    EXPECT_EQ(Send(r, c.bytes, 0), E_FAIL);
    EXPECT_EQ(A::State(r), kRendererFailed);
    EXPECT_EQ(Send(r, c.bytes, 1), E_FAIL);
    r->Stop();
    r->NonDelegatingRelease();
  }
}

TEST_F(RendererTest, StopThenRunSetsUpAgainFromTheKeptFormat) {
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  // A correction set before the first sample is accepted, yet the read after the restart shows
  // 200000, the value the first sample's sizing leaves.
  EXPECT_EQ(control->SetTimeCorrection(5), S_OK);
  Start48k(renderer_);
  ASSERT_EQ(renderer_->Stop(), S_OK);
  EXPECT_FALSE(A::Alive(renderer_));
  EXPECT_EQ(A::State(renderer_), kRendererStopped);
  // A stopped renderer refuses samples until Run.
  EXPECT_EQ(Send(renderer_, 4096, 0), E_FAIL);
  // Run keeps the earlier media type, so the next sample sets the stream up again without
  // SetMediaType.
  ASSERT_EQ(renderer_->Run(0), S_OK);
  EXPECT_EQ(control->SetTimeCorrection(5), S_OK);
  ASSERT_EQ(Send(renderer_, 4096, 0), S_OK);
  EXPECT_EQ(A::State(renderer_), kRendererRunning);
  REFERENCE_TIME correction = 0;
  control->GetTimeCorrection(&correction);
  EXPECT_EQ(correction, 200000);
  ASSERT_TRUE(WaitFor([&] { return A::Buffer(renderer_) != nullptr; }));
  control->Release();
}

TEST_F(RendererTest, StretchRateFallsWithTheQueueInLargeSteps) {
  Start48k(renderer_);
  struct Case {
    UINT queued;
    UINT rate;
  };
  UINT queued = A::Queued(renderer_);
  // The expected rates fit a line from 25440 at an empty queue down to 24000 at the 117-block
  // stretch limit: 25440 − 1440 × 50/117 ≈ 24824 and 25440 − 1440 × 100/117 ≈ 24209.
  for (const Case c : {Case{0, 25440}, Case{50, 24824}, Case{100, 24209}}) {
    // Blocks are only ever added; the case of 0 drains the queue with Fill instead.
    if (c.queued > queued) A::Queue(renderer_, c.queued - queued, 0, 0);
    if (c.queued == 0) {
      while (A::Queued(renderer_) > 0) A::Fill(renderer_);
    }
    queued = c.queued;
    A::Restretch(renderer_);
    EXPECT_EQ(A::OutputRate(renderer_), c.rate) << c.queued;
  }

  // From an empty queue, sample by sample: every change is at least 480 down.
  auto* r = Make();
  second_ = r;
  auto mt = WaveType(2, 48000);
  ASSERT_EQ(r->SetMediaType(&mt), S_OK);
  UINT rate = 0;
  std::vector<UINT> rates;
  // Sending stops once stretching ends, or after 160 samples, about 3.4 s of audio.
  for (int i = 0; i < 160 && (i == 0 || A::Stretching(r)); ++i) {
    ASSERT_EQ(Send(r, 4096, i * 213333), S_OK);
    if (A::OutputRate(r) != rate) rates.push_back(rate = A::OutputRate(r));
  }
  EXPECT_FALSE(A::Stretching(r));
  ASSERT_GE(rates.size(), 3u);
  EXPECT_EQ(rates.front(), 25440u);
  EXPECT_EQ(rates.back(), 24000u);
  // 480 is 2% of the 24000 base rate; the final step into the base rate is not checked and may be
  // smaller.
  for (size_t i = 1; i + 1 < rates.size(); ++i) EXPECT_GE(rates[i - 1] - rates[i], 480u);
}

TEST_F(RendererTest, ALongQueueDropsASecondAndAnEmptyOneCollectsHalfASecond) {
  Start48k(renderer_);
  // Tops the queue up to exactly 164 blocks, the drop threshold, so the next sample crosses it.
  A::Queue(renderer_, 164 - A::Queued(renderer_), 0, 7);
  ASSERT_EQ(Send(renderer_, 4096, 0), S_OK);
  // About one second, 46 blocks, goes; the queue is expected between 118 and 120 blocks.
  EXPECT_LE(A::Queued(renderer_), 164u - 46u + 2u);
  EXPECT_GE(A::Queued(renderer_), 164u - 46u);
  // After a drop the play threshold is 1, so play does not wait for a prebuffer again.
  EXPECT_EQ(A::PlayThreshold(renderer_), 1u);

  while (A::Queued(renderer_) > 0) EXPECT_NE(A::BlockInHand((A::Fill(renderer_), renderer_)).length, 0u);
  // Dry: silence until 23 blocks are there again, stretching meanwhile.
  EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, 0));
  // Running dry leaves no block in hand.
  EXPECT_EQ(A::BlockInHand(renderer_).length, 0u);
  // 22 blocks are one short of the 23-block prebuffer, so the fill is still silence; the 23rd lets
  // play resume.
  A::Queue(renderer_, 22, 0, 7);
  EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, 0));
  EXPECT_TRUE(A::Stretching(renderer_));
  A::Queue(renderer_, 1, 0, 7);
  EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, 7));
}

TEST_F(RendererTest, GainScalesQueuedBlocks) {
  Start48k(renderer_);
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  while (A::Queued(renderer_) > 0) A::Fill(renderer_);
  // A zero denominator is refused.
  EXPECT_EQ(control->SetGain(1, 0), E_INVALIDARG);
  struct Case {
    unsigned n, d;
    int16_t in, out;
  };
  // 3/2 of 30000 is 45000, clipped to 32767, and of −30000 clipped to −32768; 1001 × 3/2 = 1501.5
  // gives 1501; the 2/3 case expects samples unchanged.
  for (const Case c : {Case{3, 2, 30000, 32767}, Case{3, 2, -30000, -32768}, Case{3, 2, 1001, 1501},
                       Case{2, 3, 30000, 30000}}) {
    ASSERT_EQ(control->SetGain(c.n, c.d), S_OK);
    A::Queue(renderer_, 1, 0, c.in);
    EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, c.out));
  }
  control->Release();
}

TEST_F(RendererTest, FlashPlaysTheExcessDownWithinItsWindow) {
  Start48k(renderer_);
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  while (A::Queued(renderer_) > 0) A::Fill(renderer_);
  A::Queue(renderer_, 46, 0, 6400);  // about 1 s: nothing happens
  ASSERT_EQ(control->FlashBuffers(0), S_OK);
  EXPECT_FALSE(A::Flash(renderer_));
  // The times continue where the first 46 blocks ended, for 94 blocks in all.
  A::Queue(renderer_, 48, 46 * 213333, 6400);  // about 2 s
  ASSERT_EQ(control->FlashBuffers(0), S_OK);
  ASSERT_TRUE(A::Flash(renderer_));
  const DWORD start = now_;
  int fills = 0;
  // Each pass plays one block and adds 21 virtual ms, about one block's length; the cap of 100
  // fills ends the loop if flash never stops.
  while (A::Flash(renderer_) && fills < 100) {
    const auto block = Samples(A::Fill(renderer_));
    if (A::Flash(renderer_)) {
      // While flashing a block is silence or the level shifted down 6 bits: 6400 >> 6 = 100, one
      // 64th, about 36 dB down.
      for (int16_t s : block) ASSERT_TRUE(s == 0 || s == 6400 >> 6) << s;
    }
    now_ += 21;
    ++fills;
  }
  EXPECT_FALSE(A::Flash(renderer_));
  // The window is 700 virtual ms, with one 21 ms step of slack for the step after the last fill.
  EXPECT_LE(now_ - start, 700u + 21u);
  // Down to half a second; a window that ran out plays one more block.
  EXPECT_GE(A::Queued(renderer_), 22u);
  EXPECT_LE(A::Queued(renderer_), 23u);
  // Then play goes on from the queue at full level.
  EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, 6400));

  // A window that has run out discards the oldest blocks above half a
  // second, and play goes on with the rest.
  while (A::Queued(renderer_) > 0) A::Fill(renderer_);
  A::Queue(renderer_, 30, 0, 6400);
  A::Queue(renderer_, 30, 0, 5);
  ASSERT_EQ(control->FlashBuffers(0), S_OK);
  ASSERT_TRUE(A::Flash(renderer_));
  // 800 ms is past the 700 ms window, so the next fill ends the flash: discarding 37 of the 60
  // blocks removes all 30 at 6400 and leaves 23 at 5, one of which is played, leaving 22.
  now_ += 800;
  EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, 5));
  EXPECT_FALSE(A::Flash(renderer_));
  EXPECT_EQ(A::Queued(renderer_), 22u);

  // Once a marked sample was seen, flash never starts again.
  ASSERT_EQ(Send(renderer_, 4096, 0, 1, true), S_OK);
  A::Queue(renderer_, 60, 0, 5);
  ASSERT_EQ(control->FlashBuffers(0), S_OK);
  EXPECT_FALSE(A::Flash(renderer_));
  control->Release();
}

TEST_F(RendererTest, FlashOutsideRunningChangesNothing) {
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  // Before any sample the renderer is not running, and the call still reports S_OK.
  EXPECT_EQ(control->FlashBuffers(0), S_OK);
  EXPECT_EQ(control->Reserved(), S_OK);
  control->Release();
}

TEST_F(RendererTest, CatchUpEndsAtTheBlockLastQueuedOrOnAnEmptyQueue) {
  Start48k(renderer_);
  while (A::Queued(renderer_) > 0) A::Fill(renderer_);
  // Times start at 1000000 and the marked sample is stamped 99000000, far beyond the last of
  // these.
  A::Queue(renderer_, 60, 1000000, 6400);
  // The marked sample is queued behind them and ends the catch-up.
  ASSERT_EQ(Send(renderer_, 4096, 99000000, 6400, true), S_OK);
  ASSERT_TRUE(A::CatchUp(renderer_)) << A::Queued(renderer_) << " " << A::Flash(renderer_);
  int fills = 0;
  while (A::CatchUp(renderer_) && fills < 200) {
    // Decimated and 36 dB down; the marked sample was stretched from the
    // level before it.
    for (int16_t s : Samples(A::Fill(renderer_))) ASSERT_LE(std::abs(s), 6400 >> 6);
    ++fills;
  }
  EXPECT_FALSE(A::CatchUp(renderer_));
  EXPECT_EQ(A::Queued(renderer_), 0u);
  // 61 blocks were queued, so emptying them in fewer than 61 fills means some fills consumed more
  // than one block.
  EXPECT_LT(fills, 61);
}

TEST_F(RendererTest, EndFlushEmptiesTheQueues) {
  Start48k(renderer_);
  A::Queue(renderer_, 30, 0, 9);
  ASSERT_EQ(renderer_->EndFlush(), S_OK);
  EXPECT_EQ(A::Queued(renderer_), 0u);
  // The play threshold goes back to the 23-block prebuffer.
  EXPECT_EQ(A::PlayThreshold(renderer_), 23u);
  EXPECT_EQ(Samples(A::Fill(renderer_)), std::vector<int16_t>(2048, 0));
}

TEST_F(RendererTest, CompanionsShareTheFiltersIdentityAndCount) {
  IBasicAudio* audio = nullptr;
  IReferenceClock* clock = nullptr;
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
  ASSERT_EQ(renderer_->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&clock)), S_OK);
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  IBaseFilter* filter = nullptr;
  ASSERT_EQ(clock->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter)), S_OK);
  EXPECT_EQ(filter, static_cast<IBaseFilter*>(renderer_));
  EXPECT_EQ(audio->AddRef(), 6u);  // the test's, the three companions', the filter's, this one
  // Drops the extra AddRef, the three companions and the filter; the balance read afterwards works
  // because the test's own reference still holds the filter.
  for (IUnknown* u : std::initializer_list<IUnknown*>{audio, audio, clock, control, filter}) u->Release();
  long balance = 1;
  EXPECT_EQ(audio->get_Balance(&balance), S_OK);
  EXPECT_EQ(balance, 0);
}

TEST_F(RendererTest, VolumeGivenEarlyReachesTheBufferFromTheRenderThread) {
  IBasicAudio* audio = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)), S_OK);
  ASSERT_EQ(audio->put_Volume(-600), S_OK);
  long volume = 1;
  ASSERT_EQ(audio->get_Volume(&volume), S_OK);
  // Before any buffer exists the volume reads 0, not the value just set.
  EXPECT_EQ(volume, 0);
  Start48k(renderer_);
  auto output = backend_->Current();
  // Advancing one block with 100 virtual ms passed gives the render thread a notification, after
  // which the early volume reads back.
  now_ += 100;
  output->Advance(4096);
  ASSERT_TRUE(WaitFor([&] {
    long v = 0;
    audio->get_Volume(&v);
    return v == -600;
  }));
  // With the buffer open, a new volume reads back at once.
  ASSERT_EQ(audio->put_Volume(-1200), S_OK);
  ASSERT_EQ(audio->get_Volume(&volume), S_OK);
  EXPECT_EQ(volume, -1200);
  audio->Release();
}

TEST_F(RendererTest, TheRenderThreadFillsBlocksAsTheyPlay) {
  Start48k(renderer_);
  auto output = backend_->Current();
  // Stop and Run start over with an empty queue; the 30 samples sent next, each at its own level
  // 100 + i, feed the new buffer.
  ASSERT_EQ(renderer_->Stop(), S_OK);
  ASSERT_EQ(renderer_->Run(0), S_OK);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Send(renderer_, 4096, i * 213333, static_cast<int16_t>(100 + i)), S_OK);
  ASSERT_TRUE(WaitFor([&] { return backend_->Current() != nullptr && backend_->Current()->Playing(); }));
  output = backend_->Current();
  // Each played block is refilled with the next queued one, one behind the
  // block just finished.
  const UINT before = A::Queued(renderer_);
  // Waits until the render thread is blocked on its event again, so the next Advance is a fresh
  // notification.
  auto settle = [&] {
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(WaitFor([&] { return A::Waiting(renderer_); }));
  };
  for (UINT block = 0; block < 4; ++block) {
    // 22 virtual ms is a little more than one block's 21.33, so each notification falls outside
    // the previous fill's block time.
    now_ += 22;
    output->Advance(4096);
    if (block > 0) {
      // The first advance is not checked.
      ASSERT_TRUE(WaitFor([&] { return A::LastWrittenBlock(renderer_) == block - 1; }));
    }
    settle();
  }
  EXPECT_LT(A::Queued(renderer_), before);
  // Notifications within a block's time of the last fill are dropped together;
  // the next one covers every block passed.
  output->Advance(8192);
  settle();
  EXPECT_EQ(A::LastWrittenBlock(renderer_), 2u);
  // With 22 ms more, the next notification writes blocks 3, 4 and 5 in one go.
  now_ += 22;
  output->Advance(4096);
  ASSERT_TRUE(WaitFor([&] { return A::LastWrittenBlock(renderer_) == 5; }));
}

TEST_F(RendererTest, AFailingOpenFailsTheStreamAndFreesTheProcessSlot) {
  // Every open now fails with DSERR_NODRIVER.
  backend_->FailOpens(DSERR_NODRIVER);
  auto mt = WaveType(2, 48000);
  ASSERT_EQ(renderer_->SetMediaType(&mt), S_OK);
  // The first sample starts the render thread, which opens the device on its
  // own: the sample is taken, or refused when the open has failed already.
  const HRESULT first = Send(renderer_, 4096, 0);
  EXPECT_TRUE(first == S_OK || first == E_FAIL) << std::hex << first;
  ASSERT_TRUE(WaitFor([&] { return A::State(renderer_) == kRendererFailed; }));
  EXPECT_TRUE(WaitFor([&] { return !A::Alive(renderer_); }));
  EXPECT_EQ(Send(renderer_, 4096, 1), E_FAIL);
  // With opens succeeding again, a new instance plays, so the failed one no longer holds the slot.
  backend_->FailOpens(S_OK);
  second_ = Make();
  Start48k(second_);
}

TEST_F(RendererTest, ASecondInstancePlaysNothingAndStopsPromptly) {
  Start48k(renderer_);
  second_ = Make();
  auto mt = WaveType(2, 48000);
  ASSERT_EQ(second_->SetMediaType(&mt), S_OK);
  ASSERT_EQ(Send(second_, 4096, 0), S_OK);
  ASSERT_TRUE(WaitFor([&] { return !A::Alive(second_); }));
  // Only the first instance opened an output.
  EXPECT_EQ(backend_->Outputs().size(), 1u);
  EXPECT_EQ(second_->Stop(), S_OK);
}

TEST_F(RendererTest, ClockReadsTheBlockUnderTheCursor) {
  Start48k(renderer_);
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&clock)), S_OK);
  REFERENCE_TIME t = -1;
  // No time yet: +1 per read.
  ASSERT_EQ(clock->GetTime(&t), S_OK);
  EXPECT_EQ(t, 0);
  ASSERT_EQ(clock->GetTime(&t), S_OK);
  EXPECT_EQ(t, 1);
  EXPECT_EQ(clock->GetTime(nullptr), E_POINTER);

  // One lap, then blocks 0..3 of the next: block 3 of the first lap plays.
  for (UINT i = 0; i < 23; ++i) A::WriteTable(renderer_, i, i == 3 ? 10000000 : 0, true);
  for (UINT i = 0; i < 4; ++i) A::WriteTable(renderer_, i, 0, true);
  IDirectSoundBuffer* buffer = A::Buffer(renderer_);
  // 1920 bytes into block 3 is 1920/192000 s = 10 ms = 100000 units, so the time is 10000000 +
  // 100000 − 200000 = 9900000.
  ASSERT_EQ(buffer->SetCurrentPosition(3 * 4096 + 1920), DS_OK);
  ASSERT_EQ(clock->GetTime(&t), S_OK);
  EXPECT_EQ(t, 9900000);

  // Stream times that restart near zero hold the clock for 300,000 reads.
  for (UINT i = 4; i < 23; ++i) A::WriteTable(renderer_, i, 0, true);
  for (UINT i = 0; i < 23; ++i) A::WriteTable(renderer_, i, 0, true);
  for (UINT i = 0; i < 4; ++i) A::WriteTable(renderer_, i, 0, true);
  // Each read adds 1 to the held value.
  for (int read = 1; read <= 300000; ++read) {
    clock->GetTime(&t);
    ASSERT_EQ(t, 9900000 + read);
  }
  clock->GetTime(&t);
  // After the hold the table's own time is taken: 0 plus the 100000 played into block 3.
  EXPECT_EQ(t, 100000);  // uncorrected: not above the correction

  // Silence under the cursor: +1 per read.
  for (UINT i = 4; i < 23; ++i) A::WriteTable(renderer_, i, 0, false);
  for (UINT i = 0; i < 4; ++i) A::WriteTable(renderer_, i, 0, false);
  clock->GetTime(&t);
  EXPECT_EQ(t, 100001);

  // A block's time near the latest time plus the bytes played since reach
  // the latest time, and the clock stays there through the reads that hold
  // and the creep while nothing is known; the sum overflowed and the clock
  // crept on from where it was.
  IRavixAudioRendererControl* control = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IRavixAudioRendererControl, reinterpret_cast<void**>(&control)), S_OK);
  // With zero correction the reading is the block time plus the played bytes alone.
  ASSERT_EQ(control->SetTimeCorrection(0), S_OK);
  control->Release();
  constexpr REFERENCE_TIME kLatest = std::numeric_limits<REFERENCE_TIME>::max();
  for (UINT i = 4; i < 23; ++i) A::WriteTable(renderer_, i, 0, true);
  // kLatest − 1000 plus 100000 exceeds the 64-bit maximum; every read expects the maximum itself.
  for (UINT i = 0; i < 23; ++i) A::WriteTable(renderer_, i, i == 3 ? kLatest - 1000 : 0, true);
  for (UINT i = 0; i < 4; ++i) A::WriteTable(renderer_, i, 0, true);
  for (int read = 0; read < 3; ++read) {
    clock->GetTime(&t);
    EXPECT_EQ(t, kLatest);
  }
  // Now no block is valid; the reads still expect the maximum.
  for (UINT i = 4; i < 23; ++i) A::WriteTable(renderer_, i, 0, false);
  for (UINT i = 0; i < 4; ++i) A::WriteTable(renderer_, i, 0, false);
  for (int read = 0; read < 3; ++read) {
    clock->GetTime(&t);
    EXPECT_EQ(t, kLatest);
  }

  // After Stop the clock starts again from 0.
  ASSERT_EQ(renderer_->Stop(), S_OK);
  clock->GetTime(&t);
  EXPECT_EQ(t, 0);
  clock->Release();
}

TEST_F(RendererTest, ClockRunsOnSmoothlyOverManyLaps) {
  Start48k(renderer_, 0);
  IReferenceClock* clock = nullptr;
  ASSERT_EQ(renderer_->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&clock)), S_OK);
  // 149 more samples, about 3.2 s, keep the queue fed across four laps of the 23-block buffer.
  for (int i = 1; i < 150; ++i) ASSERT_EQ(Send(renderer_, 4096, i * 213333), S_OK);
  auto output = backend_->Current();
  REFERENCE_TIME previous = 0;
  REFERENCE_TIME first = -1;
  int valid = 0;
  // Four laps, a quarter block at a time.
  for (int step = 0; step < 4 * 23 * 4; ++step) {
    // 22 virtual ms per block, spread over four 1024-byte advances.
    if (step % 4 == 0) now_ += 22;
    output->Advance(1024);
    if (step % 4 == 3) {
      // At the end of block step/4 the last written block is the one before it, wrapping at 23:
      // the end of block 0 expects 22.
      const UINT expected = (step / 4 + 23 - 1) % 23;
      // The end of the first block is not checked.
      if (step >= 7) {
        ASSERT_TRUE(WaitFor([&] { return A::LastWrittenBlock(renderer_) == expected; })) << step;
      }
      std::this_thread::sleep_for(2ms);
      ASSERT_TRUE(WaitFor([&] { return A::Waiting(renderer_); }));
    }
    REFERENCE_TIME t = 0;
    clock->GetTime(&t);
    ASSERT_GE(t, previous);
    // Never a jump of a lap (about half a second).
    ASSERT_LT(t - previous, 1000000) << step;
    // Steps above 10 count as readings from the table rather than the +1 creep.
    if (t - previous > 10) {
      ++valid;
      if (first < 0) first = t;
    }
    previous = t;
  }
  EXPECT_GT(valid, 100);
  // More than 1 s of stream time across four laps of about 0.49 s each.
  EXPECT_GT(previous - first, 2 * 5000000);
  clock->Release();
}

}  // namespace
