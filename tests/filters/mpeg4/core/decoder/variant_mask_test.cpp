// The variants a decoder instance chooses under each TLX_CPU_FEATURES mask.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/cpu_features.h"

namespace tlx::mpeg4 {
namespace {

// Runs the variant reporter with TLX_CPU_FEATURES set to `mask` (or unset)
// and returns what it printed.
std::string VariantsUnder(const char* mask) {
  std::string command = mask != nullptr ? std::string("TLX_CPU_FEATURES=") + mask + " " : "env -u TLX_CPU_FEATURES ";
  command += MPEG4_VARIANT_REPORTER;
  command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[256];
  while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  if (pipe != nullptr) pclose(pipe);
  return output;
}

TEST(CpuProbe, MaskSelectsTheVariants) {
  const uint32_t native = win32::ProbeCpuFeatures();
  const std::string avx2 = (native & win32::kCpuFeatureAvx2) != 0 ? " avx2" : "";
  const std::string nativeChoice = (native & win32::kCpuFeatureSse2) != 0         ? "simd sse2 filter" + avx2 + "\n"
                                   : (native & win32::kCpuFeatureIntegerSse) != 0 ? "simd isse" + avx2 + "\n"
                                                                        : "plain mmx\n";
  EXPECT_EQ(VariantsUnder("0"), "plain mmx\n");
  EXPECT_EQ(VariantsUnder("0x20"), "plain mmx\n");
  if ((native & win32::kCpuFeatureIntegerSse) != 0) {
    EXPECT_EQ(VariantsUnder("0x220"), "simd isse\n");
  }
  if ((native & win32::kCpuFeatureSse2) != 0) {
    EXPECT_EQ(VariantsUnder("0x2220"), "simd sse2 filter\n");
  }
  // AVX2 adds its kernels to the vector variant only.
  if ((native & (win32::kCpuFeatureSse2 | win32::kCpuFeatureAvx2)) == (win32::kCpuFeatureSse2 | win32::kCpuFeatureAvx2)) {
    EXPECT_EQ(VariantsUnder("0x12220"), "simd sse2 filter avx2\n");
    EXPECT_EQ(VariantsUnder("0x10020"), "plain mmx\n");
  }
  EXPECT_EQ(VariantsUnder(nullptr), nativeChoice);
  // A value that does not parse is ignored, with one warning line.
  const std::string malformed = VariantsUnder("sse2");
  EXPECT_NE(malformed.find("warning"), std::string::npos);
  EXPECT_EQ(malformed.substr(malformed.find('\n') + 1), nativeChoice);
}

}  // namespace
}  // namespace tlx::mpeg4
