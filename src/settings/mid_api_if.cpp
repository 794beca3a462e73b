// The base-station call wrapper over the link library's function table.
#include "settings/tlx_pc_setup_mid_api_if.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "link/tlx_bcf_api.h"
#include "settings/link_text.h"
#include "settings/monitor_config.h"
#include "settings/number_text.h"
#include "settings/registration_answer.h"

namespace {

CTlxPcSetUpMidApiIF* g_instance = nullptr;

constexpr char kWlanMacItem[] = "SYSID_WLAN_MAC_ADDR_P";
constexpr int kWlanMacBytes = 20;
// The easy-registration password: 32 characters and a zero.
constexpr int kPasswordBytes = 33;

}  // namespace

CTlxPcSetUpMidApiIF::CTlxPcSetUpMidApiIF() = default;

CTlxPcSetUpMidApiIF::~CTlxPcSetUpMidApiIF() = default;

CTlxPcSetUpMidApiIF* CTlxPcSetUpMidApiIF::pCreateMidApi() {
  if (g_instance == nullptr) g_instance = new (std::nothrow) CTlxPcSetUpMidApiIF;
  return g_instance;
}

CTlxPcSetUpMidApiIF* CTlxPcSetUpMidApiIF::pGetMidApi() { return g_instance; }

void CTlxPcSetUpMidApiIF::vDeleteMidApi() {
  delete g_instance;
  g_instance = nullptr;
}

int CTlxPcSetUpMidApiIF::nRequestRegistration(const CString& password, const CString& pcName) {
  if (g_instance == nullptr) return tlx::settings::kRegistrationNotAsked;
  return TlxBcfApi().tlxAuth_RequestRegistration(password.ToUtf8().c_str(), pcName.ToUtf8().c_str());
}

int CTlxPcSetUpMidApiIF::nRequestEasyRegistration(const CString& pcName, const CString& nonce) {
  if (g_instance == nullptr) return tlx::settings::kRegistrationNotAsked;
  char password[kPasswordBytes] = {};
  if (TlxBcfApi().tlxRegist_MakePassword(password, kPasswordBytes, nonce.ToUtf8().c_str()) != 0) return 1;
  // The link library may fill the buffer; the password ends at its end.
  password[kPasswordBytes - 1] = '\0';
  return TlxBcfApi().tlxAuth_RequestEasyRegistration(password, pcName.ToUtf8().c_str());
}

BOOL CTlxPcSetUpMidApiIF::bGetMonitorRavixConfig(STLXPC_SETUP_PC_RAVIX_INFO& info) {
  if (g_instance == nullptr) return FALSE;
  tlx::settings::MonitorConfig record{};
  if (TlxBcfApi().tlxAnetMgrAPI_GetConfig(tlx::settings::kMonitorDevice, tlx::settings::kMonitorCategory, &record) !=
      1) {
    return FALSE;
  }
  info.nPort = tlx::settings::WideToInt(tlx::settings::FieldText(record.port));
  info.strIpAddr = tlx::settings::FieldText(record.address);
  return TRUE;
}

BOOL CTlxPcSetUpMidApiIF::bSetMonitorRavixConfig(const STLXPC_SETUP_PC_RAVIX_INFO& info) {
  if (g_instance == nullptr) return FALSE;
  const std::string address = info.strIpAddr.ToUtf8();
  // An int's decimal text always fits the port field.
  const std::string port = std::to_string(info.nPort);
  if (address.size() > kAddressMax) return FALSE;
  tlx::settings::MonitorConfig record{};
  record.kind = tlx::settings::kMonitorConfigKind;
  std::memcpy(record.port, port.data(), port.size());
  std::memcpy(record.address, address.data(), address.size());
  return TlxBcfApi().tlxAnetMgrAPI_SetConfig(tlx::settings::kMonitorDevice, tlx::settings::kMonitorCategory, &record) ==
                 1
             ? TRUE
             : FALSE;
}

const WCHAR* CTlxPcSetUpMidApiIF::szGetWlanMacAddr() {
  static char narrow[kWlanMacBytes];
  static WCHAR wide[kWlanMacBytes];
  std::memset(narrow, 0, sizeof narrow);
  TlxBcfApi().tlxSystem_GetLdInfo(kWlanMacItem, narrow, kWlanMacBytes);
  // The text keeps room for its zero: at most 19 bytes of it are read, and
  // UTF-8 never widens to more UTF-16 units than it has bytes.
  const CString text = tlx::settings::FieldText(narrow, kWlanMacBytes - 1);
  const int length = std::min(text.GetLength(), kWlanMacBytes - 1);
  std::copy_n(static_cast<const WCHAR*>(text), length, wide);
  wide[length] = u'\0';
  return wide;
}
