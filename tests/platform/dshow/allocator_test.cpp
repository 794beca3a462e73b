/*
 * Exercises the memory allocator made through COM with CLSID_MemoryAllocator: which properties it
 * refuses, how it lends and withholds its samples, and how a sample is reset when it comes back.
 * Each test gets a fresh allocator in SetUp, and Set passes count, size and alignment to
 * SetProperties. The allocator needs SetProperties, then Commit, before GetBuffer lends anything.
 * Decommit ends lending, while samples already out stay usable until they are released.
 */
#include "dshow/media_sample.h"

#include <gtest/gtest.h>

#include <thread>

#include "graph_fixture.h"

namespace tlx::dshow::test {
namespace {

class AllocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                               allocator.ReceiveVoid()),
              S_OK);
  }
  HRESULT Set(LONG count, LONG size, LONG align = 1) {
    // The prefix field is zero, and the adjusted properties written to `actual` are never checked.
    ALLOCATOR_PROPERTIES request{count, size, align, 0}, actual{};
    return allocator->SetProperties(&request, &actual);
  }
  ComPtr<IMemAllocator> allocator;
};

TEST_F(AllocatorTest, LendsItsBuffersAndWaitsWhenAllAreOut) {
  ASSERT_EQ(Set(2, 100, 16), S_OK);
  IMediaSample* sample = nullptr;
  // Before Commit, GetBuffer is refused even though the properties are set.
  EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* a = nullptr;
  IMediaSample* b = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&a, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(allocator->GetBuffer(&b, nullptr, nullptr, 0), S_OK);
  EXPECT_GE(a->GetSize(), 100);
  BYTE* p;
  a->GetPointer(&p);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  // Both buffers are out, so a request that may not wait fails at once, and SetProperties after
  // Commit is refused.
  EXPECT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, AM_GBF_NOWAIT), VFW_E_TIMEOUT);
  EXPECT_EQ(Set(4, 100), VFW_E_ALREADY_COMMITTED);

  // A waiting caller gets the first buffer given back.
  std::thread waiter([&] {
    IMediaSample* got = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&got, nullptr, nullptr, 0), S_OK);
    got->Release();
  });
  // The sleep lets the waiter block inside GetBuffer before a is released; had it come later, it
  // would still find the buffer free.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  a->Release();
  waiter.join();

  // Decommitting wakes a waiter with an error (a caller that comes after it
  // gets the same error); buffers still out come back later, and the
  // allocator outlives its last user's reference meanwhile.
  IMediaSample* got = nullptr;
  // b and got now hold both buffers, so the refused thread blocks until Decommit wakes it.
  ASSERT_EQ(allocator->GetBuffer(&got, nullptr, nullptr, 0), S_OK);
  std::thread refused([&] {
    IMediaSample* none = nullptr;
    EXPECT_EQ(allocator->GetBuffer(&none, nullptr, nullptr, 0), VFW_E_NOT_COMMITTED);
    EXPECT_EQ(none, nullptr);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(allocator->Decommit(), S_OK);
  refused.join();
  got->Release();
  // The test's reference is dropped before b goes back, so b's calls and Release come after its
  // last user has let go.
  allocator.Reset();
  b->SetActualDataLength(3);
  b->Release();
}

TEST_F(AllocatorTest, RefusesBadProperties) {
  // 3 and 0 are refused as alignments; for the size, 0x7FFFFFF8 rounded up to 16 is 0x80000000,
  // one past the largest LONG. Since every Set failed, Commit finds no size set.
  EXPECT_EQ(Set(1, 10, 3), VFW_E_BADALIGN);
  EXPECT_EQ(Set(1, 10, 0), VFW_E_BADALIGN);
  EXPECT_EQ(Set(-1, 10), E_INVALIDARG);
  EXPECT_EQ(Set(1, 0x7FFFFFF8, 16), E_INVALIDARG) << "rounding up to the alignment passes the largest size";
  EXPECT_EQ(allocator->Commit(), VFW_E_SIZENOTSET);
}

TEST_F(AllocatorTest, SamplesForgetTheirPropertiesWhenReturned) {
  ASSERT_EQ(Set(1, 8), S_OK);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* sample = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  REFERENCE_TIME start = 5, stop = 9, s, e;
  // With an 8-byte buffer, 9 is too long and -1 is refused the same way.
  EXPECT_EQ(sample->SetActualDataLength(9), VFW_E_BUFFER_OVERFLOW);
  EXPECT_EQ(sample->SetActualDataLength(-1), VFW_E_BUFFER_OVERFLOW);
  sample->SetTime(&start, &stop);
  sample->SetSyncPoint(TRUE);
  sample->SetDiscontinuity(TRUE);
  CMediaType type = SimpleType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
  sample->SetMediaType(&type);
  EXPECT_EQ(sample->GetTime(&s, &e), S_OK);
  sample->Release();
  // With one buffer, the sample lent again is the one just released, so the reads below see its
  // properties reset, with the actual length back at the full 8 bytes.
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(sample->GetTime(&s, &e), VFW_E_SAMPLE_TIME_NOT_SET);
  EXPECT_EQ(sample->IsSyncPoint(), S_FALSE);
  EXPECT_EQ(sample->IsDiscontinuity(), S_FALSE);
  // The non-null start value shows that GetMediaType wrote the null itself.
  AM_MEDIA_TYPE* none = reinterpret_cast<AM_MEDIA_TYPE*>(1);
  EXPECT_EQ(sample->GetMediaType(&none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(sample->GetActualDataLength(), 8);
  // A start without a stop reads back with a stop one unit later.
  sample->SetTime(&start, nullptr);
  EXPECT_EQ(sample->GetTime(&s, &e), VFW_S_NO_STOP_TIME);
  // With start 5 the stop reads back as 6.
  EXPECT_EQ(e, start + 1);
  sample->Release();
  allocator->Decommit();
}

}  // namespace
}  // namespace tlx::dshow::test
