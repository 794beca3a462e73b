// The preset remote database, the finder and the list readers on damaged
// input: a bounded run of fixed-seed mutations of good tables, packed and
// as packed bytes, and of list files. Nothing may crash, hang or trip a
// sanitizer, and every query stays within the records.
#include <random>

#include "rcn_database_fixture.h"
#include "remote/data/rcn_remote_finder.h"

namespace {

const RcnRegionTables kGood = {
    .makers = "// makers\n@M|Alpha|5\nDeck|VCR|10\nCombo|SET|3|Deck set|VCR|10|Screen set|TV|20\n@M|Custom|121\n"
              "Slot A|VCR|1\n",
    .codes = "@M|5|1\n@N|10|2\nPOWER|HEX|0a0b|0c0d\nPLAY|FMT|01\nPLAY|x|02\n@N|20\nPOWER|PAIR|2020\nPOWER|y|2121\n",
    .kindPairs = "VCR|TV|Deck\\nand TV\n",
    .rawCodes = "raw\n1|5|10|7|2\nOPEN|1|first\nCLOSE|2|second\n"};

// Characters that mean something to the tables, and some that do not.
const std::string kAlphabet = "@MNFG|/\\n\t 0123456789abcdefxyzPOWERVCRSETTV\r\n";

std::string mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < edits; ++i) {
    const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    const char c = kAlphabet[random() % kAlphabet.size()];
    switch (random() % 4) {
      case 0:
        text.insert(at, 1, c);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1 + random() % 8);
        break;
      case 2:
        if (at < text.size()) text[at] = c;
        break;
      default:
        text.insert(at, std::string(1 + random() % 3000, c));  // a line past the reader's 2047 characters
        break;
    }
  }
  return text;
}

// Walks every query a window or the finder makes over every model.
void useEveryRecord(CTlxPcRcnReadData& db) {
  const int count = static_cast<int>(db.models().size());
  for (int i = -1; i <= count; ++i) {
    std::u16string text;
    int kinds[2];
    std::vector<RcnIrCode> codes;
    db.tlxRcnGetDeviceText(1, 1, i, text);
    db.tlxRcnGetButtonTable(i, kinds);
    db.tlxRcnGetPowerCodes(i, codes, 2);
    db.strGetCustomRemoconLabel(1, 1, i);
  }
  for (const auto& maker : db.pGetMakerList()) {
    db.pGetMakerModelList(1, 1, maker->makerId);
    db.pGetTvRcnMakerModelList(maker->makerId);
  }
  // Every pair the finder gives names codes of the database.
  RcnRemoteFinder finder(db.codes(), db.codeSets(), db.models());
  for (const auto& code : db.codes()) {
    std::vector<int> out;
    finder.nFindRemote(&out, reinterpret_cast<const char*>(code->code.data()), code->code.length(), -1);
    for (size_t at = 0; at + 1 < out.size(); at += 2) {
      EXPECT_TRUE(std::any_of(db.codes().begin(), db.codes().end(), [&](const auto& c) {
        return c->makerId == out[at] && c->modelNumber == out[at + 1];
      }));
    }
  }
}

}  // namespace

using RcnDamage = RcnDatabaseTest;

TEST_F(RcnDamage, MutatedTablesLoadOrFailCleanly) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 300; ++round) {
    RcnRegionTables tables = kGood;
    for (std::optional<std::string>* table : {&tables.makers, &tables.codes, &tables.kindPairs, &tables.rawCodes}) {
      if (random() % 2) **table = mutate(**table, random);
    }
    if (round % 5 == 0) {
      // Damage the packed bytes themselves: the descrambler and the decoder
      // take what they get.
      region(tables, [&](QByteArray& bytes) {
        for (int i = 0; i < 4 && !bytes.isEmpty(); ++i) {
          bytes[static_cast<qsizetype>(random() % static_cast<size_t>(bytes.size()))] = static_cast<char>(random());
        }
      });
      db_.tlxRcnLoad();
    } else {
      load(tables);
    }
    useEveryRecord(db_);
  }
}

TEST_F(RcnDamage, MutatedListFilesAreReadWithinTheirLines) {
  storeFile("a.rcd", rcdRemote({"Name: A", "Type: VCR", "RCode-Encoding: hex", "Make-Name: Alpha"}, {"PLAY\t\t01"}));
  ASSERT_TRUE(load(kGood));
  const std::string good = "# list\nnew.rcd\tVCR\t3\t4\t5\t6\t7\t8\t0\na.rcd\tVCR\t3\t4\t5\t6\t7\t8\tffffffff\n";
  std::mt19937 random(77);
  const std::string path = (store_.path() / "list.txt").string();
  for (int round = 0; round < 200; ++round) {
    writeWhole(path, mutate(good, random));
    std::vector<std::u16string> names;
    EXPECT_FALSE(db_.bFindNewCustomFile(tlxUtf16Of(path).c_str(), names));
    for (const auto& name : names) EXPECT_LT(name.size(), 2048u);
    std::u16string value;
    CTlxPcRcnReadData::ParseRedirectFile(tlxUtf16Of(path).c_str(), "new.rcd", value);
    EXPECT_LT(value.size(), 1024u);
  }
}
