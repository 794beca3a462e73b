#include "win32/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "win32/errors.h"
#include "win32/internal/kernel_object.h"
#include "win32/paths.h"
#include "win32/sockets.h"
#include "win32/text.h"

namespace tlx::win32 {
namespace {

// The open lock file; the lock, when this handle took it, goes with the
// descriptor.
class NamedMutex final : public KernelObject {
 public:
  explicit NamedMutex(Descriptor file) : file_(std::move(file)) {}
  bool Waitable() const override { return false; }
  bool IsSignaled() const override { return false; }

 private:
  Descriptor file_;
};

constexpr size_t kMaxNameBytes = 255;

}  // namespace
}  // namespace tlx::win32

using namespace tlx::win32;

HANDLE CreateMutexW(void* /*security*/, BOOL initialOwner, LPCWSTR name) {
  if (initialOwner || name == nullptr || name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string file = NarrowText(name);
  if (file.find_first_of("/\\") != std::string::npos || file == "." || file == "..") {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (file.size() > kMaxNameBytes) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  std::string folder;
  if (const DWORD error = CreateRuntimeFolder(&folder); error != ERROR_SUCCESS) {
    SetLastError(error);
    return nullptr;
  }
  Descriptor lock(open((folder + "/" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A lock is per open file: a second open of the name, even in this
  // process, finds it taken.
  DWORD result = ERROR_SUCCESS;
  if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    result = ERROR_ALREADY_EXISTS;
  }
  HANDLE handle = RegisterHandle(new NamedMutex(std::move(lock)));
  SetLastError(result);
  return handle;
}
