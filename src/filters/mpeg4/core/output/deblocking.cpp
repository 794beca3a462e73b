/*
 * Holds the portable deblocking code. DeblockEdge filters eight lines across one block edge.
 * DeblockPlane copies a plane and then runs DeblockEdge first on every interior horizontal edge
 * and then on every vertical edge of the destination, so vertical edges see the horizontally
 * filtered samples. The two strategies apply a copy or a plane kernel to all three planes of a
 * picture.
 */
#include "filters/mpeg4/core/output/deblocking.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "filters/mpeg4/core/picture.h"

namespace tlx::mpeg4 {

void DeblockEdge(uint8_t* line, ptrdiff_t across, ptrdiff_t along, int qp, int thr1, int thr2) {
  for (int i = 0; i < 8; ++i) {
    uint8_t* p = line + i * along;
    int s[10];
    // All ten samples are read before any write, so each output depends only on the line's input.
    for (int k = 0; k < 10; ++k) s[k] = p[k * across];
    int eqCount = 0;
    for (int k = 0; k < 9; ++k) eqCount += std::abs(s[k] - s[k + 1]) <= thr1 ? 1 : 0;
    int out[10];
    std::copy(s, s + 10, out);
    if (eqCount >= thr2) {
      const int high = *std::max_element(s + 1, s + 9);
      const int low = *std::min_element(s + 1, s + 9);
      // Skipping here leaves the line's samples unchanged.
      if (high - low >= 2 * qp) continue;
      // With s0 100, s1 103 and qp 4, the step of 3 is under qp, so e0 is 100; with qp 2, e0 is
      // 103.
      const int e0 = std::abs(s[1] - s[0]) < qp ? s[0] : s[1];
      const int e9 = std::abs(s[8] - s[9]) < qp ? s[9] : s[8];
      static constexpr int kWeights[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
      for (int n = 1; n <= 8; ++n) {
        // The weights sum to 16, so the 8 rounds the result: a line of 50s gives (8 + 800) >> 4 =
        // 50.
        int sum = 8;
        for (int t = -4; t <= 4; ++t) {
          const int m = n + t;
          sum += kWeights[t + 4] * (m < 1 ? e0 : m > 8 ? e9 : s[m]);
        }
        out[n] = sum >> 4;
      }
    } else {
      const int a0 = 2 * (s[3] - s[6]) - 5 * (s[4] - s[5]);
      const int a1 = 2 * (s[1] - s[4]) - 5 * (s[2] - s[3]);
      const int a2 = 2 * (s[5] - s[8]) - 5 * (s[6] - s[7]);
      const int step = s[4] - s[5];
      // A zero a0 or a zero step fails the opposite-sign test, so that line is left unchanged.
      if (std::abs(a0) / 8 >= qp || !((a0 > 0 && step < 0) || (a0 < 0 && step > 0))) continue;
      const int smallest = std::min({std::abs(a0), std::abs(a1), std::abs(a2)});
      // For s1..s8 = 60,60,60,60,40,40,40,40: a0 = 40 - 100 = -60, step 20, a1 = a2 = 0, m = (300
      // + 32) / 64 = 5, d = 5, so s4 becomes 55 and s5 45 when qp is at least 8.
      const int m = (5 * (std::abs(a0) - smallest) + 32) / 64;
      const int d = std::min(m, std::abs(step) / 2);
      out[4] = step > 0 ? s[4] - d : s[4] + d;
      out[5] = step > 0 ? s[5] + d : s[5] - d;
    }
    for (int k = 1; k <= 8; ++k) p[k * across] = uint8_t(std::clamp(out[k], 0, 255));
  }
}

void DeblockPlane(uint8_t* destination, ptrdiff_t destinationStride, const uint8_t* source,
                  ptrdiff_t sourceStride, int width, int height, const uint8_t* quantiserMap, int mapColumns,
                  int macroblockSize, int thr1, int thr2) {
  for (int row = 0; row < height; ++row) {
    std::memcpy(destination + row * destinationStride, source + row * sourceStride, size_t(width));
  }
  // Row y/size and column x/size of the map; for chroma, size 8 makes column x/8 match luma's
  // x/16.
  const auto qp = [&](int x, int y) { return quantiserMap[(y / macroblockSize) * mapColumns + x / macroblockSize]; };
  // Horizontal edges: the lines run down the columns. Row y - 5 is already
  // filtered by the edge above, rows y - 4 .. y + 4 still hold the source.
  for (int y = 8; y < height; y += 8) {
    // Only whole eight-sample stretches are filtered, so columns past the last multiple of 8 keep
    // the copy.
    for (int x = 0; x + 8 <= width; x += 8) {
      // Starting at row y - 5 puts samples 0-9 on rows y - 5 .. y + 4, with the edge between rows
      // y - 1 and y.
      DeblockEdge(destination + (y - 5) * destinationStride + x, destinationStride, 1, qp(x, y), thr1, thr2);
    }
  }
  // Vertical edges, band by band, left to right.
  for (int y = 0; y + 8 <= height; y += 8) {
    for (int x = 8; x < width; x += 8) {
      // Columns x - 5 .. x + 4 are taken from the destination, which already holds the horizontal
      // results.
      DeblockEdge(destination + y * destinationStride + x - 5, 1, destinationStride, qp(x, y), thr1, thr2);
    }
  }
}

void PictureCopyStrategy::Process(Picture& destination, const Picture& source) {
  for (int row = 0; row < source.height; ++row) {
    std::memcpy(destination.yOrigin + row * destination.lumaStride, source.yOrigin + row * source.lumaStride,
                size_t(source.width));
  }
  for (int row = 0; row < source.chromaHeight; ++row) {
    std::memcpy(destination.uOrigin + row * destination.chromaStride, source.uOrigin + row * source.chromaStride,
                size_t(source.chromaWidth));
    std::memcpy(destination.vOrigin + row * destination.chromaStride, source.vOrigin + row * source.chromaStride,
                size_t(source.chromaWidth));
  }
}

void DeblockingStrategy::Process(Picture& destination, const Picture& source) {
  // The map is as wide as the luma plane in 16-sample macroblocks, and the chroma planes reuse it
  // with 8-sample macroblocks.
  const int mapColumns = source.width / 16;
  kernel_(destination.yOrigin, destination.lumaStride, source.yOrigin, source.lumaStride, source.width,
               source.height, source.quantiserMap, mapColumns, 16, kDeblockThreshold1, kDeblockThreshold2);
  kernel_(destination.uOrigin, destination.chromaStride, source.uOrigin, source.chromaStride,
               source.chromaWidth, source.chromaHeight, source.quantiserMap, mapColumns, 8, kDeblockThreshold1,
               kDeblockThreshold2);
  kernel_(destination.vOrigin, destination.chromaStride, source.vOrigin, source.chromaStride,
               source.chromaWidth, source.chromaHeight, source.quantiserMap, mapColumns, 8, kDeblockThreshold1,
               kDeblockThreshold2);
}

}  // namespace tlx::mpeg4
