/*
 * Tests OpenFileStream and OpenOwnedFileStream, which open a path only for plain reading or
 * writing. The local Open helper clears errno, opens through OpenOwnedFileStream and returns both
 * the stream and the errno of a refusal, so each case can check the two together. For reading,
 * regular files and links to them open, while directories, FIFOs, devices and missing paths are
 * refused. For writing, files are truncated or created and devices open, while a FIFO opens only
 * when it already has a reader. Opens that could wait on a FIFO run inside
 * NamedPipe::ReturnsAlone.
 */
#include "win32/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/named_pipe.h"

namespace {

using tlx::test::NamedPipe;
using tlx::test::TempFolder;
using tlx::win32::OpenFileStream;
using tlx::win32::OpenOwnedFileStream;
using Stream = tlx::win32::OwnedFileStream;

// Opens as OpenFileStream does, and the errno of a refusal (0 when opened).
Stream Open(const std::filesystem::path& path, const char* mode, int* error) {
  // errno is cleared first so that a success cannot carry an older errno out. It is read only when
  // the stream is empty, so a failing open must set errno itself.
  errno = 0;
  Stream stream = OpenOwnedFileStream(path.string(), mode);
  *error = stream ? 0 : errno;
  return stream;
}

// Reads the whole file as raw bytes, giving "" for an empty or missing file, so a test can see
// what a stream wrote once it is closed.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(OpenFileStream, ReadsOnlyRegularFilesAndRefusesTheRestAtOnce) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "settings.ini";
  // The file holds eight bytes, which is what the read below must return.
  std::ofstream(file, std::ios::binary) << "[a]\nb=1\n";
  std::filesystem::create_symlink(file, folder.path() / "link.ini");
  NamedPipe pipe(folder.path() / "pipe.ini");
  // error is the errno expected from Open, with 0 for the paths that must open.
  const struct {
    std::filesystem::path path;
    int error;
  } cases[] = {
      {file, 0},
      {folder.path() / "link.ini", 0},
      {folder.path(), EISDIR},
      {pipe.path(), EINVAL},
      {"/dev/zero", EINVAL},
      {folder.path() / "missing.ini", ENOENT},
  };
  for (const char* mode : {"r", "rb"}) {
    for (const auto& c : cases) {
      // -1 is no errno, so a case whose Open never ran cannot pass by chance.
      int error = -1;
      // Starts empty with fclose as its deleter. It can then be assigned inside the lambda, and it
      // closes whatever was opened when the iteration ends.
      Stream stream(nullptr, std::fclose);
      // A plain POSIX read open of a FIFO waits for a writer, so every open runs through
      // ReturnsAlone, which must report true for each path, not only the pipe.
      ASSERT_TRUE(pipe.ReturnsAlone([&] { stream = Open(c.path, mode, &error); })) << c.path;
      EXPECT_EQ(error, c.error) << c.path << " " << mode;
      if (!stream) continue;
      // Zero-filled and larger than the eight bytes read, so text stays NUL-terminated for the
      // comparison.
      char text[16] = {};
      EXPECT_EQ(std::fread(text, 1, sizeof text, stream.get()), 8u);
      EXPECT_EQ(std::string(text), "[a]\nb=1\n");
      // Once open, the stream reads as any other: it is left blocking.
      EXPECT_EQ(fcntl(fileno(stream.get()), F_GETFL) & O_NONBLOCK, 0);
      // The descriptor is close-on-exec, so child processes started later do not inherit it.
      EXPECT_EQ(fcntl(fileno(stream.get()), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
  }
}

TEST(OpenFileStream, WritesFilesDevicesAndPipesThatAreReadButWaitsForNoReader) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "dump.bin";
  std::ofstream(file, std::ios::binary) << "old contents";
  NamedPipe pipe(folder.path() / "dump.pipe");

  int error = -1;
  for (const char* mode : {"w", "wb"}) {
    Stream stream = Open(file, mode, &error);
    ASSERT_TRUE(stream) << mode << ": " << error;
    EXPECT_EQ(Contents(file), "") << "an existing file is emptied";
    EXPECT_EQ(std::fputs("new", stream.get()), 1);
    // Closing through fclose flushes the buffered text, so the file shows "new" only after this
    // reset.
    stream.reset();
    EXPECT_EQ(Contents(file), "new");
  }
  EXPECT_TRUE(Open(folder.path() / "made.bin", "wb", &error)) << error;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "made.bin"));
  EXPECT_TRUE(Open("/dev/null", "wb", &error)) << error;
  EXPECT_FALSE(Open(folder.path(), "wb", &error));
  EXPECT_EQ(error, EISDIR);

  // POSIX gives ENXIO for a non-blocking write-only open of a FIFO that has no reader. The call
  // must return with that error rather than wait.
  ASSERT_TRUE(pipe.ReturnsAlone([&] { Open(pipe.path(), "wb", &error); }));
  EXPECT_EQ(error, ENXIO) << "a pipe no one reads";

  // A pipe with a reader takes the writes.
  const int reader = open(pipe.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    Stream stream = Open(pipe.path(), "wb", &error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(std::fputs("through", stream.get()), 1);
  }
  char text[16] = {};
  EXPECT_EQ(read(reader, text, sizeof text), 7);
  EXPECT_EQ(std::string(text), "through");
  close(reader);
}

TEST(OpenFileStream, RefusesOtherModes) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "kept.txt";
  std::ofstream(file, std::ios::binary) << "kept";
  // Appending, the update modes, an empty mode and an unknown letter are each refused with EINVAL.
  for (const char* mode : {"a", "r+", "w+", "", "x"}) {
    int error = -1;
    EXPECT_FALSE(Open(file, mode, &error)) << mode;
    EXPECT_EQ(error, EINVAL) << mode;
  }
  errno = 0;
  EXPECT_EQ(OpenFileStream(file.string(), nullptr), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // None of the refused modes, w+ included, truncated or changed the file.
  EXPECT_EQ(Contents(file), "kept");
}

}  // namespace
