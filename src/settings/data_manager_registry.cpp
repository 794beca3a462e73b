// The settings model in the application key: the global values, and the
// application values of the version check, the wizard and file play.
#include <ctime>
#include <memory>

#include "settings/number_text.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "settings/tlx_pc_setup_reg_key.h"

namespace {

using namespace tlx::settings;

// The volume used when the key stores none.
constexpr int kDefaultVolume = 8800;
// The placement's length once one was read: the size of the record.
constexpr UINT kPlacementLength = sizeof(WINDOWPLACEMENT);
// The number of integers in the stored placement text and in the remote window's point text.
constexpr int kPlacementNumbers = 10;
constexpr int kPointNumbers = 2;

constexpr const char16_t* kAlterChChangeKey = u"AlterChChangeKey";
constexpr const char16_t* kLastExecTime = u"LastExecTime";
constexpr const char16_t* kNextCheckTime = u"NextCheckTime";
constexpr const char16_t* kVersionLatest = u"VersionLatest";
constexpr const char16_t* kVersionCurrent = u"VersionCurrent";
constexpr const char16_t* kBaseCount = u"BaseCount";
constexpr const char16_t* kMediaFileName = u"MediaFileName";

// The placement as ten numbers in the order the text keeps them.
void PlacementNumbers(const WINDOWPLACEMENT& placement, int (&numbers)[kPlacementNumbers]) {
  // Order: flags, show command, minimized point, maximized point, then the normal rectangle's
  // left, top, right and bottom.
  numbers[0] = static_cast<int>(placement.flags);
  numbers[1] = static_cast<int>(placement.showCmd);
  numbers[2] = placement.ptMinPosition.x;
  numbers[3] = placement.ptMinPosition.y;
  numbers[4] = placement.ptMaxPosition.x;
  numbers[5] = placement.ptMaxPosition.y;
  numbers[6] = placement.rcNormalPosition.left;
  numbers[7] = placement.rcNormalPosition.top;
  numbers[8] = placement.rcNormalPosition.right;
  numbers[9] = placement.rcNormalPosition.bottom;
}

// Reads the text's leading numbers into the placement; the others stay.
void ReadPlacement(const CString& text, WINDOWPLACEMENT& placement) {
  int numbers[kPlacementNumbers];
  // Seeded from the current placement, so numbers missing from the text keep their present values.
  PlacementNumbers(placement, numbers);
  ScanWideIntList(text, numbers, kPlacementNumbers);
  placement.flags = static_cast<UINT>(numbers[0]);
  placement.showCmd = static_cast<UINT>(numbers[1]);
  placement.ptMinPosition = POINT{numbers[2], numbers[3]};
  placement.ptMaxPosition = POINT{numbers[4], numbers[5]};
  placement.rcNormalPosition = RECT{numbers[6], numbers[7], numbers[8], numbers[9]};
}

// Runs `access` on the application key; FALSE when it cannot be opened.
template <typename Access>
BOOL WithApplicationKey(Access access) {
  // The key is owned here and closed when `access` returns.
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) return FALSE;
  access(*key);
  return TRUE;
}

// Runs `write` on the application key; TRUE only when the key opened and the
// write itself succeeded, so a value that was not stored is never reported
// as stored.
template <typename Write>
BOOL WriteApplicationValue(Write write) {
  BOOL written = FALSE;
  const BOOL opened = WithApplicationKey([&write, &written](CTlxPcCmnRegKey& key) { written = write(key); });
  return opened && written;
}

}  // namespace

BOOL CTlxPcSetUpDataManager::bLoadAllDataFromReg() {
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  // An existing key is read. Without one, the in-memory values are written out as the default key.
  // Either way the selected remote information is then refreshed from the current parameters.
  const BOOL done = key != nullptr ? bReadKeyValue(key.get()) : bCreateDefaultSetUpKey();
  CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(m_stCurParams);
  return done;
}

BOOL CTlxPcSetUpDataManager::bWriteAllDataInReg() { return bWriteAllInto(kErrWriteLine, kErrWriteCode); }

BOOL CTlxPcSetUpDataManager::bCreateDefaultSetUpKey() { return bWriteAllInto(kErrDefaultKeyLine, kErrDefaultKeyCode); }

// Shared by the plain write and the default-key creation; only the error line and code that are
// recorded differ.
BOOL CTlxPcSetUpDataManager::bWriteAllInto(int line, int code) {
  std::unique_ptr<CTlxPcCmnRegKey> key(pOpenSetUpRegKey());
  if (key == nullptr) {
    vSetError(line, code);
    return FALSE;
  }
  return bWriteKeyValue(key.get());
}

BOOL CTlxPcSetUpDataManager::bReadKeyValue(CTlxPcCmnRegKey* key) {
  if (key == nullptr) return FALSE;
  m_nPcRegistStatus = key->ReadInteger(kPcRegistStatusNameId, 0);
  const CString storedMac = key->ReadString(kPcRegistWlanMacNameId, u"");
  // The wireless MAC address of the machine running now, compared with the one stored at
  // registration.
  m_strWlanMac = CTlxPcSetUpMidApiIF::szGetWlanMacAddr();
  // The registration belongs to the machine it was made on.
  if (storedMac != m_strWlanMac) {
    m_nPcRegistStatus = 0;
    key->WriteInteger(kPcRegistStatusNameId, 0);
  }
  // Only this read decides the return value; the values after it fall back to their defaults.
  const bool base = ReadBaseSetInfo(key);
  m_nVolume = key->ReadInteger(kVolumeNameId, kDefaultVolume);
  m_nAlterChChangeKey = key->ReadInteger(kAlterChChangeKey, 0);
  const CString placement = key->ReadString(kMainWindowPlacementNameId, u"");
  // An empty text leaves m_stPlacement as it was, including its length field.
  if (!placement.IsEmpty()) {
    ReadPlacement(placement, m_stPlacement);
    m_stPlacement.length = kPlacementLength;
  }
  const CString point = key->ReadString(kRemoconWindowPointNameId, u"");
  if (!point.IsEmpty()) {
    // Seeded with the current point, so a missing number keeps its coordinate.
    int numbers[kPointNumbers] = {m_ptRemocon.x, m_ptRemocon.y};
    ScanWideIntList(point, numbers, kPointNumbers);
    m_ptRemocon = POINT{numbers[0], numbers[1]};
  }
  m_nTopWindow = key->ReadInteger(kTopMostWindowNameId, 0);
  return base ? TRUE : FALSE;
}

// Returns TRUE once a key is given, whatever the individual writes return. The base setting is
// written back only when it can be read from the key.
BOOL CTlxPcSetUpDataManager::bWriteKeyValue(CTlxPcCmnRegKey* key) {
  if (key == nullptr) return FALSE;
  key->WriteInteger(kPcRegistStatusNameId, m_nPcRegistStatus);
  key->WriteString(kPcRegistWlanMacNameId, m_strWlanMac);
  BASESETINFO record;
  if (bGetCurBaseSet(&record, key)) bSaveCurBaseSet(&record, key, false);
  key->WriteInteger(kVolumeNameId, m_nVolume);
  int numbers[kPlacementNumbers];
  PlacementNumbers(m_stPlacement, numbers);
  // Written in the same order that ReadPlacement reads back.
  key->WriteString(kMainWindowPlacementNameId, FormatWideIntList(numbers, kPlacementNumbers));
  const int point[kPointNumbers] = {m_ptRemocon.x, m_ptRemocon.y};
  key->WriteString(kRemoconWindowPointNameId, FormatWideIntList(point, kPointNumbers));
  key->WriteInteger(kTopMostWindowNameId, m_nTopWindow);
  return TRUE;
}

void CTlxPcSetUpDataManager::vSetPcRegistStatus(const int* status) {
  // A null pointer changes neither the status nor the key.
  if (status == nullptr) return;
  m_nPcRegistStatus = *status;
  // The status goes with the machine it belongs to: a stop before the next
  // save must not leave a registration that the next load takes for another
  // machine's and clears.
  WithApplicationKey([this](CTlxPcCmnRegKey& key) {
    key.WriteInteger(kPcRegistStatusNameId, m_nPcRegistStatus);
    key.WriteString(kPcRegistWlanMacNameId, m_strWlanMac);
  });
}

BOOL CTlxPcSetUpDataManager::bSaveLastExecTime() {
  // Seconds since the epoch from std::time, narrowed to a DWORD.
  const DWORD now = static_cast<DWORD>(std::time(nullptr));
  return WriteApplicationValue([now](CTlxPcCmnRegKey& key) { return key.WriteDword(kLastExecTime, now); });
}

BOOL CTlxPcSetUpDataManager::bGetNextCheckTimeFromReg(DWORD& time) {
  // Each reader returns TRUE whenever the key opens, even if the value is absent; the caller then
  // gets the default of 0 or an empty string.
  return WithApplicationKey([&time](CTlxPcCmnRegKey& key) { time = key.ReadDword(kNextCheckTime, 0); });
}

BOOL CTlxPcSetUpDataManager::bSetNextCheckTimeToReg(DWORD time) {
  // Each writer returns TRUE only when the key opened and the write succeeded.
  return WriteApplicationValue([time](CTlxPcCmnRegKey& key) { return key.WriteDword(kNextCheckTime, time); });
}

BOOL CTlxPcSetUpDataManager::bGetVerLatestFromReg(CString& version) {
  return WithApplicationKey([&version](CTlxPcCmnRegKey& key) { version = key.ReadString(kVersionLatest, u""); });
}

BOOL CTlxPcSetUpDataManager::bSetVerLatestToReg(const CString& version) {
  return WriteApplicationValue([&version](CTlxPcCmnRegKey& key) { return key.WriteString(kVersionLatest, version); });
}

BOOL CTlxPcSetUpDataManager::bGetVerCurrentFromReg(CString& version) {
  return WithApplicationKey([&version](CTlxPcCmnRegKey& key) { version = key.ReadString(kVersionCurrent, u""); });
}

BOOL CTlxPcSetUpDataManager::bSetVerCurrentToReg(const CString& version) {
  return WriteApplicationValue([&version](CTlxPcCmnRegKey& key) { return key.WriteString(kVersionCurrent, version); });
}

BOOL CTlxPcSetUpDataManager::bGetBaseCountFromReg(UINT& count) {
  return WithApplicationKey([&count](CTlxPcCmnRegKey& key) { count = key.ReadDword(kBaseCount, 0); });
}

BOOL CTlxPcSetUpDataManager::bSetBaseCountToReg(UINT count) {
  return WriteApplicationValue([count](CTlxPcCmnRegKey& key) { return key.WriteDword(kBaseCount, count); });
}

BOOL CTlxPcSetUpDataManager::bGetMediaFileName(CString& name) {
  return WithApplicationKey([&name](CTlxPcCmnRegKey& key) { name = key.ReadString(kMediaFileName, u""); });
}

BOOL CTlxPcSetUpDataManager::bSetMediaFileName(const CString& name) {
  return WriteApplicationValue([&name](CTlxPcCmnRegKey& key) { return key.WriteString(kMediaFileName, name); });
}
