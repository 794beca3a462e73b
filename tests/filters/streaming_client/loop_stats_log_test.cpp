// The locked scheduler's loop thread, the reception statistics over the RTP
// layer's real counters, and the debug logs' marker.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "filters/streaming_client/debug_log.h"
#include "filters/streaming_client/locked_task_scheduler.h"
#include "filters/streaming_client/streaming_qos.h"
#include "filters/streaming_client/tlx_stream_source_control.h"
#include "rtsp/reception_stats.h"
#include "support/named_pipe.h"
#include "win32/sockets.h"

namespace {

using Clock = std::chrono::steady_clock;

// Counts loop-ended events apart from every other event code and keeps the time of the latest one.
// endedAt is written before the atomic increment, so a test that has seen loopEnded become nonzero
// also sees that time.
struct EventLog {
  std::atomic<int> loopEnded{0};
  std::atomic<int> others{0};
  Clock::time_point endedAt{};
  // The callback holds `this`, so the EventLog must outlive every scheduler it is given to.
  LockedTaskScheduler::EventCallback Callback() {
    return [this](long code, LONG_PTR, LONG_PTR) {
      if (code == EC_TLX_LOOP_ENDED) {
        endedAt = Clock::now();
        ++loopEnded;
      } else {
        ++others;
      }
    };
  }
};

// Four threads each schedule 50 tasks that are kept and 50 that are cancelled at once, all while
// the loop thread runs. Exactly 4 × 50 = 200 runs must follow, and no more.
TEST(LockedScheduler, OtherThreadsScheduleAndCancelWhileTheLoopRuns) {
  EventLog log;
  std::atomic<int> ran{0};
  LockedTaskScheduler scheduler;
  scheduler.setEventCallback(log.Callback());
  ASSERT_TRUE(scheduler.StartThread());
  // A lambda with no captures converts to a plain function pointer, and the counter travels as the
  // task's void* argument.
  auto count = [](void* counter) { ++*static_cast<std::atomic<int>*>(counter); };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        // Only the cancelled token is used. The kept task is left to run.
        TaskToken kept = scheduler.scheduleDelayedTask(1000, count, &ran);
        TaskToken cancelled = scheduler.scheduleDelayedTask(200000, count, &ran);
        // The cancel comes from a thread other than the loop, right after the schedule, so both
        // race the loop's own work.
        scheduler.unscheduleDelayedTask(cancelled);
        (void)kept;
      }
    });
  }
  // Joining first means every schedule and cancel has been made before the counting starts.
  for (auto& t : threads) t.join();
  // A deadline makes a failing run end with a wrong count rather than hang.
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (ran < 200 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(ran.load(), 200);
  // A second pause gives any cancelled task that stayed scheduled time to run and push the count
  // past 200.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(ran.load(), 200) << "no cancelled task ran";
  scheduler.StopThread();
  // A stop asked for by the owner is not reported as the loop ending.
  EXPECT_EQ(log.loopEnded.load(), 0);
}

// A loop thread that reads one end of a socket pair.
class LoopOnSocket : public ::testing::Test {
 protected:
  // One end of a connected socket pair is watched by the loop. The other stands in for the peer,
  // and a test may close it.
  void SetUp() override {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    ours.reset(sockets[0]);
    theirs.reset(sockets[1]);
    scheduler.setEventCallback(log.Callback());
    // The read handler only counts its calls in `handled`, so a test can tell whether it was
    // reached.
    scheduler.turnOnBackgroundReadHandling(
        ours.get(), [](void* counter, int) { ++*static_cast<std::atomic<int>*>(counter); }, &handled);
    // The thread starts only after the callback and the read handling are in place, so the loop
    // sees both from its first step.
    ASSERT_TRUE(scheduler.StartThread());
  }

  // Declared before the scheduler, so they outlive its loop thread.
  tlx::win32::Descriptor ours, theirs;
  EventLog log;
  std::atomic<int> handled{0};
  LockedTaskScheduler scheduler;
};

// After 100 ms the loop is blocked waiting on a socket that stays quiet. The stop must break that
// wait within the bound and raise no loop-ended event.
TEST_F(LoopOnSocket, AStopWhileTheLoopWaitsReturnsWithinHalfASecondQuietly) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto begin = Clock::now();
  scheduler.StopThread();
  EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(600));
  EXPECT_EQ(log.loopEnded.load(), 0);
}

// Closing the peer end makes our end readable with no data. The loop must then raise exactly one
// loop-ended event without calling the read handler.
TEST_F(LoopOnSocket, APeerThatClosesEndsTheLoopWithinOneStep) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto closed = Clock::now();
  theirs.reset();
  const auto until = closed + std::chrono::seconds(2);
  while (log.loopEnded == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(log.loopEnded.load(), 1);
  // The time is measured from the close to the moment the callback saw the event, not to when this
  // thread noticed it.
  EXPECT_LT(log.endedAt - closed, std::chrono::milliseconds(500));
  EXPECT_EQ(handled.load(), 0) << "the handler is not called for a closed peer";
  scheduler.StopThread();
  // The later StopThread adds no second loop-ended event.
  EXPECT_EQ(log.loopEnded.load(), 1);
}

// The baseline is taken from the empty database at time 10.0, so the first Measure covers 2
// seconds of counters.
TEST(Statistics, RatesAndLossesFromTheReceptionCounters) {
  RTPReceptionStatsDB db;
  TlxQosMonitor monitor;
  monitor.lastTime = 10.0;
  monitor.last = ReadReceptionCounters(db);
  // 100 packets of 1000 bytes, sequence numbers 0..109 with 10 missing.
  for (uint16_t seq = 0; seq < 110; ++seq) {
    // Skipping every seq with seq % 11 == 5 (5, 16, …, 104) leaves 100 of the 110 numbers. That
    // makes 10 lost and 110 expected.
    if (seq % 11 != 5) db.noteIncomingPacket(0x1234, seq, 1000);
  }
  monitor.Measure(ReadReceptionCounters(db), 12.0);
  // 100 × 1000 bytes is 100 kB, times 8 is 800 kbit, and over 2 s that is 400 kbit/s.
  EXPECT_DOUBLE_EQ(monitor.rate, 100 * 1000 / 1000.0 * 8 / 2.0);  // 400 kbit/s
  EXPECT_NEAR(monitor.loss, 10.0 / 110, 1e-9);
  // Nothing new, no time passed: rate 0 and loss 0.
  monitor.Measure(ReadReceptionCounters(db), 12.0);
  EXPECT_EQ(monitor.rate, 0);
  EXPECT_EQ(monitor.loss, 0) << "nothing was expected";
  // A later, slower second.
  for (uint16_t seq = 110; seq < 120; ++seq) db.noteIncomingPacket(0x1234, seq, 500);
  // 10 × 500 bytes in 1 s gives 5 kB × 8, which is 40 kbit/s.
  monitor.Measure(ReadReceptionCounters(db), 13.0);
  EXPECT_DOUBLE_EQ(monitor.rate, 10 * 500 / 1000.0 * 8);
  // The minima come from the zero measurement at 12.0, the maxima from the first one.
  EXPECT_EQ(monitor.rateMin, 0);
  EXPECT_DOUBLE_EQ(monitor.rateMax, 400);
  EXPECT_EQ(monitor.lossMin, 0);
  EXPECT_NEAR(monitor.lossMax, 10.0 / 110, 1e-9);
}

// The SDP lists video first (trackID=2) and audio second (trackID=1). The report must still put
// audio in the first argument.
TEST(Statistics, AudioGoesToTheFirstParameterAndVideoToTheSecond) {
  std::unique_ptr<BasicTaskScheduler> scheduler(BasicTaskScheduler::createNew());
  std::unique_ptr<BasicUsageEnvironment> env(BasicUsageEnvironment::createNew(*scheduler));
  const char* sdp =
      "v=0\r\ns=x\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96 MP4V-ES/90000\r\na=control:trackID=2\r\n"
      "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 mpeg4-generic/24000/2\r\na=control:trackID=1\r\n";
  std::unique_ptr<MediaSession> session(MediaSession::createNew(*env, sdp));
  ASSERT_TRUE(session);
  // Each subsession is initiated so that it has an RTP source whose reception database can be fed.
  for (const auto& s : session->subsessions()) ASSERT_TRUE(s->initiate());
  TlxStreamingClientQOS qos(*session, *scheduler);
  std::vector<std::pair<double, double>> reports;
  qos.Start(100, [&](double audio, double video) { reports.emplace_back(audio, video); });
  // Subsessions follow the SDP order, so index 0 is video and index 1 is audio.
  MediaSubsession& video = *session->subsessions()[0];
  MediaSubsession& audio = *session->subsessions()[1];
  // Video gets 50 × 2000 bytes and audio 50 × 200 bytes, which is ten times as much video.
  for (uint16_t seq = 0; seq < 50; ++seq) {
    video.rtpSource()->receptionStatsDB().noteIncomingPacket(1, seq, 2000);
    audio.rtpSource()->receptionStatsDB().noteIncomingPacket(2, seq, 200);
  }
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (reports.empty() && Clock::now() < until) scheduler->SingleStep(50000);
  // Stopping before the checks keeps further reports from growing the vector while it is read.
  qos.Stop();
  ASSERT_FALSE(reports.empty());
  EXPECT_NEAR(reports[0].second / reports[0].first, 10.0, 0.01) << "video carried ten times the audio";
  EXPECT_GT(reports[0].first, 0);
}

class DebugLogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id and the test name, so parallel runs and tests never
    // share a folder. TearDown removes it.
    folder = std::filesystem::temp_directory_path() /
             ("tlx-stream-logs-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Writes `text` as the whole content of the marker file in the folder. The name stays fixed and
  // only the content varies.
  void Marker(const std::string& text) { std::ofstream(folder / "580317264") << text; }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path folder;
};

// A marker whose content matches opens both logs. Each log starts with its header line, then holds
// what was written to it: Sink goes to ts.log and Debug to the other file.
TEST_F(DebugLogs, TheMarkerOpensBothLogsWithTheirFirstLines) {
  Marker("580317264");
  StreamDebugLog log;
  ASSERT_TRUE(log.Open(folder));
  log.Sink("%u\t%u\tV\n", 1u, 2u);
  log.Debug("Drop frame %c\n", 'V');
  // Closing before reading makes the written lines reach the files.
  log.Close();
  EXPECT_EQ(Read(folder / "ts.log"), "clock\tts\tsize\tbuffuredFrames\n1\t2\tV\n");
  EXPECT_EQ(Read(folder / "TlxStreamingClientDbg.log"),
            "Type\tCounter\tSysClock\tStreamTime\tTimeStamp\tFramesInBuffer\tFrameSize\tDropped\nDrop frame V\n");
}

TEST_F(DebugLogs, AnyOtherMarkerOrNoneOpensNothing) {
  // The cases are a content one digit off, a content one digit short, and no marker file at all.
  for (const char* marker : std::initializer_list<const char*>{"580317265", "58031726", nullptr}) {
    // This removes the marker left by the previous round. On the first round there is none, and
    // std::filesystem::remove just returns false.
    std::filesystem::remove(folder / "580317264");
    if (marker != nullptr) Marker(marker);
    StreamDebugLog log;
    EXPECT_FALSE(log.Open(folder));
    // Writing to a log that failed to open must create no file.
    log.Sink("x\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "ts.log"));
    EXPECT_FALSE(std::filesystem::exists(folder / "TlxStreamingClientDbg.log"));
  }
}

// Anyone may leave names in the shared temporary folder: a named pipe as the
// marker or as a log must neither stop the player nor be written to.
TEST_F(DebugLogs, NamedPipesAreNotWaitedOn) {
  StreamDebugLog log;
  bool opened = true;
  {
    // With the marker as a pipe, Open must come back by itself and refuse.
    tlx::test::NamedPipe marker(folder / "580317264");
    EXPECT_TRUE(marker.ReturnsAlone([&] { opened = log.Open(folder); }));
    EXPECT_FALSE(opened);
  }
  Marker("580317264");
  // With a valid marker but a pipe in place of ts.log, Open must still come back and refuse. It
  // must also leave the other log uncreated.
  tlx::test::NamedPipe sink(folder / "ts.log");
  opened = true;
  EXPECT_TRUE(sink.ReturnsAlone([&] { opened = log.Open(folder); }));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(std::filesystem::exists(folder / "TlxStreamingClientDbg.log"));
}

}  // namespace
