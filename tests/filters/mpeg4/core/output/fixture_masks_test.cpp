// Every fixture stream and one writer stream per inter tool family (GMC,
// quarter-sample and field B-VOPs, partitioned reversible texture, video
// packets) decoded under four processor masks (unset, the probe word without
// SSE2, without SSE2 and integer SSE, and 0), each in its own
// process since the mask is read once per process: the decoded planes,
// quantiser maps and vectors are identical, and every converted output equals
// the plain reference pipeline for that mask.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "win32/cpu_features.h"
#include "filters/mpeg4/support/bit_writer.h"
#include "filters/mpeg4/support/core_harness.h"
#include "filters/mpeg4/support/random_vops.h"

namespace tlx::mpeg4 {
namespace {

std::string Report(const std::string& environment, const std::vector<std::string>& files) {
  std::string command = environment + " " + MPEG4_OUTPUT_REPORTER;
  for (const std::string& file : files) command += " " + file;
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
  if (pipe != nullptr) {
    EXPECT_EQ(pclose(pipe), 0) << environment;
  }
  return output;
}

// A 64x48 stream of a DC-only I-VOP, a P-VOP and two B-VOPs without
// residual, all under `vol`; with a marker length the B-VOPs are in video
// packets.
std::vector<uint8_t> BidirectionalStream(std::mt19937& random, test::VolFields vol, uint32_t markerLength) {
  vol.width = 64;
  vol.height = 48;
  vol.volControlParameters = 1;
  vol.lowDelay = 0;
  test::BitWriter w;
  test::WriteVol(w, vol);
  test::WriteDcOnlyIntraVop(w, vol, 0, random);
  test::WritePredictionOnlyVop(w, vol, 3, random);
  test::WritePredictionOnlyBVop(w, vol, 1, random, markerLength);
  test::WritePredictionOnlyBVop(w, vol, 2, random, markerLength);
  return w.bytes();
}

// Writes the writer streams into `folder` and returns their paths.
std::vector<std::string> WriteWriterStreams(const std::filesystem::path& folder) {
  std::mt19937 random(44);
  test::VolFields quarterSample, field, packets;
  quarterSample.resyncMarkerDisable = field.resyncMarkerDisable = 1;
  quarterSample.quarterSample = 1;
  field.interlaced = 1;
  const std::pair<const char*, std::vector<uint8_t>> streams[] = {
      {"writer-gmc.m4v", test::SpriteStream(random, 3, 2, 1, 64, 48, 3, true)},
      {"writer-quarter-b.m4v", BidirectionalStream(random, quarterSample, 0)},
      {"writer-field-b.m4v", BidirectionalStream(random, field, 0)},
      {"writer-partitioned-rvlc.m4v", test::PartitionedReversibleStream(random, 3)},
      {"writer-packets-b.m4v", BidirectionalStream(random, packets, 18)},
  };
  std::vector<std::string> files;
  for (const auto& [name, bytes] : streams) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    files.push_back(path.string());
  }
  return files;
}

// A folder of this process under the temporary directory, removed with
// whatever it holds however the test ends.
struct TemporaryFolder {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("mpeg4-fixture-masks-" + std::to_string(getpid()));
  TemporaryFolder() { std::filesystem::create_directories(path); }
  ~TemporaryFolder() { std::filesystem::remove_all(path); }
};

TEST(FixtureMasks, SameDecodeAndPlainEqualOutputUnderEveryMask) {
  const TemporaryFolder folder;
  std::vector<std::string> files = WriteWriterStreams(folder.path);
  for (const auto& entry : std::filesystem::directory_iterator(test::FixturePath(""))) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".m4v" || extension == ".h263") files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
#if defined(__SANITIZE_THREAD__)
  // The thread sanitizer slows these single-threaded decodes past the test
  // time-out: there every fourth stream goes through.
  std::vector<std::string> sampled;
  for (size_t i = 0; i < files.size(); i += 4) sampled.push_back(files[i]);
  files.swap(sampled);
#endif
  ASSERT_GT(files.size(), 5u);
  const uint32_t native = win32::ProbeCpuFeatures();
  char withoutSse2[32], withoutBoth[32];
  std::snprintf(withoutSse2, sizeof(withoutSse2), "0x%x", native & ~win32::kCpuFeatureSse2);
  std::snprintf(withoutBoth, sizeof(withoutBoth), "0x%x", native & ~(win32::kCpuFeatureSse2 | win32::kCpuFeatureIntegerSse));
  const std::string reference = Report("env -u TLX_CPU_FEATURES", files);
  std::istringstream lines(reference);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.find(" 0 mismatches"), std::string::npos) << "unset: " << line;
    if (line.rfind("writer-", 0) == 0) {
      EXPECT_EQ(line.find(" 0 pictures"), std::string::npos) << line;
    }
  }
  for (const std::string& mask : {std::string(withoutSse2), std::string(withoutBoth), std::string("0")}) {
    EXPECT_EQ(Report("TLX_CPU_FEATURES=" + mask, files), reference) << "mask " << mask;
  }
}

}  // namespace
}  // namespace tlx::mpeg4
