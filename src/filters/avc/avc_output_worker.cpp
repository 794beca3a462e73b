/*
 * Runs the decoder's output thread. Configure stops any running thread, copies the settings and
 * starts Loop. Loop wakes on the core's picture-ready callback or on the stop event, then pulls
 * pictures one at a time. OutputOnePicture reads each picture's crop, sequence and time side
 * information and records aspect-ratio and interlace changes in formatChanged_. It then either
 * only advances the clock through AssignTime or hands the picture to Deliver, which fills a pin
 * buffer through converter_, applies any pending format change and sends the sample under
 * deliveryLock_. Each picture pulled is released back to the core and sets roomReady_, which
 * WaitForRoom waits on.
 */
#include "avc_output_worker.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "avc_core_binding.h"
#include "dshow/media_type.h"
#include "win32/synch.h"
#include "win32/threads.h"
#include "win32/timing.h"

namespace tlx::avc {
namespace {

// Reference-time units (100 ns) in one second; FrameDurationOfTiming multiplies a field length by
// twice this to get a picture duration.
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int kMaxShownSize = 2048;
constexpr int32_t kPictureFlagMask = 0x5410;

// Sample aspect ratios of aspect_ratio_idc 1 to 16.
constexpr int kAspectTable[17][2] = {{1, 1},   {1, 1},   {12, 11}, {10, 11}, {16, 11}, {40, 33},
                                     {24, 11}, {20, 11}, {32, 11}, {80, 33}, {18, 11}, {15, 11},
                                     {64, 33}, {160, 99}, {4, 3},  {3, 2},   {2, 1}};
constexpr int kAspectExtendedSar = 255;

// A width or height that is negative after cropping, or above 2048, becomes 2048: for example 1920
// stays 1920, and -8 gives 2048.
int LimitShown(int size) { return size < 0 || size > kMaxShownSize ? kMaxShownSize : size; }

// Returns the header only when the type is FORMAT_VideoInfo2 and its format block is large enough
// to be read as one; otherwise null, which Deliver treats as failure.
const VIDEOINFOHEADER2* VideoInfo(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_VideoInfo2 || mt.pbFormat == nullptr || mt.cbFormat < sizeof(VIDEOINFOHEADER2))
    return nullptr;
  return reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat);
}

}  // namespace

// Starts at 1:1, so an unknown idc, or 255 with a zero or negative sar, leaves a square pixel. For
// example, idc 14 gives 4:3 from row 14 of the table, whose row 0 is only filler.
void SampleAspectRatio(int idc, int sarWidth, int sarHeight, int* width, int* height) {
  *width = *height = 1;
  if (idc >= 1 && idc <= 16) {
    *width = kAspectTable[idc][0];
    *height = kAspectTable[idc][1];
  } else if (idc == kAspectExtendedSar && sarWidth > 0 && sarHeight > 0) {
    *width = sarWidth;
    *height = sarHeight;
  }
}

// With {1001000, 3}, whole is 333666 and rest is 2. Span(1) = 333666 + (2 + 1) / 3 = 333667, and
// Span(3) = 1000998 + 7 / 3 = 1001000, so three pictures land exactly instead of adding three
// rounded steps.
int64_t FrameDuration::Span(int64_t pictures) const {
  // Whole units and the rest apart, so the product stays inside 64 bits.
  const int64_t whole = numerator / denominator, rest = numerator % denominator;
  return pictures * whole + (pictures * rest + denominator / 2) / denominator;
}

// For example, whole 0, numerator 1001 and denominator 60000 is a field of 1001/60000 s. The
// picture then lasts 2e7 * 1001 / 60000 units, and dividing both terms by their gcd 20000 gives
// {1001000, 3}.
std::optional<FrameDuration> FrameDurationOfTiming(const TlxAvcTimingInfo& timing) {
  if (timing.denominator <= 0 || timing.whole < 0 || timing.numerator < 0) return std::nullopt;
  // One field in 1 / denominator seconds; bounded, two of them in 100 ns
  // units stay inside 64 bits.
  const int64_t field = int64_t{timing.whole} * timing.denominator + timing.numerator;
  if (field == 0 || field > kMaxFieldSeconds * timing.denominator) return std::nullopt;
  const int64_t numerator = 2 * kUnitsPerSecond * field;
  const int64_t divisor = std::gcd(numerator, int64_t{timing.denominator});
  return FrameDuration{numerator / divisor, timing.denominator / divisor};
}

// YV12 is counted as 3 bytes per pixel so that half a row, which Deliver uses for its length, is
// the 1.5 bytes per pixel of 4:2:0. The result is rounded up to a multiple of 4: RGB24 at stride
// 641 gives 1923, rounded to 1924.
int64_t OutputRowBytes(REFGUID subtype, int64_t stride) {
  int64_t bytesPerPixel = 0;
  if (subtype == MEDIASUBTYPE_YV12 || subtype == MEDIASUBTYPE_RGB24) bytesPerPixel = 3;
  if (subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_RGB565) bytesPerPixel = 2;
  if (subtype == MEDIASUBTYPE_RGB32) bytesPerPixel = 4;
  return (bytesPerPixel * stride + 3) & ~3;
}

// A null sleep function falls back to the system Sleep. All three events are auto-reset, so each
// successful wait consumes one signal.
CAvcOutputWorker::CAvcOutputWorker(SleepFunction sleep) : sleep_(sleep != nullptr ? sleep : &::Sleep) {
  pictureReady_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  stopEvent_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  roomReady_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

// Stop must end the thread before the handles close, because the thread waits on these events.
CAvcOutputWorker::~CAvcOutputWorker() {
  Stop();
  CloseHandle(pictureReady_);
  CloseHandle(stopEvent_);
  CloseHandle(roomReady_);
}

// Stopping first keeps the running thread from reading settings_ and the converters while they are
// being replaced.
void CAvcOutputWorker::Configure(const AvcWorkerSettings& settings) {
  Stop();
  settings_ = settings;
  SetFrameDuration(settings.frameDuration);
  aspectX_ = settings.aspectX;
  aspectY_ = settings.aspectY;
  interlace_ = settings.interlace;
  converter_.Select();
  StartThread();
}

// Setting startup_ re-enables the start-up hold. Both events are reset so that a stop signalled
// for an earlier thread, or a stale ready signal, neither ends nor wakes the new thread at once.
void CAvcOutputWorker::StartThread() {
  if (thread_ != nullptr) return;
  startup_ = true;
  startupWaits_ = 0;
  lastTime_ = 0;
  timed_ = false;
  stop_.store(false);
  ResetEvent(pictureReady_);
  ResetEvent(stopEvent_);
  thread_ = CreateThread(nullptr, 0, &CAvcOutputWorker::ThreadMain, this, 0, nullptr);
  if (thread_ != nullptr) SetThreadPriority(thread_, THREAD_PRIORITY_TIME_CRITICAL);
}

// Takes durationLock_ because this can be called while the worker thread reads the duration
// through Duration.
void CAvcOutputWorker::SetFrameDuration(const FrameDuration& duration) {
  CAutoLock lock(&durationLock_);
  frameDuration_ = duration;
}

FrameDuration CAvcOutputWorker::Duration() {
  CAutoLock lock(&durationLock_);
  return frameDuration_;
}

// After the thread has ended, roomReady_ is set so that a caller blocked in WaitForRoom returns
// instead of waiting for a picture that will not come.
void CAvcOutputWorker::Stop() {
  if (thread_ == nullptr) return;
  stop_.store(true);
  SetEvent(stopEvent_);
  WaitForEnd();
  SetEvent(roomReady_);
}

bool CAvcOutputWorker::WaitForRoom(DWORD milliseconds) {
  return WaitForSingleObject(roomReady_, milliseconds) == WAIT_OBJECT_0;
}

// Closing and clearing thread_ lets StartThread create a new thread, and makes a second call
// return at once.
void CAvcOutputWorker::WaitForEnd() {
  if (thread_ == nullptr) return;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

// Only sets an auto-reset event, so several callbacks before the thread wakes merge into one wake.
// This is why Loop keeps pulling until nothing is left on each wake.
void CAvcOutputWorker::PictureReady(void* context) {
  auto* worker = static_cast<CAvcOutputWorker*>(context);
  CAutoLock lock(&worker->workerLock_);
  SetEvent(worker->pictureReady_);
}

DWORD CAvcOutputWorker::ThreadMain(void* self) {
  static_cast<CAvcOutputWorker*>(self)->Loop();
  return 0;
}

// The stop event has index 0, so when both events are signalled the wait reports the stop and the
// thread returns. Any result other than the ready event also ends the thread.
void CAvcOutputWorker::Loop() {
  const HANDLE events[2] = {stopEvent_, pictureReady_};
  for (;;) {
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) return;
    int32_t count = 0;
    for (;;) {
      count = 0;
      // Each pass outputs at most one picture; the inner loop repeats until the core reports
      // nothing unpulled.
      const int32_t status = core::GetNumUnpullPicture(settings_.handle, &count);
      if (count == 0) break;
      // While starting up and not draining, output is held until the decode ratio reaches 100 or
      // 40 waits of 50 ms (2 s in all) have passed. Each wait repeats the count query instead of
      // outputting.
      if (status != TLXAVC_STATUS_DRAINING && startup_) {
        int32_t ratio = 0;
        core::GetDecodeRatio(settings_.handle, &ratio);
        // The stop flag ends the wait: Stop must not wait for the start-up.
        if (ratio < 100 && startupWaits_ < kStartupWaits && !stop_.load()) {
          sleep_(kStartupWaitMs);
          ++startupWaits_;
          continue;
        }
      }
      OutputOnePicture();
      // Cleared after the first output, so only that picture carries the start-up discontinuity.
      startup_ = false;
      if (stop_.load()) break;
    }
    count = 0;
    // A nonzero status with nothing left unpulled ends the thread on its own, which WaitForEnd
    // relies on; otherwise the thread waits for the next ready signal.
    const int32_t status = core::GetNumUnpullPicture(settings_.handle, &count);
    if ((status != 0 && count == 0) || stop_.load()) return;
  }
}

// Every picture that GetPicture returns is released and sets roomReady_, whichever branch it
// takes; a failed GetPicture returns before either step.
void CAvcOutputWorker::OutputOnePicture() {
  TlxAvcPictureId id{};
  TlxAvcPicture picture{};
  TlxAvcPictureTime time{};
  if (core::GetPicture(settings_.handle, &id, &picture, &time) != 0) return;
  // A two-field picture has side information at sideInfoIndex and at the next index. The later
  // field's crop values win, and either field can mark the picture as not shown.
  const int fields = (picture.flags & TLXAVC_PICTURE_TWO_FIELDS) ? 2 : 1;
  int cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
  bool shown = true;
  for (int k = 0; k < fields; ++k) {
    TlxAvcCropInfo crop{};
    const TlxAvcSideInfoQuery query{id.sideInfoIndex + k, TLXAVC_SIDE_CROP, sizeof(crop)};
    if (core::GetSideInfo(settings_.handle, &query, &crop) != 0) continue;
    if (crop.cropped) {
      cropLeft = crop.left, cropRight = crop.right, cropTop = crop.top, cropBottom = crop.bottom;
    }
    if (crop.notShown) shown = false;
  }

  TlxAvcSequenceInfo sequence{};
  const TlxAvcSideInfoQuery sequenceQuery{id.sideInfoIndex, TLXAVC_SIDE_SEQUENCE, sizeof(sequence)};
  if (core::GetSideInfo(settings_.handle, &sequenceQuery, &sequence) == 0) {
    int sarWidth = 1, sarHeight = 1;
    if (sequence.aspectPresent)
      SampleAspectRatio(sequence.aspectIdc, sequence.sarWidth, sequence.sarHeight, &sarWidth, &sarHeight);
    // For example, 1920x1088 with a bottom crop of 8 and SAR 1:1 gives 1920:1080, which the gcd
    // 120 reduces to 16:9. formatChanged_ is set only when this differs from the last ratio.
    const int64_t shownWidth = LimitShown(sequence.width - cropLeft - cropRight);
    const int64_t shownHeight = LimitShown(sequence.height - cropTop - cropBottom);
    int64_t x = sarWidth * shownWidth, y = sarHeight * shownHeight;
    if (const int64_t divisor = std::gcd(x, y); divisor > 1) x /= divisor, y /= divisor;
    if (x > 0 && y > 0 && (static_cast<DWORD>(x) != aspectX_ || static_cast<DWORD>(y) != aspectY_)) {
      aspectX_ = static_cast<DWORD>(x);
      aspectY_ = static_cast<DWORD>(y);
      formatChanged_ = true;
    }
  }

  // The start-up flag seeds the discontinuity. A time is used only when at least one field's side
  // information marks it valid and the picture time is valid as well.
  bool timeValid = false, discontinuity = startup_;
  for (int k = 0; k < fields; ++k) {
    TlxAvcTimeInfo info{};
    const TlxAvcSideInfoQuery query{id.sideInfoIndex + k, TLXAVC_SIDE_TIME, sizeof(info)};
    if (core::GetSideInfo(settings_.handle, &query, &info) != 0) continue;
    timeValid |= info.timeValid != 0;
    discontinuity |= info.discontinuity != 0;
  }
  timeValid = timeValid && time.valid != 0;

  const int32_t kind = picture.flags & kPictureFlagMask;
  // Pictures that are not shown, or whose masked flags equal 0x410 or 0x1410, still take a time
  // slot so later untimed pictures keep their spacing, but they are not delivered.
  if (!shown || kind == 0x410 || kind == 0x1410) {
    REFERENCE_TIME start, stop;
    AssignTime(timeValid, time.time, &start, &stop);
  } else {
    // The new value rides on the sample of the picture that brings it.
    const DWORD interlace = (picture.flags & TLXAVC_PICTURE_PROGRESSIVE) ? kInterlaceNone
                            : (picture.flags & TLXAVC_PICTURE_BOTTOM_FIRST) ? kInterlaceBottomFirst
                                                                             : kInterlaceTopFirst;
    if (interlace != interlace_) {
      interlace_ = interlace;
      formatChanged_ = true;
    }
    Deliver(picture, timeValid, time.time, discontinuity);
  }
  core::ReleasePicture(settings_.handle);
  SetEvent(roomReady_);
}

// A valid time, or the first picture since the thread started, resets the anchor; untimed pictures
// then count up from it. For example, anchor 0 with {1001000, 3} gives 0, 333667, 667333 and
// 1001000 rather than a sum of rounded steps.
bool CAvcOutputWorker::AssignTime(bool valid, int64_t time, REFERENCE_TIME* start, REFERENCE_TIME* stop) {
  const FrameDuration duration = Duration();
  if (valid || !timed_) {
    // A stream without times starts at 0, as a timed one does.
    anchorTime_ = valid ? time : 0;
    sinceAnchor_ = 0;
  } else {
    // A new duration counts from the picture before.
    if (duration != anchorDuration_) {
      anchorTime_ = lastTime_;
      sinceAnchor_ = 0;
    }
    ++sinceAnchor_;
  }
  anchorDuration_ = duration;
  const int64_t t = anchorTime_ + duration.Span(sinceAnchor_);
  lastTime_ = t;
  timed_ = true;
  *start = t;
  *stop = t + duration.Span(1);
  // A negative time returns false, and Deliver then skips the picture with S_OK.
  return t >= 0;
}

// Returns S_OK without delivering for a negative time, a sample without a pointer, or a failed
// conversion. Returns E_FAIL when the pin's type is unusable, the subtype gives no row size, or
// the buffer is too small.
HRESULT CAvcOutputWorker::Deliver(const TlxAvcPicture& picture, bool timeValid, int64_t time, bool discontinuity) {
  REFERENCE_TIME start, stop;
  if (!AssignTime(timeValid, time, &start, &stop)) return S_OK;
  CBaseOutputPin* pin = settings_.pin;
  IMediaSample* sample = nullptr;
  HRESULT hr = pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  if (sample == nullptr) return E_FAIL;
  // Releases the sample on every return path below.
  struct Release {
    IMediaSample* s;
    ~Release() { s->Release(); }
  } release{sample};

  AM_MEDIA_TYPE* attached = nullptr;
  // A type attached to the sample is checked and made the pin's type; its subtype and width then
  // set the row size for this picture and later ones.
  if (sample->GetMediaType(&attached) == S_OK && attached != nullptr) {
    CMediaType type(*attached);
    DeleteMediaType(attached);
    if (pin->CheckMediaType(&type) != S_OK || FAILED(pin->SetMediaType(&type))) return E_FAIL;
    settings_.subtype = type.subtype;
    // A new type may also widen the rows.
    if (const VIDEOINFOHEADER2* info = VideoInfo(type)) settings_.stride = std::abs(info->bmiHeader.biWidth);
  }
  BYTE* buffer = nullptr;
  if (FAILED(sample->GetPointer(&buffer)) || buffer == nullptr) return S_OK;

  const VIDEOINFOHEADER2* info = VideoInfo(pin->CurrentMediaType());
  if (info == nullptr) return E_FAIL;
  // Pending interlace and aspect changes are written into a copy of the pin's type and set on both
  // the pin and this sample, and info is re-read from the new type.
  if (formatChanged_) {
    CMediaType type(pin->CurrentMediaType());
    auto* changed = reinterpret_cast<VIDEOINFOHEADER2*>(type.Format());
    changed->dwInterlaceFlags = interlace_;
    changed->dwPictAspectRatioX = aspectX_;
    changed->dwPictAspectRatioY = aspectY_;
    if (FAILED(pin->SetMediaType(&type))) return E_FAIL;
    sample->SetMediaType(&type);
    formatChanged_ = false;
    info = VideoInfo(pin->CurrentMediaType());
  }
  const int outWidth = std::abs(info->bmiHeader.biWidth), outHeight = std::abs(info->bmiHeader.biHeight);
  const int stride = settings_.stride;
  const int rowBytes = static_cast<int>(OutputRowBytes(settings_.subtype, stride));
  if (rowBytes == 0) return E_FAIL;
  // Copies only the smaller of the picture size and the output size on each axis.
  const int w = std::min(picture.width, outWidth), h = std::min(picture.height, outHeight);
  const uint32_t sourceFormat =
      kFormatPlanar420 | ((picture.flags & TLXAVC_PICTURE_PROGRESSIVE) ? kSourceProgressive : kSourceInterlaced);
  const Planes source{{picture.y, picture.u, picture.v},
                      {picture.lumaStride, picture.chromaStride, picture.chromaStride}};
  const bool planar = settings_.subtype == MEDIASUBTYPE_YV12;
  // What the conversion writes must lie inside the buffer: for YV12, up to
  // the end of the second chroma plane, which begins at five quarters of the
  // luma plane (past the end of the first chroma plane when a size is odd).
  const int64_t needed = planar ? int64_t{stride} * outHeight * 5 / 4 + int64_t{stride / 2} * (outHeight / 2)
                                : int64_t{h} * rowBytes;
  if (w <= 0 || h <= 0 || needed > sample->GetSize()) return E_FAIL;
  LONG length;
  int converted;
  if (planar) {
    const Planes destination{{buffer, buffer + int64_t{stride} * outHeight, buffer + int64_t{stride} * outHeight * 5 / 4},
                             {stride, stride / 2, stride / 2}};
    converted = converter_.PlanarConvert(source, w, h, sourceFormat, destination, kFormatYv12);
    // For YV12, rowBytes is 3 bytes per pixel, so half of it is 1.5 per pixel: stride 720 and 480
    // rows give 518400 bytes.
    length = h * rowBytes / 2;
  } else {
    uint32_t format = kFormatYuy2;
    if (settings_.subtype == MEDIASUBTYPE_RGB32) format = kFormatRgb32;
    if (settings_.subtype == MEDIASUBTYPE_RGB24) format = kFormatRgb24;
    if (settings_.subtype == MEDIASUBTYPE_RGB565) format = kFormatRgb565;
    // RGB rows run bottom-up for a positive height, as a bitmap's do.
    const uint32_t option = kOptionStudioRange | (info->bmiHeader.biHeight < 0 ? kOptionRowsFromLast : 0);
    converted = converter_.PackedConvert(source, w, h, sourceFormat, option, buffer, rowBytes, format);
    length = h * rowBytes;
  }
  if (!converted) return S_OK;
  sample->SetActualDataLength(length);
  sample->SetMediaTime(nullptr, nullptr);
  sample->SetDiscontinuity(discontinuity ? TRUE : FALSE);
  sample->SetTime(&start, &stop);
  // Only the pin's Deliver call runs under deliveryLock_, so callers of DeliveryLock() wait while
  // a sample is being delivered.
  CAutoLock lock(&deliveryLock_);
  return pin->Deliver(sample);
}

}  // namespace tlx::avc
