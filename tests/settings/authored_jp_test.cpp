// The JP region's settings content as built into its bundle: the TV channel
// tables, the registry value names, the registrations' and the settings
// window's messages, the window's texts and templates, and their rows in
// the inventory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "messages/tlx_pc_message.h"
#include "settings/tlx_pc_set_tv_data.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings_fixture.h"
#include "win32/text.h"

namespace {

using AuthoredJp = settings_test::SettingsTest;

// The registry value names the settings take from the resource library.
struct NameRow {
  UINT id;
  const char* name;
};
const std::vector<NameRow>& ValueNames() {
  static const std::vector<NameRow> rows = [] {
    std::vector<NameRow> names = {
        {21238, "AutoBitRate"},         {21252, "PcRegistStatus"},      {21253, "SelectChannel"},
        {21254, "ChannelLocalLabel"},   {21257, "Rate"},                {21259, "RemoconIndex"},
        {21260, "RemoconWindowPoint"},  {21262, "Volume"},              {21263, "TopMostWindow"},
        {21264, "PcRegistWlanMac"},     {21265, "MainWindowPlacement"}, {21277, "AutoBitRateAvail"},
        {21348, "RemoconModelKey11"},   {21349, "RemoconModelKey12"},   {21350, "RemoconModelKey21"},
        {21351, "RemoconModelKey22"},   {21352, "SettingsVersion"},     {26009, "AudioSampleRate"},
        {26010, "AudioBitRate"},        {26011, "VideoWidth"},          {26012, "VideoHeight"},
        {26013, "VideoFrameRate"},      {26014, "UseAVC"},              {26015, "AVCAvail"},
    };
    static const char* const kChannels[] = {"Channel0", "Channel1", "Channel2", "Channel3",
                                            "Channel4", "Channel5", "Channel6", "Channel7",
                                            "Channel8", "Channel9", "Channel10", "Channel11"};
    for (UINT i = 0; i < 12; ++i) names.push_back({21239 + i, kChannels[i]});
    return names;
  }();
  return rows;
}

// The names the settings use as they are, in the application key and in a
// base station's key.
const char* const kLiteralNames[] = {
    "BaseId", "IpAddr", "PortNum", "BaseModelName", "DDNSDomainName", "NACResult", "NetInfo", "NickName",
    "Aspect1", "Aspect2", "LineInfoType0", "LineInfoType1", "LineInfoType2", "LineInfoBLI0", "LineInfoBLI1",
    "LineInfoBLI2", "LineInfoText0", "LineInfoText1", "LineInfoText2", "ColorSystemDefault", "ColorSystemPriority",
    "ColorSystemSupported", "PictConfVersion", "PictConf", "RcomFunctions", "Brightness", "Contrast", "Saturation",
    "Hue", "Sharpness", "AutomaticConnection", "AutoCheckVersion", "AlterChChangeKey", "LastExecTime",
    "NextCheckTime", "VersionLatest", "VersionCurrent", "BaseCount", "MediaFileName", "ConnectHistory", "set0",
    "set1", "set2", "set3", "set4", "set5", "set6", "set7", "set8", "set9"};

// The messages of the registrations.
const UINT kMessages[] = {20898, 20899, 20901, 20902, 20903, 20904, 20905, 20916, 20932};

// The settings window's messages: those that ask end with a question.
struct WindowMessage {
  UINT id;
  bool asks;
};
const WindowMessage kWindowMessages[] = {{19034, true},  {20893, true},  {20894, false}, {22150, false},
                                         {22166, false}, {22172, true},  {20897, false}};

// The settings window's texts and templates.
std::vector<UINT> WindowTexts() {
  std::vector<UINT> ids = {22135, 22173, 22174, 22175, 22317, 22466};
  for (UINT id = 21214; id <= 21220; ++id) ids.push_back(id);
  for (UINT id = 22113; id <= 22132; ++id) ids.push_back(id);
  for (UINT id = 24000; id <= 24006; ++id) ids.push_back(id);
  // The remote page's search and learn buttons take the remote windows'
  // texts 23601 and 23600.
  for (UINT id : {23600u, 23601u}) ids.push_back(id);
  for (UINT id = 24040; id <= 24047; ++id) ids.push_back(id);
  for (UINT id = 24050; id <= 24084; ++id) ids.push_back(id);
  return ids;
}
const UINT kWindowTemplates[] = {20848, 20854, 20855, 20856, 19006, 19007, 19114, 22314,
                                 21383, 19112, 19102, 19113, 22463, 20847};

// A message's text in a UI language.
QString Message(UINT id, const char* language) {
  setenv("TLX_UI_LANGUAGE", language, 1);
  CString text;
  const BOOL found = bTlxPcGetMessage(id, text);
  unsetenv("TLX_UI_LANGUAGE");
  return found ? text.qstring() : QString();
}

std::string BundleString(UINT id) {
  CString text;
  text.LoadString(id);
  return text.ToUtf8();
}

// The tables load whole from the bundle.
TEST_F(AuthoredJp, TheTvTablesLoad) {
  CTlxPcSetTVData data;
  ASSERT_TRUE(data.bLoad());
  CTlxPcCmnErrInfo info;
  data.vGetLastErrorInfo(info);
  EXPECT_EQ(0, info.nGetLine());

  // 20865: the 47 prefectures in the order of JIS X 0401, no local area.
  const std::vector<TVDATA_PREFECTURE>* prefectures = nullptr;
  ASSERT_TRUE(data.bGetPrefectureList(prefectures));
  ASSERT_EQ(47u, prefectures->size());
  EXPECT_EQ("北海道", (*prefectures)[0].strName.ToUtf8());
  EXPECT_EQ("東京都", (*prefectures)[12].strName.ToUtf8());
  EXPECT_EQ("大阪府", (*prefectures)[26].strName.ToUtf8());
  EXPECT_EQ("沖縄県", (*prefectures)[46].strName.ToUtf8());
  for (size_t i = 0; i < prefectures->size(); ++i) {
    const CString& name = (*prefectures)[i].strName;
    EXPECT_EQ(static_cast<int>(i), (*prefectures)[i].nIndex);
    const CString last = name.Right(1);
    EXPECT_TRUE(last == CString(u"都") || last == CString(u"道") || last == CString(u"府") || last == CString(u"県"))
        << name.ToUtf8();
    const std::vector<TVDATA_LOCAL>* locals = nullptr;
    EXPECT_FALSE(data.bGetLocalList(static_cast<int>(i), locals)) << name.ToUtf8();

    // 20866: no channel list, so no area name finds one.
    const TVDATA_CHANNEL_LIST* list = nullptr;
    EXPECT_FALSE(data.bFindLocalChannelList(name, list));
  }

  // 20868: the free label first, then the default plan's stations.
  const BASESETINFO record;
  std::vector<std::string> planLabels;
  for (const STLXPC_SET_ONE_CH_INFO& slot : record.stChannel.stChannel) {
    if (slot.nChNum != 0) planLabels.push_back(slot.strLabel.ToUtf8());
  }
  ASSERT_EQ(7u, planLabels.size());
  const std::vector<TVDATA_STATION>* stations = nullptr;
  ASSERT_TRUE(data.bGetStationList(stations));
  ASSERT_EQ(8u, stations->size());
  EXPECT_EQ("-----", (*stations)[0].strKey.ToUtf8());
  EXPECT_EQ("-----", (*stations)[0].strName.ToUtf8());
  for (size_t i = 0; i < planLabels.size(); ++i) {
    EXPECT_EQ(planLabels[i], (*stations)[i + 1].strKey.ToUtf8());
    EXPECT_EQ(planLabels[i], (*stations)[i + 1].strName.ToUtf8());
    EXPECT_EQ(0, (*stations)[i + 1].nNumber);
  }

  // 20867: the default list is the record's default plan; no label pair.
  const TVDATA_CHANNEL_LIST* defaults = data.pGetDefaultChannelList();
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) {
    const STLXPC_SET_ONE_CH_INFO& want = record.stChannel.stChannel[i];
    const STLXPC_SET_ONE_CH_INFO& got = defaults->stChannel[i];
    EXPECT_EQ(want.nChNum, got.nChNum) << i;
    EXPECT_EQ(want.nChNum2, got.nChNum2) << i;
    EXPECT_TRUE(want.strLabel == got.strLabel) << i;
  }
  CString label;
  for (const std::string& key : planLabels) EXPECT_FALSE(data.bGetChannelLabel(CString(key.c_str()), label)) << key;
  EXPECT_FALSE(data.bGetChannelLabel(u"-----", label));
}

// Every value name is in the bundle, in its language-neutral table only,
// ASCII, distinct without regard to case, and unlike every literal name.
TEST_F(AuthoredJp, ValueNames) {
  QDir folder(TLX_JP_STRINGS);
  QJsonObject neutral;
  std::vector<QJsonObject> languages;
  for (const QString& file : folder.entryList({"*.json"}, QDir::Files)) {
    QFile json(folder.filePath(file));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly)) << file.toStdString();
    const QJsonObject table = QJsonDocument::fromJson(json.readAll()).object();
    if (file == "0.json") {
      neutral = table;
    } else {
      languages.push_back(table);
    }
  }
  ASSERT_FALSE(languages.empty());

  std::set<std::string> folded;
  for (const char* literal : kLiteralNames) folded.insert(tlx::win32::FoldCase(literal));
  for (const NameRow& row : ValueNames()) {
    const QString id = QString::number(row.id);
    EXPECT_EQ(row.name, BundleString(row.id)) << row.id;
    EXPECT_EQ(row.name, neutral.value(id).toString().toStdString()) << row.id;
    for (const QJsonObject& table : languages) EXPECT_FALSE(table.contains(id)) << row.id;
    for (unsigned char c : std::string(row.name)) EXPECT_TRUE(c > 0x20 && c < 0x7F) << row.name;
    EXPECT_TRUE(folded.insert(tlx::win32::FoldCase(row.name)).second) << row.name;
  }
  EXPECT_EQ("//", BundleString(21227));
  EXPECT_EQ("#", BundleString(21228));
  EXPECT_EQ("\t", BundleString(21229));
}

// The registrations' messages read as sentences in English and Japanese;
// other languages read the English ones. The message of an empty entry
// names no particular entry, as every dialog with entries shows it.
TEST_F(AuthoredJp, TheRegistrationMessages) {
  for (UINT id : kMessages) {
    SCOPED_TRACE(id);
    const QString english = Message(id, "1033");
    const QString japanese = Message(id, "1041");
    ASSERT_FALSE(english.isEmpty());
    ASSERT_FALSE(japanese.isEmpty());
    EXPECT_FALSE(english.contains(QString("[%1]").arg(id)));
    EXPECT_FALSE(japanese.contains(QString("[%1]").arg(id)));
    EXPECT_TRUE(english.endsWith("."));
    for (QChar c : english) EXPECT_LT(c.unicode(), 0x80);
    EXPECT_TRUE(japanese.endsWith(u"。"));
    EXPECT_EQ(english, Message(id, "1036"));
  }
  const QString empty = Message(20932, "1033").toLower();
  for (const char* field : {"address", "port", "password", "name", "pc"}) EXPECT_FALSE(empty.contains(field)) << field;
  const QString emptyJa = Message(20932, "1041");
  for (const char16_t* field : {u"アドレス", u"ポート", u"パスワード", u"名", u"パソコン"}) {
    EXPECT_FALSE(emptyJa.contains(QString::fromUtf16(field)));
  }
  EXPECT_TRUE(Message(20916, "1033").contains("5021") && Message(20916, "1033").contains("5999"));
  EXPECT_TRUE(Message(20916, "1041").contains("5021") && Message(20916, "1041").contains("5999"));
}

// The settings window's messages read as sentences or questions, and its
// texts are there, in English and Japanese.
TEST_F(AuthoredJp, TheSettingsWindowsMessagesAndTexts) {
  for (const WindowMessage& message : kWindowMessages) {
    SCOPED_TRACE(message.id);
    const QString english = Message(message.id, "1033");
    const QString japanese = Message(message.id, "1041");
    ASSERT_FALSE(english.isEmpty());
    ASSERT_FALSE(japanese.isEmpty());
    EXPECT_TRUE(english.endsWith(message.asks ? "?" : "."));
    EXPECT_TRUE(japanese.endsWith(message.asks ? u"？" : u"。"));
    for (QChar c : english) EXPECT_LT(c.unicode(), 0x80);
  }
  for (UINT id : WindowTexts()) {
    setenv("TLX_UI_LANGUAGE", "1033", 1);
    const std::string english = BundleString(id);
    setenv("TLX_UI_LANGUAGE", "1041", 1);
    const std::string japanese = BundleString(id);
    unsetenv("TLX_UI_LANGUAGE");
    EXPECT_FALSE(english.empty()) << id;
    EXPECT_FALSE(japanese.empty()) << id;
    EXPECT_NE(english.front(), '[') << id;
    for (unsigned char c : english) EXPECT_LT(c, 0x80) << id;
  }
}

// The inventory lists every string and table of the settings' JP content
// as authored.
TEST_F(AuthoredJp, InventoryRowsAreAuthored) {
  std::set<std::pair<std::string, UINT>> wanted;
  for (const NameRow& row : ValueNames()) wanted.insert({"string", row.id});
  for (UINT id : {21227u, 21228u, 21229u}) wanted.insert({"string", id});
  for (UINT id : kMessages) wanted.insert({"string", id});
  for (UINT id = 20865; id <= 20868; ++id) wanted.insert({"TLXPC_SETUP_SET_FILE", id});
  for (const WindowMessage& message : kWindowMessages) wanted.insert({"string", message.id});
  for (UINT id : WindowTexts()) wanted.insert({"string", id});
  for (UINT id : kWindowTemplates) wanted.insert({"dialog", id});

  std::ifstream inventory(TLX_INVENTORY);
  ASSERT_TRUE(inventory.good());
  std::string line;
  while (std::getline(inventory, line)) {
    std::vector<std::string> columns;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      columns.push_back(line.substr(start, tab - start));
    }
    columns.push_back(line.substr(start));
    if (columns.size() != 6 || columns[0].empty() || !std::isdigit(static_cast<unsigned char>(columns[0][0]))) continue;
    const auto row = wanted.find({columns[1], static_cast<UINT>(std::stoul(columns[0]))});
    if (row == wanted.end()) continue;
    EXPECT_EQ("region", columns[2]) << line;
    EXPECT_EQ("authored", columns[5]) << line;
    wanted.erase(row);
  }
  for (const auto& [type, id] : wanted) ADD_FAILURE() << type << " " << id << " is not in the inventory";
}

}  // namespace
