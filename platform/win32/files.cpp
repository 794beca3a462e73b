#include "win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tlx::win32 {

std::FILE* OpenFileStream(const std::string& path, const char* mode) {
  const std::string wanted(mode == nullptr ? "" : mode);
  const bool reading = wanted == "r" || wanted == "rb";
  const bool writing = wanted == "w" || wanted == "wb";
  if (!reading && !writing) {
    errno = EINVAL;
    return nullptr;
  }
  // Without O_NONBLOCK, opening a named pipe waits until its other end is
  // opened. With it, a reader's open returns at once (the type check below
  // refuses the pipe) and a writer's fails with ENXIO when no reader holds
  // the pipe. O_TRUNC empties nothing but a regular file.
  const int flags = O_CLOEXEC | O_NONBLOCK | (reading ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat status {};
  int error = 0;
  if (fstat(fd, &status) != 0) {
    error = errno;
  } else if (reading && S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (reading && !S_ISREG(status.st_mode)) {
    error = EINVAL;
  } else {
    // Once open, reads and writes wait as they would on any stream.
    const int current = fcntl(fd, F_GETFL);
    if (current < 0 || fcntl(fd, F_SETFL, current & ~O_NONBLOCK) != 0) error = errno;
  }
  std::FILE* file = error == 0 ? fdopen(fd, mode) : nullptr;
  if (file == nullptr) {
    if (error == 0) error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace tlx::win32
