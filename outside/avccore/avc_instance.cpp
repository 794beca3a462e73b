/*
 * Feeds H.264 to libavcodec and queues decoded pictures for an output side. NalUnit accepts Annex
 * B units or whole length-prefixed samples and keeps each as pending_. Times and aux data attached
 * afterwards land in pendingMark_. The next NalUnit, Finalize or Flush moves the pending unit into
 * unit_, the access unit being built with start codes. DecodeOpenUnit sends that unit with a
 * sequence number as pts, and ReceiveFrames matches frames back to their marks and queues
 * Pictures. decodeMutex_ guards decoding state and queueMutex_ guards the queue and what it
 * shares. Where both are held, queueMutex_ is taken second, and the callback runs after
 * decodeMutex_ is released.
 */
#include "avc_instance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "avlog/libav_log.h"
#include "nal_units.h"

namespace tlx::avccore {
namespace {

// Each unit gets this start code so the decoder, opened without extradata, reads an Annex B byte
// stream.
constexpr uint8_t kStartCode[] = {0, 0, 0, 1};
// Marks of packets whose picture never came out (damaged data) are dropped
// once this many are waiting.
constexpr size_t kMaxMarks = 64;
// Caps frame threads however many processors the machine has.
constexpr int kMaxThreads = 4;
// The converters read chroma rows this far past their width.
constexpr int kChromaOverread = 8;

}  // namespace

// Owns a reference to its decoded frame, freed with the Picture. planes point into that frame or
// into repacked.
struct AvcInstance::Picture {
  AVFrame* frame = nullptr;
  std::vector<uint8_t> repacked;  // own planes when the frame's do not fit the contract
  TlxAvcPicture planes{};
  UnitMark mark;
  int32_t number = 0;
  TlxAvcSequenceInfo sequence{};

  ~Picture() { av_frame_free(&frame); }
};

namespace {

// True when the frame's planes hold what the record promises: chroma stride
// half the luma stride, and each chroma row readable past its width.
bool PlanesFit(const AVFrame* frame) {
  // Chroma sizes round up, so a width of 1921 gives 961.
  const int chromaWidth = (frame->width + 1) / 2, chromaHeight = (frame->height + 1) / 2;
  if (frame->linesize[0] <= 0 || frame->linesize[0] % 2 != 0) return false;
  for (int p = 1; p <= 2; ++p) {
    if (frame->linesize[p] != frame->linesize[0] / 2) return false;
    const AVBufferRef* buffer = av_frame_get_plane_buffer(const_cast<AVFrame*>(frame), p);
    if (buffer == nullptr || frame->data[p] < buffer->data) return false;
    // The offset just past the last chroma row's readable bytes: the row start, plus (chromaHeight
    // − 1) strides, plus width and overread. It must lie within the plane's buffer.
    const size_t end = static_cast<size_t>(frame->data[p] - buffer->data) +
                       static_cast<size_t>(chromaHeight - 1) * frame->linesize[p] + chromaWidth +
                       kChromaOverread;
    if (end > buffer->size) return false;
  }
  return true;
}

// Copies the planes into one zeroed store. Its stride leaves at least kChromaOverread readable
// bytes after every chroma row.
void Repack(const AVFrame* frame, std::vector<uint8_t>* store, TlxAvcPicture* planes) {
  const int width = frame->width, height = frame->height;
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  // Width plus twice the overread, rounded up to 32: 1920 gives 1952, chroma stride 976, leaving
  // 16 bytes after a 960-wide row. A multiple of 32 also keeps the stride even, so halving it is
  // exact.
  const int stride = (width + 2 * kChromaOverread + 31) & ~31;
  const size_t lumaSize = static_cast<size_t>(stride) * height;
  const size_t chromaSize = static_cast<size_t>(stride / 2) * chromaHeight;
  store->assign(lumaSize + 2 * chromaSize, 0);
  planes->y = store->data();
  planes->u = store->data() + lumaSize;
  planes->v = planes->u + chromaSize;
  planes->lumaStride = stride;
  planes->chromaStride = stride / 2;
  for (int row = 0; row < height; ++row)
    std::memcpy(planes->y + row * stride, frame->data[0] + row * frame->linesize[0], width);
  for (int row = 0; row < chromaHeight; ++row) {
    std::memcpy(planes->u + row * (stride / 2), frame->data[1] + row * frame->linesize[1], chromaWidth);
    std::memcpy(planes->v + row * (stride / 2), frame->data[2] + row * frame->linesize[2], chromaWidth);
  }
}

}  // namespace

AvcInstance::AvcInstance(TlxAvcPictureReady callback, void* context) : callback_(callback), context_(context) {}

// The instance exists before any allocation, so every early nullptr return frees whatever was made
// through its destructor.
std::unique_ptr<AvcInstance> AvcInstance::Create(int32_t mode, TlxAvcPictureReady callback, void* context) {
  avlog::RouteLibavLog();
  std::unique_ptr<AvcInstance> instance(new AvcInstance(callback, context));
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (codec == nullptr) return nullptr;
  instance->codec_ = avcodec_alloc_context3(codec);
  instance->packet_ = av_packet_alloc();
  instance->frame_ = av_frame_alloc();
  if (instance->codec_ == nullptr || instance->packet_ == nullptr || instance->frame_ == nullptr) return nullptr;
  if (mode & TLXAVC_MODE_MULTITHREAD) {
    // hardware_concurrency may report 0, hence the floor of 1.
    const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    instance->codec_->thread_count = static_cast<int>(std::min<unsigned>(cpus, kMaxThreads));
    instance->codec_->thread_type = FF_THREAD_FRAME;
  } else {
    instance->codec_->thread_count = 1;
  }
  if (avcodec_open2(instance->codec_, codec, nullptr) < 0) return nullptr;
  return instance;
}

AvcInstance::~AvcInstance() {
  avcodec_free_context(&codec_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
}

// The callback runs only when pictures were queued.
void AvcInstance::Notify(int produced) {
  if (produced > 0 && callback_ != nullptr) callback_(context_);
}

// A full queue refuses the unit with BUSY. ignoreMarks_ then keeps AttachTime and SetAux from
// marking the unit pending from before. The previous pending unit is moved into unit_ before
// pending_ takes the new one.
int32_t AvcInstance::NalUnit(TlxAvcNalResult* result, std::span<const uint8_t> unit) {
  int produced = 0;
  int32_t status = 0;
  {
    std::lock_guard lock(decodeMutex_);
    if (broken_) return TLXAVC_STATUS_FATAL;
    {
      std::lock_guard queueLock(queueMutex_);
      if (queue_.size() >= kQueueCapacity) {
        ignoreMarks_ = true;
        return TLXAVC_STATUS_BUSY;
      }
    }
    ignoreMarks_ = false;
    status = MovePendingToUnit(&produced);
    size_t taken = unit.size();
    if (!unit.empty() && unit[0] == 0) {
      // Length-prefixed units arrive as whole samples; anything else that
      // starts with a zero byte is no unit and is dropped.
      hasPending_ = TilesWithLengthPrefixes(unit);
      pendingWhole_ = true;
      if (hasPending_) pending_.assign(unit.begin(), unit.end());
    } else if (!unit.empty()) {
      taken = UnitEnd(unit);
      const auto nal = WithoutTrailingZeros(unit.first(taken));
      pending_.assign(nal.begin(), nal.end());
      hasPending_ = true;
      pendingWhole_ = false;
    }
    pendingMark_ = {};
    // word[1] reports how many bytes were taken. A length-prefixed sample is always taken whole.
    result->word[1] = static_cast<int32_t>(taken);
    result->word[4] = auxTaken_ ? 1 : 0;
    auxTaken_ = false;
    if (timingChanged_) result->word[5] |= TLXAVC_RESULT_NEW_TIMING;
    timingChanged_ = false;
    status = WithNotShown(status);
  }
  Notify(produced);
  return status;
}

void AvcInstance::AttachTime(int64_t time) {
  std::lock_guard lock(decodeMutex_);
  // Times attach only to a unit now pending, and not after a refused call.
  if (ignoreMarks_ || !hasPending_) return;
  pendingMark_.time = time;
  pendingMark_.valid = true;
}

void AvcInstance::SetAux(const TlxAvcAuxData& aux) {
  std::lock_guard lock(decodeMutex_);
  // Aux data that carries neither a time nor a discontinuity is ignored.
  if (ignoreMarks_ || !hasPending_ || (aux.timeAttached == 0 && aux.discontinuity == 0)) return;
  pendingMark_.discontinuity |= aux.discontinuity != 0;
  auxTaken_ = true;
}

// Adds the pending unit to the access unit being built. The open unit is decoded first when the
// pending one begins a new access unit after a slice.
int32_t AvcInstance::MovePendingToUnit(int* produced) {
  if (!hasPending_) return 0;
  hasPending_ = false;
  const std::span<const uint8_t> nal(pending_);
  // A unit closes only once it holds a slice: parameter sets that come
  // before an access unit delimiter join the picture that follows.
  int32_t status = 0;
  if (unitHasSlice_ && (pendingWhole_ || StartsAccessUnit(nal))) status = DecodeOpenUnit(produced);
  if (unit_.empty()) {
    // An empty access unit simply takes the pending mark as its own.
    unitMark_ = pendingMark_;
  } else {
    // A time that comes before the unit's first slice replaces the one of
    // units that held no picture.
    if (pendingMark_.valid && (!unitMark_.valid || !unitHasSlice_)) {
      unitMark_.time = pendingMark_.time;
      unitMark_.valid = true;
    }
    unitMark_.discontinuity |= pendingMark_.discontinuity;
  }
  if (!pendingWhole_) {
    unit_.insert(unit_.end(), std::begin(kStartCode), std::end(kStartCode));
    unit_.insert(unit_.end(), nal.begin(), nal.end());
    unitHasSlice_ |= IsSlice(nal);
    return status;
  }
  // Each NAL is a 4-byte big-endian length and its bytes: 00 00 00 05 announces 5 bytes. A zero
  // length ends the walk.
  for (size_t pos = 0; pos + 4 <= nal.size();) {
    const size_t length = (size_t{nal[pos]} << 24) | (size_t{nal[pos + 1]} << 16) |
                          (size_t{nal[pos + 2]} << 8) | nal[pos + 3];
    if (length == 0) break;
    unit_.insert(unit_.end(), std::begin(kStartCode), std::end(kStartCode));
    unit_.insert(unit_.end(), nal.begin() + pos + 4, nal.begin() + pos + 4 + length);
    pos += 4 + length;
  }
  // A whole sample is one complete access unit, so it is decoded at once.
  unitHasSlice_ = true;
  return status < 0 ? status : DecodeOpenUnit(produced);
}

int32_t AvcInstance::DecodeOpenUnit(int* produced) {
  if (unit_.empty()) return 0;
  // After Flush sent end of stream, the decoder takes no packets until it is flushed.
  if (atEnd_) {
    avcodec_flush_buffers(codec_);
    atEnd_ = false;
  }
  if (av_new_packet(packet_, static_cast<int>(unit_.size())) < 0) {
    broken_ = true;
    return TLXAVC_STATUS_FATAL;
  }
  std::memcpy(packet_->data, unit_.data(), unit_.size());
  // The sequence number rides as pts, so the frame that comes out finds its mark in marks_. The
  // map is ordered, so the cap drops the oldest numbers.
  packet_->pts = nextSequence_;
  marks_[nextSequence_++] = unitMark_;
  while (marks_.size() > kMaxMarks) marks_.erase(marks_.begin());
  unit_.clear();
  unitHasSlice_ = false;
  unitMark_ = {};
  int sent = avcodec_send_packet(codec_, packet_);
  // EAGAIN means output must be read before the packet is accepted, so frames are drained and the
  // send retried once.
  if (sent == AVERROR(EAGAIN)) {
    if (ReceiveFrames(produced) < 0) return TLXAVC_STATUS_FATAL;
    sent = avcodec_send_packet(codec_, packet_);
  }
  av_packet_unref(packet_);
  // Damaged data is concealed by the decoder; only a lack of memory ends it.
  if (sent == AVERROR(ENOMEM)) {
    broken_ = true;
    return TLXAVC_STATUS_FATAL;
  }
  return ReceiveFrames(produced);
}

void AvcInstance::NoteTiming() {
  // A change of frame rate sets timing_ and raises timingChanged_. 25/1 gives {0, 1, 50}, one
  // field per 1/50 s. The check against INT32_MAX / 2 keeps 2 × num from overflowing.
  const AVRational rate = codec_->framerate;
  // A field lasts den / (2 num) seconds: a rate whose field count no 32-bit
  // number holds gives no timing, as a stream without one does.
  if (rate.num <= 0 || rate.den <= 0 || rate.num > INT32_MAX / 2 ||
      (rate.num == framerateNum_ && rate.den == framerateDen_)) {
    return;
  }
  framerateNum_ = rate.num;
  framerateDen_ = rate.den;
  timingChanged_ = true;
  std::lock_guard queueLock(queueMutex_);
  timing_ = {0, framerateDen_, 2 * framerateNum_};
}

// Drains every frame the decoder has ready. Any result below zero other than ENOMEM just ends the
// loop with 0. A frame whose number has no mark gets an empty one.
int32_t AvcInstance::ReceiveFrames(int* produced) {
  // The decoder knows the timing once it has read a sequence parameter set,
  // which may be well before its first picture comes out.
  NoteTiming();
  for (;;) {
    const int got = avcodec_receive_frame(codec_, frame_);
    if (got == AVERROR(ENOMEM)) {
      broken_ = true;
      return TLXAVC_STATUS_FATAL;
    }
    if (got < 0) return 0;
    UnitMark mark;
    if (auto it = marks_.find(frame_->pts); it != marks_.end()) {
      mark = it->second;
      marks_.erase(it);
    }
    const bool planar420 = frame_->format == AV_PIX_FMT_YUV420P || frame_->format == AV_PIX_FMT_YUVJ420P;
    if (!planar420 || frame_->width <= 0 || frame_->height <= 0) {
      // Other sampling and depths are not shown; the caller hears of it.
      notShown_ = notShown_ || !planar420;
      av_frame_unref(frame_);
      continue;
    }
    auto picture = std::make_unique<Picture>();
    picture->frame = av_frame_alloc();
    // A reference of its own lets frame_ be reused by the next receive.
    if (picture->frame == nullptr || av_frame_ref(picture->frame, frame_) < 0) {
      av_frame_unref(frame_);
      broken_ = true;
      return TLXAVC_STATUS_FATAL;
    }
    av_frame_unref(frame_);
    const AVFrame* f = picture->frame;
    TlxAvcPicture& planes = picture->planes;
    if (PlanesFit(f)) {
      planes.y = f->data[0];
      planes.u = f->data[1];
      planes.v = f->data[2];
      planes.lumaStride = f->linesize[0];
      planes.chromaStride = f->linesize[1];
    } else {
      Repack(f, &picture->repacked, &planes);
    }
    planes.width = f->width;
    planes.height = f->height;
    // Progressive pictures carry TLXAVC_PICTURE_PROGRESSIVE, top-field-first interlaced ones carry
    // 0, and the rest are bottom first.
    planes.flags = !f->interlaced_frame ? TLXAVC_PICTURE_PROGRESSIVE
                   : f->top_field_first ? 0
                                        : TLXAVC_PICTURE_BOTTOM_FIRST;
    picture->mark = mark;
    TlxAvcSequenceInfo& sequence = picture->sequence;
    sequence.width = f->width;
    sequence.height = f->height;
    if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0) {
      sequence.aspectPresent = 1;
      // 255 is the H.264 aspect code for an explicit sample aspect ratio, given here as the
      // frame's own.
      sequence.aspectIdc = 255;
      sequence.sarWidth = f->sample_aspect_ratio.num;
      sequence.sarHeight = f->sample_aspect_ratio.den;
    }
    std::lock_guard queueLock(queueMutex_);
    // Numbers are handed out under queueMutex_, so they rise in queue order.
    picture->number = nextNumber_++;
    queue_.push_back(std::move(picture));
    ++*produced;
  }
}

// Decodes whatever is pending and open without sending end of stream, so frames the decoder still
// holds stay there.
int32_t AvcInstance::Finalize() {
  int produced = 0;
  int32_t status;
  {
    std::lock_guard lock(decodeMutex_);
    if (broken_) return TLXAVC_STATUS_FATAL;
    status = MovePendingToUnit(&produced);
    if (status >= 0) status = DecodeOpenUnit(&produced);
    status = WithNotShown(status);
  }
  Notify(produced);
  return status;
}

// Sends end of stream once per drain (atEnd_) and collects every remaining frame. draining_ is set
// whatever the outcome, and any failure is reported as FATAL.
int32_t AvcInstance::Flush() {
  int32_t status;
  {
    std::lock_guard lock(decodeMutex_);
    int produced = 0;
    status = broken_ ? TLXAVC_STATUS_FATAL : MovePendingToUnit(&produced);
    if (status >= 0) status = DecodeOpenUnit(&produced);
    if (status >= 0 && !atEnd_) {
      atEnd_ = true;
      if (avcodec_send_packet(codec_, nullptr) == AVERROR(ENOMEM)) broken_ = true;
      status = broken_ ? TLXAVC_STATUS_FATAL : ReceiveFrames(&produced);
    }
    status = WithNotShown(status < 0 ? TLXAVC_STATUS_FATAL : 0);
    std::lock_guard queueLock(queueMutex_);
    draining_ = true;
  }
  // Called even without a picture, so the output thread sees the drained core.
  if (callback_ != nullptr) callback_(context_);
  return status;
}

// A NOT_SHOWN drop is reported once and then forgotten; it is not added to a failing status.
int32_t AvcInstance::WithNotShown(int32_t status) {
  if (status < 0 || !notShown_) return status;
  notShown_ = false;
  return status | TLXAVC_STATUS_NOT_SHOWN;
}

// Resets the decoder and all unit-building state, leaving queued pictures alone. Callers hold
// decodeMutex_.
void AvcInstance::DropUndecoded() {
  avcodec_flush_buffers(codec_);
  atEnd_ = false;
  hasPending_ = false;
  pendingMark_ = {};
  ignoreMarks_ = false;
  auxTaken_ = false;
  unit_.clear();
  unitHasSlice_ = false;
  unitMark_ = {};
  marks_.clear();
  notShown_ = false;
}

// Unlike Initialize, this keeps queued and held pictures for output.
void AvcInstance::Discontinue() {
  std::lock_guard lock(decodeMutex_);
  DropUndecoded();
  std::lock_guard queueLock(queueMutex_);
  draining_ = false;
}

void AvcInstance::Initialize() {
  std::lock_guard lock(decodeMutex_);
  DropUndecoded();
  std::lock_guard queueLock(queueMutex_);
  draining_ = false;
  queue_.clear();
  current_.reset();
}

int32_t AvcInstance::UnpulledCount(int32_t* count) {
  std::lock_guard lock(queueMutex_);
  *count = static_cast<int32_t>(queue_.size());
  return draining_ ? TLXAVC_STATUS_DRAINING : 0;
}

int32_t AvcInstance::DecodeRatio(int32_t* ratio) {
  std::lock_guard lock(queueMutex_);
  *ratio = draining_ || queue_.size() >= 2 ? 100 : 50 * static_cast<int32_t>(queue_.size());
  return 0;
}

// Taking a picture releases the one held before, since current_ is replaced.
int32_t AvcInstance::GetPicture(TlxAvcPictureId* id, TlxAvcPicture* picture, TlxAvcPictureTime* time) {
  std::lock_guard lock(queueMutex_);
  if (queue_.empty()) return TLXAVC_STATUS_NO_PICTURE;
  current_ = std::move(queue_.front());
  queue_.pop_front();
  if (id != nullptr) *id = {current_->number, current_->number};
  if (picture != nullptr) *picture = current_->planes;
  if (time != nullptr) *time = {current_->mark.valid ? 1 : 0, current_->mark.valid ? current_->mark.time : 0};
  return 0;
}

int32_t AvcInstance::ReleasePicture() {
  std::lock_guard lock(queueMutex_);
  current_.reset();
  return 0;
}

int32_t AvcInstance::GetSideInfo(const TlxAvcSideInfoQuery& query, void* answer) {
  std::lock_guard lock(queueMutex_);
  const auto fill = [&](const auto& record) {
    if (query.size < static_cast<int32_t>(sizeof(record))) return TLXAVC_STATUS_BAD_ARGUMENT;
    std::memcpy(answer, &record, sizeof(record));
    return 0;
  };
  // Timing is known only once a frame rate has been seen; until then the denominator is 0.
  if (query.kind == TLXAVC_SIDE_TIMING) {
    if (timing_.denominator == 0) return TLXAVC_STATUS_NO_PICTURE;
    return fill(timing_);
  }
  const Picture* picture = nullptr;
  // Numbers are unique, so at most one of the held or queued pictures matches.
  if (current_ != nullptr && current_->number == query.index) picture = current_.get();
  for (const auto& queued : queue_)
    if (queued->number == query.index) picture = queued.get();
  if (picture == nullptr) return TLXAVC_STATUS_NO_PICTURE;
  switch (query.kind) {
    case TLXAVC_SIDE_SEQUENCE:
      return fill(picture->sequence);
    case TLXAVC_SIDE_CROP:
      return fill(TlxAvcCropInfo{});  // the decoder crops; every picture is shown
    case TLXAVC_SIDE_TIME: {
      TlxAvcTimeInfo info{};
      info.timeValid = picture->mark.valid ? 1 : 0;
      info.discontinuity = picture->mark.discontinuity ? 1 : 0;
      return fill(info);
    }
    default:
      return TLXAVC_STATUS_BAD_ARGUMENT;
  }
}

}  // namespace tlx::avccore
