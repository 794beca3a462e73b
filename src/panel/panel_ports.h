// The panel's ports to the settings, wizard and remote-control interfaces.
// Those interfaces are singletons without virtual operations in other
// libraries; the panel calls them only through these abstract classes, each
// holding exactly the members the panel uses with the interfaces' own names
// and signatures. A production adapter forwards each member to the
// interface's singleton; tests put recording fakes in their place through the
// collaborator table (panel/collaborators.h).
#pragma once

#include "common/tlx_pc_cmn_err_info.h"
#include "mfc/afxwin.h"

// The settings library's record of one base station.
struct BASESETINFO;

// The settings interface (CTlxPcSetUpIF).
class CTlxPcPanelSetUpPort {
 public:
  virtual ~CTlxPcPanelSetUpPort() = default;

  virtual BOOL bLoad() = 0;
  virtual BOOL bSave() = 0;
  virtual void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) = 0;
  // Runs the settings window modally; `status` is the connection status word
  // the window previews against (0 connected).
  virtual BOOL bShowSetWindow(int status) = 0;
  virtual BOOL bGetSetUpDispFlag() = 0;
  virtual CWnd* pGetSetUpDlgHWnd() = 0;
  virtual int nGetSelectChannel() = 0;
  virtual void vSetSelectChannel(int index) = 0;
  virtual int nGetChannelCount() = 0;
  // The entry `index` of the channel list: the number shown, the number tuned
  // and the label.
  virtual BOOL bGetChInfo(int index, int& secondNumber, int& number, CString& label) = 0;
  virtual void vNotifyRemoteSettingsToBase() = 0;
  virtual int nGetAspect() = 0;
  virtual int nGetColorSystem() = 0;
  virtual BOOL bIsColorSystemChanged() = 0;
  virtual void vSetIsTopWindow(BOOL topMost) = 0;
  virtual BOOL bGetIsTopWindow() = 0;
  virtual BOOL bGetLastMainWindowPosInfo(WINDOWPLACEMENT* placement) = 0;
  virtual BOOL bSetLastMainWindowPosInfo(const WINDOWPLACEMENT* placement) = 0;
  virtual BOOL bGetLastRemoconWindowPoint(int& x, int& y) = 0;
  virtual BOOL bSetLastRemoconWindowPoint(int x, int y) = 0;
  virtual void vGetLastVolumeInfo(int& volume) = 0;
  virtual BOOL bSetLastVolume(int volume) = 0;
  virtual int nGetLastRate() = 0;
  virtual BOOL bSetLastRate(int code) = 0;
  virtual void vSetAutoBitRate(BOOL on) = 0;
  virtual BOOL bIsAutoBitRate() = 0;
  virtual void vSetAutoBitrateAvail(BOOL available) = 0;
  virtual BOOL bGetAutoBitrateAvail() = 0;
  virtual void vSetASampleRate(int hz) = 0;
  virtual int nGetASampleRate() = 0;
  virtual void vSetABitRate(int bitsPerSecond) = 0;
  virtual int nGetABitRate() = 0;
  virtual void vSetVWidth(int width) = 0;
  virtual int nGetVWidth() = 0;
  virtual void vSetVHeight(int height) = 0;
  virtual int nGetVHeight() = 0;
  virtual void vSetUseAVC(BOOL use) = 0;
  virtual BOOL bGetUseAVC() = 0;
  virtual void vSetIsAVCAvail(BOOL available) = 0;
  virtual BOOL bGetIsAVCAvail() = 0;
  virtual int nGetVFrate() = 0;
  virtual BOOL bSaveLastExecTime() = 0;
  virtual BOOL bSetVerCurrentToReg(const CString& version) = 0;
  virtual BOOL bGetMediaFileName(CString& path) = 0;
  virtual BOOL bSetMediaFileName(const CString& path) = 0;
  virtual BOOL bIsAlterChChangeKey() = 0;
  virtual int nGetEntryRegistStatus() = 0;
  virtual BOOL bGetBaseSetInfo(BASESETINFO* record) = 0;
  virtual BOOL SaveCurBaseSet() = 0;
  // Brightness, contrast, saturation, hue, sharpness.
  virtual void vGetPicture(int& brightness, int& contrast, int& saturation, int& hue, int& sharpness) = 0;
  virtual BOOL bGetPictureControlAvail() = 0;
  virtual BOOL bGetRavixBaseInfo(CString& address, int& port, CString& baseId) = 0;
  virtual int nGetBasHistorySize() = 0;
  // An automatic registration (kPanelRegistered...).
  virtual int nRegisterAuto(CWnd* owner, int waitMs, BASESETINFO* record, bool silent) = 0;
  // The check before a connection (kPanelPreProcess...).
  virtual int nConnectPreProcess() = 0;
};

// What an automatic registration answers: registered, failed with a message
// shown, not in registration mode, in setup mode, no base station found,
// failed without a message (the last when only a silent call stays silent).
inline constexpr int kPanelRegistered = 0;
inline constexpr int kPanelRegisterFailedShown = 2;
inline constexpr int kPanelNotInRegistrationMode = 3;
inline constexpr int kPanelInSetupMode = 4;
inline constexpr int kPanelNoBaseStation = 5;
inline constexpr int kPanelRegisterRefused = 6;
inline constexpr int kPanelRegisterRefusedSilently = 7;

// What the check before a connection answers: a registration failed with a
// message shown, the base station found, found and registered now; 4 when it
// was not found on the local network.
inline constexpr int kPanelPreProcessFailed = 0;
inline constexpr int kPanelPreProcessFound = 1;
inline constexpr int kPanelPreProcessRegistered = 2;

// The wizard interface (CTlxPcWizardIF).
class CTlxPcPanelWizardPort {
 public:
  virtual ~CTlxPcPanelWizardPort() = default;

  // Mode 5 opens the connect dialog above `anchor`, mode 0 closes it.
  virtual BOOL bShowConnectDialog(int mode, const RECT* anchor) = 0;
  virtual BOOL bIsShowConnectDialog() = 0;
  virtual CWnd* pGetConnectDlgHWnd() = 0;
  virtual BOOL bIsShowWizard() = 0;
  // Null re-uses the last anchor.
  virtual void vMoveConnectDialog(const RECT* anchor) = 0;
  virtual void vNotifyConnected() = 0;
  virtual void vNotifyDisconnected() = 0;
  virtual void vNotifyAutoDisconnected() = 0;
};

// The remote-control interface (CTlxPcRemoconIf).
class CTlxPcPanelRemoconPort {
 public:
  virtual ~CTlxPcPanelRemoconPort() = default;

  virtual void vSetMainWindow(HWND window) = 0;
  // The remote window's last position, (-1, -1) before one was shown.
  virtual POINT* bGetRcnDispPos() = 0;
  virtual BOOL bIsRcnSet(int input) = 0;
  virtual BOOL bShowRcnWindow(int input, const POINT& point) = 0;
  virtual BOOL bCloseRcnWindow() = 0;
  virtual const int& bGetRcnDlgDispFlag() = 0;
  virtual const CWnd* pGetRcnDlgHWnd() = 0;
  virtual BOOL bIsShowRcnCustomDlg() = 0;
  virtual CWnd* pGetCustomRcnDlgHWnd() = 0;
  virtual BOOL bDestroyRemoteWindow() = 0;
  virtual BOOL bGetVideoText(int input, CString& text) = 0;
  virtual void vNotifyDisconnected() = 0;
  virtual void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) = 0;
  virtual BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag) = 0;
  virtual BOOL bCloseCapture(int* error) = 0;
  virtual BOOL bStartCapture(int* error) = 0;
  virtual BOOL bCancelCapture(int* error) = 0;
};
