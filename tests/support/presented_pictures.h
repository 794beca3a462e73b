// Counts the pictures that every video renderer made in this process from
// now on presents, for a test of the whole player in-process, whose graph
// the test cannot reach: while the object lives, the renderer's classes
// hand out their objects through a class object of the test's, which gives
// each new renderer a present hook that counts.
// Users link tlx_video_renderer (the renderer's classes) and tlx_com.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "com/com_ptr.h"
#include "com/unknown.h"

namespace tlx::test {

class PresentedPictures {
 public:
  PresentedPictures();
  // The renderer's own class objects again; renderers made meanwhile keep
  // counting into a count that no one reads.
  ~PresentedPictures();
  PresentedPictures(const PresentedPictures&) = delete;
  PresentedPictures& operator=(const PresentedPictures&) = delete;

  // Whether every renderer class was found and wrapped.
  bool watching() const { return watching_; }
  // Pictures presented so far, by every renderer made since.
  long count() const { return count_->load(); }
  // Renderers made since.
  long renderers() const { return renderers_->load(); }

 private:
  struct Wrapped {
    const CLSID* clsid;
    com::ComPtr<IClassFactory> original;
  };
  std::shared_ptr<std::atomic<long>> count_ = std::make_shared<std::atomic<long>>(0);
  std::shared_ptr<std::atomic<long>> renderers_ = std::make_shared<std::atomic<long>>(0);
  std::vector<Wrapped> wrapped_;
  bool watching_ = false;
};

}  // namespace tlx::test
