/*
 * Writes remote-code files. The file goes to "<path>.tmp" when the path is a regular file or
 * absent, and in place otherwise. writeHeader starts the digest, and writeLine digests each
 * content line before writing it with CR LF. writeChecksum ends the remote, adds an optional
 * Checksum line over a fresh salt and renames the temporary file over the path. close removes a
 * temporary file that was begun but never completed. writeError_ keeps the first failed write, so
 * the checksum step refuses a remote that lost a line.
 */
#include "remote/data/rcd_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "remote/data/hex_text.h"
#include "remote/data/utf_text.h"
#include "remote/rcd_access.h"
#include "ses/ses_random.h"

namespace {

// Control characters as blanks, so no value can end or split its line.
std::string blankControls(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes from 128 up are kept, so UTF-8 text passes through unchanged; "A\tB\r" becomes "A B ".
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  return out;
}

// What a file is written through until its remote is complete.
constexpr char kTemporarySuffix[] = ".tmp";

// Whether the path is a regular file or nothing at all (the link itself,
// not what it leads to): a file that can be replaced whole.
bool isReplaceable(const std::string& path) {
  std::error_code error;
  // With an error code nothing is thrown: a missing path gives not_found, while other failures
  // give neither type, so the path is written in place.
  const std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
  return type == std::filesystem::file_type::regular || type == std::filesystem::file_type::not_found;
}

}  // namespace

RcdWriter::~RcdWriter() { RcdWriter::close(); }

bool RcdWriter::open(const std::string& path) {
  if (isOpen()) return fail(kRcdErrAlreadyOpen);
  // An empty temporary name means the file is written in place.
  const std::string temporary = isReplaceable(path) ? path + kTemporarySuffix : std::string();
  if (!openFile(temporary.empty() ? path : temporary, "wb")) return false;
  path_ = path;
  temporary_ = temporary;
  begun_ = false;
  writeError_ = 0;
  setDefaults();
  return true;
}

void RcdWriter::close() {
  if (isOpen() && !temporary_.empty()) {
    if (begun_) {
      discard();
    } else {
      // Nothing was written, so the empty temporary file replaces the path.
      putInPlace();
    }
  }
  RcdFile::close();
}

bool RcdWriter::putInPlace() {
  errno = 0;
  // The flush and fsync come before the rename, so the path is replaced only by data that reached
  // the disk.
  if (std::fflush(file()) != 0 || fsync(fileno(file())) != 0 || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = rcdErrorOfErrno(errno, kRcdErrWrite);
    discard();
    return fail(error);
  }
  // The open handle now writes the file at the path, so close leaves it alone and later remotes go
  // on in it.
  temporary_.clear();
  return succeed();
}

void RcdWriter::discard() {
  RcdFile::close();
  std::remove(temporary_.c_str());
  temporary_.clear();
}

void RcdWriter::setDefaults() {
  values_ = RcdHeaderValues();
  values_.contentType = kRcdContentType;
  values_.version = "1.0";
  values_.encoding = "base64+c1";
  checksumText_.clear();
}

bool RcdWriter::writeLine(std::string_view content) {
  // Set before the open check, so any write request marks the file as begun.
  begun_ = true;
  if (!isOpen()) return fail(kRcdErrNotOpen);
  // Only the content is digested, without CR LF, just as the reader digests a line up to its CR or
  // LF.
  feed(content.data(), content.size());
  return writeBytes(std::string(content) + "\r\n");
}

bool RcdWriter::writeBytes(std::string_view bytes) {
  errno = 0;
  // The flush after each write makes a full disk show up in this call.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file()) != bytes.size() || std::fflush(file()) != 0) {
    const int error = rcdErrorOfErrno(errno, kRcdErrWrite);
    if (writeError_ == 0) writeError_ = error;
    return fail(error);
  }
  return succeed();
}

bool RcdWriter::writeField(const char* name, std::string_view value) {
  return writeLine(std::string(name) + ": " + blankControls(value));
}

bool RcdWriter::writeField(const char* name, const std::u16string& value) {
  return writeField(name, tlxUtf8Of(value));
}

bool RcdWriter::writeHeader() {
  begun_ = true;
  if (!isOpen()) return fail(kRcdErrNotOpen);
  const RcdHeaderValues& v = values_;
  // Refused before the digest starts.
  if (v.name.empty() || v.type.empty()) return fail(kRcdErrArgument);
  startChecksum();
  bool ok = writeField("Content-Type", v.contentType) && writeField("Version", v.version) &&
            writeField("Name", v.name) && writeField("Type", v.type) &&
            (v.description.empty() || writeField("Description", v.description)) &&
            (v.makeId.empty() || writeField("Make-Id", v.makeId)) &&
            (v.makeName.empty() || writeField("Make-Name", v.makeName)) &&
            writeField("RCode-Encoding", v.encoding) && (v.guid.empty() || writeField("GUID", v.guid));
  return ok && writeLine("");
}

bool RcdWriter::writeEntry(std::string_view key, const std::u16string& label, std::string_view code) {
  // The label is cut before conversion, in the same UTF-16 units the reader cuts it to; the key
  // and the code are written unchanged.
  std::u16string kept = label.substr(0, kRcdMaxLabel);
  return writeLine(std::string(key) + "\t" + blankControls(tlxUtf8Of(kept)) + "\t" + std::string(code));
}

bool RcdWriter::writeChecksum(bool withLine) {
  if (!writeLine("")) return false;
  if (withLine) {
    sesRandomFill(salt_, kRcdSaltSize);
    // The salt's 16 hex characters come first, which is the split readChecksum expects.
    checksumText_ = tlxBytesToHex(salt_, kRcdSaltSize) + finalDigestHex(salt_);
    // The checksum line is not part of what it checks.
    if (!writeBytes("Checksum: " + checksumText_ + "\r\n")) return false;
  }
  // The temporary file is left unplaced, so close then removes it.
  if (writeError_ != 0) return fail(writeError_);
  return temporary_.empty() ? succeed() : putInPlace();
}
