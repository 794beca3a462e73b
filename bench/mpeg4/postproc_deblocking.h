// libpostproc's deblocking of a decoded picture, as ffmpeg's pp filter runs
// it: its default horizontal and vertical deblocking filters ("hb:a,vb:a" at
// the highest quality), quantiser-adaptive, fed the decoder's per-macroblock
// quantisers (libavcodec exports them as frame side data when the context's
// export_side_data asks for video encoding parameters), luma and chroma, into
// planes of its own. The peer of our decoder's always-on deblocking.
#pragma once

#include <cstdint>
#include <vector>

struct AVFrame;

namespace tlx::mpeg4::bench {

class PostprocDeblocking {
 public:
  PostprocDeblocking(int width, int height);
  ~PostprocDeblocking();
  PostprocDeblocking(const PostprocDeblocking&) = delete;
  PostprocDeblocking& operator=(const PostprocDeblocking&) = delete;

  // Deblocks the decoded frame into this object's planes; a frame without
  // quantisers is filtered with quantiser 1 everywhere.
  void Filter(const AVFrame& frame);

  // The filtered planes and their strides.
  const uint8_t* const* Planes() const { return planes_; }
  const int* Strides() const { return strides_; }

 private:
  int width_, height_;
  void* mode_;
  void* context_;
  std::vector<uint8_t> buffer_;
  std::vector<int8_t> quantisers_;
  const uint8_t* planes_[3] = {};
  int strides_[3] = {};
};

}  // namespace tlx::mpeg4::bench
