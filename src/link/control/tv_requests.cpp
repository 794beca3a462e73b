// The TV manager's requests from the player: channel and input selection,
// picture control, bilingual sound, stop, parameters and the video-input
// query.
#include <algorithm>
#include <chrono>
#include <iterator>

#include "link/control/tv_mgr_state.h"
#include "link/os/timer_lib.h"
#include "win32/ticks.h"

namespace tlx::link {

using namespace tv;

namespace {

constexpr int kVideoInTicks = 600;

}  // namespace

// The band and channel are checked before taking the lock, so an unknown pair sends nothing;
// SelectLocked builds and registers the record under m.lock.
int tlxTvMgr_ChannelEnter(int band, int channel, int store, int resume) {
  if (!TvMgr_ValidChannel(band, channel)) return -1;
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  return SelectLocked(m, 0, band, channel, store, resume);
}

// Input 0 passes this check and is selected with band and channel both -1.
int tlxTvMgr_InputSelect(int input, int store, int resume) {
  if (input < 0 || input > 3) return -1;
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  return SelectLocked(m, input, -1, -1, store, resume);
}

int tlxTvMgr_LastChannel(int resume) {
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  return LastChannelLocked(m, resume);
}

int tlxTvMgr_Select(int input, int channel) {
  // A channel request always uses band 2.
  return input != 0 ? tlxTvMgr_InputSelect(input, 0, 0) : tlxTvMgr_ChannelEnter(2, channel, 0, 0);
}

int tlxTvMgr_SelectEx(int input, int mode, int channel, int p4, int p5) {
  if (input != 0) return tlxTvMgr_InputSelect(input, 0, 0);
  uint32_t region;
  {
    Manager& m = mgr();
    std::lock_guard guard(m.lock);
    // The region is copied under the lock and the lock is released before the call, since
    // ChannelEnter takes it again.
    region = m.region;
  }
  // With region kRegionKr, mode 0 becomes band 6 and mode 1 band 7; any other mode is used as the
  // band as it stands.
  if (region == kRegionKr && (mode == 0 || mode == 1)) mode += 6;
  return tlxTvMgr_ChannelEnter(mode, channel, p4, p5);
}

int tlxTvMgr_SetPictureCtrlOffline(int v1, int v2, int v3, int v4, int v5) {
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  const int values[5] = {v1, v2, v3, v4, v5};
  std::copy(std::begin(values), std::end(values), m.pictures);
  return 0;
}

int tlxTvMgr_SetPictureCtrl(int v1, int v2, int v3, int v4, int v5) {
  // The offline call stores the values under its own lock, and the word is built from m.pictures
  // under a second lock, so a store in between decides what is sent.
  tlxTvMgr_SetPictureCtrlOffline(v1, v2, v3, v4, v5);
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  TvRecord r = Blank(TV_ACT_PICTURE);
  r.w[1] = TvMgr_PictureWord(m.pictures);
  Register(m, r);
  return 0;
}

int tlxTvMgr_GetAudioBli() {
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  return m.biliMode;
}

int tlxTvMgr_ChangeAudioBli() {
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  if (m.biliState != 2) return -1;
  // Kind 8 asks for mode -1, which goes out like any other mode.
  const int mode = TvMgr_NextBilingual(TvMgr_BilingualKind(m.parameterKind, static_cast<int>(m.region)), m.biliMode);
  // An unchanged mode sends nothing; for example, kind 1 maps every mode to 0.
  if (mode == m.biliMode) return 0;
  TvRecord r = Blank(TV_ACT_BILINGUAL);
  r.w[1] = mode;
  // A resend count of 0.
  r.w[13] = 0;
  Register(m, r);
  return mode;
}

int tlxTvMgr_Stop() {
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  // Before start nothing is sent and 0 is returned.
  if (!m.started) return 0;
  m.stopping = true;
  // The response timer keeps running: a record in flight must still time
  // out, or the stop would wait behind it for good.
  wdCancel(m.playTimer);
  m.playState = kPlayStopped;
  TvRecord r = Blank(TV_ACT_STOP);
  r.w[13] = 2;
  Register(m, r);
  return 0;
}

int tlxTvMgr_SetTVParams(int kind, const char* text) {
  Manager& m = mgr();
  std::lock_guard guard(m.lock);
  m.parameterKind = kind;
  m.parameterText = text != nullptr ? text : "";
  return 0;
}

int tlxTvMgr_GetVideoIn() {
  Manager& m = mgr();
  {
    std::lock_guard guard(m.videoLock);
    // Cleared before the record is registered, so only an answer after this point ends the wait
    // below.
    m.videoIn = false;
  }
  {
    std::lock_guard guard(m.lock);
    if (!m.started) return -1;
    Register(m, Blank(TV_ACT_VIDEO_IN));
  }
  std::unique_lock lock(m.videoLock);
  const auto limit = std::chrono::milliseconds(TimeoutMilliseconds(kVideoInTicks, TimeoutUnit::kTicks));
  // On timeout videoInput is set to -1; otherwise the value stored with the answer is returned.
  if (!m.videoAnswered.wait_for(lock, limit, [&] { return m.videoIn; })) m.videoInput = -1;
  return m.videoInput;
}

}  // namespace tlx::link
