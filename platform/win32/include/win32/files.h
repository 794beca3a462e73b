// Opening the files the player reads and writes by name: its settings, its
// INI files, remote-code data, registration files, downloads, dumps and debug
// logs. Such a name may lead to something that is not a file. Opening a named
// pipe waits for its other end for ever, reading one waits for a writer, and
// a device may never end; none of these may stop the player.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tlx::win32 {

// Opens `path` as a stdio stream, never waiting on it. mode:
//   "r", "rb"  reads a regular file (a link to one is followed). A folder
//              (EISDIR) and anything else that is not a regular file
//              (EINVAL) are refused.
//   "w", "wb"  makes a file or empties it, or opens what takes writes at
//              once: a device, or a named pipe that a reader holds open. A
//              named pipe without a reader is refused (ENXIO), not waited for.
// Nothing, with errno set, when it cannot be opened; EINVAL for another mode.
std::FILE* OpenFileStream(const std::string& path, const char* mode);

// A stream of OpenFileStream that closes when its owner goes.
using OwnedFileStream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
inline OwnedFileStream OpenOwnedFileStream(const std::string& path, const char* mode) {
  return OwnedFileStream(OpenFileStream(path, mode), std::fclose);
}

}  // namespace tlx::win32
