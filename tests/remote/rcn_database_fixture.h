// The preset remote database's test region: the region strings that give its
// tables their structure and name the kinds, its four tables packed as the
// build packs them into an in-memory module that is the resource handle, a
// remote-code store in a scratch folder, and the link library's stand-in.
// Also the text of a remote-code file written independently of the store's
// writer, and a transcript of the database's records.
#pragma once

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rcd_test_support.h"
#include "remote/data/rcn_pack.h"
#include "remote/data/rcn_read_data.h"
#include "remote/data/rcn_scramble.h"
#include "ses/ses_coding.h"
#include "support/fake_tlx_bcf.h"
#include "support/fixture_module.h"

// The region's texts in this fixture. Kinds named: 0 "SET", 1 "VCR", 2 "DVD",
// 21 "TV", 34 "USER".
inline constexpr char kSection[] = "@M";
inline constexpr char kSeparator[] = "|";

// The four tables as UTF-8 text; a table without a value is missing from
// the module. `unbroken` tables are packed without the final line break the pack
// tool adds.
struct RcnRegionTables {
  std::optional<std::string> makers = "";
  std::optional<std::string> codes = "";
  std::optional<std::string> kindPairs = "";
  std::optional<std::string> rawCodes = "";
  bool unbroken = false;
  // The learned files' name prefix.
  std::string customPrefix = "custom";
};

// A table packed and scrambled as the pack tool does it, or, `unbroken`, the
// text as it stands, without a final line break.
inline QByteArray packTable(const std::string& text, bool unbroken) {
  std::string table;
  if (!unbroken) {
    EXPECT_TRUE(tlxRcnPackText(text, true, table));
    return QByteArray(table.data(), static_cast<qsizetype>(table.size()));
  }
  std::u16string wide = tlxUtf16Of(text);
  std::string utf16le;
  for (char16_t unit : wide) {
    utf16le += static_cast<char>(unit & 0xFF);
    utf16le += static_cast<char>(unit >> 8);
  }
  table.assign(4 * ((utf16le.size() + 2) / 3) + 1, '\0');
  table.resize(static_cast<size_t>(sesBase64Encode(utf16le.data(), static_cast<int>(utf16le.size()), table.data())));
  RcnScrambleTables().scramble(reinterpret_cast<uint8_t*>(table.data()), table.size(), table.size());
  return QByteArray(table.data(), static_cast<qsizetype>(table.size()));
}

class RcnDatabaseTest : public RcdStoreTest {
 protected:
  void SetUp() override {
    RcdStoreTest::SetUp();
    rcdStore().folder = tlxUtf16Of(store_.path().string() + "/");
  }
  void TearDown() override {
    module_.reset();
    RcdStoreTest::TearDown();
  }

  // Makes the region of `tables` the resource handle; `damage`, when given,
  // changes each packed table.
  void region(const RcnRegionTables& tables, const std::function<void(QByteArray&)>& damage = nullptr) {
    tlx::resources::ModuleBuilder builder;
    builder.String(21081, kSection).String(21084, kSeparator).String(21074, "//");
    builder.String(21083, "@N").String(21082, "@F").String(21075, "@G");
    builder.String(21078, "FMT").String(21080, "FMT+").String(21346, "PAIR").String(21347, "PAIR+");
    builder.String(21014, "POWER").String(21364, "Unnamed").String(22134, QString::fromStdString(tables.customPrefix));
    builder.String(21109, "Video one").String(21110, "Video two");
    builder.String(21119, "SET").String(21129, "VCR").String(21116, "DVD").String(22179, "TV").String(22310, "USER");
    builder.String(21111, "Video recorder").String(21112, "Disc player").String(22181, "Television");
    const std::pair<UINT, const std::optional<std::string>*> ids[] = {
        {20862, &tables.makers}, {20863, &tables.codes}, {21128, &tables.kindPairs}, {20864, &tables.rawCodes}};
    for (const auto& [id, text] : ids) {
      if (!*text) continue;
      QByteArray table = packTable(**text, tables.unbroken);
      if (damage) damage(table);
      builder.Resource("TLXPC_RCN_SET_FILE", id, table);
    }
    module_.reset();
    module_ = std::make_unique<mfc_test::FixtureModule>(builder);
  }

  // Makes the region of `tables` the resource handle and loads the database.
  BOOL load(const RcnRegionTables& tables) {
    region(tables);
    return db_.tlxRcnLoad();
  }

  // Writes a file into the store's folder.
  void storeFile(const std::string& name, const std::string& text) { writeWhole(store_.path() / name, text); }

  ScratchFolder store_;
  tlx::test::FakeTlxBcf link_;
  std::unique_ptr<mfc_test::FixtureModule> module_;
  CTlxPcRcnReadData db_;
};

inline std::string utf8(const std::u16string& text) { return tlxUtf8Of(text); }

inline std::string hexOf(const RcnIrCode& code) { return toHex(code.data(), static_cast<size_t>(code.length())); }

// The digest of `text` as MD5 computes it.
inline Bytes md5Of(const std::string& text) {
  Bytes digest(EVP_MAX_MD_SIZE);
  unsigned length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
  digest.resize(length);
  return digest;
}

// One remote of a remote-code file: the header lines ("Name: value") after
// the content type, then the code lines, then its checksum line (the MD5 of
// its lines without their ends, the salt and the format's secret) unless
// `checksum` is false. Lines end in CR LF.
inline std::string rcdRemote(const std::vector<std::string>& header, const std::vector<std::string>& codes,
                             bool checksum = true) {
  std::vector<std::string> lines = {"Content-Type: application/x-rmc-data; charset=utf-8"};
  lines.insert(lines.end(), header.begin(), header.end());
  lines.push_back("");
  lines.insert(lines.end(), codes.begin(), codes.end());
  lines.push_back("");
  std::string text;
  std::string digested;
  for (const std::string& line : lines) {
    text += line + "\r\n";
    digested += line;
  }
  if (checksum) {
    const std::string salt = "\x01\x02\x03\x04\x05\x06\x07\x08";
    text += "Checksum: " + toHex(salt.data(), salt.size()) + toHex(md5Of(digested + salt + "7mqRtaWz")) + "\r\n";
  }
  return text;
}

// The first four bytes of a remote's checksum digest as a big-endian number,
// computed from its text.
inline uint32_t checksumValue(const std::string& remote) {
  const size_t at = remote.find("Checksum: ") + 10 + 16;
  return static_cast<uint32_t>(std::stoul(remote.substr(at, 8), nullptr, 16));
}

// The database's records, one a line, of the kinds whose first word is in
// `kinds` ("maker", "model", "set", "code", "extra").
inline std::string records(const CTlxPcRcnReadData& db, const std::vector<std::string>& kinds) {
  auto wanted = [&](const char* kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
  std::string out;
  if (wanted("maker")) {
    for (const auto& maker : db.pGetMakerList()) out += "maker " + std::to_string(maker->makerId) + " " + utf8(maker->name) + "\n";
  }
  if (wanted("model")) {
    for (const auto& m : db.models()) {
      out += "model " + std::to_string(m->allIndex) + " " + std::to_string(m->makerId) + "/" +
             std::to_string(m->modelNumber) + " kind " + std::to_string(m->kind) + " " + utf8(m->name) + " key " +
             utf8(m->key) + (m->fileFlag ? " file " + utf8(m->fileName) + " make " + utf8(m->makeText) : "") + "\n";
    }
  }
  if (wanted("set")) {
    for (const auto& s : db.codeSets()) {
      out += "set " + std::to_string(s->allIndex) + " " + std::to_string(s->modelNumber) + " kind " +
             std::to_string(s->kind) + " " + utf8(s->name) + "\n";
    }
  }
  if (wanted("code")) {
    for (const auto& c : db.codes()) {
      out += "code " + std::to_string(c->makerId) + "/" + std::to_string(c->modelNumber) + " " + utf8(c->command) +
             " " + utf8(c->mode) + " " + hexOf(c->code);
      if (c->raw) {
        out += " raw " + std::to_string(c->rawId) + "," + std::to_string(c->rawValue) + "," +
               std::to_string(c->rawCount) + "," + std::to_string(c->entryNumber) + " " + utf8(c->label);
      }
      out += "\n";
    }
  }
  if (wanted("extra")) {
    for (const auto& e : db.extraCodes()) {
      out += "extra " + std::to_string(e->makerId) + "/" + std::to_string(e->modelNumber) + " " + utf8(e->command) +
             " " + utf8(e->mode) + " " + hexOf(e->code) + "\n";
    }
  }
  return out;
}
