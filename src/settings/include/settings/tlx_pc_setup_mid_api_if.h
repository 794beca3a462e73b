// CTlxPcSetUpMidApiIF: the settings' calls of the link library for
// registration, the monitored base station's address and the player's
// wireless MAC. Texts go to the link library as narrow (UTF-8) text.
//
// One instance exists at a time, made by pCreateMidApi and deleted by
// vDeleteMidApi; the calls that need it answer as failures without it.
// User-interface thread.
#pragma once

#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_params.h"
#include "win32/types.h"

class CTlxPcSetUpMidApiIF {
 public:
  // The address field of the link library's record holds 51 characters and
  // its port field 11.
  static constexpr int kAddressMax = 51;
  static constexpr int kPortTextMax = 11;

  virtual ~CTlxPcSetUpMidApiIF();
  CTlxPcSetUpMidApiIF(const CTlxPcSetUpMidApiIF&) = delete;
  CTlxPcSetUpMidApiIF& operator=(const CTlxPcSetUpMidApiIF&) = delete;

  // The instance, made on first use; null when it cannot be made.
  static CTlxPcSetUpMidApiIF* pCreateMidApi();
  // The instance, null when there is none.
  static CTlxPcSetUpMidApiIF* pGetMidApi();
  // Deletes the instance; nothing when there is none.
  static void vDeleteMidApi();

  // Registers the player with the base station of the link library's
  // registration target: 0 registered, a negative code of the link library
  // otherwise; -1 without an instance.
  static int nRequestRegistration(const CString& password, const CString& pcName);
  // The easy registration with the password made from the base station's
  // nonce: as above; 1 when no password can be made from the nonce, and then
  // nothing is sent.
  static int nRequestEasyRegistration(const CString& pcName, const CString& nonce);
  // The link library's monitor configuration into info's port and address;
  // FALSE (info unchanged) without an instance or when the link library has
  // none.
  static BOOL bGetMonitorRavixConfig(STLXPC_SETUP_PC_RAVIX_INFO& info);
  // Hands info's port and address to the link library; TRUE when it took
  // them. FALSE, with nothing sent, without an instance or for an address
  // or port text too long for the record.
  static BOOL bSetMonitorRavixConfig(const STLXPC_SETUP_PC_RAVIX_INFO& info);
  // The player's wireless MAC as the link library gives it (at most 19
  // characters, empty when it gives none). Needs no instance; the text stays
  // valid until the next call.
  static const WCHAR* szGetWlanMacAddr();

 private:
  CTlxPcSetUpMidApiIF();
};
