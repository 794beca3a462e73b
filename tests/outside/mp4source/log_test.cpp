// What libavformat says of an odd file the source plays goes to the debug log
// "LibavDbg.log", never to standard error. A program of its own: the debug
// log is opened with the process's first line, which must find the folder
// already set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source_graph.h"
#include "support/debug_log_folder.h"

namespace tlx::mp4source::test {
namespace {

// The file with a copy of its movie box appended: libavformat warns of the
// second one, skips it and reads the file as before. Empty when the file's
// top-level boxes hold no movie box.
std::vector<BYTE> WithSecondMovieBox(const std::vector<BYTE>& file) {
  for (size_t at = 0; file.size() - at >= 8;) {
    const size_t size = size_t{file[at]} << 24 | size_t{file[at + 1]} << 16 | size_t{file[at + 2]} << 8 | file[at + 3];
    if (size < 8 || size > file.size() - at) break;
    if (std::memcmp(&file[at + 4], "moov", 4) == 0) {
      std::vector<BYTE> odd = file;
      odd.insert(odd.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                 file.begin() + static_cast<std::ptrdiff_t>(at + size));
      return odd;
    }
    at += size;
  }
  return {};
}

class SourceLog : public SourceGraph {};

TEST_F(SourceLog, LibavformatsLinesOfAnOddFileGoToTheDebugLogOnly) {
  const tlx::test::DebugLogFolder logs;
  const tlx::test::TempFolder folder;
  const std::vector<BYTE> odd = WithSecondMovieBox(ReadFile(FixturePath("av.mp4")));
  ASSERT_FALSE(odd.empty());
  const std::string path = (folder.path() / "second_movie_box.mp4").string();
  WriteFile(path, odd);

  testing::internal::CaptureStderr();
  const HRESULT loaded = LoadAndConnect(path);
  const bool ended = SUCCEEDED(loaded) && RunToEnd(10000);
  const std::string terminal = testing::internal::GetCapturedStderr();

  EXPECT_EQ(loaded, S_OK);
  EXPECT_TRUE(ended);
  EXPECT_EQ(renderers.size(), 2u);
  EXPECT_EQ(terminal, "");
  const std::string log = logs.Read("LibavDbg.log");
  EXPECT_NE(log.find("[mov,mp4,m4a,3gp,3g2,mj2 @ "), std::string::npos) << log;
  EXPECT_NE(log.find("Found duplicated MOOV Atom"), std::string::npos) << log;
}

}  // namespace
}  // namespace tlx::mp4source::test
