// How a pin fills a sample's buffer: the frame's payload from the start, then
// zeros to the buffer's end, so that nothing of an earlier frame reaches the
// filters downstream. A video buffer holds 512 KiB and a frame a few KiB, so
// clearing the whole buffer for every frame costs far more than the copy;
// the writer keeps, for each buffer it has filled, how far an earlier frame
// may have written, and clears only that.
//
// The buffers are the pin allocator's: filters downstream change a sample in
// place only within the data it carries (the decryptor does), so what a
// buffer holds past the last payload written into it is zero.
#pragma once

#include <cstddef>
#include <vector>

#include "win32/types.h"

class TlxSampleWriter {
 public:
  // Forgets every buffer, so that the next fill of each clears it whole: the
  // allocator may have handed out new memory (a new run commits it afresh).
  void Forget();

  // Makes the `capacity` bytes at `buffer` the `length` bytes at `payload`
  // followed by zeros. Needs length <= capacity; `payload` may be null when
  // `length` is 0.
  void Fill(BYTE* buffer, size_t capacity, const BYTE* payload, size_t length);

 private:
  struct Written {
    const BYTE* buffer;
    size_t capacity;
    size_t end;  // bytes from `buffer` on that may be other than zero
  };
  // An allocator has a handful of buffers; past this many the table starts
  // afresh rather than grow.
  static constexpr size_t kMostBuffers = 64;

  std::vector<Written> m_written;
};
