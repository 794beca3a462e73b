// CTlxPcSetUpDataManager: the player's settings model. It holds the global
// values of the application key, the current base station's settings twice
// (in use, and as the settings window edits them), what the current base
// station can do, the configurations the settings pages and the wizard work
// on, the connection history, the TV channel tables and the base-station
// call wrapper; it moves them to and from the registry, posts the previews of
// channel and picture changes to the main window, and finds base stations on
// the local network.
//
// Every registry operation opens the application key afresh
// (pOpenSetUpRegKey) and closes it when done. Failures that the settings
// interface reports are kept in the manager's own error record (module 4,
// class 1): the failure site's line and the error code; when a settings
// interface exists it is handed the record at once.
//
// User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "common/tlx_pc_cmn_err_info.h"
#include "common/tlx_pc_cmn_reg_key.h"
#include "link/tlx_bcf.h"
#include "mfc/cstring.h"
#include "mfc/wnd.h"
#include "remote/tlx_pc_rcn_list_records.h"
#include "settings/tlx_pc_set_tv_data.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings/tlx_pc_setup_connect_info.h"
#include "settings/tlx_pc_setup_mid_api_if.h"
#include "settings/tlx_pc_setup_params.h"
#include "win32/types.h"

// The source an input selects.
inline constexpr int TLXPC_SETUP_SOURCE_NONE = 0;
inline constexpr int TLXPC_SETUP_SOURCE_TV = 1;
inline constexpr int TLXPC_SETUP_SOURCE_VIDEO1 = 2;
inline constexpr int TLXPC_SETUP_SOURCE_VIDEO2 = 3;

// The kinds of the records pGetSetUpParams and pGetChannelConfig hand out.
inline constexpr int TLXPC_SETUP_KIND_CURRENT = 1;
inline constexpr int TLXPC_SETUP_KIND_EDITED = 2;

inline constexpr int TLXPC_SETUP_RCN_CONFIG_MAX = 5;
inline constexpr int TLXPC_SETUP_COLORSYSTEM_CONFIG_MAX = 3;

class CTlxPcSetUpDataManager : public CTlxPcCmnErrInfo {
 public:
  // The failure sites the error record names (line, error code).
  static constexpr int kErrChDataLine = 208;
  static constexpr int kErrChDataCode = 4;
  static constexpr int kErrChannelLine = 573;
  static constexpr int kErrChannelCode = 1;
  static constexpr int kErrWriteLine = 1610;
  static constexpr int kErrWriteCode = 12;
  static constexpr int kErrMidApiLine = 1627;
  static constexpr int kErrMidApiCode = 15;
  static constexpr int kErrDefaultKeyLine = 1806;
  static constexpr int kErrDefaultKeyCode = 11;

  // The defaults (vSetDefaultData) and an empty connection history.
  CTlxPcSetUpDataManager();
  // Frees the TV channel data, the call wrapper (when this manager made it)
  // and the history.
  ~CTlxPcSetUpDataManager() override;
  CTlxPcSetUpDataManager(const CTlxPcSetUpDataManager&) = delete;
  CTlxPcSetUpDataManager& operator=(const CTlxPcSetUpDataManager&) = delete;

  // --- Settings and lifetime ---

  // Registration status 0, Ravix status word 1, no remote-window point, the
  // window placement all zero, the error record (4, 1, 0, 0, 0), a default
  // base station record as the current base, no WLAN MAC.
  void vSetDefaultData();
  // Reads the global values and the current base from the application key;
  // when the key cannot be opened, writes the defaults there instead. FALSE
  // when reading or writing failed.
  BOOL bLoadAllDataFromReg();
  // Writes the global values and the current base into the application key.
  // FALSE, with (1610, 12) in the error record, when the key cannot be
  // opened.
  BOOL bWriteAllDataInReg();
  // The same, with (1806, 11).
  BOOL bCreateDefaultSetUpKey();
  // Reads, in order: the registration status, the WLAN MAC it was stored
  // under and the current one (a different one resets the status to 0, also
  // in the key), the current base, the volume, "AlterChChangeKey", the window
  // placement, the remote-window point and the top-most flag. FALSE only when
  // the current base cannot be read.
  BOOL bReadKeyValue(CTlxPcCmnRegKey* key);
  // Writes the registration status, the current WLAN MAC, the current base,
  // the volume, the window placement, the remote-window point and the
  // top-most flag. TRUE.
  BOOL bWriteKeyValue(CTlxPcCmnRegKey* key);

  // The current (1) or edited (2) settings; null for another kind.
  STLXPC_SETUP_PARAMETERS* pGetSetUpParams(int kind);
  // The current (1) or edited (2) channel configuration; null for another kind.
  STLXPC_SETUP_JP_CHANNEL_CONFIG* pGetChannelConfig(int kind);
  // Remote-commander configuration 1 to 5; null for another kind.
  STLXPC_SETUP_RCN_CONFIG* pGetRcnConfig(int kind);
  STLXPC_SETUP_PICTURE_CONFIG* pGetPictureConfig();
  // Colour-system configuration: kinds 1 and 2 the tuner line's, 3 video
  // input 1's, 4 video input 2's; null for another kind.
  STLXPC_SETUP_COLORSYSTEM_CONFIG* pGetColorSystemConfig(int kind);

  // The settings window is accepted: the edited copy becomes the current
  // settings and is saved, the remote control takes its four remotes, and
  // the base station is told the remote settings of the tuner and both video
  // inputs. TRUE.
  BOOL bSaveSetUpParams();
  // The settings window opens: the edited copy becomes the current settings
  // with the current received channel, the edited channel configuration takes
  // the selected input and chooses its plan slot (that input's slot, else the
  // first used slot, else none), and no colour system counts as changed.
  void vLoadSetUpParams();

  // --- Values ---

  int nGetSelectChannel() const;
  void vSetSelectChannel(int input);
  int nGetReceiveChannel() const;
  void vSetReceiveChannel(int channel);
  int nGetRate() const;
  BOOL bSetRate(int rate);
  BOOL bIsAutoBitRate() const;
  void vSetAutoBitRate(BOOL on);
  BOOL bGetAutoBitrateAvail() const;
  void vSetAutoBitrateAvail(BOOL available);
  int nGetASampleRate() const;
  void vSetASampleRate(int rate);
  int nGetABitRate() const;
  void vSetABitRate(int rate);
  int nGetVWidth() const;
  void vSetVWidth(int width);
  int nGetVHeight() const;
  void vSetVHeight(int height);
  int nGetVFrate() const;
  void vSetVFrate(int rate);
  BOOL bGetUseAVC() const;
  void vSetUseAVC(BOOL use);
  BOOL bGetIsAVCAvail() const;
  void vSetIsAVCAvail(BOOL available);
  BOOL bIsAutoConnect() const;
  BOOL bIsAutoCheckVersion() const;
  void vGetVolumeInfo(int& volume) const;
  BOOL bSetVolume(int volume);
  BOOL bGetMainWindowPosInfo(WINDOWPLACEMENT* placement) const;
  BOOL bSetMainWindowPosInfo(const WINDOWPLACEMENT* placement);
  // (-1, -1) when no point is kept.
  BOOL bGetRemoconWindowPoint(POINT* point) const;
  BOOL bSetRemoconWindowPoint(const POINT* point);
  void vSetIsTopWindow(BOOL topMost);
  BOOL bGetIsTopWindow() const;
  BOOL bIsAlterChChangeKey() const;
  // 0 while connected (previews are posted), else not.
  int nGetRavixStatus() const;
  void vSetRavixStatus(int status);
  void vGetPicture(STLXPC_SETUP_PICTURE& picture) const;
  static void vGetPictureDefaultVal(STLXPC_SETUP_PICTURE& picture);
  // The range of picture value `kind` (1 brightness to 5 sharpness).
  static void vGetPictureMinAndMaxVal(int kind, int& minimum, int& maximum);
  // Video 1 device 1, video 1 device 2, video 2 device 1, video 2 device 2.
  void vGetRemoconIndex(int indexes[BASESETINFO_REMOCON_MAX]) const;
  void vGetTVRemoconIndex(int& index) const;
  CTlxPcSetTVData* pGetChDataInstance();
  CTlxPcSetupConnectInfo* GetConnInfo();
  CTlxPcSetUpMidApiIF* pGetApiData();
  int bGetPcRegistStatus() const;
  // Sets the registration status and writes it into the application key; the
  // status is set also when writing fails.
  void vSetPcRegistStatus(const int* status);

  // By the selected input (0..11 the tuner, 12 video 1, 13 video 2): the
  // aspect (0 for the tuner, -1 for another input), the colour system (-1
  // for another input) and whether the settings window changed it.
  int nGetAspect() const;
  int nGetColorSystem() const;
  BOOL bIsColorSystemChanged() const;
  // 1 the tuner (0..11), 2 video 1 (12), 3 video 2 (13), else 0.
  static int GetSourceType(int input);

  // --- Channel plan ---

  // The used slots of the current plan; 0 without a tuner line.
  int nGetChannelCount() const;
  // The n-th used slot of the current plan, its label replaced by the label
  // text the TV channel tables pair with it. FALSE, with (573, 1) in the
  // error record, when there is none.
  BOOL bGetChannel(int n, STLXPC_SET_ONE_CH_INFO& info);
  // The slot of the plan's n-th used slot; -1 when none.
  static int nGetChannelSlot(int n, const STLXPC_SETUP_AUTO_CHANNEL& plan);
  // Chooses plan slot `index` (-1: the configuration's chosen one) and copies
  // it into the configuration; an index outside 0..11 changes nothing.
  void vSetTVChannelConfig(STLXPC_SETUP_JP_CHANNEL_CONFIG* config, const STLXPC_SETUP_AUTO_CHANNEL* plan, int index);
  // Fills the plan with the channel list of its local area (the default list
  // when the tables have none); a slot is enabled when it has a label.
  void vSetLocalTVStationList(STLXPC_SETUP_AUTO_CHANNEL* plan);
  // The station names into the configuration, and the index of the one named
  // as the configuration's channel label (-1 none).
  void vGetTVStationList(STLXPC_SETUP_JP_CHANNEL_CONFIG* config);
  // Fetch the prefectures, and the local areas of the configuration's
  // prefecture, from the TV channel tables.
  void vGetPrefectureList();
  void vGetLocalList(const STLXPC_SETUP_JP_CHANNEL_CONFIG* config);
  // Copy the names of the lists last fetched into the configuration.
  void vCopyPrefectureNames(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) const;
  void vCopyLocalNames(STLXPC_SETUP_JP_CHANNEL_CONFIG* config) const;
  // The local areas of the configuration's prefecture, fetched and copied.
  void vSearchLocalList(STLXPC_SETUP_JP_CHANNEL_CONFIG* config);
  // The label (channel-list key) of local area `index` of the list last
  // fetched; empty when there is none.
  CString strSearchLocalLabel(int index) const;
  // The prefecture and local area whose label is the configuration's local
  // label, with both name lists; prefecture 0 and local area -1 when none.
  void vSearchPrefectureAndLocalIndex(STLXPC_SETUP_JP_CHANNEL_CONFIG* config);
  // Makes the TV channel data on first use and loads its tables. FALSE when
  // it cannot be made ((208, 4) in the error record) or its tables do not
  // load (the data's own record names the failure).
  BOOL bReadAllChData();
  BOOL bDeleteAllChData();

  // --- Remote commander (through the remote control) ---

  // Fetch the makers (the TV remotes' with the configuration's TV flag), and
  // the models of the configuration's maker, from the remote control.
  void vGetMakerList(const STLXPC_SETUP_RCN_CONFIG* config);
  void vGetModelList(const STLXPC_SETUP_RCN_CONFIG* config);
  // Copy the names of the lists last fetched into the configuration.
  void vCopyMakerNames(STLXPC_SETUP_RCN_CONFIG* config) const;
  void vCopyModelNames(STLXPC_SETUP_RCN_CONFIG* config) const;
  // The maker and model of the configuration's remote, scanning the makers in
  // order, with both name lists; maker 0 and model -1 when none has it.
  void vSearchRemoconIndex(STLXPC_SETUP_RCN_CONFIG* config);
  // The models of the configuration's maker, fetched and copied.
  void vSearchModelList(STLXPC_SETUP_RCN_CONFIG* config);
  // The all-index of model `index` of the list last fetched; -1 when none.
  int nSearchAllIndex(int index) const;
  // Whether maker `index` of the list last fetched is the custom remotes'.
  BOOL bIsCustomMaker(int index) const;
  BOOL bIsResetOKModel(const STLXPC_SETUP_RCN_CONFIG* config) const;
  // The label of the configuration's custom remote; empty without one.
  CString strGetModelName(const STLXPC_SETUP_RCN_CONFIG* config) const;
  // Store the remotes (in the order of vGetRemoconIndex) or the TV remote in
  // the current settings and hand the four to the remote control.
  void vSetRemoconIndex(const int indexes[BASESETINFO_REMOCON_MAX]);
  void vSetTVRemoconIndex(int index);
  // Binds the remote control.
  void vSetSelectTVRcnInfo();

  // --- Remote settings sent to the base station ---

  // One device as the base station is told it (zeroed first): none (-1) as
  // kind 1 with both ids 0xFFFF; a preset by its ids (kind 1); a remote of a
  // file by its maker's and model's names (kind 2), each cut at a
  // character to 63 bytes. FALSE when the remote control does not know the
  // remote, or there is none.
  static BOOL GetRemoteSettingsForNotify(UIRCOM_CONFIG_EQUIP* equip, int allIndex);
  // Tells the base station the remotes of one input of the current base, when
  // the base station shares remote configurations: input 0 (the tuner) sends
  // nothing and answers whether the base has a usable tuner; input 1 or 2
  // sends both devices of that video input when both could be described,
  // TRUE when the base station took them. FALSE otherwise, and when the
  // application key cannot be opened.
  BOOL bNotifyRemoteSettingsToBaseEx(int input);
  // Inputs 0, 1 and 2.
  void vNotifyRemoteSettingsToBase();
  // Video input n + 1.
  BOOL bNotifyRemoteSettingsToBase(int n);
  BOOL bNotifyTVRemoteSettingsToBase();

  // --- Current base ---

  // Takes the record as the current base: with `withStream` also its bit
  // rate, stream parameters and the connection and version-check flags;
  // always the rest of the player's settings for it and what it can do.
  void SetBaseSet(const BASESETINFO& record, bool withStream);
  // Writes the current settings back into a record (not what it can do).
  void GetBaseSet(BASESETINFO& record) const;
  // The current base: history entry 0's record (FALSE when it has none) or,
  // with an empty history, a default record, with the current settings.
  // Without a key the application key is opened for the call; FALSE when it
  // cannot be.
  bool bGetCurBaseSet(BASESETINFO* record, CTlxPcCmnRegKey* key);
  // Saves the record as the current base: history entry 0 takes its
  // identity and the record, its subkey is written, and the record is
  // written into the key (with its identity when asked). With an empty
  // history only the record, without identity. Without a key the
  // application key is opened for the call; FALSE when it cannot be.
  bool bSaveCurBaseSet(BASESETINFO* record, CTlxPcCmnRegKey* key, bool withIdentity);
  // bGetCurBaseSet, then bSaveCurBaseSet without identity, in the
  // application key.
  bool SaveCurBaseSet();
  // A default record loaded from the key becomes the current base.
  bool ReadBaseSetInfo(CTlxPcCmnRegKey* key);
  // 1 when the current base has a base id other than `baseId` (0 for an empty
  // `baseId` or when the current base cannot be read), else 0.
  int CheckRavixBaseInfo(const CString& baseId);
  BOOL LoadConnectHistory();
  BOOL SaveConnectHistory();
  // Writes history entry `index`'s record into its subkey; FALSE when the
  // application key cannot be opened.
  BOOL SaveBaseSetInfo(int index);
  // For a base station of the history that was reached over the internet
  // (history bit 0) and not found on the local network (bit 1), its dynamic
  // DNS name in place of the address; TRUE only then.
  BOOL bTranslateRavixAddr(CString& address, int port, const CString& baseId);
  // For a base station of the history found on the local network (bit 1),
  // the registration nonce it announced; TRUE only then.
  BOOL bGetRegisterNonce(const CString& address, int port, const CString& baseId, CString& nonce);

  // --- The monitored base station and the call wrapper ---

  // The monitor port info, its port and address refreshed from the link
  // library when it has them.
  STLXPC_SETUP_PC_RAVIX_INFO objGetMonitorRavixPortInfo();
  // Hands the info to the link library as the target of the registration and
  // keeps it; TRUE when the link library took it. An info it does not take
  // (an address too long for its record) changes nothing, so the earlier
  // target stays. Without the call wrapper the info is only kept (FALSE).
  BOOL vSetMonitorRavixPortInfo(const STLXPC_SETUP_PC_RAVIX_INFO& info);
  // Makes the call wrapper; FALSE, with (1627, 15), when it cannot.
  BOOL bCreateMidApi();
  BOOL bDeleteMidApi();
  // Fetches the current WLAN MAC; TRUE when `text` is that MAC.
  BOOL bCheckWlanMac(const CString& text);

  // --- Application values, each read or written in the application key: a
  // read is FALSE only when the key cannot be opened, a write also when the
  // value cannot be written ---

  BOOL bSaveLastExecTime();
  BOOL bGetNextCheckTimeFromReg(DWORD& time);
  BOOL bSetNextCheckTimeToReg(DWORD time);
  BOOL bGetVerLatestFromReg(CString& version);
  BOOL bSetVerLatestToReg(const CString& version);
  BOOL bGetVerCurrentFromReg(CString& version);
  BOOL bSetVerCurrentToReg(const CString& version);
  BOOL bGetBaseCountFromReg(UINT& count);
  BOOL bSetBaseCountToReg(UINT count);
  BOOL bGetMediaFileName(CString& name);
  BOOL bSetMediaFileName(const CString& name);

  // --- Previews ---

  // While the Ravix status word is 0, posts the configuration's selected
  // input, channel numbers and label (cut to 63 characters) to the main
  // window as WM_TLXAPP_SETCHNUMBER, and a copy of the picture values as
  // WM_TLXAPP_SETPICTURECTRL; the window frees the record. A record that is
  // not delivered is freed, also when there is no main window.
  void vChangeChannel(const STLXPC_SETUP_JP_CHANNEL_CONFIG* config);
  void vChangePicture(const STLXPC_SETUP_PICTURE* picture);

  // --- Base stations on the local network ---

  // Searches the local network for up to `timeoutMs` for the base station
  // with that address, base id, or the first in that mode; TRUE with its
  // record when one answered.
  BOOL bFindBaseDiscovery(const CString& address, BASESETINFO* record, DWORD timeoutMs);
  BOOL bFindBaseDiscoveryByBaseId(const CString& baseId, BASESETINFO* record, DWORD timeoutMs);
  BOOL bFindBaseDiscoveryByBaseMode(int mode, BASESETINFO* record, DWORD timeoutMs);

 private:
  // The colour-system configuration of an input's source; null for none.
  const STLXPC_SETUP_COLORSYSTEM_CONFIG* pColorSystemConfigOf(int source) const;
  void vSetError(int line, int code);
  // Writes the global values with bWriteKeyValue into the application key;
  // (line, code) when it cannot be opened.
  BOOL bWriteAllInto(int line, int code);

  STLXPC_SETUP_PARAMETERS m_stCurParams;
  STLXPC_SETUP_PARAMETERS m_stEditParams;

  // What the current base station can do.
  CString m_strModelName;
  int m_nOldBase = 0;
  int m_nFirstTV = -1;
  int m_nTVAvailable = 0;
  int m_nBLI = 0;
  int m_nLearningRemoteAvail = 0;
  int m_nPictureControlAvail = 0;
  int m_nPictConf = 0;
  int m_nColorSystemDefault = 0;
  int m_nColorSystemPriority = 0;
  int m_nColorSystemSupported = 0;

  STLXPC_SETUP_JP_CHANNEL_CONFIG m_stChannelConfig[2];
  STLXPC_SETUP_RCN_CONFIG m_stRcnConfig[TLXPC_SETUP_RCN_CONFIG_MAX];
  STLXPC_SETUP_PICTURE_CONFIG m_stPictureConfig;
  STLXPC_SETUP_COLORSYSTEM_CONFIG m_stColorSystemConfig[TLXPC_SETUP_COLORSYSTEM_CONFIG_MAX];

  std::unique_ptr<CTlxPcSetTVData> m_pChData;
  // The lists last fetched from the TV channel data (owned by it).
  const std::vector<TVDATA_PREFECTURE>* m_pPrefectureList = nullptr;
  const std::vector<TVDATA_LOCAL>* m_pLocalList = nullptr;
  // The lists last fetched from the remote control, copied, so a remote
  // control deleted since leaves nothing behind to point at.
  std::vector<STLXPC_RCN_ONE_MAKER_INFO> m_makers;
  std::vector<STLXPC_RCN_ONE_MAKER_MODEL_INFO> m_models;

  WINDOWPLACEMENT m_stPlacement{};
  POINT m_ptRemocon{-1, -1};
  int m_nVolume = 8800;
  int m_nAlterChChangeKey = 0;
  int m_nRavixStatus = 1;

  STLXPC_SETUP_PC_RAVIX_INFO m_stMonitorInfo;
  CString m_strWlanMac;

  std::unique_ptr<CTlxPcSetupConnectInfo> m_pConnInfo;
  CTlxPcSetUpMidApiIF* m_pMidApi = nullptr;

  int m_nPcRegistStatus = 0;
  int m_nTopWindow = 0;
};
