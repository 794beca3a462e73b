// The JP region's bundle as the build makes it (TlxPcResourceJP.rcc beside
// the test program, or in $TLX_RESOURCE_DIR) loaded as the resource handle
// while the object lives, the window layer taking its resources through the
// chain; the previous handle afterwards.
// Users link tlx_region_pictures.
#pragma once

#include "win32/types.h"

namespace tlx::test {

class RegionBundle {
 public:
  RegionBundle();
  ~RegionBundle();
  RegionBundle(const RegionBundle&) = delete;
  RegionBundle& operator=(const RegionBundle&) = delete;
  bool Loaded() const { return module_ != nullptr; }

 private:
  HINSTANCE module_;
  HINSTANCE previous_;
};

}  // namespace tlx::test
