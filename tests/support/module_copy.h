// A module of the build as a test copies it into a folder of its own. A
// module finds the libraries it loads in its own folder only ($ORIGIN), where
// the player's folder holds them; so the copy takes along those of the
// program folder that a test program does not hold already.
#pragma once

#include <filesystem>

namespace tlx::test {

// Copies `module` into `folder`, and beside it the libav log library that
// the decoder cores and the MP4 file source load.
void CopyModule(const std::filesystem::path& module, const std::filesystem::path& folder);

}  // namespace tlx::test
