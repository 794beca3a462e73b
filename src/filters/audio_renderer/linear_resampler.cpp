/*
 * Implements the two PCM converters. CLinearResampler keeps one output frame that Push fills with
 * weighted means of adjacent input samples and hands to its sink when full; the fill level and the
 * last input samples carry over between pushes. CSampleDecimator fills caller buffers from frames
 * pulled from its source, keeping the read offset of a partly used input frame between calls. Both
 * must be configured before use. Samples move through memcpy, so buffers need no 16-bit alignment.
 */
#include "linear_resampler.h"

#include <cstring>
#include <limits>

#include "win32/muldiv.h"

namespace {

int16_t SampleAt(const BYTE* bytes, UINT index) {
  int16_t sample;
  std::memcpy(&sample, bytes + 2 * index, 2);
  return sample;
}

void PutSample(BYTE* bytes, UINT index, int16_t sample) { std::memcpy(bytes + 2 * index, &sample, 2); }

}  // namespace

int CLinearResampler::Configure(UINT channels, UINT inputRate, UINT outputRate, UINT frameBytes,
                                UINT avgBytesPerSec) {
  if ((channels != 1 && channels != 2) || inputRate == 0 || outputRate == 0 || outputRate < inputRate ||
      frameBytes < 2 * channels || avgBytesPerSec == 0) {
    return 2;
  }
  m_channels = channels;
  m_inputRate = inputRate;
  m_outputRate = outputRate;
  m_frame_size = frameBytes;
  m_frameSamples = frameBytes / 2;
  m_avgBytesPerSec = avgBytesPerSec;
  m_frame.assign(frameBytes, 0);
  m_fill = 0;
  ResetRatio();
  return 0;
}

int CLinearResampler::SetOutputRate(UINT rate) {
  if (rate == m_outputRate) return 0;
  if (rate == 0 || rate < m_inputRate) return 2;
  m_outputRate = rate;
  ResetRatio();
  return 0;
}

// Reduces the rates by their greatest common divisor (Euclid). For 48000 to 50880 the divisor is
// 960, so I = 50, D = 53 and the step is 3. The weights restart with all of D on the current
// sample, and the output byte rate (input byte rate times output/input) serves the carried-time
// correction in Push.
void CLinearResampler::ResetRatio() {
  UINT a = m_inputRate;
  UINT b = m_outputRate;
  while (b != 0) {
    const UINT r = a % b;
    a = b;
    b = r;
  }
  m_interp = m_inputRate / a;
  m_decim = m_outputRate / a;
  m_w0 = 0;
  m_w1 = static_cast<int>(m_decim);
  m_outputByteRate = MulDiv(static_cast<int>(m_avgBytesPerSec), static_cast<int>(m_outputRate),
                            static_cast<int>(m_inputRate));
}

int CLinearResampler::Push(const BYTE* data, UINT size, REFERENCE_TIME startTime, const void* record) {
  if (m_sink == nullptr || m_frame.empty()) return 1;
  if (data == nullptr || size != m_frame_size || (m_channels == 2 && (size & 2) != 0)) return 2;
  // Bytes of an unfinished frame from earlier pushes play before this input, so the frame time
  // moves back by how long they last: 1000 carried bytes at 200000 bytes per second move it back
  // by 50000 units.
  const UINT pending = m_fill * 2;
  REFERENCE_TIME frameTime = startTime;
  if (m_outputByteRate > 0) {
    // A start closer to the earliest time than the carried bytes last stays
    // at the earliest time.
    const REFERENCE_TIME carried = static_cast<REFERENCE_TIME>(pending) * 10000000 / m_outputByteRate;
    if (__builtin_sub_overflow(startTime, carried, &frameTime)) frameTime = std::numeric_limits<REFERENCE_TIME>::min();
  }

  // Equal rates pass bytes through: the head of the input completes the carried frame and its tail
  // becomes the new carried part, so m_fill stays as it was.
  if (m_interp == m_decim) {
    std::memcpy(m_frame.data() + pending, data, m_frame_size - pending);
    m_sink->Deliver(m_frame.data(), m_frame_size, frameTime, record);
    std::memmove(m_frame.data(), data + (m_frame_size - pending), pending);
    return 0;
  }

  const int d = static_cast<int>(m_decim);
  const int step = static_cast<int>(m_decim - m_interp);
  // The weights run up to D, which some rate pairs put far past 65536, so
  // a sample times its weight may not fit 32 bits: the sum is taken in 64.
  const int64_t d64 = d;
  const UINT frames = size / 2 / m_channels;
  UINT index = 0;
  for (UINT c = 0; c < m_channels; ++c) m_current[c] = SampleAt(data, c);
  // w0 + w1 always equals D, so each output is the rounded weighted mean of previous and current
  // input. With D = 53 and step 3 the weights run 0/53, 3/50, ... until w0 passes 53 and wraps to
  // 1/52 without advancing the input: 53 outputs per 50 inputs.
  for (;;) {
    for (UINT c = 0; c < m_channels; ++c) {
      const int64_t value =
          (static_cast<int64_t>(m_previous[c]) * m_w0 + static_cast<int64_t>(m_current[c]) * m_w1 + d64 / 2) / d64;
      PutSample(m_frame.data(), m_fill++, static_cast<int16_t>(value));
    }
    if (m_fill == m_frameSamples) {
      const int result = m_sink->Deliver(m_frame.data(), m_frame_size, frameTime, record);
      if (result != 0) return result;
      m_fill = 0;
    }
    m_w0 += step;
    m_w1 -= step;
    if (m_w0 > d) {
      // One more output sample between the same two inputs.
      m_w0 -= d;
      m_w1 += d;
      continue;
    }
    for (UINT c = 0; c < m_channels; ++c) m_previous[c] = m_current[c];
    if (++index == frames) return 0;
    for (UINT c = 0; c < m_channels; ++c) m_current[c] = SampleAt(data, index * m_channels + c);
  }
}

int CSampleDecimator::Configure(UINT channels, UINT frameBytes) {
  if ((channels != 1 && channels != 2) || frameBytes == 0) return 2;
  m_channels = channels;
  m_frame_size = frameBytes;
  m_input.assign(frameBytes, 0);
  m_remaining = 0;
  return 0;
}

int CSampleDecimator::Pull(BYTE* out, UINT size, UINT inCount, UINT outCount, REFERENCE_TIME* meanTime) {
  if (m_input.empty() || m_source == nullptr) return 1;
  if (out == nullptr || meanTime == nullptr || size != m_frame_size || inCount == 0 || outCount == 0 ||
      inCount < outCount) {
    return 2;
  }
  const UINT frameBytes = 2 * m_channels;
  // Resumes at the unread rest of the last input frame; after Configure or DropCarriedInput, read
  // equals the frame size, so the first step pulls a new frame.
  UINT read = (size - m_remaining) & ~1u;
  // The times may lie anywhere in 64 bits, so their sum is taken in 128.
  __int128 timeSum = 0;
  LONGLONG taken = 0;
  UINT accumulator = 0;
  UINT written = 0;
  while (written + frameBytes <= size) {
    if (read + frameBytes > m_frame_size) {
      REFERENCE_TIME time = 0;
      if (m_source->Pull(m_input.data(), m_frame_size, &time) != S_OK) break;
      read = 0;
      ++taken;
      timeSum += time;
      accumulator = 0;
    }
    // With inCount 3 and outCount 2 the accumulator runs 2, 4 (emit, 1), 3 (emit, 0), 2, ...,
    // keeping two of every three; it restarts at each pulled frame.
    accumulator += outCount;
    if (accumulator >= inCount) {
      for (UINT c = 0; c < m_channels; ++c) {
        const int16_t sample = SampleAt(m_input.data() + read, c);
        PutSample(out + written, c, static_cast<int16_t>(sample >> m_shift));
      }
      written += frameBytes;
      accumulator -= inCount;
    }
    read += frameBytes;
  }
  std::memset(out + written, 0, size - written);
  m_remaining = m_frame_size > read ? m_frame_size - read : 0;
  // Output made only from carried input still counts as no data, since no frame time was taken.
  if (taken == 0) {
    *meanTime = 0;
    return 4;
  }
  *meanTime = static_cast<REFERENCE_TIME>(timeSum / taken);
  return 0;
}
