/*
 * Wraps libavcodec's AAC decoder for one stream. Open builds the AudioSpecificConfig extradata and
 * a PcmMixer, and opens the decoder. It moves these into members only once every step has
 * succeeded, so a failed Open leaves the instance closed. Decode passes each unit to DecodeUnit,
 * which copies it into a padded buffer, sends it, and takes exactly one planar float frame. The
 * mixer turns that frame into interleaved 16-bit samples; any failure yields a silent frame
 * instead. Close reports failures, frees everything and runs again from the destructor.
 * MaxUnitBytes and FrameBytes read mixer_, so they hold only while the instance is open.
 */
#include "aac_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include "aaccore/tlxaaccore.h"
#include "audio_specific_config.h"
#include "avlog/libav_log.h"

namespace tlx::aaccore {

// The libav free functions take the pointer's address and null it; the by-value copy lets them do
// so.
void AacDecoder::ContextFree::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void AacDecoder::FrameFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void AacDecoder::PacketFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }

AacDecoder::AacDecoder() = default;
AacDecoder::~AacDecoder() { Close(); }

bool AacDecoder::Open(int channels, int sampleRate, int sampleBits, int downMix, int reorderCount,
                      const int* order) {
  // Only 16-bit output is made, and an open instance refuses a second Open.
  if (IsOpen() || sampleBits != 16) return false;
  // downMix above 0 sets the output channel count, e.g. 6 channels with downMix 2 give stereo.
  // Otherwise the input count is kept.
  const int outputChannels = downMix > 0 ? downMix : channels;
  std::optional<PcmMixer> mixer = PcmMixer::Create(channels, outputChannels, order, reorderCount);
  std::vector<uint8_t> config = BuildAudioSpecificConfig(channels, sampleRate);
  if (!mixer || config.empty()) return false;

  avlog::RouteLibavLog();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return false;
  std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!context || !frame || !packet) return false;
  // The extradata comes from av_mallocz with zeroed padding because avcodec_free_context releases
  // it with libav's own allocator.
  context->extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (context->extradata == nullptr) return false;
  std::memcpy(context->extradata, config.data(), config.size());
  context->extradata_size = static_cast<int>(config.size());
  // A single thread keeps decoding on the caller's thread.
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;

  // The buffer is sized for the largest unit MaxUnitBytes allows plus the padding. The length
  // check and the memset in DecodeUnit therefore stay inside it.
  unitCopy_.assign(static_cast<size_t>(channels) * AACDEC_MAX_UNIT_BYTES_PER_CHANNEL + AV_INPUT_BUFFER_PADDING_SIZE,
                   0);
  context_ = std::move(context);
  frame_ = std::move(frame);
  packet_ = std::move(packet);
  mixer_ = std::move(mixer);
  // pcm_ holds one output frame: outputChannels times AACDEC_FRAME_SAMPLES samples.
  pcm_.assign(static_cast<size_t>(outputChannels) * AACDEC_FRAME_SAMPLES, 0);
  sampleRate_ = sampleRate;
  channels_ = channels;
  // The counters restart with each Open, so the log at Close covers one opening.
  units_ = failedUnits_ = 0;
  return true;
}

void AacDecoder::Close() {
  if (failedUnits_ > 0) {
    avlog::LogLine("AAC core: %llu of %llu units did not decode as %d Hz, %d channels; each gave a frame of silence\n",
                   static_cast<unsigned long long>(failedUnits_), static_cast<unsigned long long>(units_),
                   sampleRate_, channels_);
  }
  // Zeroing the count means a Close followed by the destructor's Close logs only once.
  failedUnits_ = 0;
  context_.reset();
  frame_.reset();
  packet_.reset();
  mixer_.reset();
  unitCopy_.clear();
  pcm_.clear();
}

// Valid only while open, since mixer_ is dereferenced.
int AacDecoder::MaxUnitBytes() const { return mixer_->InputChannels() * AACDEC_MAX_UNIT_BYTES_PER_CHANNEL; }

int AacDecoder::FrameBytes() const {
  return mixer_->OutputChannels() * AACDEC_FRAME_SAMPLES * static_cast<int>(sizeof(int16_t));
}

bool AacDecoder::DecodeUnit(const uint8_t* unit, int length, int16_t* frame) {
  // Longer units would overrun unitCopy_ or its padding.
  if (length <= 0 || length > MaxUnitBytes()) return false;
  // A copy with zeroed padding: the decoder reads ahead of the unit's end,
  // and whatever follows the unit in the caller's memory is not ours.
  std::memcpy(unitCopy_.data(), unit, static_cast<size_t>(length));
  std::memset(unitCopy_.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  packet_->data = unitCopy_.data();
  packet_->size = length;
  int sent = avcodec_send_packet(context_.get(), packet_.get());
  // The packet borrows unitCopy_ only for the send and is left pointing at nothing.
  packet_->data = nullptr;
  packet_->size = 0;
  if (sent < 0) return false;
  if (avcodec_receive_frame(context_.get(), frame_.get()) != 0) return false;
  // A frame is used only if it has the expected sample count, planar float format, and the channel
  // count the mixer was built for. Any other shape would make Mix read the wrong planes.
  bool good = frame_->nb_samples == AACDEC_FRAME_SAMPLES && frame_->format == AV_SAMPLE_FMT_FLTP &&
              frame_->ch_layout.nb_channels == mixer_->InputChannels();
  if (good) mixer_->Mix(reinterpret_cast<const float* const*>(frame_->extended_data), AACDEC_FRAME_SAMPLES, frame);
  av_frame_unref(frame_.get());
  // One unit gives one frame; should the decoder hold more, they are dropped
  // so that the next unit finds it empty.
  while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
    av_frame_unref(frame_.get());
    good = false;
  }
  return good;
}

void AacDecoder::Decode(const uint8_t* unit, int length, uint8_t* frame) {
  ++units_;
  if (!DecodeUnit(unit, length, pcm_.data())) {
    // A failed DecodeUnit may leave pcm_ holding the previous frame, so it is zeroed to give
    // silence.
    std::fill(pcm_.begin(), pcm_.end(), 0);
    // The post-increment sees 0 only at the first failure, so the line is logged once per opening.
    if (failedUnits_++ == 0) {
      avlog::LogLine("AAC core: unit %llu did not decode as %d Hz, %d channels; such units are counted\n",
                     static_cast<unsigned long long>(units_), sampleRate_, channels_);
    }
  }
  // memcpy lets the caller's byte buffer have any alignment.
  std::memcpy(frame, pcm_.data(), static_cast<size_t>(FrameBytes()));
}

}  // namespace tlx::aaccore
