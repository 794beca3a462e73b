// The JP region's preset remote database as the player loads it from the
// built bundle: its tables read back through the real reader as their texts
// give them, and loaded with the region's own syntax strings it holds "no
// equipment", the user's maker with one slot per kind with a layout, and no
// code bytes and no kind pair at all. Also the rules the region's names and
// markers keep so the tables and the remote-code files read as they should.
#include <filesystem>
#include <map>

#include "rcd_test_support.h"
#include "rcn_table_lines.h"
#include "rcn_region_bundle.h"
#include "remote/data/rcn_read_data.h"
#include "remote/data/rcn_set_text_reader.h"
#include "remote/data/rcn_table_parsers.h"

namespace {

constexpr char kTableType[] = "TLXPC_RCN_SET_FILE";

// The user's maker as the maker lists name it, by language.
const std::map<std::string, std::u16string> kUsersMaker = {{"1033", u"User"}, {"1041", u"ユーザー"}};

// Loads table `id` of the module through the scrambled reader.
bool loadTable(HINSTANCE module, int id, RcnSetTextReader& reader) {
  HRSRC found = FindResource(module, MAKEINTRESOURCE(static_cast<UINT>(id)), kTableType);
  if (found == nullptr) return false;
  return reader.tlxRcnLoadText(SizeofResource(module, found), LockResource(LoadResource(module, found))) == TRUE;
}

// The lines of table `id` of the module, and of the text it was packed from.
std::vector<std::string> tableLines(HINSTANCE module, int id) {
  RcnSetTextReader reader;
  return tableLines(module, kTableType, static_cast<UINT>(id), reader);
}

std::vector<std::string> regionSourceLines(const std::string& path) {
  return sourceLines(std::filesystem::path(TLX_REGION_TABLES) / "scrambled/TLXPC_RCN_SET_FILE" / path);
}

// A key text as the remote-code files and the tables need it: printable
// ASCII without a colon, at most 40 characters.
bool keyText(const std::string& text) {
  return !text.empty() && text.size() <= 40 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '!' && c <= '~' && c != ':'; });
}

// The database of the built JP bundle with no remote-code file in the store.
class RcnRegionDatabase : public RcdStoreTest {
 protected:
  void SetUp() override {
    RcdStoreTest::SetUp();
    rcdStore().folder = tlxUtf16Of(store_.path().string() + "/");
  }

  ScratchFolder store_;
};

TEST_F(RcnRegionDatabase, TheTablesReadBackThroughTheRealReaderAsTheirTextsGiveThem) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  for (const std::string& language : kRegionLanguages) {
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    EXPECT_EQ(tableLines(region.module(), 20862), regionSourceLines(language + "/20862.txt")) << language;
  }
  for (int id : {20863, 21128, 20864}) {
    EXPECT_EQ(tableLines(region.module(), id), regionSourceLines(std::to_string(id) + ".txt")) << id;
  }
}

TEST_F(RcnRegionDatabase, ItHoldsNoEquipmentAndTheUsersSlotsAndNoCodeOrKindPair) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const std::set<int> slotKinds = kindsWithRows();
  for (const std::string& language : kRegionLanguages) {
    SCOPED_TRACE(language);
    const ScopedEnv lang("TLX_UI_LANGUAGE", language);
    CTlxPcRcnReadData db;
    ASSERT_TRUE(db.tlxRcnLoad());

    // The maker list: no equipment at position 0 (id 0), then the user's.
    const auto& makers = db.pGetMakerList();
    ASSERT_EQ(makers.size(), 2u);
    EXPECT_EQ(makers[0]->makerId, 0);
    EXPECT_FALSE(makers[0]->name.empty());
    EXPECT_EQ(makers[1]->makerId, kRcnCustomMakerId);
    EXPECT_EQ(makers[1]->name, kUsersMaker.at(language));
    EXPECT_TRUE(db.bCheckCustomRemoconMaker(makers[1]->makerId));

    // One slot per kind with a layout, numbered within 1 to 999.
    std::set<int> kinds;
    std::set<int> numbers;
    for (const auto& model : db.models()) {
      EXPECT_EQ(model->makerId, kRcnCustomMakerId) << tlxUtf8Of(model->name);
      EXPECT_EQ(model->fileFlag, 0);
      EXPECT_FALSE(model->name.empty());
      EXPECT_TRUE(model->modelNumber >= 1 && model->modelNumber <= 999) << model->modelNumber;
      EXPECT_TRUE(kinds.insert(model->kind).second) << "kind " << model->kind << " twice";
      EXPECT_TRUE(numbers.insert(model->modelNumber).second);
      // Its learned file is the custom prefix and its number.
      EXPECT_EQ(db.tlxRcnGetCustomFileName(1, model->kind, model->allIndex).size(), 12u);
    }
    EXPECT_EQ(kinds, slotKinds);
    EXPECT_TRUE(db.pGetMakerModelList(1, 0, 0).empty());

    // No code bytes: the only code entries are the labelled raw entries.
    EXPECT_FALSE(db.codes().empty());
    for (const auto& code : db.codes()) {
      EXPECT_EQ(code->raw, 1);
      EXPECT_TRUE(code->code.empty());
      EXPECT_FALSE(code->label.empty());
      EXPECT_EQ(code->makerId, kRcnCustomMakerId);
      EXPECT_EQ(numbers.count(code->modelNumber), 1u);
    }
    EXPECT_TRUE(db.extraCodes().empty());
    EXPECT_TRUE(db.codeSets().empty());
  }
  // No kind pair: the table parses to none.
  RcnSetTextReader reader;
  ASSERT_TRUE(loadTable(region.module(), 21128, reader));
  RcnRecords records;
  ASSERT_TRUE(tlxRcnParseKindPairs(reader, RcnTableTexts::Load(), records));
  EXPECT_TRUE(records.kindPairs.empty());
}

TEST_F(RcnRegionDatabase, NamesAndMarkersKeepTheRulesTheTablesAndFilesReadBy) {
  const RegionBundle region;
  ASSERT_NE(region.module(), nullptr);
  const ScopedEnv lang("TLX_UI_LANGUAGE", "1041");
  // Command names and kind names: key texts, each unique, none a header.
  std::set<std::string> commands;
  for (const auto& [name, id] : vocabulary()) {
    const std::string text = regionText(id);
    EXPECT_EQ(text, name) << id;
    EXPECT_TRUE(keyText(text)) << id;
    EXPECT_NE(text[0], '@') << id;
    EXPECT_TRUE(commands.insert(text).second) << text;
  }
  std::set<std::string> kinds;
  for (const RcnKindRow* kind = kRcnKindTable; kind->kind != -1; ++kind) {
    const std::string text = regionText(kind->nameId);
    EXPECT_TRUE(keyText(text)) << kind->kind;
    EXPECT_TRUE(kinds.insert(text).second) << text;
    EXPECT_EQ(tlxRcnFindKindByName(tlxRcnLoadString(kind->nameId)), kind->kind);
  }

  // The tables' syntax.
  const std::string section = regionText(21081);
  EXPECT_EQ(regionText(21084), "\t");
  EXPECT_EQ(regionText(21074), "//");
  for (int marker : {21083, 21082, 21075}) {
    EXPECT_EQ(regionText(marker).substr(0, 1), "@") << marker;
    EXPECT_NE(regionText(marker), section);
  }
  EXPECT_FALSE(section.empty());
  for (int mode : {21078, 21080, 21346, 21347}) EXPECT_TRUE(authoredText(mode)) << mode;
  EXPECT_EQ(tlxRcnLoadString(22134).size(), 4u);
  EXPECT_TRUE(authoredText(22133));
  EXPECT_TRUE(authoredText(21014));

  // No maker name begins with a character of the section marker, which a
  // maker line loses from its start.
  for (const std::string& language : kRegionLanguages) {
    const ScopedEnv other("TLX_UI_LANGUAGE", language);
    CTlxPcRcnReadData db;
    ASSERT_TRUE(db.tlxRcnLoad());
    for (const auto& maker : db.pGetMakerList()) {
      EXPECT_EQ(tlxRcnLoadString(21081).find(maker->name[0]), std::u16string::npos) << tlxUtf8Of(maker->name);
    }
    EXPECT_TRUE(authoredText(21364)) << language;
  }
}

}  // namespace
