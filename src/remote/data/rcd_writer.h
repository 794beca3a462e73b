// The writer of remote-code files (format: rcd_file.h). Lines end in CR LF
// on every platform; each write reaches the file before the call returns, so
// a full disk is reported by the call that met it.
//
// A file that exists as a regular file, or not at all, is not touched while
// its remote is written: the lines go to "<path>.tmp" beside it, and the
// checksum step, once every line was written, flushes that file to the disk
// and renames it over the path. A write that failed, or a close before the
// checksum step, removes the temporary file and leaves the path as it was,
// so a failed save never costs the remote saved before. A writer closed
// with nothing asked of it empties the file (or makes it), as opening a
// file for writing always did. Later remotes of the same writer go on in the
// file itself. Anything else (a device, a named pipe, a link) is written in
// place as it comes.
#pragma once

#include <string>
#include <string_view>

#include "remote/data/rcd_file.h"

class RcdWriter : public RcdFile {
 public:
  ~RcdWriter() override;

  // Opens the file, or its temporary file, and sets the header's defaults.
  // Errors 8, 10, 13, 14.
  bool open(const std::string& path) override;
  // Puts the file in place or removes the temporary file, as above.
  void close() override;
  // Content-Type and Version "1.0", RCode-Encoding "base64+c1", the rest
  // empty.
  virtual void setDefaults();
  // Starts the digest and writes the header and its empty line: Name, Type,
  // RCode-Encoding always, Description, Make-Id, Make-Name and GUID only
  // when set. Errors 1 (an empty Name or Type), 9, 12, 13, 15.
  virtual bool writeHeader();
  // One field line "name: value"; control characters are written as blanks.
  virtual bool writeField(const char* name, const std::u16string& value);
  virtual bool writeField(const char* name, std::string_view value);
  // One code line; the key must be valid (rcd_file.h), control characters of
  // the label are written as blanks. The label is cut to 20 units.
  virtual bool writeEntry(std::string_view key, const std::u16string& label, std::string_view code);
  // Ends the remote with its empty line and, when asked, the checksum line
  // over a fresh salt, then puts the file in place. Refused with the error
  // of the first write that failed since the file was opened.
  virtual bool writeChecksum(bool withLine);

 private:
  // Writes the content and CR LF and digests the content.
  bool writeLine(std::string_view content);
  // Writes bytes as they stand; a failure is kept for the checksum step.
  bool writeBytes(std::string_view bytes);
  // Flushes the temporary file to the disk and renames it over the path;
  // on failure removes it, with the error set.
  bool putInPlace();
  // Closes and removes the temporary file.
  void discard();

  std::string path_;
  // The temporary file while one is written; empty otherwise.
  std::string temporary_;
  // A header or a line was asked for since the file was opened.
  bool begun_ = false;
  // The error of the first write that failed since the file was opened.
  int writeError_ = 0;
};
