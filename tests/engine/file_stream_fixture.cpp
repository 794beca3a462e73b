/*
 * Gives the tests a view of the file stream's filter graph and a record of its restart callbacks.
 * Each graph helper takes the graph pointer through pAddRefUnderLock and attaches it to a ComPtr,
 * which releases it when the helper returns. OnRestart runs on the stream's thread. It appends
 * each reason under lock_ and notifies changed_. The Wait functions block on that same condition
 * variable until their count is reached. While HoldRestarts is in effect, OnRestart waits inside
 * the callback until ReleaseRestarts is called.
 */
#include "file_stream_fixture.h"

#include <algorithm>
#include <filesystem>

#include "dshow/guids.h"
#include "graph_inspection.h"

namespace tlx::engine::test {

using com::ComPtr;

std::vector<CLSID> TestFileStream::FilterClasses() {
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  return GraphFilterClasses(graph.Get());
}

std::vector<std::pair<CLSID, CLSID>> TestFileStream::Connections() {
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  return GraphConnections(graph.Get());
}

HRESULT TestFileStream::Raise(long code, LONG_PTR param1) {
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  ComPtr<IMediaEventSink> sink = graph.As<IMediaEventSink>(IID_IMediaEventSink);
  // A graph that offers no IMediaEventSink gives E_FAIL without any event being raised.
  return sink ? sink->Notify(code, param1, 0) : E_FAIL;
}

HRESULT TestFileStream::RendererVolume(long* volume) {
  ComPtr<IGraphBuilder> graph = ComPtr<IGraphBuilder>::Attach(pAddRefUnderLock(m_pGraph));
  ComPtr<IBasicAudio> audio = graph.As<IBasicAudio>(IID_IBasicAudio);
  return audio ? audio->get_Volume(volume) : E_NOINTERFACE;
}

void FileStreamTest::SetUp() {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  // `this` is passed as the callback's user data, so OnRestart can reach restarts_ and lock_.
  // TearDown calls bCleanup before CoUninitialize.
  ASSERT_TRUE(stream_.bInitialize(nullptr, nullptr, &FileStreamTest::OnRestart, nullptr, this));
}

void FileStreamTest::TearDown() {
  EXPECT_TRUE(stream_.bCleanup());
  CoUninitialize();
}

std::string FileStreamTest::Fixture(const char* name) { return std::filesystem::path(MP4_FIXTURE_DIR) / name; }

// After recording, it notifies waiters and then waits on changed_ while hold_ is set. The wait
// releases lock_, so ReleaseRestarts can take the lock and end the wait. This is how a test keeps
// the stream's thread inside the callback.
void FileStreamTest::OnRestart(int reason, void* user) {
  auto* self = static_cast<FileStreamTest*>(user);
  std::unique_lock<std::mutex> hold(self->lock_);
  self->restarts_.push_back(reason);
  self->changed_.notify_all();
  self->changed_.wait(hold, [self] { return !self->hold_; });
}

void FileStreamTest::HoldRestarts() {
  std::lock_guard<std::mutex> hold(lock_);
  hold_ = true;
}

void FileStreamTest::ReleaseRestarts() {
  std::lock_guard<std::mutex> hold(lock_);
  hold_ = false;
  changed_.notify_all();
}

bool FileStreamTest::WaitForRestarts(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, timeout, [&] { return restarts_.size() >= count; });
}

// Only entries equal to 3 are counted, so other restart reasons in restarts_ never satisfy this
// wait.
bool FileStreamTest::WaitForEnds(int count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(lock_);
  return changed_.wait_for(hold, timeout,
                           [&] { return std::count(restarts_.begin(), restarts_.end(), 3) >= count; });
}

std::vector<int> FileStreamTest::Restarts() {
  std::lock_guard<std::mutex> hold(lock_);
  return restarts_;
}

}  // namespace tlx::engine::test
