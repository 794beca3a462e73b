/*
 * Receives frames from a streaming source into a byte ring and hands them to a DirectShow output
 * pin on another thread, one at a time and in arrival order. continuePlaying picks a free region
 * of the ring, or a scratch buffer when none fits, and asks the source for a frame.
 * afterGettingFrame runs on the source's thread: it checks the frame, reads any in-band header and
 * queues a descriptor, waiting a while when the queue is full. The pin calls TakeFrame and then
 * ReleaseFrame. Each release frees both the queue front and the ring's oldest extent, so queue
 * order and ring order must stay the same. One mutex guards all shared state, and one condition
 * variable signals every change.
 */
#include "filter_sink.h"

#include <cstring>

#include "debug_log.h"

const TlxSinkLayout kVideoSinkLayout{'V', 0x800000, 0x80000, 300, 0xF0F0F0F0u, false};
const TlxSinkLayout kAudioSinkLayout{'A', 0x100000, 20480, 200, 0xE0E0E0E0u, true};

namespace {

// Size of the in-band header: a 32-bit little-endian magic at offset 0 and a millisecond stamp at
// offset 8.
constexpr unsigned kInBandHeaderBytes = 12;
constexpr uint32_t kMarkerMagic = 0xD0D0D0D0u;

uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Returns a region where a whole frame of fLargest bytes fits, or null. When the ring is not
// wrapped it uses the space after the newest frame if the rest of the buffer holds fLargest, or
// else the start if the space before the oldest frame does. Example with an 8 MiB ring and 512 KiB
// frames: extents from 1 MiB to 7.75 MiB leave 256 KiB at the end, so the start is used because 1
// MiB lies before the oldest frame.
uint8_t* TlxFrameBuffer::FreeSpace() {
  if (fExtents.empty()) return fBytes.data();
  const size_t head = fExtents.front().offset;
  const size_t tail = fExtents.back().offset + fExtents.back().size;
  if (fExtents.back().offset >= head) {
    if (fBytes.size() - tail >= fLargest) return fBytes.data() + tail;
    if (head >= fLargest) return fBytes.data();
    return nullptr;
  }
  // Wrapped: the free space lies between the newest and the oldest frame.
  if (head - tail >= fLargest) return fBytes.data() + tail;
  return nullptr;
}

// Extents must be committed in the order they will later be released by ReleaseOldest.
void TlxFrameBuffer::Commit(uint8_t* at, unsigned size) { fExtents.push_back({Offset(at), size}); }

void TlxFrameBuffer::ReleaseOldest() {
  if (!fExtents.empty()) fExtents.pop_front();
}

TlxFilterSink::TlxFilterSink(UsageEnvironment& env, const TlxSinkLayout& layout, std::function<void()> onFirstFrame)
    : MediaSink(env),
      fLayout(layout),
      fOnFirstFrame(std::move(onFirstFrame)),
      fRing(layout.ringBytes, layout.largestFrame),
      fScratch(layout.largestFrame) {}

TlxFilterSink::~TlxFilterSink() { stopPlaying(); }

// Falling back to the scratch buffer lets the source still deliver a frame when the ring has no
// room; afterGettingFrame recognises that pointer and drops the frame.
void TlxFilterSink::prepareNextBuffer() {
  std::lock_guard<std::mutex> lock(fLock);
  fTo = fRing.FreeSpace();
  if (fTo == nullptr) fTo = fScratch.data();
}

bool TlxFilterSink::continuePlaying() {
  if (fSource == nullptr) return false;
  prepareNextBuffer();
  // The maximum size matches the space FreeSpace guarantees; a larger frame comes back with
  // truncated bytes and is dropped.
  fSource->getNextFrame(fTo, fLayout.largestFrame, afterGettingFrame, this, onClosure, this);
  return true;
}

void TlxFilterSink::afterGettingFrame(void* clientData, unsigned frameSize, unsigned numTruncatedBytes,
                                      struct timeval presentationTime, unsigned) {
  auto* sink = static_cast<TlxFilterSink*>(clientData);
  sink->afterGettingFrame(frameSize, numTruncatedBytes, presentationTime);
  // Asks for the next frame straight away, so reading goes on until the source closes or the sink
  // stops.
  sink->continuePlaying();
}

// The source's closure becomes an end descriptor in the queue.
void TlxFilterSink::onClosure(void* clientData) { static_cast<TlxFilterSink*>(clientData)->End(); }

void TlxFilterSink::Drop(const char* why) {
  ++fDropped;
  StreamDebugLog::Instance().Debug("Drop frame %c\t%llu\t%llu\t%s\n", fLayout.medium,
                                   static_cast<unsigned long long>(fReceived),
                                   static_cast<unsigned long long>(fDropped), why);
}

void TlxFilterSink::SignalFirstFrame() {
  if (fSignalled) return;
  fSignalled = true;
  if (fOnFirstFrame) fOnFirstFrame();
}

void TlxFilterSink::afterGettingFrame(unsigned frameSize, unsigned numTruncatedBytes, struct timeval pt) {
  std::unique_lock<std::mutex> lock(fLock);
  uint8_t* data = fTo;
  if (fClosed || fEnded) return;
  // The scratch check comes first, so a frame that had no ring space is dropped even if it is also
  // truncated.
  if (data == fScratch.data()) return Drop("no room");
  if (numTruncatedBytes > 0) return Drop("truncated");
  // A marker frame is neither queued nor committed, so the next frame reuses its ring space. It
  // only marks that next frame, and it counts as the first frame for signalling.
  if (fLayout.hasMarkers && frameSize >= kInBandHeaderBytes && ReadLe32(data) == kMarkerMagic) {
    fMarkerPending = true;
    SignalFirstFrame();
    StreamDebugLog::Instance().Sink("%ld\t%u\t%u\t%zu\tM\n", static_cast<long>(pt.tv_sec), 0u, frameSize,
                                    fQueue.size());
    return;
  }
  // A taken front frame no longer counts as queued, so taking a frame already makes room for the
  // producer.
  const size_t queued = fQueue.size() - (fFrontTaken ? 1 : 0);
  if (queued >= kDropAt) return Drop("queue");
  // At storeSize the producer waits up to kFullQueueWait for the pin. After one timeout,
  // fDropWhileFull drops further frames without waiting, until TakeFrame clears it.
  if (queued >= fLayout.storeSize) {
    if (fDropWhileFull) return Drop("queue full");
    const bool taken = fChanged.wait_for(lock, kFullQueueWait, [&] {
      return fClosed || fQueue.size() - (fFrontTaken ? 1 : 0) < fLayout.storeSize;
    });
    if (fClosed) return;
    if (!taken) {
      fDropWhileFull = true;
      return Drop("queue full");
    }
  }
  TlxFrameDescr frame;
  frame.data = data;
  frame.size = frameSize;
  // With the layout's magic, the stamp comes from offset 8 and the payload starts after the
  // 12-byte header. Otherwise the presentation time in milliseconds is used, truncated to 32 bits.
  if (frameSize >= kInBandHeaderBytes && ReadLe32(data) == fLayout.magic) {
    frame.stampMs = ReadLe32(data + 8);
    frame.offset = kInBandHeaderBytes;
  } else {
    frame.stampMs = static_cast<uint32_t>(static_cast<uint64_t>(pt.tv_sec) * 1000 + pt.tv_usec / 1000);
  }
  frame.marker = fMarkerPending;
  fMarkerPending = false;
  // Committed only once the frame is certain to be queued, which keeps ring extents and queued
  // frames one to one.
  fRing.Commit(data, frameSize);
  fQueue.push_back(frame);
  ++fReceived;
  SignalFirstFrame();
  StreamDebugLog::Instance().Sink("%llu\t%u\t%u\t%zu\t%c\n", static_cast<unsigned long long>(fReceived),
                                  frame.stampMs, frameSize, fQueue.size(), fLayout.medium);
  // Woken after the lock is let go, a taking pin finds it free and does not
  // stop at once on it: one wake-up a frame, not two, and this thread is not
  // put aside for it meanwhile.
  lock.unlock();
  fChanged.notify_all();
}

void TlxFilterSink::End() {
  std::lock_guard<std::mutex> lock(fLock);
  // A second closure adds no second end descriptor.
  if (fEnded) return;
  fEnded = true;
  TlxFrameDescr end;
  end.end = true;
  fQueue.push_back(end);
  fChanged.notify_all();
}

TlxFilterSink::Take TlxFilterSink::TakeFrame(TlxFrameDescr* frame) {
  std::unique_lock<std::mutex> lock(fLock);
  if (fFrontTaken) {
    // A frame the pin did not release goes before the next is taken.
    fQueue.pop_front();
    fRing.ReleaseOldest();
    fFrontTaken = false;
  }
  // Waits until a frame or the end descriptor is queued, or the sink closes. The end descriptor is
  // never popped, so every later call returns kEnd again.
  fChanged.wait(lock, [&] { return fClosed || !fQueue.empty(); });
  if (fClosed) return Take::kClosed;
  if (fQueue.front().end) return Take::kEnd;
  *frame = fQueue.front();
  fFrontTaken = true;
  fDropWhileFull = false;
  // Wakes a producer waiting for queue room, since the taken frame no longer counts as queued.
  fChanged.notify_all();
  return Take::kFrame;
}

void TlxFilterSink::ReleaseFrame() {
  std::lock_guard<std::mutex> lock(fLock);
  // Only a taken front is released, so a second call does nothing.
  if (!fFrontTaken) return;
  fQueue.pop_front();
  fRing.ReleaseOldest();
  fFrontTaken = false;
  fChanged.notify_all();
}

void TlxFilterSink::Close() {
  std::lock_guard<std::mutex> lock(fLock);
  // Wakes both a waiting TakeFrame and a producer waiting for room. Frames that arrive afterwards
  // are ignored and not counted as dropped.
  fClosed = true;
  fChanged.notify_all();
}

uint64_t TlxFilterSink::framesReceived() {
  std::lock_guard<std::mutex> lock(fLock);
  return fReceived;
}

uint64_t TlxFilterSink::framesDropped() {
  std::lock_guard<std::mutex> lock(fLock);
  return fDropped;
}

size_t TlxFilterSink::queuedFrames() {
  std::lock_guard<std::mutex> lock(fLock);
  return fQueue.size() - (fFrontTaken ? 1 : 0);
}
