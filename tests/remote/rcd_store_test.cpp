// The remote-code file store through its flat functions: the folder, the
// enumeration, the error numbers and the code encodings' rules.
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "remote/data/rcd_file.h"
#include "remote/data/rcd_reader.h"
#include "remote/data/rcd_writer.h"
#include "rcd_test_support.h"
#include "support/named_pipe.h"
#include "support/no_file_writes.h"

namespace {

// Header lines shared by most cases, each ending in CRLF; HeaderChecks shows that the single space
// after the semicolon in Content-Type is required, since the same line without it is refused with
// kRcdErrContentType.
const std::string kHeader = "Content-Type: application/x-rmc-data; charset=utf-8\r\nName: N\r\nType: TV\r\n";

// A file of one remote with the given header lines and code lines, without a
// checksum line.
std::string remoteText(const std::string& header, const std::string& encoding, const std::string& codes) {
  // The second CRLF gives the blank line that ends the header, and the codes text is followed by
  // one more CRLF, so with empty codes the remote ends in an empty code section.
  return header + "RCode-Encoding: " + encoding + "\r\n\r\n" + codes + "\r\n";
}

// Reads the first code of a file; the record's length, or -1 with the error.
int firstCode(const std::u16string& path, RcdCodeRecord& record) {
  RcdHandle reader = tlxRcdOpenRead(path.c_str());
  if (reader == nullptr) return -1;
  RcdHeaderInfo info;
  // The reader checks the record's size field, so it must be set before reading;
  // RecordsTooSmallAndCodesTooLong shows that a size of 603 is refused with kRcdErrRecordSize.
  record.size = sizeof record;
  bool ok = tlxRcdReadHeader(reader, &info) && tlxRcdReadCode(reader, &record);
  tlxRcdClose(reader);
  // A code read back with no bytes gives 0, which is distinct from -1, the result when the file
  // cannot be opened or either read fails.
  return ok ? record.length : -1;
}

}  // namespace

using RcdStoreFolder = RcdStoreTest;
using RcdStoreErrors = RcdStoreTest;
using RcdCodes = RcdStoreTest;

// Both the empty and the unset shared folder must resolve under XDG_DATA_HOME, and resolving the
// folder alone must not create it.
TEST_F(RcdStoreFolder, EmptyOrUnsetSharedFolderResolvesToItsXdgDefaultAndTheFirstSaveMakesIt) {
  ScratchFolder data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const std::string expected = data.path().string() + "/tlx-player/all-users/TL/RC_DATA/";
  for (bool empty : {true, false}) {
    // Resets the store state so that each pass resolves the folder from the environment again
    // instead of keeping the first pass's result.
    rcdStore() = RcdStore();
    ScopedEnv shared("ALLUSERSPROFILE", "");
    // The first pass leaves the variable set but empty; the second removes it, so both an empty
    // and a missing setting are covered.
    if (!empty) unsetenv("ALLUSERSPROFILE");
    EXPECT_EQ(utf8(tlxRcdFolder()), expected);
  }
  ASSERT_FALSE(std::filesystem::exists(expected));
  // A bare name is joined to the resolved default folder, and this first save creates that folder.
  RcdHandle writer = tlxRcdOpenWrite(u"first.rcd");
  ASSERT_NE(writer, nullptr) << tlxRcdGetLastError();
  tlxRcdClose(writer);
  EXPECT_TRUE(std::filesystem::is_regular_file(expected + "first.rcd"));
  // An explicit path whose folder is missing is not made.
  EXPECT_EQ(tlxRcdOpenWrite(data.wide("missing/x.rcd").c_str()), nullptr);
  // Only the default folder is made on demand; a missing folder in an explicit path reports
  // kRcdErrNotFound.
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrNotFound);
}

TEST_F(RcdStoreFolder, MakePathJoinsBareNamesOnly) {
  struct Case {
    std::u16string folder;
    std::u16string name;
    std::u16string path;
  };
  // A separator is added only when the folder lacks a trailing one. A name holding '/', '\\' or a
  // drive colon counts as a path and comes back unchanged, and an empty folder yields the name
  // alone.
  const Case cases[] = {
      {u"/data/RC/", u"a.rcd", u"/data/RC/a.rcd"},
      {u"/data/RC", u"a.rcd", u"/data/RC/a.rcd"},
      {u"C:\\RC\\", u"a.rcd", u"C:\\RC\\a.rcd"},
      {u"/data/RC/", u"sub/a.rcd", u"sub/a.rcd"},
      {u"/data/RC/", u"c:a.rcd", u"c:a.rcd"},
      {u"/data/RC/", u"x\\a.rcd", u"x\\a.rcd"},
      {u"", u"a.rcd", u"a.rcd"},
  };
  for (const Case& c : cases) {
    rcdStore().folder = c.folder;
    char16_t out[64];
    ASSERT_TRUE(tlxRcdMakePath(c.name.c_str(), out, 64));
    EXPECT_EQ(std::u16string(out), c.path);
    // The buffer length counts the terminator: "/data/RC/a.rcd" has 14 units, so 15 is enough and
    // 14 must fail.
    EXPECT_TRUE(tlxRcdMakePath(c.name.c_str(), out, static_cast<int>(c.path.size() + 1)));
    EXPECT_FALSE(tlxRcdMakePath(c.name.c_str(), out, static_cast<int>(c.path.size())));
  }
  rcdStore().folder = u"/data/";
  // Joined with "/data/", a 260-unit name is longer than the store accepts, so opening fails with
  // kRcdErrPath before any file access.
  EXPECT_EQ(tlxRcdOpenRead((std::u16string(260, u'n')).c_str()), nullptr);
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrPath);
}

TEST_F(RcdStoreFolder, EnumerationFindsRcdFilesInNameOrderAndChecksHeadersOnRequest) {
  ScratchFolder folder;
  rcdStore().folder = tlxUtf16Of(folder.path().string());
  const std::string good = remoteText(kHeader, "hex", "");
  writeWhole(folder.path() / "b.rcd", good);
  // The upper-case extension is matched too, and "A.RCD" is expected to come before "b.rcd".
  writeWhole(folder.path() / "A.RCD", good);
  // Version 2.0 is refused when the header is checked (see HeaderChecks), so c.rcd is listed only
  // when kRcdEnumCheckHeader is not set.
  writeWhole(folder.path() / "c.rcd", remoteText(kHeader + "Version: 2.0\r\n", "hex", ""));
  writeWhole(folder.path() / "d.rcd", good);
  // The wrong extension, a directory named like a file, and a name long enough to push the full
  // path to 305 characters are all expected to be left out of the walk.
  writeWhole(folder.path() / "notes.txt", good);
  std::filesystem::create_directory(folder.path() / "dir.rcd");
  writeWhole(folder.path() / (std::string(300 - folder.path().string().size(), 'l') + ".rcd"), good);
  auto walk = [&](int flags) {
    std::vector<std::string> names;
    char16_t path[kRcdMaxPath];
    // Each call yields one path and returns 1; any other result ends the walk.
    while (tlxRcdEnumFiles(path, flags) == 1) {
      names.push_back(std::filesystem::path(utf8(path)).filename().string());
      // Every path returned must be the full path under the store folder, not the bare name.
      EXPECT_EQ(utf8(path).rfind(folder.path().string() + "/", 0), 0u);
    }
    return names;
  };
  EXPECT_EQ(walk(0), (std::vector<std::string>{"A.RCD", "b.rcd", "c.rcd", "d.rcd"}));
  EXPECT_EQ(walk(kRcdEnumCheckHeader), (std::vector<std::string>{"A.RCD", "b.rcd", "d.rcd"}));
  // Ending early and starting again begins at the top.
  char16_t path[kRcdMaxPath];
  ASSERT_EQ(tlxRcdEnumFiles(path, 0), 1);
  // A null buffer ends the walk early and returns 0, so the next call starts again at the first
  // file, "A.RCD".
  EXPECT_EQ(tlxRcdEnumFiles(nullptr, 0), 0);
  ASSERT_EQ(tlxRcdEnumFiles(path, 0), 1);
  EXPECT_EQ(std::filesystem::path(utf8(path)).filename(), "A.RCD");
}

TEST_F(RcdStoreErrors, ArgumentsAndHeaderToWrite) {
  ScratchFolder folder;
  RcdHandle writer = tlxRcdOpenWrite(folder.wide("w.rcd").c_str());
  ASSERT_NE(writer, nullptr);
  RcdHeaderInfo info;
  RcdCodeRecord record = codeRecord("K", u"", {1});
  int flags = 0;
  RcdHeaderInput header{};
  header.name = u"Name";
  header.type = "";
  // Each call runs once, in order, while the table is built, and every one of them must fail. This
  // covers null handles and records, an empty type, reading a code through a writer, a checksum
  // without flags, and an option without a handle.
  const std::pair<const char*, bool> calls[] = {
      {"open read null", tlxRcdOpenRead(nullptr) != nullptr},
      {"open write null", tlxRcdOpenWrite(nullptr) != nullptr},
      {"read header null", tlxRcdReadHeader(nullptr, &info) != FALSE},
      {"write header without record", tlxRcdWriteHeader(writer, nullptr) != FALSE},
      {"empty type", tlxRcdWriteHeader(writer, &header) != FALSE},
      {"read code from a writer", tlxRcdReadCode(writer, &record) != FALSE},
      {"write checksum without flags", tlxRcdWriteChecksum(writer, nullptr) != FALSE},
      {"option without handle", tlxRcdSetOption(nullptr, "COM:x") == 0},
  };
  for (const auto& [what, succeeded] : calls) {
    EXPECT_FALSE(succeeded) << what;
  }
  header.type = "TV";
  header.name = u"";
  // An empty name is refused with kRcdErrArgument, and the handle stays usable for the next write.
  EXPECT_FALSE(tlxRcdWriteHeader(writer, &header));
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrArgument);
  header.name = u"Name";
  EXPECT_TRUE(tlxRcdWriteHeader(writer, &header));
  // A successful call resets the last error to kRcdOk rather than leaving the earlier argument
  // error in place.
  EXPECT_EQ(tlxRcdGetLastError(), kRcdOk);
  // Flags of 0 end the remote without a checksum line.
  EXPECT_TRUE(tlxRcdWriteChecksum(writer, &flags));
  tlxRcdClose(writer);
  // Closing a null handle must be accepted without effect.
  tlxRcdClose(nullptr);
}

TEST_F(RcdStoreErrors, ObjectsOpenOnceAndOnlyWorkOpen) {
  ScratchFolder folder;
  writeWhole(folder.path() / "r.rcd", remoteText(kHeader, "hex", ""));
  RcdReader reader;
  // Calls made before open fail with kRcdErrNotOpen.
  EXPECT_FALSE(reader.readHeader());
  EXPECT_EQ(reader.lastError(), kRcdErrNotOpen);
  ASSERT_TRUE(reader.open((folder.path() / "r.rcd").string()));
  // A second open fails with kRcdErrAlreadyOpen but leaves the first open intact, so the header
  // read that follows still succeeds.
  EXPECT_FALSE(reader.open((folder.path() / "r.rcd").string()));
  EXPECT_EQ(reader.lastError(), kRcdErrAlreadyOpen);
  EXPECT_TRUE(reader.readHeader());
  RcdWriter writer;
  EXPECT_FALSE(writer.writeHeader());
  EXPECT_EQ(writer.lastError(), kRcdErrNotOpen);
  ASSERT_TRUE(writer.open((folder.path() / "w.rcd").string()));
  EXPECT_FALSE(writer.open((folder.path() / "w.rcd").string()));
  EXPECT_EQ(writer.lastError(), kRcdErrAlreadyOpen);
}

TEST_F(RcdStoreErrors, OpenAndWriteFailures) {
  ScratchFolder folder;
  EXPECT_EQ(tlxRcdOpenRead(folder.wide("none.rcd").c_str()), nullptr);
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrNotFound);
  // A missing folder in the path reports kRcdErrNotFound, the same as a missing file.
  EXPECT_EQ(tlxRcdOpenRead(folder.wide("none/x.rcd").c_str()), nullptr);
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrNotFound);
  // A folder is not a file.
  EXPECT_EQ(tlxRcdOpenWrite(tlxUtf16Of(folder.path().string()).c_str()), nullptr);
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrOpen);
  EXPECT_EQ(tlxRcdOpenRead(tlxUtf16Of(folder.path().string()).c_str()), nullptr);
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrOpen);
  // Nor is a named pipe that no one else opens: it is refused, not waited on.
  tlx::test::NamedPipe pipe(folder.path() / "pipe.rcd");
  // Both directions must return at once with kRcdErrOpen instead of blocking until a peer opens
  // the pipe.
  for (auto open : {tlxRcdOpenRead, tlxRcdOpenWrite}) {
    RcdHandle handle = nullptr;
    EXPECT_TRUE(pipe.ReturnsAlone([&] { handle = open(tlxUtf16Of(pipe.name()).c_str()); }));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(tlxRcdGetLastError(), kRcdErrOpen);
    // Closes a handle that was opened against expectation, so the next pass starts from a clean
    // state.
    if (handle != nullptr) tlxRcdClose(handle);
  }
  // The root user ignores permission bits, so the access check runs only for other users; the
  // ScratchFolder destructor restores the permissions so the folder can be removed.
  if (geteuid() != 0) {
    std::filesystem::create_directory(folder.path() / "locked");
    std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_exec);
    EXPECT_EQ(tlxRcdOpenWrite(folder.wide("locked/x.rcd").c_str()), nullptr);
    EXPECT_EQ(tlxRcdGetLastError(), kRcdErrAccess);
  }
  const std::pair<int, int> errnos[] = {
      {ENOENT, kRcdErrNotFound}, {ENOTDIR, kRcdErrNotFound}, {EACCES, kRcdErrAccess},
      {EPERM, kRcdErrAccess},    {EROFS, kRcdErrAccess},     {EISDIR, kRcdErrOpen}};
  // The second argument is the result for errors the table does not list. Here ENOENT and ENOTDIR
  // become kRcdErrNotFound, EACCES, EPERM and EROFS become kRcdErrAccess, and EISDIR gives
  // kRcdErrOpen.
  for (const auto& [error, number] : errnos) EXPECT_EQ(rcdErrorOfErrno(error, kRcdErrOpen), number) << error;
  // ENOSPC and EDQUOT both mean a full disk, while EIO falls back to whichever error the caller
  // passes, write or read.
  EXPECT_EQ(rcdErrorOfErrno(ENOSPC, kRcdErrWrite), kRcdErrDiskFull);
  EXPECT_EQ(rcdErrorOfErrno(EDQUOT, kRcdErrWrite), kRcdErrDiskFull);
  EXPECT_EQ(rcdErrorOfErrno(EIO, kRcdErrWrite), kRcdErrWrite);
  EXPECT_EQ(rcdErrorOfErrno(EIO, kRcdErrRead), kRcdErrRead);

  // /dev/full opens normally, but writes to it fail with ENOSPC, so the header write must report
  // kRcdErrDiskFull.
  RcdHandle full = tlxRcdOpenWrite(u"/dev/full");
  ASSERT_NE(full, nullptr);
  RcdHeaderInput header{};
  header.name = u"N";
  header.type = "TV";
  EXPECT_FALSE(tlxRcdWriteHeader(full, &header));
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrDiskFull);
  tlxRcdClose(full);
}

// A writer changes a file only when its remote is written whole; opened and
// closed with nothing written it empties the file. A write that fails (no
// file may grow: the file-size limit stands in for a full disk) or a remote
// left unfinished leaves the file as it was, and nothing beside it.
TEST_F(RcdStoreErrors, AFileChangesOnlyWhenItsRemoteIsWrittenWhole) {
  ScratchFolder folder;
  const std::u16string path = folder.wide("w.rcd");
  const std::string before = remoteText(kHeader, "hex", "K\t\t01\r\n");
  struct Case {
    const char* what;
    bool header;
    bool end;
    bool full;
    bool replaced;
  } cases[] = {
      {"nothing written", false, false, false, true},
      {"a remote written whole", true, true, false, true},
      {"a remote left unfinished", true, false, false, false},
      {"a remote that could not be written", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the original contents before every case, so each case starts from the same file.
    writeWhole(folder.path() / "w.rcd", before);
    RcdHandle writer = tlxRcdOpenWrite(path.c_str());
    ASSERT_NE(writer, nullptr);
    // Opening for writing must not truncate or touch the existing file.
    EXPECT_EQ(readWhole(folder.path() / "w.rcd"), before) << "while open";
    {
      // The write block is active only inside this scope, so it covers the header, the checksum
      // and the close, and it is lifted before the file is read back.
      std::optional<tlx::test::NoFileWrites> full;
      if (c.full) full.emplace();
      RcdHeaderInput header{};
      header.name = u"New";
      header.type = "TV";
      const int flags = kRcdWriteChecksumLine;
      // The header and checksum writes report failure only when writes are blocked.
      if (c.header) EXPECT_EQ(tlxRcdWriteHeader(writer, &header), !c.full);
      if (c.end) EXPECT_EQ(tlxRcdWriteChecksum(writer, &flags), !c.full);
      // With writes blocked, the error is kRcdErrWrite rather than kRcdErrDiskFull.
      if (c.full) EXPECT_EQ(tlxRcdGetLastError(), kRcdErrWrite);
      tlxRcdClose(writer);
    }
    const std::string after = readWhole(folder.path() / "w.rcd");
    if (!c.replaced) {
      EXPECT_EQ(after, before);
    } else if (c.header) {
      EXPECT_NE(after.find("\r\nName: New\r\n"), std::string::npos) << after;
    } else {
      EXPECT_EQ(after, "");
    }
    // The folder must hold exactly one entry afterwards, so no temporary or leftover file may
    // remain beside w.rcd.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  }
}

TEST_F(RcdStoreErrors, HeaderChecks) {
  using namespace std::string_literals;
  ScratchFolder folder;
  // An empty Version, "1" and "1.0" are accepted, while "1.1" and "2.0" are refused. A missing
  // space in Content-Type, or an empty file, gives its own error.
  const std::pair<std::string, int> cases[] = {
      {kHeader, kRcdOk},
      {kHeader + "Version: 1\r\n", kRcdOk},
      {kHeader + "Version: \r\n", kRcdOk},
      {kHeader + "Version: 1.0\r\n", kRcdOk},
      {kHeader + "Version: 1.1\r\n", kRcdErrVersion},
      {kHeader + "Version: 2.0\r\n", kRcdErrVersion},
      {"Content-Type: application/x-rmc-data;charset=utf-8\r\nName: N\r\nType: TV\r\n", kRcdErrContentType},
      {"", kRcdErrEndOfFile},
      // A line of a field read whose value holds a NUL byte refuses the
      // header, as its value would come out cut ("TV", "N", a "hex" chain
      // without its "c1"); one of a field nobody reads does not.
      {kHeader + "Type: TV\0x\r\n"s, kRcdErrContentType},
      {kHeader + "Name: N\0ame\r\n"s, kRcdErrContentType},
      {kHeader + "RCode-Encoding: hex\0+c1\r\n"s, kRcdErrContentType},
      {kHeader + "X-Note: a\0b\r\n"s, kRcdOk},
  };
  for (const auto& [header, error] : cases) {
    SCOPED_TRACE(header);
    // The empty case writes a truly empty file instead of wrapping it with an encoding line.
    writeWhole(folder.path() / "h.rcd", header.empty() ? "" : remoteText(header, "hex", ""));
    RcdHandle reader = tlxRcdOpenRead(folder.wide("h.rcd").c_str());
    ASSERT_NE(reader, nullptr);
    RcdHeaderInfo info;
    EXPECT_EQ(tlxRcdReadHeader(reader, &info), error == kRcdOk);
    // The last error must match even on success, where it is kRcdOk.
    EXPECT_EQ(tlxRcdGetLastError(), error);
    tlxRcdClose(reader);
  }
}

TEST_F(RcdStoreErrors, RecordsTooSmallAndCodesTooLong) {
  ScratchFolder folder;
  const std::u16string path = folder.wide("c.rcd");
  setDecodingKey("pc");  // plain hexadecimal codes
  RcdHandle writer = tlxRcdOpenWrite(path.c_str());
  RcdHeaderInput header{};
  header.name = u"N";
  header.type = "TV";
  ASSERT_TRUE(tlxRcdWriteHeader(writer, &header));
  // Snapshot taken after the header, so the file can be checked later to confirm that none of the
  // refused code writes added anything.
  const std::string before = readWhole(tlxUtf8Of(path));
  RcdCodeRecord record = codeRecord("KEY", u"Label", {1, 2});
  record.size = 603;
  EXPECT_FALSE(tlxRcdWriteCode(writer, &record));
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrRecordSize);
  // The empty key, a colon, a blank, a non-ASCII UTF-8 byte pair and a leading '!' are all
  // refused, each with kRcdErrTooLong.
  for (const char* key : {"", "KEY:COLON", "KEY WITH BLANK", "K\xC3\xA4Y", "!KEY"}) {
    record = codeRecord(key, u"", {1});
    EXPECT_FALSE(tlxRcdWriteCode(writer, &record)) << key;
    EXPECT_EQ(tlxRcdGetLastError(), kRcdErrTooLong) << key;
  }
  record = codeRecord("", u"", {1});
  std::memset(record.key, 'K', sizeof record.key);  // 41 characters, no terminator
  EXPECT_FALSE(tlxRcdWriteCode(writer, &record));
  record = codeRecord("KEY", u"", {});
  // A length of 513 is refused, whereas the twin test writes a 512-byte code successfully.
  record.length = 513;
  EXPECT_FALSE(tlxRcdWriteCode(writer, &record));
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrTooLong);
  // None of the failed writes may have changed the file.
  EXPECT_EQ(readWhole(tlxUtf8Of(path)), before);
  // Forty characters and a label beyond twenty units are written, the label cut.
  record = codeRecord("", u"", {7});
  std::memset(record.key, '!', 40);
  // The leading character is not '!', since a leading '!' is refused; this gives a 40-character
  // key with no terminator inside the field.
  record.key[0] = 'A';
  std::u16string label = u"A label of more than twenty units";
  std::copy_n(label.begin(), 21, record.label);  // no terminator within the field
  EXPECT_TRUE(tlxRcdWriteCode(writer, &record));
  int flags = kRcdWriteChecksumLine;
  EXPECT_TRUE(tlxRcdWriteChecksum(writer, &flags));
  tlxRcdClose(writer);

  RcdCodeRecord back;
  ASSERT_EQ(firstCode(path, back), 1);  // the first code written is the long key's
  EXPECT_EQ(std::string(back.key), "A" + std::string(39, '!'));
  // The 21 label units come back as their first 20: "A label of more than" is exactly 20
  // characters.
  EXPECT_EQ(utf8(back.label), "A label of more than");
  // Reading checks the record size just as writing does.
  back.size = 603;
  RcdHandle reader = tlxRcdOpenRead(path.c_str());
  RcdHeaderInfo info;
  ASSERT_TRUE(tlxRcdReadHeader(reader, &info));
  EXPECT_FALSE(tlxRcdReadCode(reader, &back));
  EXPECT_EQ(tlxRcdGetLastError(), kRcdErrRecordSize);
  tlxRcdClose(reader);
}

TEST_F(RcdStoreErrors, ChecksumUnderAnotherSecretFails) {
  ScratchFolder folder;
  // Header, encoding line, one code and the empty line that closes the code section; the checksum
  // line is appended below.
  const std::string body = kHeader + "RCode-Encoding: hex\r\n\r\nK\tL\t01\r\n\r\n";
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Only one of the two secrets equals kRcdChecksumSecret, so a single file layout is tested for
  // both a passing and a failing checksum.
  for (const char* secret : {"7mqRtaWz", "7mqRtaWy"}) {
    SCOPED_TRACE(secret);
    // The digest over the lines without their ends, the salt and the secret.
    std::string lines;
    // Splits on CRLF and joins the lines without their ends; since the body ends in CRLF, the last
    // find lands exactly at its end.
    for (size_t at = 0; at < body.size();) {
      size_t end = body.find("\r\n", at);
      lines += body.substr(at, end - at);
      at = end + 2;
    }
    lines.append(reinterpret_cast<const char*>(salt), 8);
    lines += secret;
    uint8_t digest[16];
    unsigned int n = 0;
    EVP_Digest(lines.data(), lines.size(), digest, &n, EVP_md5(), nullptr);
    // The checksum line holds 16 hex digits of salt followed by the 32 hex digits of the MD5
    // digest.
    writeWhole(folder.path() / "s.rcd", body + "Checksum: " + toHex(salt, 8) + toHex(digest, 16) + "\r\n");
    RcdHandle reader = tlxRcdOpenRead(folder.wide("s.rcd").c_str());
    RcdHeaderInfo info;
    RcdCodeRecord record;
    record.size = sizeof record;
    ASSERT_TRUE(tlxRcdReadHeader(reader, &info));
    ASSERT_TRUE(tlxRcdReadCode(reader, &record));
    // After the one code, the next read reports kRcdErrEndOfList rather than a code.
    EXPECT_FALSE(tlxRcdReadCode(reader, &record));
    EXPECT_EQ(tlxRcdGetLastError(), kRcdErrEndOfList);
    RcdChecksumStatus status;
    bool right = std::string(secret) == kRcdChecksumSecret;
    // The status call succeeds only under the right secret. In both cases the flags are 3 and
    // digest4 holds the file's first four digest bytes.
    EXPECT_EQ(tlxRcdGetChecksumStatus(reader, &status), right);
    EXPECT_EQ(tlxRcdGetLastError(), right ? kRcdOk : kRcdErrChecksum);
    EXPECT_EQ(status.flags, 3);
    EXPECT_EQ(toHex(status.digest4, 4), toHex(digest, 4));
    // No second remote follows the checksum line, so a further header read reports
    // kRcdErrEndOfFile.
    EXPECT_FALSE(tlxRcdReadHeader(reader, &info));
    EXPECT_EQ(tlxRcdGetLastError(), kRcdErrEndOfFile);
    tlxRcdClose(reader);
  }
}

TEST_F(RcdCodes, ChainRules) {
  ScratchFolder folder;
  const std::u16string path = folder.wide("chain.rcd");
  struct Case {
    const char* encoding;
    const char* column;
    const char* decodingKey;
    std::string code;  // hex
  };
  const Case cases[] = {
      {"hex", "01 02", "", "0102"},
      {"c1+hex", "01 02", "", ""},        // "c1" ends the chain with an empty code
      {"hex+c1", "01 02", "", ""},
      {"hex++", "0a", "", "0a"},          // empty names are dropped
      {"base64+c9", "AQI=", "", ""},      // an unknown stage too
      {"base64+c3", "AQI=", "", "0102"},  // without a decoding key "c3" passes the data on
      {"base64+c3", "AQI=", "k", ""},     // with one, data that is not a packet is dropped
      {"base64+c2", "AQI=", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + c.column + " key " + c.decodingKey);
    // A code line holds the key, the label and the encoded column, separated by tabs.
    writeWhole(tlxUtf8Of(path), remoteText(kHeader, c.encoding, std::string("K\tL\t") + c.column + "\r\n"));
    setDecodingKey(c.decodingKey);
    RcdCodeRecord record;
    // Any successful read counts here, including one that yields an empty code; the bytes are
    // compared afterwards.
    ASSERT_GE(firstCode(path, record), 0);
    EXPECT_EQ(toHex(record.code, static_cast<size_t>(record.length)), c.code);
  }
}

TEST_F(RcdCodes, SealedCodesWithoutADecodingKeyAndTheShortCodeRule) {
  ScratchFolder folder;
  const std::u16string path = folder.wide("sealed.rcd");
  // Four 0xFF bytes followed by sixteen 0x5A bytes, 20 bytes in all.
  Bytes sealedEmpty = {0xFF, 0xFF, 0xFF, 0xFF};
  sealedEmpty.resize(20, 0x5A);
  const std::pair<Bytes, size_t> cases[] = {
      {{}, 0},                     // sealed into 20 bytes: an empty code
      {sealedEmpty, 0},            // taken as sealed, written as it is
      {patternBytes(5, 1), 36},    // marker, header and one padded block
      {patternBytes(20, 2), 52},
  };
  for (const auto& [code, readLength] : cases) {
    SCOPED_TRACE(code.size());
    // A fresh store has no decoding key, so codes are written sealed, and reading them without a
    // key gives the sealed bytes as stored.
    rcdStore() = RcdStore();
    RcdHandle writer = tlxRcdOpenWrite(path.c_str());
    RcdHeaderInput header{};
    header.name = u"N";
    header.type = "TV";
    ASSERT_TRUE(tlxRcdWriteHeader(writer, &header));
    RcdCodeRecord record = codeRecord("K", u"", code);
    ASSERT_TRUE(tlxRcdWriteCode(writer, &record));
    const int noChecksumLine = 0;
    ASSERT_TRUE(tlxRcdWriteChecksum(writer, &noChecksumLine));
    tlxRcdClose(writer);
    RcdCodeRecord back;
    // Read without a key, the 5-byte code takes 36 bytes and the 20-byte code takes 52, one block
    // of 16 more.
    ASSERT_EQ(firstCode(path, back), static_cast<int>(readLength));
    if (readLength > 0) {
      // Sealed data starts with four 0xFF bytes.
      EXPECT_EQ(toHex(back.code, 4), "ffffffff");
    }
    // With the key, each sealed code must open to exactly the bytes that were written.
    setDecodingKey(kRcdRemoteCodeKey);
    int opened = firstCode(path, back);
    if (code == sealedEmpty) {
      EXPECT_EQ(opened, 0);  // not a packet of this key: dropped
    } else {
      ASSERT_EQ(opened, static_cast<int>(code.size()));
      EXPECT_EQ(Bytes(back.code, back.code + opened), code);
    }
  }
}

TEST_F(RcdCodes, ControlCharactersCannotBreakLines) {
  ScratchFolder folder;
  const std::u16string path = folder.wide("controls.rcd");
  RcdHandle writer = tlxRcdOpenWrite(path.c_str());
  RcdHeaderInput header{};
  header.name = u"Two\r\nlines";
  header.type = "TV\n";
  header.description = u"Tab\there";
  ASSERT_TRUE(tlxRcdWriteHeader(writer, &header));
  RcdCodeRecord record = codeRecord("K", u"a\tb\nc", {9});
  ASSERT_TRUE(tlxRcdWriteCode(writer, &record));
  int flags = kRcdWriteChecksumLine;
  ASSERT_TRUE(tlxRcdWriteChecksum(writer, &flags));
  tlxRcdClose(writer);
  const std::string read = transcript(path, kRcdRemoteCodeKey);
  // CR, LF and tab inside the name, description and label each become a space, and the trailing LF
  // of the type is dropped, so every field stays on one line. The default encoding is base64+c3.
  const std::string start = "header 256|Two  lines|TV|Tab here|||base64+c3|\ncode K|a b c|09\nend 18\nchecksum 3|";
  EXPECT_EQ(read.substr(0, start.size()), start);
  // The checksum must still pass, reading must end with error 19, and every line end in the file
  // must be CRLF.
  EXPECT_NE(read.find("|0\nstop 19\nline-ends crlf"), std::string::npos) << read;
}
