/*
 * Drives one live stream against a local peer for tests. The constructor prepares the environment
 * and gives the peer a scenario built from the clip. Create makes the stream object and points its
 * internet link and server address at the peer, Run starts the movie and hooks the video renderer,
 * Stop and Cleanup end it, and Destroy frees it. Sound is watched by installing a backend factory
 * whose outputs pull through a tap that hands each block to the observer. Notifications and
 * restarts are kept under lock_, and tests poll them through copies.
 */
#include "support/live_session.h"

#include <QApplication>
#include <QImage>
#include <QMetaObject>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "com/com_ptr.h"
#include "dsound/backend.h"
#include "engine/tlx_pc_stm_ravix_if.h"
#include "link/tlx_bcf.h"
#include "support/player_identity.h"

namespace tlx::test {

using com::ComPtr;
using dshow::video::IID_IVideoRendererProbe;
using dshow::video::IVideoRendererProbe;
using dshow::video::PresentedFrame;

// The live stream object, made as pCreate makes it, with its graph open to
// the session so the video renderer can be watched.
class LiveSession::Stream final : public CTlxPcStmRavixIf {
 public:
  // Returns null when the link library does not initialise; the constructor is private, so a
  // stream is only made here.
  static std::unique_ptr<Stream> Create() {
    std::unique_ptr<Stream> stream(new Stream());
    if (!stream->bInitializeTlxBcf(nullptr)) return nullptr;
    return stream;
  }

  // The filter of the current graph that answers the renderer probe.
  ComPtr<IVideoRendererProbe> VideoRenderer() {
    // With no graph, or when its filters cannot be listed, the result is empty.
    ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
    ComPtr<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.Receive()))) return {};
    ComPtr<IBaseFilter> filter;
    ULONG fetched = 0;
    // The first filter that answers the probe is returned; when none does, the result is an empty
    // pointer.
    while (filters->Next(1, filter.Receive(), &fetched) == S_OK) {
      ComPtr<IVideoRendererProbe> probe = filter.As<IVideoRendererProbe>(IID_IVideoRendererProbe);
      if (probe) return probe;
    }
    return {};
  }

 private:
  Stream() = default;
};

namespace {

// Hands every block an output plays to the observer, with the time its first
// sample plays: the output pulls each block when it begins to play it.
class TappedStream final : public dsound::Stream {
 public:
  TappedStream(dsound::Stream* inner, const WAVEFORMATEX& format,
               std::shared_ptr<LiveSession::SoundObserver> observer)
      : inner_(inner), format_(format), observer_(std::move(observer)) {}

  // The time is taken before the inner pull, so it marks when the block begins to play rather than
  // when it was filled.
  void Pull(BYTE* out, DWORD bytes) override {
    const SteadyClock::time_point at = SteadyClock::now();
    inner_->Pull(out, bytes);
    // Only 16-bit samples reach the observer, and a zero channel count would divide by zero below;
    // for example, 4096 bytes of stereo are 4096 / 4 = 1024 frames.
    if (format_.wBitsPerSample != 16 || format_.nChannels == 0) return;
    const size_t frames = bytes / (2u * format_.nChannels);
    (*observer_)(at, reinterpret_cast<const int16_t*>(out), frames, format_.nChannels,
                 static_cast<int>(format_.nSamplesPerSec));
  }

 private:
  dsound::Stream* const inner_;
  const WAVEFORMATEX format_;
  const std::shared_ptr<LiveSession::SoundObserver> observer_;
};

// The inner output, closed before the tap it pulls through goes.
class TappedOutput final : public dsound::Output {
 public:
  explicit TappedOutput(std::unique_ptr<TappedStream> tap) : tap_(std::move(tap)) {}
  // inner_ is declared after tap_, so it is destroyed first and never pulls through a tap that is
  // gone.
  ~TappedOutput() override { Close(); }
  void Close() override {
    if (inner_) inner_->Close();
  }
  void Play() override { inner_->Play(); }
  void Pause() override { inner_->Pause(); }
  bool Paced() const override { return inner_->Paced(); }
  bool Lost() const override { return inner_->Lost(); }
  void Restore() override { inner_->Restore(); }

  // These members are public so TappedBackend::Open can hand tap_ to the inner backend and have it
  // fill inner_.
  std::unique_ptr<TappedStream> tap_;
  std::unique_ptr<dsound::Output> inner_;
};

class TappedBackend final : public dsound::Backend {
 public:
  TappedBackend(std::shared_ptr<dsound::Backend> inner, std::shared_ptr<LiveSession::SoundObserver> observer)
      : inner_(std::move(inner)), observer_(std::move(observer)) {}

  HRESULT Open(const WAVEFORMATEX& format, dsound::Stream* stream,
               std::unique_ptr<dsound::Output>* output) override {
    auto tapped = std::make_unique<TappedOutput>(std::make_unique<TappedStream>(stream, format, observer_));
    // The inner backend pulls through the tap instead of the given stream; on failure the tap is
    // dropped and *output stays as it was.
    const HRESULT hr = inner_->Open(format, tapped->tap_.get(), &tapped->inner_);
    if (FAILED(hr)) return hr;
    *output = std::move(tapped);
    return hr;
  }

 private:
  const std::shared_ptr<dsound::Backend> inner_;
  const std::shared_ptr<LiveSession::SoundObserver> observer_;
};

// The codec field reads 0/2 for avc and 0/1 for any other codec.
std::string ServerText(const std::string& codec) {
  // Codec bits: 0 MPEG-4, 2 AVC.
  return std::string("Ravix/1.0; TLXStreamingServer, model=HX-R10, support=1/2/3, id=peer, codec=") +
         (codec == "avc" ? "0/2" : "0/1");
}

// The clip's fields are pasted in without escaping, and streamOptions goes inside the stream
// object after start_ms, so a non-empty value must begin with a comma.
std::string Scenario(const LiveClip& clip, const std::string& streamOptions) {
  return "{\"services\": {\"vexlink\": {}, \"ravix\": {}, \"tv\": {}, \"http\": {\"identities\": [" +
         PlayerIdentityJson("QZA-K20US") + "], \"server\": \"" + ServerText(clip.codec) +
         "\", \"stream\": {\"media\": {\"video\": \"" + clip.video + "\", \"video_codec\": \"" + clip.codec +
         "\", \"audio\": \"" + clip.audio +
         "\"}, \"auth\": true, \"key\": \"digest\", \"pacing\": \"realtime\", \"end\": \"hold\", \"start_ms\": " +
         std::to_string(clip.startMs) + streamOptions + "}}}}";
}

// The panel's part before a session: a headless display and sound output
// unless the environment names others, and the player's registration in
// the process's registry folder. Then the peer's scenario.
std::string PrepareAndDescribe(const LiveClip& clip, const std::string& streamOptions) {
  // The last argument 0 keeps any value the environment already sets.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ProcessRegistryFolder();
  WritePlayerIdentity();
  return Scenario(clip, streamOptions);
}

}  // namespace

// PrepareAndDescribe runs as peer_'s argument, so the environment and the player's registration
// are ready before the peer is built.
LiveSession::LiveSession(const LiveClip& clip, const std::string& streamOptions)
    : clip_(clip), peer_(PrepareAndDescribe(clip, streamOptions)) {}

// The stream goes first, then the process-wide backend factory that ObserveSound may have
// installed is cleared.
LiveSession::~LiveSession() {
  Destroy();
  dsound::SetBackendFactory(nullptr);
}

void LiveSession::ObservePresents(PresentObserver observer) { presentObserver_ = std::move(observer); }

// An empty observer removes the tap; otherwise the observer is shared by the factory and every
// backend it makes.
void LiveSession::ObserveSound(SoundObserver observer) {
  if (!observer) {
    soundObserver_.reset();
    dsound::SetBackendFactory(nullptr);
    return;
  }
  soundObserver_ = std::make_shared<SoundObserver>(std::move(observer));
  // When no SDL backend can be made, the factory returns null.
  dsound::SetBackendFactory([observer = soundObserver_]() -> std::shared_ptr<dsound::Backend> {
    std::shared_ptr<dsound::Backend> sdl = dsound::CreateSdlBackend();
    if (!sdl) return nullptr;
    return std::make_shared<TappedBackend>(std::move(sdl), observer);
  });
}

// Must follow the constructor and precede Run; on failure, failure_ says why.
bool LiveSession::Create() {
  stream_ = Stream::Create();
  if (!stream_) return Failed("the link library did not start");
  // The internet link (connect kind 49) to the peer: the port as decimal
  // text at byte 4, the host at byte 16.
  uint8_t link[68] = {};
  // The connect kind fills the first two bytes in host order, and the port text is not terminated,
  // because the zeroed buffer ends it; port 8080, for example, fills bytes 4 to 7.
  const uint16_t useLink = 49;
  std::memcpy(link, &useLink, sizeof useLink);
  const std::string port = std::to_string(peer_.port());
  std::memcpy(link + 4, port.c_str(), port.size());
  std::memcpy(link + 16, "127.0.0.1", 9);
  // Any answer but 1 counts as failure.
  if (tlxAnetMgrAPI_SetConfig(2, 6, link) != 1) return Failed("the internet link was not configured");
  stream_->vSetServerAddress(u"127.0.0.1", peer_.port());
  // this travels as the user pointer that the static callbacks cast back to the session.
  if (!stream_->bInitialize(&LiveSession::OnNotify, &LiveSession::OnTvStatus, &LiveSession::OnRestart, nullptr,
                            this)) {
    return Failed("bInitialize failed");
  }
  return true;
}

// Always returns false, so callers can return its result; the stream's last error line and id are
// added when a stream exists.
bool LiveSession::Failed(const std::string& what) {
  failure_ = what;
  if (stream_) {
    CTlxPcCmnErrInfo info;
    stream_->vGetLastErrorInfo(info);
    failure_ += " (line " + std::to_string(info.nGetLine()) + ", id " + std::to_string(info.nGetErrId()) + ")";
  }
  return false;
}

bool LiveSession::Run() {
  const bool avc = clip_.codec == "avc";
  int autoAvailable = 0;
  int avcAvailable = 0;
  runStart_ = SteadyClock::now();
  // MPEG-4: quality step 5 of the preset table, whose sound is at 24000 Hz.
  // AVC: custom parameters (step 7, kept where the base station offers AVC)
  // asking for the clip's sample rate, as the base station then encodes it.
  const int code = avc ? 7 : 5;
  const int audioRate = avc ? clip_.audioRate : 0;
  const bool ran =
      stream_->bRunMovie(1, code, 0, autoAvailable, avcAvailable, 0, audioRate, 0, 0, 0, avc ? 1 : 0);
  // Stored before the success check, so the value bRunMovie reported is kept even when the run
  // fails.
  avcAvailable_ = avcAvailable != 0;
  if (!ran) return Failed("bRunMovie failed");
  WatchRenderer();
  return true;
}

// Does nothing unless ObservePresents was called before Run, or when no renderer answers the
// probe.
void LiveSession::WatchRenderer() {
  if (!presentObserver_) return;
  ComPtr<IVideoRendererProbe> probe = stream_->VideoRenderer();
  if (!probe) return;
  IVideoRendererProbe* raw = probe.Get();
  // Only the raw pointer is captured, so the hook holds no counted reference to its own renderer;
  // Cleanup removes the hook.
  probe->SetPresentHook([this, raw](const PresentedFrame& frame) {
    const SteadyClock::time_point at = SteadyClock::now();
    presentObserver_(frame, at, raw->CurrentFrame());
  });
}

bool LiveSession::Stop() { return stream_->bStopMovie() != 0; }

bool LiveSession::Cleanup() {
  // The hook captures this and the renderer, so it is removed before bCleanup.
  if (ComPtr<IVideoRendererProbe> probe = stream_->VideoRenderer()) probe->SetPresentHook(nullptr);
  return stream_->bCleanup() != 0;
}

void LiveSession::Destroy() { stream_.reset(); }

CTlxPcStmModeIf* LiveSession::stream() { return stream_.get(); }

// Returns 0 before Create, after Destroy, or while no renderer is in the graph.
long LiveSession::Presented() {
  if (!stream_) return 0;
  ComPtr<IVideoRendererProbe> probe = stream_->VideoRenderer();
  return probe ? probe->PresentedCount() : 0;
}

std::vector<NotifyCall> LiveSession::Notifications() {
  std::lock_guard<std::mutex> hold(lock_);
  return notifications_;
}

std::vector<int> LiveSession::Restarts() {
  std::lock_guard<std::mutex> hold(lock_);
  return restarts_;
}

// Polls every 5 ms on a fresh copy of the log and counts only calls of event; for example, a count
// of 2 needs two such notifications.
bool LiveSession::WaitForNotify(int event, size_t count, std::chrono::milliseconds timeout) {
  const SteadyClock::time_point deadline = SteadyClock::now() + timeout;
  for (;;) {
    size_t seen = 0;
    for (const NotifyCall& call : Notifications()) seen += call.event == event ? 1 : 0;
    if (seen >= count) return true;
    if (SteadyClock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// user is the session given to bInitialize; the time is stamped when the call arrives.
void LiveSession::OnNotify(int event, void* user, int ok, int errorId) {
  auto* self = static_cast<LiveSession*>(user);
  std::lock_guard<std::mutex> hold(self->lock_);
  self->notifications_.push_back({event, ok, errorId, SteadyClock::now()});
}

// TV status is ignored.
void LiveSession::OnTvStatus(int, int, void*) {}

void LiveSession::OnRestart(int reason, void* user) {
  auto* self = static_cast<LiveSession*>(user);
  std::lock_guard<std::mutex> hold(self->lock_);
  self->restarts_.push_back(reason);
}

// controller runs on a new thread while this thread runs the Qt event loop, and the thread is
// joined after the loop ends.
void RunWithEventLoop(const std::function<void()>& controller) {
  // These are static because QApplication keeps argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "live_session";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  // An existing application is reused and is not destroyed here.
  if (QCoreApplication::instance() == nullptr) application = std::make_unique<QApplication>(argc, argv);
  std::thread thread([&controller] {
    controller();
    // The quit is queued, so if controller finishes before exec starts, it waits in the queue and
    // ends the loop once the loop runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
  });
  QCoreApplication::exec();
  thread.join();
}

}  // namespace tlx::test
