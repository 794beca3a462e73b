/*
 * Opens a debug log only when a marker file in the log folder asks for one, and passes every open,
 * close and write of a log through its own mutex.
 */
#include "win32/debug_log.h"

#include <cstdlib>
#include <cstring>

#include "win32/files.h"

namespace tlx::win32 {
namespace {

constexpr char kMarker[] = "580317264";
constexpr size_t kMarkerDigits = sizeof kMarker - 1;

bool Wanted(const std::filesystem::path& folder) {
  const OwnedFileStream marker = OpenOwnedFileStream(folder / kMarker, "rb");
  char digits[kMarkerDigits] = {};
  // Only the first nine bytes are compared. A shorter file fails the read, and OpenOwnedFileStream
  // refuses anything that is not a regular file.
  return marker && std::fread(digits, 1, sizeof digits, marker.get()) == sizeof digits &&
         std::memcmp(digits, kMarker, kMarkerDigits) == 0;
}

}  // namespace

std::filesystem::path DebugLogFolder() {
  const char* dir = std::getenv("TLX_DEBUG_LOG_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  std::error_code error;
  // On error the error_code overload returns an empty path, so log names then resolve against the
  // current directory.
  return std::filesystem::temp_directory_path(error);
}

bool DebugLog::Open(const std::filesystem::path& folder, const char* name) {
  std::lock_guard lock(lock_);
  // The marker is checked only while the log is closed, so a second Open neither reads it again
  // nor empties the open file.
  if (file_ == nullptr && Wanted(folder)) file_ = OpenFileStream(folder / name, "w");
  return file_ != nullptr;
}

void DebugLog::Close() {
  std::lock_guard lock(lock_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool DebugLog::IsOpen() {
  std::lock_guard lock(lock_);
  return file_ != nullptr;
}

void DebugLog::Write(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteV(format, args);
  va_end(args);
}

void DebugLog::WriteV(const char* format, va_list args) {
  std::lock_guard lock(lock_);
  if (file_ == nullptr) return;
  std::vfprintf(file_, format, args);
  std::fflush(file_);
}

}  // namespace tlx::win32
