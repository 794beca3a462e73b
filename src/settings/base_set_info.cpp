// BASESETINFO: construction, defaults and the questions asked of a record.
// Its registry form is in base_set_info_registry.cpp.
#include "settings/tlx_pc_setup_base_set_info.h"

#include <algorithm>
#include <string>

#include "common/tlx_pc_cmn_region.h"
#include "link/tlx_bcf_api.h"
#include "settings/module_version.h"
#include "settings/number_text.h"
#include "settings/setup_resource_ids.h"
#include "win32/text.h"

namespace {

// The channel plan a record starts with.
struct DefaultSlot {
  int slot;
  int number;
  const char16_t* label;
};
// Slots not listed here keep the zeroed values from vDefaultChannel, so they show as unused. Each
// listed slot gets 1, its number twice and its label.
constexpr DefaultSlot kDefaultPlan[] = {
    {0, 1, u"NHK総合"},     {2, 3, u"NHK教育"},      {3, 4, u"日本テレビ"}, {5, 6, u"TBSテレビ"},
    {7, 8, u"フジテレビ"},  {9, 10, u"テレビ朝日"}, {11, 12, u"テレビ東京"},
};

// The base station's colour-system codes the player knows, with the value
// its picture pages use for each.
struct ColorSystemRow {
  int code;
  int value;
};
// Order matters: when the requested code is unknown, SetDefaultColorSystem falls back to the first
// row, by code, whose bit is supported.
constexpr ColorSystemRow kColorSystems[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}};

// One bit per known code. Codes 2 to 5 set bits 2 to 5, giving 0x3C (60).
constexpr int KnownColorSystemMask() {
  int mask = 0;
  for (const ColorSystemRow& row : kColorSystems) mask |= 1 << row.code;
  return mask;
}

// Models of the first generation, by the beginning of their names.
constexpr const char16_t* kOldModels[] = {u"HX-Z1", u"HX-Z5", u"HX-R1"};

constexpr int kDefaultRate = 4;
constexpr int kDefaultAudioSampleRate = 24000;
constexpr int kDefaultAudioBitRate = 48000;
constexpr int kDefaultVideoWidth = 320;
constexpr int kDefaultVideoHeight = 240;
constexpr int kDefaultVideoFrameRate = 30;
// Copied into nPicture in this order. The registry form stores the five values as Brightness,
// Contrast, Saturation, Hue and Sharpness.
constexpr int kDefaultPicture[BASESETINFO_PICTURE_MAX] = {15, 15, 15, 15, 7};
constexpr int kNoNetworkTestResult = -2;

}  // namespace

// Copies the parts of the current module version into nVersion. SaveSettingsVersion later reads
// four of them.
BASESETINFO_MODULE_VERSION::BASESETINFO_MODULE_VERSION() {
  const tlx::settings::ModuleVersion version = tlx::settings::CurrentModuleVersion();
  std::copy(version.begin(), version.end(), nVersion);
}

// The count starts at 1, so the creator holds the first reference. SetDefault fills every other
// setting.
BASESETINFO::BASESETINFO() : bDDNSEnable(false), nBaseMode(0), nRefCount(1), nHistoryFlags(0) { SetDefault(); }

BASESETINFO::~BASESETINFO() = default;

// Only address, port and base id are taken. The channel plan, picture and other settings stay, so
// the record is pointed at another connection without losing them.
BASESETINFO& BASESETINFO::operator=(const CONNECTIONINFO& connection) {
  strIpAddr = connection.strIpAddr;
  strPortNum = connection.strPortNum;
  strBaseId = connection.strBaseId;
  return *this;
}

void BASESETINFO::AddRef() { ++nRefCount; }

// True exactly when this call brings the count to zero. The record does not delete itself.
bool BASESETINFO::Deref() { return --nRefCount == 0; }

int BASESETINFO::GetPortNumInteger() const { return tlx::settings::WideToInt(strPortNum); }

// Stores decimal text. GetPortNumInteger parses it back with WideToInt.
void BASESETINFO::SetPortNum(int port) { strPortNum.Format(u"%d", port); }

bool BASESETINFO::HasBaseId() const { return !strBaseId.IsEmpty(); }

bool BASESETINFO::IsValidKey() const { return !strIpAddr.IsEmpty(); }

// Base ids decide only when both records have one. Otherwise address and port are compared as
// text, so port "80" and "080" count as different bases.
bool BASESETINFO::IsSameBase(const BASESETINFO& other) const {
  if (HasBaseId() && other.HasBaseId()) return strBaseId == other.strBaseId;
  return strIpAddr == other.strIpAddr && strPortNum == other.strPortNum;
}

// A base id wins outright. Without one the key is address, colon, port: address "host" and port
// "80" give "host:80".
CString BASESETINFO::CreateKey(const CString& baseId, const CString& address, const CString& port) {
  if (!baseId.IsEmpty()) return baseId;
  return address + CString(u":") + port;
}

CString BASESETINFO::GetKey() const { return CreateKey(strBaseId, strIpAddr, strPortNum); }

void BASESETINFO::SetDefault() {
  vDefaultChannel();
  nSelectChannel = 0;
  nReceiveChannel = 1;
  // -1 is "no device", which TransferRemotes also reads back for a key it does not know.
  for (int& index : nRemoconIndex) index = -1;
  nRate = kDefaultRate;
  bAutoBitRate = true;
  bAutoBitRateAvail = true;
  nASampleRate = kDefaultAudioSampleRate;
  nABitRate = kDefaultAudioBitRate;
  nVWidth = kDefaultVideoWidth;
  nVHeight = kDefaultVideoHeight;
  nVFrate = kDefaultVideoFrameRate;
  bUseAVC = true;
  bAVCAvail = true;
  nAspect1 = 0;
  nAspect2 = 0;
  // All three inputs start from the region's default. SetDefaultColorSystem later changes only the
  // two video inputs.
  nColorSystemTV = nColorSystemVideo1 = nColorSystemVideo2 = TlxPcCmnGetDefaultColorSystem();
  std::copy(std::begin(kDefaultPicture), std::end(kDefaultPicture), nPicture);
  bAutoConnect = false;
  bAutoCheckVersion = true;
  nNACResult = kNoNetworkTestResult;
  nNACValue = 0;
  nNetInfo = 0;
  for (int line = 0; line < BASESETINFO_LINE_MAX; ++line) {
    stLineInfo[line] = BASESETINFO_LINE{line == 0 ? 0 : 1, BASESETINFO_BLI_NO_TUNER, CString()};
  }
  nColorSystemDefault = 0;
  nColorSystemPriority = 0;
  nColorSystemSupported = 0;
  nPictConfVersion = 0;
  nPictConf = 0;
  nRcomFunctions = 0;
}

void BASESETINFO::vDefaultChannel() {
  // Value-initialising the whole plan first clears the local label and every slot that
  // kDefaultPlan does not list.
  stChannel = STLXPC_SETUP_AUTO_CHANNEL{};
  for (const DefaultSlot& slot : kDefaultPlan) {
    stChannel.stChannel[slot.slot] = STLXPC_SET_ONE_CH_INFO{1, slot.number, slot.number, CString(slot.label)};
  }
}

// Reads only the characters at even positions, and any character other than '0' sets the flag:
// "1,0,1" gives true, false, true. Flags beyond count or the text's end are left as they are. A
// null text counts as empty, and the answer is true in every case.
bool BASESETINFO::bReadChannel(const WCHAR* text, int count, bool* flags) {
  const size_t length = text == nullptr ? 0 : tlx::win32::WideLength(text);
  for (int j = 0; j < count && static_cast<size_t>(2 * j) < length; ++j) flags[j] = text[2 * j] != u'0';
  return true;
}

// The name is the string resource kChannel0NameId plus i, the same id TransferChannels uses for
// slot i. It is empty when i is outside the plan.
CString BASESETINFO::strGetRegChIndex(int i) {
  CString name;
  if (i >= 0 && i < TLXPC_SETUP_CH_MAX) name.LoadString(tlx::settings::kChannel0NameId + static_cast<UINT>(i));
  return name;
}

// The supported mask is stored first, even when the code is unchanged and the call returns early
// without touching the video inputs. A known code sets both video inputs from its row: code 4
// gives 3. An unknown code, say 7 with supported 0x28, falls back to the first row whose bit is
// set, code 3, giving 2. With no match the answer is false, but nColorSystemDefault is already
// changed.
bool BASESETINFO::SetDefaultColorSystem(eBaseColorSystem code, int supported) {
  static const int kKnownMask = KnownColorSystemMask();
  nColorSystemSupported = supported & kKnownMask;
  if (code == nColorSystemDefault) return true;
  nColorSystemDefault = code;
  for (const ColorSystemRow& row : kColorSystems) {
    if (row.code == code) {
      nColorSystemVideo1 = nColorSystemVideo2 = row.value;
      return true;
    }
  }
  for (const ColorSystemRow& row : kColorSystems) {
    if ((supported & (1 << row.code)) != 0) {
      nColorSystemVideo1 = nColorSystemVideo2 = row.value;
      return true;
    }
  }
  return false;
}

// The lowest line whose type is 0, or -1 when no line has it.
int BASESETINFO::GetFirstTV() const {
  for (int line = 0; line < BASESETINFO_LINE_MAX; ++line) {
    if (stLineInfo[line].nType == 0) return line;
  }
  return -1;
}

bool BASESETINFO::IsTVAvailable() const {
  const int line = GetFirstTV();
  return line >= 0 && stLineInfo[line].nBLI != BASESETINFO_BLI_NO_TUNER;
}

int BASESETINFO::GetBLI() const {
  const int line = GetFirstTV();
  // 0 stands in for the BLI when there is no TV line.
  return line >= 0 ? stLineInfo[line].nBLI : 0;
}

void BASESETINFO::GetTVRawText(CString& text) const {
  const int line = GetFirstTV();
  // Without a TV line the caller's text is left unchanged.
  if (line >= 0) text = stLineInfo[line].strText;
}

void BASESETINFO::UpdateLineInfo() {
  // Without a usable tuner, a selection numbered below BASESETINFO_INPUT_VIDEO1 is moved up to it.
  if (!IsTVAvailable() && nSelectChannel < BASESETINFO_INPUT_VIDEO1) nSelectChannel = BASESETINFO_INPUT_VIDEO1;
}

// Needs both picture-configuration version 1 and a nonzero configuration.
bool BASESETINFO::IsPictureControlAvailable() const { return nPictConfVersion == 1 && nPictConf != 0; }

// Bit 0 of nRcomFunctions. Bit 1 is tested by IsRemoteConfigSharingAvailable.
bool BASESETINFO::IsLearningRemoteAvailable() const { return (nRcomFunctions & 0x01) != 0; }

bool BASESETINFO::IsRemoteConfigSharingAvailable() const { return (nRcomFunctions & 0x02) != 0; }

// An unknown, empty model counts as connectable. Otherwise the library's check must answer 0.
bool BASESETINFO::IsConnectableModel() const {
  if (strBaseModelName.IsEmpty()) return true;
  const std::string model = tlx::win32::NarrowText(strBaseModelName);
  return TlxBcfApi().tlxRegist_IsConnectableModel(model.c_str()) == 0;
}

// An empty model name counts as old. Matching is by prefix, so a longer name that begins with a
// listed one also counts.
bool BASESETINFO::__IsOldBase() const {
  if (strBaseModelName.IsEmpty()) return true;
  for (const char16_t* prefix : kOldModels) {
    if (strBaseModelName.Left(static_cast<int>(std::char_traits<char16_t>::length(prefix))) == CString(prefix)) {
      return true;
    }
  }
  return false;
}
