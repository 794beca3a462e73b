// Files played to their end through the real filters: one restart 3 per
// end, a replay from the start, video without sound, and no thread left
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dshow/errors.h"
#include "dshow/guids.h"
#include "file_stream_fixture.h"
#include "thread_count.h"

namespace tlx::engine::test {
namespace {

using namespace std::chrono_literals;

TEST_F(FileStreamTest, PlaysToTheEndOnceAndAgainFromTheStart) {
  const size_t threadsBefore = SteadyThreadCount();
  stream_.bSetMovieFile(CString(Fixture("av.mp4").c_str()));
  int autoAvailable = 0, avcAvailable = 0;
  ASSERT_TRUE(stream_.bRunMovie(1, 0, 1, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
  EXPECT_TRUE(stream_.bIsRanMovie());
  ASSERT_TRUE(WaitForEnds(1, 15s));
  // The end of the file is reported once.
  EXPECT_FALSE(WaitForEnds(2, 1500ms));
  // Without rebuilding: rewound and run again.
  ASSERT_TRUE(stream_.bRunMovie(1, 0, 0, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
  ASSERT_TRUE(WaitForEnds(2, 15s));
  EXPECT_EQ(Restarts(), (std::vector<int>{3, 3}));
  EXPECT_TRUE(stream_.bCleanup());
  // The graph's threads and the graph-event thread are gone.
  EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
}

TEST_F(FileStreamTest, AFileWithoutPlayableSoundPlaysItsVideo) {
  // No sound at all, and sound the AAC decoder refuses (AC-3): the graph
  // has no audio renderer, the run and the volume still succeed, and the
  // video plays to its end.
  int ends = 0;
  for (const char* name : {"video_only.mp4", "avc_ac3.mp4"}) {
    SCOPED_TRACE(name);
    stream_.bSetMovieFile(CString(Fixture(name).c_str()));
    int autoAvailable = 0, avcAvailable = 0;
    ASSERT_TRUE(stream_.bRunMovie(1, 0, 1, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
    const std::vector<CLSID> classes = stream_.FilterClasses();
    EXPECT_EQ(std::count(classes.begin(), classes.end(), CLSID_DSoundRender), 0);
    EXPECT_TRUE(stream_.bSetVolume(6000));
    long volume = 0;
    stream_.bGetVolume(volume);
    EXPECT_EQ(volume, 6000);
    EXPECT_TRUE(WaitForEnds(++ends, 10s));
    EXPECT_TRUE(stream_.bCleanup());
  }
}

TEST_F(FileStreamTest, AFileWhoseVideoTheDecoderCannotShowFailsInPlaceOfPlayingAgain) {
  // 4:4:4 and 4:2:2 chroma: the decoder refuses the stream while the graph
  // runs. The graph's end is reported once, its renderer's completion after
  // the error not at all, and the panel's run from the start fails with the
  // graph's error and stops the graph.
  int ends = 0;
  for (const char* name : {"high444_320x240.mp4", "high422_320x240.mp4"}) {
    SCOPED_TRACE(name);
    stream_.bSetMovieFile(CString((std::string(AVC_FIXTURE_DIR) + "/" + name).c_str()));
    int autoAvailable = 0, avcAvailable = 0;
    ASSERT_TRUE(stream_.bRunMovie(1, 0, 1, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(WaitForEnds(++ends, 10s));
    EXPECT_FALSE(WaitForRestarts(ends + 1, 1500ms));
    EXPECT_FALSE(stream_.bRunMovie(1, 0, 0, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
    CTlxPcCmnErrInfo info;
    stream_.vGetLastErrorInfo(info);
    EXPECT_EQ(info.nGetClassId(), kTlxPcStmClassFile);
    EXPECT_EQ(info.nGetLine(), 305);
    EXPECT_EQ(info.nGetErrId(), 24);
    EXPECT_EQ(stream_.hGetLastErrorCodeForDirectX(), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_FALSE(stream_.bIsRanMovie()) << "the refused graph is stopped";
    EXPECT_TRUE(stream_.bCleanup());
  }
  EXPECT_EQ(Restarts(), (std::vector<int>{3, 3}));
}

TEST_F(FileStreamTest, ACleanupThatCannotEndTheThreadReportsItAndDetachesIt) {
  const size_t threadsBefore = SteadyThreadCount();
  stream_.bSetMovieFile(CString(Fixture("av.mp4").c_str()));
  int autoAvailable = 0, avcAvailable = 0;
  ASSERT_TRUE(stream_.bRunMovie(1, 0, 1, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
  HoldRestarts();
  ASSERT_EQ(stream_.Raise(EC_NEED_RESTART), S_OK);
  ASSERT_TRUE(WaitForRestarts(1, 5s));
  stream_.Raise(EC_DISPLAY_CHANGED);
  // The thread is held in the callback past the 5000 ms limit.
  EXPECT_FALSE(stream_.bCleanup());
  CTlxPcCmnErrInfo info;
  stream_.vGetLastErrorInfo(info);
  EXPECT_EQ(info.nGetClassId(), kTlxPcStmClassFile);
  EXPECT_EQ(info.nGetLine(), 186);
  EXPECT_EQ(info.nGetErrId(), 1);
  ReleaseRestarts();
  // No call after the detach, and the thread ends on its own.
  EXPECT_FALSE(WaitForRestarts(2, 1500ms));
  EXPECT_EQ(Restarts(), std::vector<int>{2});
  EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
}

TEST_F(FileStreamTest, DeletingAPlayingObjectEndsItsThread) {
  const size_t threadsBefore = SteadyThreadCount();
  auto* other = new TestFileStream();
  ASSERT_TRUE(other->bInitialize(nullptr, nullptr, nullptr, nullptr, nullptr));
  other->bSetMovieFile(CString(Fixture("av.mp4").c_str()));
  int autoAvailable = 0, avcAvailable = 0;
  ASSERT_TRUE(other->bRunMovie(1, 0, 1, autoAvailable, avcAvailable, 0, 0, 0, 0, 0, 0));
  EXPECT_GT(ThreadCount(), threadsBefore);
  delete other;
  EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
}

}  // namespace
}  // namespace tlx::engine::test
