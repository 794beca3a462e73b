/*
 * Deblocks libavcodec frames with libpostproc into planes this object owns, for a fixed picture
 * size. The constructor builds the mode and context once and carves the three output planes out of
 * one buffer. Each call to Filter rebuilds the per-macroblock quantiser table from the frame's
 * side data and then runs pp_postprocess into those planes, which Planes and Strides hand to the
 * RGB converter. The destructor frees the context and the mode.
 */
#include "postproc_deblocking.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/video_enc_params.h>
#include <libpostproc/postprocess.h>
}

namespace tlx::mpeg4::bench {

namespace {

// Rounds up to a multiple of 8: 321 becomes 328, and 320 stays 320.
int Align8(int n) { return (n + 7) & ~7; }

}  // namespace

PostprocDeblocking::PostprocDeblocking(int width, int height)
    : width_(width),
      height_(height),
      mode_(pp_get_mode_by_name_and_quality("hb:a,vb:a", PP_QUALITY_MAX)),
      context_(pp_get_context(width, height, PP_CPU_CAPS_AUTO | PP_FORMAT_420)) {
  // The luma stride is the width rounded up to 8 and then to 32: width 330 gives 336 and then 352.
  const int lumaStride = (Align8(width) + 31) & ~31;
  const int chromaStride = lumaStride / 2;
  // Rounds up so an odd height keeps its last chroma row: a height of 241 gives 121 chroma rows.
  const int chromaHeight = (height + 1) / 2;
  // One allocation holds the luma plane and both chroma planes back to back, with 64 bytes to
  // spare at the end.
  buffer_.resize(size_t(lumaStride) * height + 2 * size_t(chromaStride) * chromaHeight + 64);
  uint8_t* base = buffer_.data();
  planes_[0] = base;
  planes_[1] = base + size_t(lumaStride) * height;
  planes_[2] = planes_[1] + size_t(chromaStride) * chromaHeight;
  strides_[0] = lumaStride;
  strides_[1] = strides_[2] = chromaStride;
  // One entry per 16×16 macroblock, rounded up: 320×240 gives 20 × 15 = 300 entries, all starting
  // at 1.
  quantisers_.assign(size_t((width + 15) / 16) * ((height + 15) / 16), 1);
}

PostprocDeblocking::~PostprocDeblocking() {
  pp_free_context(context_);
  pp_free_mode(mode_);
}

void PostprocDeblocking::Filter(const AVFrame& frame) {
  // The quantiser table as ffmpeg's filters extract it: the picture's
  // quantiser plus each macroblock's delta, MPEG-2 style (twice the MPEG-4
  // quantiser, which the flag halves again).
  int pictureType = 0;
  const AVFrameSideData* data = av_frame_get_side_data(&frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
  auto* parameters = data != nullptr ? reinterpret_cast<AVVideoEncParams*>(data->data) : nullptr;
  // The exported table is used only when it is MPEG-2 style and its block count matches this
  // picture's macroblock count; any other frame falls back to quantiser 1.
  if (parameters != nullptr && parameters->type == AV_VIDEO_ENC_PARAMS_MPEG2 &&
      parameters->nb_blocks == quantisers_.size()) {
    for (unsigned i = 0; i < parameters->nb_blocks; ++i) {
      quantisers_[i] = int8_t(parameters->qp + av_video_enc_params_block(parameters, i)->delta_qp);
    }
    pictureType = PP_PICT_TYPE_QP2;
  } else {
    std::fill(quantisers_.begin(), quantisers_.end(), int8_t(1));
  }
  uint8_t* destination[3] = {const_cast<uint8_t*>(planes_[0]), const_cast<uint8_t*>(planes_[1]),
                             const_cast<uint8_t*>(planes_[2])};
  // The quantiser stride is the number of macroblock columns, and the QP2 flag is OR-ed into the
  // frame's picture type.
  pp_postprocess(const_cast<const uint8_t**>(frame.data), frame.linesize, destination, strides_, Align8(width_),
                 height_, quantisers_.data(), (width_ + 15) / 16, mode_, context_, frame.pict_type | pictureType);
}

}  // namespace tlx::mpeg4::bench
