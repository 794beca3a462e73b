#include "dsound/internal/paced_output.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tlx::dsound {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kPeriodsPerSecond = 50;

// When the period that begins `frames` frames after the start is due; exact
// for any rate, so the pace does not drift however long it plays.
Clock::time_point DueTime(Clock::time_point start, uint64_t frames, DWORD rate) {
  return start + std::chrono::seconds(frames / rate) +
         std::chrono::nanoseconds((frames % rate) * 1000000000ull / rate);
}

class PacedOutput final : public Output {
 public:
  PacedOutput(const WAVEFORMATEX& format, Stream* stream)
      : stream_(stream),
        rate_(format.nSamplesPerSec),
        periodFrames_(std::max<DWORD>(1, format.nSamplesPerSec / kPeriodsPerSecond)),
        period_(periodFrames_ * format.nBlockAlign) {
    thread_ = std::thread([this] { Run(); });
  }
  ~PacedOutput() override { Close(); }

  // Waits for a pull under way to return.
  void Close() override {
    {
      std::lock_guard hold(lock_);
      closed_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // Starts counting the periods afresh, as a device that starts playing.
  void Play() override {
    {
      std::lock_guard hold(lock_);
      playing_ = true;
      ++starts_;
    }
    changed_.notify_all();
  }
  void Pause() override {
    {
      std::lock_guard hold(lock_);
      playing_ = false;
    }
    changed_.notify_all();
  }
  bool Paced() const override { return true; }

 private:
  void Run() {
    std::vector<BYTE> bytes(period_);
    std::unique_lock lock(lock_);
    for (;;) {
      changed_.wait(lock, [&] { return closed_ || playing_; });
      if (closed_) return;
      const uint64_t start = starts_;
      const Clock::time_point origin = Clock::now();
      // A period pulled late (a busy machine) is followed at once by those
      // that fell due meanwhile, as a device's cursor does not wait.
      for (uint64_t frames = 0;; frames += periodFrames_) {
        const bool stopped = changed_.wait_until(lock, DueTime(origin, frames, rate_),
                                                 [&] { return closed_ || !playing_ || starts_ != start; });
        if (stopped) break;
        lock.unlock();
        stream_->Pull(bytes.data(), period_);
        lock.lock();
      }
    }
  }

  Stream* const stream_;
  const DWORD rate_;
  const DWORD periodFrames_;
  const DWORD period_;  // bytes

  std::mutex lock_;  // guards what follows
  std::condition_variable changed_;
  bool closed_ = false;
  bool playing_ = false;
  uint64_t starts_ = 0;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<Output> OpenPacedOutput(const WAVEFORMATEX& format, Stream* stream) {
  return std::make_unique<PacedOutput>(format, stream);
}

}  // namespace tlx::dsound
