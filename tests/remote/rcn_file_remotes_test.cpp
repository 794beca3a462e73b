// The preset remote database's remotes from remote-code files: their makers
// and model numbers, keys, the remotes a file loses, and sealed codes.
#include <filesystem>

#include "rcn_database_fixture.h"
#include "remote/data/rcn_file_remotes.h"

namespace {

const RcnRegionTables kFileRegion = {.makers = "@M|Alpha|5\nDeck|VCR|10\n@M|Custom|121\nSlot A|VCR|1\n"};

// The header lines of a remote of `type` made by `makeName` (none when null)
// with `makeId` (none when null), its codes in hexadecimal.
std::vector<std::string> header(const char* type, const char* makeName, const char* makeId = nullptr,
                                const char* name = "Remote") {
  std::vector<std::string> lines = {"Version: 1.0", std::string("Name: ") + name, std::string("Type: ") + type,
                                    "RCode-Encoding: hex"};
  if (makeName) lines.push_back(std::string("Make-Name: ") + makeName);
  if (makeId) lines.push_back(std::string("Make-Id: ") + makeId);
  return lines;
}

// The maker id of a make name no maker has and no make id numbers, computed
// with OpenSSL over the name's UTF-16LE bytes.
int md5MakerId(const std::string& name) {
  std::string bytes;
  for (char16_t unit : tlxUtf16Of(name)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  const Bytes digest = md5Of(bytes);
  uint32_t id = (digest[0] | digest[1] << 8 | digest[2] << 16 | static_cast<uint32_t>(digest[3]) << 24) & 0x0FFFFFFF;
  return static_cast<int>(id < 10000 ? id + 0x10000000 : id);
}

}  // namespace

using RcnFileRemotes = RcnDatabaseTest;

TEST_F(RcnFileRemotes, MakersAreMatchedByAnyPartOfTheMakeNameOrMadeOnceWithTheirIds) {
  const std::string digits25 = "Abcdefghijklmnopqrstuvwxy";
  struct File {
    const char* name;
    const char* makeName;
    const char* makeId;
  };
  const File files[] = {
      {"a.rcd", "Foo,Alpha", nullptr},  // the second part names a maker
      {"b.rcd", "Gamma", nullptr},
      {"c.rcd", "Gamma", "42"},  // the maker the file before made
      {"d.rcd", "Delta", "42"},
      {"e.rcd", nullptr, nullptr},
      {"f.rcd", "Maker23874", nullptr},  // its digest's low 28 bits are below 10000
      {"g.rcd", "Neg", "-5"},
      {"h.rcd", "Big", "3000000000"},
      {"i.rcd", digits25.c_str(), "2147483647"},
      {"j.rcd", "Zed", "12345678"},
  };
  for (const File& f : files) storeFile(f.name, rcdRemote(header("VCR", f.makeName, f.makeId), {"PLAY\t\t01"}));
  ASSERT_TRUE(load(kFileRegion));

  EXPECT_EQ(md5MakerId("Maker23874"), 0x10000000 + 2221);
  const std::string expected =
      "maker 5 Alpha\nmaker 121 Custom\nmaker " + std::to_string(md5MakerId("Gamma")) + " Gamma\n" +
      "maker 500042 Delta\nmaker 1000 Unnamed\nmaker 268437677 Maker23874\nmaker " +
      std::to_string(md5MakerId("Neg")) + " Neg\nmaker " + std::to_string(md5MakerId("Big")) + " Big\nmaker " +
      std::to_string(md5MakerId(digits25)) + " " + digits25 + "\nmaker 312345678 Zed\n";
  EXPECT_EQ(records(db_, {"maker"}), expected);
  for (const auto& maker : db_.pGetMakerList()) {
    if (maker->makerId != 5 && maker->makerId != 121 && maker->makerId != 1000) {
      EXPECT_GE(maker->makerId, 10000) << utf8(maker->name);
    }
  }

  // Model numbers go on from 1001 above every model's; the make text is the
  // maker's name, or "Other" for a file that names none.
  std::vector<std::string> made;
  for (const auto& model : db_.models()) {
    if (model->fileFlag) made.push_back(std::to_string(model->modelNumber) + " " + utf8(model->makeText));
  }
  EXPECT_EQ(made, (std::vector<std::string>{"1001 Alpha", "1002 Gamma", "1003 Gamma", "1004 Delta", "1005 Other",
                                            "1006 Maker23874", "1007 Neg", "1008 Big", "1009 " + digits25,
                                            "1010 Zed"}));
}

TEST_F(RcnFileRemotes, ModelNumbersStartAboveEveryNumberInUse) {
  storeFile("a.rcd", rcdRemote(header("VCR", "Alpha"), {"PLAY\t\t0a"}));
  struct Case {
    const char* makers;
    const char* codes;
    int number;
  };
  const Case cases[] = {
      {"@M|Alpha|5\nBig|VCR|2000\n", "", 2001},
      {"@M|Alpha|5\nCombo|SET|1|A|VCR|3000|B|VCR|4\n", "", 3001},  // a code set's
      {"@M|Alpha|5\n", "@M|5\n@N|5000\nPLAY|HEX|01\n", 5001},     // codes of no model
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.makers);
    ASSERT_TRUE(load({.makers = c.makers, .codes = c.codes}));
    EXPECT_EQ(db_.nGetAllIndexFromId(5, c.number), static_cast<int>(db_.models().size()) - 1);
    // The file remote's buttons are its own.
    int kinds[2];
    EXPECT_EQ(db_.tlxRcnGetButtonTable(static_cast<int>(db_.models().size()) - 1, kinds).size(), 1u);
  }
}

TEST_F(RcnFileRemotes, KeysAreTheGuidOrTheMakerTypeAndCleanedFileNameWhateverTheFolder) {
  storeFile("My (TV)-remote_1 &2+x*y.rcd", rcdRemote(header("DVD", "Alpha"), {}));
  std::vector<std::string> guid = header("USER", "Alpha");
  guid.push_back("GUID: {0A1B-2C3D}");
  storeFile("plugin.rcd", rcdRemote(guid, {}));
  storeFile("custom0001.rcd", rcdRemote(header("VCR", "Custom"), {}));
  ASSERT_TRUE(load(kFileRegion));
  EXPECT_EQ(records(db_, {"model"}),
            "model 0 5/10 kind 1 Deck key 00050010\nmodel 1 121/1 kind 1 Slot A key 01210001\n"
            "model 2 5/1001 kind 2 Remote key 5DVDMyTVremote12xy file  make Alpha\n"
            "model 3 121/1002 kind 1 Remote key 121VCRcustom0001 file custom0001.rcd make Custom\n"
            "model 4 5/1003 kind 34 Remote key GUID:{0A1B-2C3D} file  make Alpha\n");
  EXPECT_EQ(utf8(db_.tlxRcnGetUserRemoteGuid(4)), "{0A1B-2C3D}");
  EXPECT_EQ(utf8(db_.tlxRcnGetUserRemoteGuid(3)), "");

  // The same files in another folder give the same keys.
  const std::string before = records(db_, {"model"});
  ScratchFolder other;
  for (const auto& file : std::filesystem::directory_iterator(store_.path())) {
    std::filesystem::copy(file.path(), other.path() / file.path().filename());
  }
  rcdStore() = RcdStore();
  rcdStore().folder = tlxUtf16Of(other.path().string() + "/");
  db_.tlxRcnClear();
  ASSERT_TRUE(db_.tlxRcnLoad());
  EXPECT_EQ(records(db_, {"model"}), before);
}

TEST_F(RcnFileRemotes, ARemoteThatFailsItsChecksumOrListIsLeftOutWithItsMakers) {
  // A file of three remotes: one of an unknown type, passed over; one that
  // is read; one whose list of codes runs to the end of the file.
  const std::string kept = rcdRemote(header("DVD", "Kappa"),
                                     {"POWER\t\t0A 0B", "POWER\t\t", "PLAY\t\t", "PLAY\t\t01", "REC\t\t01",
                                      "REC\t\t02", "LONG\t\t" + std::string(3 * 513, '0'), "STOP\tStop it\t03"});
  storeFile("a.rcd", rcdRemote(header("NOPE", "Iota"), {"X\t\t01"}) + kept +
                         "Content-Type: application/x-rmc-data; charset=utf-8\r\nType: VCR\r\nMake-Name: Omega\r\n\r\n"
                         "X\t\t01\r\n");
  std::string damaged = rcdRemote(header("VCR", "Lambda"), {"PLAY\t\t01"});
  damaged.replace(damaged.find("PLAY"), 4, "PLAZ");
  storeFile("b.rcd", damaged);
  storeFile("c.rcd", rcdRemote(header("VCR", "Mu"), {"PLAY\t\t01"}, false));
  ASSERT_TRUE(load(kFileRegion));

  EXPECT_EQ(records(db_, {"maker", "model"}),
            "maker 5 Alpha\nmaker 121 Custom\nmaker " + std::to_string(md5MakerId("Kappa")) +
                " Kappa\nmodel 0 5/10 kind 1 Deck key 00050010\nmodel 1 121/1 kind 1 Slot A key 01210001\n"
                "model 2 " + std::to_string(md5MakerId("Kappa")) + "/1001 kind 2 Remote key " +
                std::to_string(md5MakerId("Kappa")) + "DVDa file  make Kappa\n");
  // A later code of a command replaces the earlier one unless it has no
  // bytes where the earlier has; a code too long for its record is lost
  // alone.
  std::vector<std::string> codes;
  for (const auto& code : db_.codes()) {
    codes.push_back(utf8(code->command) + " " + utf8(code->mode) + " " + hexOf(code->code) + " " + utf8(code->label));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"POWER 1 0a0b ", "PLAY 1 01 ", "REC 1 02 ", "STOP 1 03 Stop it"}));
}

TEST_F(RcnFileRemotes, SealedCodesOpenWithTheLinksKeyAndStaySealedWithoutIt) {
  const Bytes code = {0x10, 0x20, 0x30};
  RcdHandle writer = tlxRcdOpenWrite(u"sealed.rcd");
  ASSERT_NE(writer, nullptr);
  RcdHeaderInput input{};
  input.name = u"Sealed";
  input.type = "VCR";
  input.makeName = u"Alpha";
  ASSERT_TRUE(tlxRcdWriteHeader(writer, &input));
  RcdCodeRecord record = codeRecord("PLAY", u"", code);
  ASSERT_TRUE(tlxRcdWriteCode(writer, &record));
  const int flags = kRcdWriteChecksumLine;
  ASSERT_TRUE(tlxRcdWriteChecksum(writer, &flags));
  tlxRcdClose(writer);
  ASSERT_NE(readWhole(store_.path() / "sealed.rcd").find("base64+c3"), std::string::npos);

  link_.SetParameter(4097, "BrandolQuist");
  ASSERT_TRUE(load(kFileRegion));
  ASSERT_EQ(db_.codes().size(), 1u);
  EXPECT_EQ(db_.codes()[0]->code.bytes(), code);
  EXPECT_EQ(link_.CallsOf("tlxUiRcomMgr_GetParameter").at(0).ints, (std::vector<int>{4097, 40}));
  EXPECT_TRUE(rcdStore().codec.decodingKey.empty());  // no later reader opens codes with it

  link_.SetParameter(4097, std::string(40, 'k'));  // does not fit: the link library answers -1
  ASSERT_TRUE(load(kFileRegion));
  ASSERT_EQ(db_.codes().size(), 1u);
  const Bytes& sealed = db_.codes()[0]->code.bytes();
  ASSERT_GE(sealed.size(), 20u);
  EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(RcnFileMakerId, NumbersTheNameLengthAndMakeIdOrTakesTheDigest) {
  struct Case {
    const char* name;
    const char16_t* makeId;
    int id;  // 0: the digest's
  };
  const Case cases[] = {
      {"Delta", u"42", 500042},        {"Zed", u"12345678", 312345678}, {"Abcdefghijkl", u"99999", 1299999},
      {"Delta", u"0", 0},              {"Delta", u"", 0},               {"Delta", u"-7", 0},
      {"Delta", u"x12", 0},            {"Big", u"3000000000", 0},       {"Abcdefghijklmnopqrstuvwxy", u"2147483647", 0},
      {"Abcdefghijklmnopqrstu", u"1", 2100001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int expected = c.id != 0 ? c.id : md5MakerId(c.name);
    EXPECT_EQ(tlxRcnFileMakerId(tlxUtf16Of(c.name), c.makeId), expected);
  }
}
