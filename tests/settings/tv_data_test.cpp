// The TV channel tables, read from modules built here: every line rule, the
// failures with their records, and damaged table data.
#include "settings/tlx_pc_set_tv_data.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "resources/tlx_pc_resource.h"
#include "tv_tables_fixture.h"

namespace {

using namespace settings_test;

// Remembers every table lookup.
class RecordingTvData : public CTlxPcSetTVData {
 public:
  std::vector<UINT> lookups;

 protected:
  HRSRC pFindSetFile(HMODULE module, UINT id) override {
    lookups.push_back(id);
    return CTlxPcSetTVData::pFindSetFile(module, id);
  }
};

std::vector<int> ErrorFields(const CTlxPcSetTVData& data) {
  CTlxPcCmnErrInfo info;
  data.vGetLastErrorInfo(info);
  return {info.nGetProId(), info.nGetClassId(), info.nGetLine(), info.nGetErrId(), info.nGetReserve()};
}

std::vector<std::string> SlotTexts(const TVDATA_CHANNEL_LIST& list) {
  std::vector<std::string> filled;
  for (const STLXPC_SET_ONE_CH_INFO& slot : list.stChannel) {
    filled.push_back(std::to_string(slot.nEnable) + "|" + std::to_string(slot.nChNum) + "|" +
                    std::to_string(slot.nChNum2) + "|" + Text(slot.strLabel));
  }
  return filled;
}

std::vector<std::string> Locals(CTlxPcSetTVData& data, int prefecture) {
  const std::vector<TVDATA_LOCAL>* list = nullptr;
  const BOOL found = data.bGetLocalList(prefecture, list);
  std::vector<std::string> locals;
  for (const TVDATA_LOCAL& local : *list) locals.push_back(Text(local.strName) + "|" + Text(local.strKey));
  EXPECT_EQ(!locals.empty(), found != FALSE);
  return locals;
}

// Prefecture lines and their local areas, with comments and section lines
// whose separator does not follow the marker.
TEST(TvData, PrefecturesAndLocalAreas) {
  Tables tables({{kPrefectures, Packed(u"// where this comes from\r\n"
                                       u"#\t北海道\textra\r\n"
                                       u"札幌\tsapporo\tignored\r\n"
                                       u"#\t青森県// a note\r\n"
                                       u"#x\ty\r\n"
                                       u"# \tz\r\n"
                                       u"// only a comment\r\n"
                                       u"#\t岩手県\r\n")}});
  CTlxPcSetTVData data;
  ASSERT_TRUE(data.bLoad());
  const std::vector<TVDATA_PREFECTURE>* prefectures = nullptr;
  ASSERT_TRUE(data.bGetPrefectureList(prefectures));
  ASSERT_EQ(3u, prefectures->size());
  EXPECT_EQ("北海道", Text((*prefectures)[0].strName));
  EXPECT_EQ("青森県", Text((*prefectures)[1].strName));
  EXPECT_EQ(2, (*prefectures)[2].nIndex);
  EXPECT_EQ((std::vector<std::string>{"札幌|sapporo"}), Locals(data, 0));
  EXPECT_EQ((std::vector<std::string>{"#x|y", "# |z"}), Locals(data, 1));
  EXPECT_TRUE(Locals(data, 2).empty());  // a prefecture without areas
  EXPECT_TRUE(Locals(data, 7).empty());

  // A second load starts from empty tables.
  ASSERT_TRUE(data.bLoad());
  ASSERT_TRUE(data.bGetPrefectureList(prefectures));
  EXPECT_EQ(3u, prefectures->size());
}

// Channel lists: slots in line order, channel 0 leaving its slot empty, no
// slot for lines before the first section or past the twelfth.
TEST(TvData, ChannelLists) {
  std::u16string text = u"5\t5\tbefore any list\n"
                        u"#\tarea1\tnot part of the name\n"
                        u"1\t1\tA\n"
                        u"0\t9\tleft out\n"
                        u"3\t33\tC\tmore\n"
                        u"#\tarea2\n";
  for (int i = 1; i <= 13; ++i) text += std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"\t7\tS\n";
  Tables tables({{kChannelLists, Packed(text)}});
  CTlxPcSetTVData data;
  ASSERT_TRUE(data.bLoad());

  const TVDATA_CHANNEL_LIST* list = nullptr;
  ASSERT_TRUE(data.bFindLocalChannelList(u"area1", list));
  std::vector<std::string> expected(12, "0|0|0|");
  expected[0] = "0|1|1|A";
  expected[2] = "0|3|33|C";
  EXPECT_EQ(expected, SlotTexts(*list));

  ASSERT_TRUE(data.bFindLocalChannelList(u"area2", list));
  const std::vector<std::string> filled = SlotTexts(*list);
  EXPECT_EQ("0|9|7|S", filled[8]);
  EXPECT_EQ("0|0|0|", filled[9]);  // the line of channel 0
  EXPECT_EQ("0|2|7|S", filled[11]);  // the thirteenth line (3) has no slot

  EXPECT_FALSE(data.bFindLocalChannelList(u"", list));
  EXPECT_FALSE(data.bFindLocalChannelList(u"area3", list));
  EXPECT_EQ(nullptr, list);
}

TEST(TvData, Stations) {
  Tables tables({{kStations, Packed(u"-----\t-----\t0\n"
                                    u"KEY\tName\t12\tx\n"
                                    u"no separator\n"
                                    u"\tno key\t3\n"
                                    u"K2\tN2\n"
                                    // The number column begins with the separator: it is
                                    // taken whole, and _wtoi passes over the blank.
                                    u"K3\t\t\t4\n")}});
  CTlxPcSetTVData data;
  ASSERT_TRUE(data.bLoad());
  const std::vector<TVDATA_STATION>* stations = nullptr;
  ASSERT_TRUE(data.bGetStationList(stations));
  std::vector<std::string> got;
  for (const TVDATA_STATION& station : *stations) {
    got.push_back(Text(station.strKey) + "|" + Text(station.strName) + "|" + std::to_string(station.nNumber));
  }
  EXPECT_EQ((std::vector<std::string>{"-----|-----|0", "KEY|Name|12", "K2|N2|0", "K3||4"}), got);
}

// The default list follows its section line; label pairs stand before it
// and after its twelfth line, the first "\n" of a text becoming a line break.
TEST(TvData, DefaultListAndLabels) {
  std::u16string text = u"lbl1\tline1\\nline2\\nline3\n"
                        u"lbl2\tplain text\twith a tab\n"
                        u"nokey\n"
                        u"\tno key\n"
                        u"lbl3\t\n"
                        u"#x\tnot a section\n"
                        u"#\tdefault\n"
                        u"1\t1\tNHK総合\n"
                        u"0\n";
  for (int i = 3; i <= 12; ++i) text += std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"\t0\tX\n";
  text += u"after\tthe list\n";
  Tables tables({{kDefaultList, Packed(text)}});
  CTlxPcSetTVData data;
  ASSERT_TRUE(data.bLoad());

  const std::vector<std::string> filled = SlotTexts(*data.pGetDefaultChannelList());
  EXPECT_EQ("0|1|1|NHK総合", filled[0]);
  EXPECT_EQ("0|0|0|", filled[1]);
  EXPECT_EQ("0|0|0|", filled[11]);  // a letter reads as channel 0
  EXPECT_TRUE(data.pGetDefaultChannelList()->strName.IsEmpty());

  const std::vector<std::pair<const char16_t*, const char*>> labels = {
      {u"lbl1", "line1\nline2\\nline3"}, {u"lbl2", "plain text\twith a tab"}, {u"#x", "not a section"},
      {u"after", "the list"}};
  for (const auto& [key, want] : labels) {
    CString got;
    EXPECT_TRUE(data.bGetChannelLabel(key, got)) << Text(key);
    EXPECT_EQ(want, Text(got));
  }
  CString unchanged(u"kept");
  for (const char16_t* key : {u"nokey", u"", u"lbl3", u"missing"}) {
    EXPECT_FALSE(data.bGetChannelLabel(key, unchanged)) << Text(key);
  }
  EXPECT_EQ("kept", Text(unchanged));
}

// Line breaks of every kind, a last line without one, an odd byte at the
// end and a zero character that ends the text.
TEST(TvData, LineBreaksAndTheEndOfTheText) {
  struct Row {
    std::u16string text;
    bool oddByte;
    size_t stations;
  };
  const std::vector<Row> rows = {
      {u"A\ta\t1\rB\tb\t2\nC\tc\t3\r\nD\td\t4\n\rE\te\t5", false, 5},
      {u"A\ta\t1\nB\tb\t2", true, 2},
      {std::u16string(u"A\ta\t1\n\0B\tb\t2\n", 13), false, 1},
      {u"\r\n\r\n\nA\ta\t1\r\n\r\n", false, 1},
  };
  for (const Row& row : rows) {
    Tables tables({{kStations, Packed(row.text, row.oddByte)}});
    CTlxPcSetTVData data;
    ASSERT_TRUE(data.bLoad());
    const std::vector<TVDATA_STATION>* stations = nullptr;
    data.bGetStationList(stations);
    EXPECT_EQ(row.stations, stations->size()) << row.stations;
    if (row.stations == 5) {
      EXPECT_EQ(5, stations->back().nNumber);
    }
  }
}

// Failures stop the load with their record: no resource handle; a missing
// table (the later ones are never looked up); an empty table.
TEST(TvData, FailuresAreRecorded) {
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(nullptr);
  {
    CTlxPcSetTVData data;
    EXPECT_EQ((std::vector<int>{4, 2, 0, 0, 0}), ErrorFields(data));
    EXPECT_FALSE(data.bLoad());
    EXPECT_EQ((std::vector<int>{4, 2, 372, 5, 0}), ErrorFields(data));
  }
  AfxSetResourceHandle(previous);

  {
    Tables tables({{kPrefectures, Packed(u"#\t北海道\n")}, {kChannelLists, kMissing},
                   {kStations, Packed(u"K\tN\t1\n")}});
    RecordingTvData data;
    EXPECT_FALSE(data.bLoad());
    EXPECT_EQ((std::vector<int>{4, 2, 485, 6, 20866}), ErrorFields(data));
    EXPECT_EQ((std::vector<UINT>{kPrefectures, kChannelLists}), data.lookups);
    const std::vector<TVDATA_PREFECTURE>* prefectures = nullptr;
    EXPECT_TRUE(data.bGetPrefectureList(prefectures));  // what was read stays
    const std::vector<TVDATA_STATION>* stations = nullptr;
    EXPECT_FALSE(data.bGetStationList(stations));
  }
  {
    Tables tables({{kStations, QByteArray("")}});
    RecordingTvData data;
    EXPECT_FALSE(data.bLoad());
    EXPECT_EQ((std::vector<int>{4, 2, 505, 6, 20868}), ErrorFields(data));
    EXPECT_EQ((std::vector<UINT>{kPrefectures, kChannelLists, kStations}), data.lookups);
  }
  {
    Tables tables({});
    RecordingTvData data;
    EXPECT_TRUE(data.bLoad());
    EXPECT_EQ((std::vector<UINT>{kPrefectures, kChannelLists, kStations, kDefaultList}), data.lookups);
  }
}

// Without the syntax strings nothing is a section line or has columns, and
// reading still ends.
TEST(TvData, MissingSyntaxStrings) {
  Tables tables({{kPrefectures, Packed(u"#\t北海道\n札幌\tsapporo\n")}, {kStations, Packed(u"K\tN\t1\n")}}, false);
  CTlxPcSetTVData data;
  ASSERT_TRUE(data.bLoad());
  const std::vector<TVDATA_PREFECTURE>* prefectures = nullptr;
  EXPECT_FALSE(data.bGetPrefectureList(prefectures));
  EXPECT_EQ((std::vector<std::string>{"|", "|"}), Locals(data, -1));
  const std::vector<TVDATA_STATION>* stations = nullptr;
  EXPECT_FALSE(data.bGetStationList(stations));
}

// Damaged tables: random lines of the tables' own pieces, and raw random
// bytes. Nothing breaks, and the tables hold what the lines say.
TEST(TvData, RandomTableData) {
  const std::u16string pieces[] = {u"#", u"\t", u"//", u"\r", u"\n", u"\r\n", u"0", u"7", u"12", u"-3",
                                   u"99999999999", u"x", u"県", u"\\n", std::u16string(1, u'\0'), u" "};
  std::mt19937 random(4242);
  for (int round = 0; round < 150; ++round) {
    std::map<UINT, QByteArray> tables;
    for (UINT id : {kPrefectures, kChannelLists, kDefaultList, kStations}) {
      if (round % 5 == 4) {
        QByteArray bytes(static_cast<qsizetype>(random() % 600), '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        tables[id] = bytes.isEmpty() ? QByteArray("A") : bytes;
        continue;
      }
      std::u16string text;
      const int count = 1 + static_cast<int>(random() % 120);
      for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
      tables[id] = Packed(text, random() % 2 == 0);
    }
    Tables module(tables);
    CTlxPcSetTVData data;
    ASSERT_TRUE(data.bLoad()) << round;

    const std::vector<TVDATA_PREFECTURE>* prefectures = nullptr;
    data.bGetPrefectureList(prefectures);
    for (size_t i = 0; i < prefectures->size(); ++i) EXPECT_EQ(static_cast<int>(i), (*prefectures)[i].nIndex);
    const std::vector<TVDATA_STATION>* stations = nullptr;
    data.bGetStationList(stations);
    for (const TVDATA_STATION& station : *stations) {
      EXPECT_FALSE(station.strKey.IsEmpty());
      EXPECT_EQ(-1, station.strKey.Find(u"\t"));
      EXPECT_EQ(-1, station.strKey.Find(u"//"));
    }
    for (int prefecture = -1; prefecture < static_cast<int>(prefectures->size()); ++prefecture) {
      const std::vector<TVDATA_LOCAL>* locals = nullptr;
      data.bGetLocalList(prefecture, locals);
      for (const TVDATA_LOCAL& local : *locals) {
        EXPECT_EQ(prefecture, local.nPrefectureIndex);
        EXPECT_EQ(-1, local.strName.Find(u"\t"));
      }
    }
    for (const STLXPC_SET_ONE_CH_INFO& slot : data.pGetDefaultChannelList()->stChannel) {
      EXPECT_EQ(0, slot.nEnable);
      if (slot.nChNum == 0) {
        EXPECT_TRUE(slot.strLabel.IsEmpty());
      }
    }
  }
}

}  // namespace
