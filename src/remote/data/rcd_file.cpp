/*
 * Holds what the reader and writer share: the open stream, the last error and two MD5 contexts.
 * One is the running digest fed line by line; the other is a saved copy used to roll a line back.
 * Finishing works on a third copy, so the running digest carries on. OpenSSL failures throw
 * std::bad_alloc.
 */
#include "remote/data/rcd_file.h"

#include <cerrno>
#include <new>

#include "remote/data/hex_text.h"
#include "remote/rcd_access.h"
#include "win32/files.h"

namespace {

EVP_MD_CTX* newContext() {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) throw std::bad_alloc();
  return context;
}

// OpenSSL fails these only when it cannot allocate.
void check(int result) {
  if (result != 1) throw std::bad_alloc();
}

}  // namespace

// The same errno can map differently by operation. For example, ENOSPC during a write gives
// kRcdErrDiskFull, while during an open it keeps kRcdErrOpen.
int rcdErrorOfErrno(int error, int otherwise) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kRcdErrNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kRcdErrAccess;
    case ENOSPC:
    case EDQUOT:
      return otherwise == kRcdErrWrite ? kRcdErrDiskFull : otherwise;
    default:
      return otherwise;
  }
}

// Both contexts exist before the body runs, and the digest starts as MD5, so feed works even
// before startChecksum.
RcdFile::RcdFile() : digest_(newContext(), EVP_MD_CTX_free), saved_(newContext(), EVP_MD_CTX_free) {
  check(EVP_DigestInit_ex(digest_.get(), EVP_md5(), nullptr));
}

// The base close is named outright, since a destructor never dispatches to a subclass's override.
RcdFile::~RcdFile() { RcdFile::close(); }

void RcdFile::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void RcdFile::startChecksum() { check(EVP_DigestInit_ex(digest_.get(), EVP_md5(), nullptr)); }

bool RcdFile::openFile(const std::string& path, const char* mode) {
  // A second open fails with kRcdErrAlreadyOpen and leaves the open stream untouched.
  if (file_ != nullptr) return fail(kRcdErrAlreadyOpen);
  // errno is cleared first, so a failure that leaves errno at 0 falls to the default and gives
  // kRcdErrOpen.
  errno = 0;
  file_ = tlx::win32::OpenFileStream(path, mode);
  if (file_ == nullptr) return fail(rcdErrorOfErrno(errno, kRcdErrOpen));
  lastError_ = 0;
  return true;
}

void RcdFile::feed(const void* bytes, size_t n) {
  if (n > 0) check(EVP_DigestUpdate(digest_.get(), bytes, n));
}

std::string RcdFile::finalDigestHex(const uint8_t salt[kRcdSaltSize]) const {
  // The suffix is fed to a copy, so the running digest can still take lines. sizeof minus one
  // leaves out the secret's terminating NUL, which makes eight bytes.
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> copy(newContext(), EVP_MD_CTX_free);
  check(EVP_MD_CTX_copy_ex(copy.get(), digest_.get()));
  check(EVP_DigestUpdate(copy.get(), salt, kRcdSaltSize));
  check(EVP_DigestUpdate(copy.get(), kRcdChecksumSecret, sizeof kRcdChecksumSecret - 1));
  uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  check(EVP_DigestFinal_ex(copy.get(), digest, &length));
  // An MD5 result has a length of 16, which gives 32 hex digits.
  return tlxBytesToHex(digest, static_cast<int>(length));
}

void RcdFile::saveDigest() { check(EVP_MD_CTX_copy_ex(saved_.get(), digest_.get())); }

void RcdFile::restoreDigest() { check(EVP_MD_CTX_copy_ex(digest_.get(), saved_.get())); }
