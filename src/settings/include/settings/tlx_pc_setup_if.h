// CTlxPcSetUpIF: the settings library's entry. The panel creates the one
// instance (pCreate), loads the settings (bLoad), reads and writes single
// settings through it while the player runs, opens the settings window,
// checks the base station before each connection, registers the player, and
// saves and deletes it at the end. Most members forward to the settings
// model (CTlxPcSetUpDataManager), which the settings pages and the wizard
// also use directly (pGetDataMng).
//
// The last failure of the settings is kept here as a copy of the record the
// failing part handed over (pSetLastErrorInfo), so it stays readable after
// that part is gone.
//
// User-interface thread: between pCreate and bDelete every member may be
// called from it. The registrations and the check before a connection block
// it while they run, with the wait cursor shown.
#pragma once

#include <optional>

#include "common/tlx_pc_cmn_err_info.h"
#include "link/tlx_bcf.h"
#include "mfc/cstring.h"
#include "mfc/wnd.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "win32/types.h"

class CTlxPcSetUpIF {
 public:
  // The instance; null before pCreate and after bDelete.
  static CTlxPcSetUpIF* m_pSelf;

  // --- Lifetime ---

  // The instance, made with its settings model on first use; null when
  // either cannot be made.
  static CTlxPcSetUpIF* pCreate();
  static CTlxPcSetUpIF* pGetInstance();
  // Deletes the settings model and the instance. TRUE.
  static BOOL bDelete();
  CTlxPcSetUpDataManager* pGetDataMng();

  // Reads the TV channel tables and every setting and makes the base-station
  // call wrapper, in that order, stopping at the first failure (FALSE, the
  // failure in the last error); then binds the remote control. TRUE.
  BOOL bLoad();
  // Writes every setting; FALSE when that fails.
  BOOL bSave();

  // --- Errors ---

  // Keeps a copy of the five fields of `info` as the last failure; null
  // changes nothing.
  void pSetLastErrorInfo(const CTlxPcCmnErrInfo* info);
  // The last failure into `info`; `info` stays as it is before the first.
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) const;
  int nGetDebugFlags() const;

  // --- The settings window ---

  // Sets the settings model's Ravix status word to `status` (it keeps it
  // after the window closes: previews are posted only while it is 0) and
  // runs the settings main window; the window is the open settings window
  // while it runs. TRUE whatever the window's result, also when the window
  // is not built.
  BOOL bShowSetWindow(int status);
  // Whether the settings window is open, and the window (null when not).
  BOOL bGetSetUpDispFlag() const;
  CWnd* pGetSetUpDlgHWnd() const;
  // Runs the first-registration dialog filled with the monitored base
  // station's address and port, unless the player is registered and
  // `force` is false. TRUE when the dialog ended with OK; FALSE when it did
  // not run, is not built or was cancelled.
  BOOL bShowFirstRegistWindow(bool force);

  // --- Settings of the model, as its members of the same or the named name
  // take and give them ---

  int nGetSelectChannel();
  void vSetSelectChannel(int input);
  int nGetReceiveChannel();
  void vSetReceiveChannel(int channel);
  int nGetChannelCount();
  void vNotifyRemoteSettingsToBase();
  int nGetAspect();
  int nGetColorSystem();
  BOOL bIsColorSystemChanged();
  BOOL bIsAutoConnect();
  BOOL bIsAutoCheckVersion();
  void vSetIsTopWindow(BOOL topMost);
  BOOL bGetIsTopWindow();
  // bGetMainWindowPosInfo, bSetMainWindowPosInfo.
  BOOL bGetLastMainWindowPosInfo(WINDOWPLACEMENT* placement);
  BOOL bSetLastMainWindowPosInfo(const WINDOWPLACEMENT* placement);
  // bGetRemoconWindowPoint, bSetRemoconWindowPoint.
  BOOL bGetLastRemoconWindowPoint(POINT* point);
  BOOL bSetLastRemoconWindowPoint(const POINT* point);
  // vGetVolumeInfo, bSetVolume.
  void vGetLastVolumeInfo(int& volume);
  BOOL bSetLastVolume(int volume);
  // nGetRate, bSetRate.
  int nGetLastRate();
  BOOL bSetLastRate(int rate);
  void vSetAutoBitRate(BOOL on);
  BOOL bIsAutoBitRate();
  void vSetAutoBitrateAvail(BOOL available);
  BOOL bGetAutoBitrateAvail();
  void vSetASampleRate(int rate);
  int nGetASampleRate();
  void vSetABitRate(int rate);
  int nGetABitRate();
  void vSetVWidth(int width);
  int nGetVWidth();
  void vSetVHeight(int height);
  int nGetVHeight();
  void vSetVFrate(int rate);
  int nGetVFrate();
  void vSetUseAVC(BOOL use);
  BOOL bGetUseAVC();
  void vSetIsAVCAvail(BOOL available);
  BOOL bGetIsAVCAvail();
  BOOL bSaveLastExecTime();
  BOOL bGetVerCurrentFromReg(CString& version);
  BOOL bSetVerCurrentToReg(const CString& version);
  BOOL bGetMediaFileName(CString& name);
  BOOL bSetMediaFileName(const CString& name);
  BOOL bIsAlterChChangeKey();
  // bGetPcRegistStatus: 1 registered.
  int nGetEntryRegistStatus();
  // bGetCurBaseSet(record, null).
  BOOL bGetBaseSetInfo(BASESETINFO* record);
  int CheckRavixBaseInfo(const CString& baseId);
  bool SaveCurBaseSet();

  // --- Other settings ---

  // The current picture values.
  void vGetPicture(int& brightness, int& contrast, int& saturation, int& hue, int& sharpness);
  // Previews the picture values (posted to the main window only while the
  // Ravix status word is 0).
  void vSetPicture(int brightness, int contrast, int saturation, int hue, int sharpness);
  // Whether the current base station lets the player set the picture.
  BOOL bGetPictureControlAvail();
  // The monitored base station's address, port and base id; for a base
  // station of the history reached over the internet and not found on the
  // local network, its dynamic-DNS name as the address. TRUE.
  BOOL bGetRavixBaseInfo(CString& address, int& port, CString& baseId);
  // The monitored base station's base id. TRUE.
  BOOL bGetRavixBaseId(CString& baseId);
  // Used slot `index` of the channel plan: its second channel number, its
  // channel number and its label. FALSE when there is none.
  BOOL bGetChInfo(int index, int& secondNumber, int& number, CString& label);
  // The number of base stations of the connection history.
  int nGetBasHistorySize();
  // The remote-control index of a device as the base station reports it: by
  // its ids (kind 1, neither -1) or by its names (kind 2 with a model name,
  // among the remotes of files); -1 for anything else or without the remote
  // control.
  static int CapToRemoteIndex(const TLX_CAP_EQUIP* equip);

  // --- Registration and the check before a connection ---

  // Reads what the registered base station reports about itself (its model
  // name and id, its lines with their remotes, remote-commander functions,
  // colour systems and picture control) into `record`; null: into the
  // current base, which is then saved with the history. FALSE when the
  // current base cannot be read.
  BOOL bUpdateBaseCapabilities(BASESETINFO* record);
  // Brings the history's record of the base station in step with what the
  // local network found about it: whether it was found there, its base id
  // and dynamic-DNS name.
  void vUpdateBaseInfo(const BASESETINFO& record);
  // Looks for the monitored base station on the local network for up to
  // `budgetMs`: 0 found in registration mode, 3 in another mode, 4 in setup
  // mode, 5 not found, 6 found without a registration nonce.
  int nDiscoverBaseForRegisterAuto(DWORD budgetMs);
  // The easy registration with the base station `record` describes (null:
  // the monitored one, looked for on the local network): 0 registered, 2
  // failed with a message shown, 3 not in registration mode, 4 in setup
  // mode, 5 not found, 6 and 7 failed without a message. `waitMs` is slept
  // before the registration and after it succeeded; `silent` leaves the
  // message out when the base station cannot be reached.
  int nRegisterAuto(CWnd* owner, int waitMs, BASESETINFO* record, bool silent);
  // The registration with an address, a port (5021 to 5999) and a password;
  // an empty PC name is made from the user and the computer: 0 registered,
  // 1 failed with a message shown, 2 an entry is empty, 3 the port is out of
  // range.
  int nRegisterManual(CWnd* owner, CString address, CString port, CString password, CString pcName);
  // The check before a connection: 1 the monitored base station was found
  // and nothing registered, 2 it waited for registration and is registered
  // now, 0 that registration failed with a message shown, 4 it was not found
  // on the local network.
  int nConnectPreProcess();

 private:
  CTlxPcSetUpIF();
  ~CTlxPcSetUpIF();
  // One instance owns the settings model: it is neither copied nor
  // assigned.
  CTlxPcSetUpIF(const CTlxPcSetUpIF&) = delete;
  CTlxPcSetUpIF& operator=(const CTlxPcSetUpIF&) = delete;

  std::optional<CTlxPcCmnErrInfo> m_lastError;
  CWnd* m_pSetUpDlg = nullptr;
  CTlxPcSetUpDataManager* m_pDataMng = nullptr;
};
