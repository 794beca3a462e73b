/*
 * Fills sample buffers with a payload and then zeros, keeping for each buffer, matched by address
 * and capacity, where the last payload ended, so that each fill zeros only that stretch.
 */
#include "sample_writer.h"

#include <algorithm>
#include <cstring>

void TlxSampleWriter::Forget() { m_written.clear(); }

void TlxSampleWriter::Fill(BYTE* buffer, size_t capacity, const BYTE* payload, size_t length) {
  auto known = std::find_if(m_written.begin(), m_written.end(),
                            [&](const Written& w) { return w.buffer == buffer && w.capacity == capacity; });
  if (known == m_written.end()) {
    if (m_written.size() >= kMostBuffers) m_written.clear();
    // A buffer not seen before counts as written up to its capacity, so its first fill zeros it
    // whole.
    m_written.push_back({buffer, capacity, capacity});
    known = m_written.end() - 1;
  }
  if (length != 0) std::memcpy(buffer, payload, length);
  if (known->end > length) std::memset(buffer + length, 0, known->end - length);
  known->end = length;
}
