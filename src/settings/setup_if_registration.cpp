// The settings interface's registrations: the easy registration with a base
// station in registration mode, the registration with an address, a port and
// a password, the search for a base station waiting for registration, and
// the check before each connection. Each blocks the user-interface thread
// with the wait cursor shown, and ends the cursor before any message.
#include "messages/tlx_pc_message.h"
#include "mfc/keys.h"
#include "mfc/win_thread.h"
#include "settings/manual_entry.h"
#include "settings/pc_name.h"
#include "settings/registration_answer.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_if.h"
#include "settings/wait_cursor.h"
#include "win32/timing.h"

namespace {

using tlx::settings::RegistrationKind;
using tlx::settings::WaitCursor;

// nRegisterAuto's results.
constexpr int kAutoRegistered = 0;
constexpr int kAutoNotInRegistrationMode = 3;
constexpr int kAutoInSetupMode = 4;
constexpr int kAutoNotFound = 5;
constexpr int kAutoRefused = 6;

// nRegisterManual's results.
constexpr int kManualRegistered = 0;
constexpr int kManualEntryEmpty = 2;
constexpr int kManualPortOutOfRange = 3;

// nDiscoverBaseForRegisterAuto's results.
constexpr int kDiscoverWaiting = 0;
constexpr int kDiscoverOtherMode = 3;
constexpr int kDiscoverSetupMode = 4;
constexpr int kDiscoverNotFound = 5;
constexpr int kDiscoverNoNonce = 6;

// nConnectPreProcess's results.
constexpr int kPreFailed = 0;
constexpr int kPreFound = 1;
constexpr int kPreRegistered = 2;
constexpr int kPreNotFound = 4;

// The failure sites of the records shown with the registrations' messages.
constexpr int kAutomaticLine = 912;
constexpr int kManualLine = 1148;

// A search of the local network: three tries, each after a short pause.
constexpr int kFindTries = 3;
constexpr DWORD kFindPauseMs = 20;
constexpr DWORD kRegisterFindMs = 200;
constexpr DWORD kDiscoverFindMs = 300;
constexpr DWORD kPreProcessFindMs = 400;

// The wait of the easy registration the check before a connection makes.
constexpr int kPreProcessRegisterWaitMs = 500;
// The pause after a manual registration succeeded.
constexpr DWORD kManualRegisteredPauseMs = 1000;

HWND HandleOf(CWnd* window) { return window != nullptr ? window->GetSafeHwnd() : nullptr; }

bool KeyHeld(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// Up to three tries to find the base station at `address`.
bool FindWithTries(CTlxPcSetUpDataManager& dataMng, const CString& address, DWORD timeoutMs, BASESETINFO& base) {
  for (int attempt = 0; attempt < kFindTries; ++attempt) {
    Sleep(kFindPauseMs);
    if (dataMng.bFindBaseDiscovery(address, &base, timeoutMs)) return true;
  }
  return false;
}

// Reads the capabilities first when the answer asks for it, then shows its
// message with its record; the registration's result.
int Answer(CTlxPcSetUpIF& setUp, int answer, RegistrationKind kind, bool silent, CWnd* owner) {
  const tlx::settings::RegistrationAnswer mapped = tlx::settings::MapRegistrationAnswer(answer, kind, silent);
  if (mapped.refreshFirst) setUp.bUpdateBaseCapabilities(nullptr);
  if (mapped.message != 0) {
    const CTlxPcCmnErrInfo record = tlx::settings::RegistrationRecord(
        kind == RegistrationKind::kAutomatic ? kAutomaticLine : kManualLine, mapped, answer);
    nTlxPcMessageBoxEx(mapped.message, MB_ICONEXCLAMATION, &record, HandleOf(owner));
  }
  return mapped.result;
}

void Pause(int milliseconds) { Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0); }

}  // namespace

int CTlxPcSetUpIF::nRegisterAuto(CWnd* owner, int waitMs, BASESETINFO* record, bool silent) {
  const STLXPC_SETUP_PC_RAVIX_INFO info = m_pDataMng->objGetMonitorRavixPortInfo();
  m_pDataMng->vSetMonitorRavixPortInfo(info);
  WaitCursor cursor;
  BASESETINFO base;
  if (record != nullptr) {
    base = *record;
  } else if (!FindWithTries(*m_pDataMng, info.strIpAddr, kRegisterFindMs, base)) {
    return kAutoNotFound;
  }
  if (base.strNonce.IsEmpty()) return kAutoRefused;
  if (base.nBaseMode != BASESETINFO_MODE_REGISTRATION) {
    // Left Ctrl and Alt without Shift: registration is not tried, silently.
    if (KeyHeld(VK_LCONTROL) && KeyHeld(VK_LMENU) && !KeyHeld(VK_LSHIFT)) return kAutoRefused;
    return base.nBaseMode == BASESETINFO_MODE_SETUP ? kAutoInSetupMode : kAutoNotInRegistrationMode;
  }
  const CString pcName = tlx::settings::PcNameOfThisComputer();
  Pause(waitMs);
  const int answer = CTlxPcSetUpMidApiIF::nRequestEasyRegistration(pcName, base.strNonce);
  cursor.End();
  if (answer != 0) return Answer(*this, answer, RegistrationKind::kAutomatic, silent, owner);
  bUpdateBaseCapabilities(nullptr);
  const int registered = 1;
  m_pDataMng->vSetPcRegistStatus(&registered);
  cursor.Show();
  Pause(waitMs);
  return kAutoRegistered;
}

int CTlxPcSetUpIF::nRegisterManual(CWnd* owner, CString address, CString port, CString password, CString pcName) {
  WaitCursor cursor;
  const tlx::settings::ManualEntryCheck check = tlx::settings::CheckManualEntry(address, port, password);
  if (check.message != 0) {
    cursor.End();
    nTlxPcMessageBox(check.message, check.style, HandleOf(owner));
    return check.message == tlx::settings::kEntryEmptyMessageId ? kManualEntryEmpty : kManualPortOutOfRange;
  }
  if (pcName.IsEmpty()) pcName = tlx::settings::PcNameOfThisComputer();
  const int answer = tlx::settings::RequestManualRegistration(m_pDataMng, address, check.port, password, pcName);
  if (answer != 0) {
    cursor.End();
    return Answer(*this, answer, RegistrationKind::kManual, false, owner);
  }
  bUpdateBaseCapabilities(nullptr);
  const int registered = 1;
  m_pDataMng->vSetPcRegistStatus(&registered);
  Sleep(kManualRegisteredPauseMs);
  return kManualRegistered;
}

int CTlxPcSetUpIF::nDiscoverBaseForRegisterAuto(DWORD budgetMs) {
  WaitCursor cursor;
  const CString address = m_pDataMng->objGetMonitorRavixPortInfo().strIpAddr;
  const DWORD start = GetTickCount();
  int result = kDiscoverNotFound;
  do {
    BASESETINFO base;
    if (!FindWithTries(*m_pDataMng, address, kDiscoverFindMs, base)) {
      result = kDiscoverNotFound;
    } else if (base.strNonce.IsEmpty()) {
      result = kDiscoverNoNonce;
    } else if (base.nBaseMode == BASESETINFO_MODE_SETUP) {
      result = kDiscoverSetupMode;
    } else {
      result = base.nBaseMode == BASESETINFO_MODE_REGISTRATION ? kDiscoverWaiting : kDiscoverOtherMode;
    }
  } while (result != kDiscoverWaiting && GetTickCount() - start < budgetMs);
  return result;
}

int CTlxPcSetUpIF::nConnectPreProcess() {
  STLXPC_SETUP_PC_RAVIX_INFO info = m_pDataMng->objGetMonitorRavixPortInfo();
  BASESETINFO found;
  {
    WaitCursor cursor;
    // An empty base id finds a base station that answers without one.
    bool answered = m_pDataMng->bFindBaseDiscoveryByBaseId(info.strBaseId, &found, kPreProcessFindMs);
    if (!answered && info.strBaseId.IsEmpty()) {
      answered = m_pDataMng->bFindBaseDiscovery(info.strIpAddr, &found, kPreProcessFindMs);
    }
    if (!answered) return kPreNotFound;
    info.strIpAddr = found.strIpAddr;
    info.nPort = found.GetPortNumInteger();
    m_pDataMng->vSetMonitorRavixPortInfo(info);
    found.nHistoryFlags |= BASESETINFO_HISTORY_ON_LAN;
    vUpdateBaseInfo(found);
  }
  if (found.nBaseMode != BASESETINFO_MODE_REGISTRATION) return kPreFound;
  CWnd* main = AfxGetMainWnd();
  switch (nRegisterAuto(main != nullptr ? main->GetLastActivePopup() : nullptr, kPreProcessRegisterWaitMs, &found,
                        false)) {
    case kAutoRegistered:
      return kPreRegistered;
    case kAutoNotInRegistrationMode:
    case kAutoInSetupMode:
    case kAutoNotFound:
    case kAutoRefused:
      return kPreFound;
    default:
      return kPreFailed;
  }
}
