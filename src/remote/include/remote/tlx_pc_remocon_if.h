// CTlxPcRemoconIf: the remote control as the other libraries reach it. The
// player panel creates the one instance; the settings and the wizard find it
// with pGetInstance (and cope with null). It owns the preset remote
// database, the remote windows, the capture session, the remote finder, the
// user-remote plug-in loader, the TV channel state and the power-on cycle.
//
// A remote is named by its all-index, its place in the database's list of
// all models (stable until the database is loaded again). The interface
// remembers the remotes chosen for each of the base station's two video
// inputs: a preset and a custom one each.
//
// Failures are FALSE results with a last error code: 1 a window object could
// not be made, 2 the database object could not be made, 3 the database could
// not be loaded, 4 a window could not be created from its template, 5 a
// window was not visible when shown. Failures for another reason (no
// selection, no session, a bad input number) leave the code alone.
//
// Only the user-interface thread calls it; nothing is locked.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "mfc/afxwin.h"
#include "remote/tlx_pc_rcn_list_records.h"

class CTlxPcCmnErrInfo;
class CTlxPcRcnReadData;
class RcnCaptureSession;
class RcnRemoteFinder;
class RcnUserRemoteLoader;
class RcnTvChannelState;
class RcnPowerOn;
class RcnWindowFactory;
class RcnRemoteWindow;
class RcnTvWindow;
class RcnCustomDialog;
class RcnFindDialog;

// What a remote window is given to show: the video input (1 or 2), the kind
// (1 preset, 2 custom; set by the custom-remote dialog's show) and the four
// remotes chosen (preset and custom of input 1, then of input 2), each
// replaced by its learned file's remote when it has one.
struct RcnShowInfo {
  int nInput = 1;
  int nKind = 1;
  int nSelect[4] = {-1, -1, -1, -1};
};

using RcnMakerList = std::vector<tag_STLXPC_RCN_ONE_MAKER_INFO*>;
using RcnMakerModelList = std::vector<tag_STLXPC_RCN_ONE_MAKER_MODEL_INFO*>;

class CTlxPcRemoconIf {
 public:
  virtual ~CTlxPcRemoconIf();
  // The instance owns what its pointers hold: it is never copied.
  CTlxPcRemoconIf(const CTlxPcRemoconIf&) = delete;
  CTlxPcRemoconIf& operator=(const CTlxPcRemoconIf&) = delete;

  // --- Lifetime and errors ---

  // The instance, made and its database loaded from the current resource
  // handle on the first call; null when the database cannot be made or
  // loaded.
  static CTlxPcRemoconIf* pCreate();
  static CTlxPcRemoconIf* pGetInstance();
  // Closes the windows, frees the database and the instance. Always TRUE.
  static BOOL bDelete();

  int nGetLastErrorCode() const { return m_nLastError; }
  // Attaches the caller's error record (not owned).
  void pSetLastErrorInfo(CTlxPcCmnErrInfo* info) { m_pErrInfo = info; }
  // Copies the attached record's module, class, line and error into `info`;
  // leaves it alone without one.
  void vGetLastErrorInfo(CTlxPcCmnErrInfo& info) const;
  // The window that receives WM_TLXAPP_REMOTEBUTTON.
  void vSetMainWindow(HWND window) { m_hMainWnd = window; }
  // Posts WM_TLXAPP_REMOTEBUTTON to the main window; FALSE without one or
  // when the post fails.
  BOOL bNotifyRemoteButton(int wParam, int lParam);
  void vNotifyDisconnected() {}

  // --- The remotes chosen ---

  void vSetSelectRcnInfo(int preset1, int custom1, int preset2, int custom2);
  const int* vGetRcnSetInfo() const { return m_nSelect; }
  const int* vGetTvRcnSetInfo() const;
  // TRUE when a remote of the database is chosen for input 1 or 2.
  BOOL bIsRcnSet(int input) const;
  // The name of the device operated for the input, or strings 21109 and
  // 21110 for inputs 1 and 2 with nothing chosen.
  BOOL bGetVideoText(int input, CString& text);
  // The kinds a two-kind remote window showed last.
  void vSetRcnDisplayingInfo(int first, int second, int shown);
  int nGetDisplayingRcnInfo() const { return m_nDisplaying[2]; }
  BOOL bCompareRcnInfo(int x, int y) const;

  // --- Windows ---

  // Shows the remote of the input at the point (screen coordinates).
  BOOL bShowRcnWindow(int input, const POINT& point);
  // Runs the custom-remote dialog for the input's preset (kind 1) or custom
  // (kind 2) remote.
  BOOL bShowCustomRcnWindow(int input, int kind, const POINT& point);
  // Runs the find-remote dialog; the chosen remote's all-index goes to
  // *index, which a cancelled dialog leaves alone.
  BOOL bShowFindRemoteWindow(int* index);
  // The TV remote, or the channel-entry window when the TV remote is none of
  // the database's.
  BOOL bShowTvRcnWindow(const POINT& point);
  // Closes an open plug-in, then the remote window or else the TV channel
  // window. Always TRUE.
  BOOL bCloseRcnWindow();
  // Cancels the running custom-remote and find-remote dialogs. TRUE.
  BOOL bDestroyRemoteWindow();
  // A remote window's close operation reports here: its position is kept,
  // and with 0 the window object is deleted. Then `flag` is the shown flag.
  void vSetRcnDlgDispFlag(int flag);
  const int& bGetRcnDlgDispFlag() const { return m_nShown; }
  BOOL bIsShowRcnCustomDlg() const { return m_nCustomDlgFlag != 0 ? TRUE : FALSE; }
  void vSetShowRcnCustomDlg(int flag) { m_nCustomDlgFlag = flag; }
  // The remote window, else the TV channel window, else null.
  const CWnd* pGetRcnDlgHWnd() const;
  // The custom-remote dialog while it runs.
  CWnd* pGetCustomRcnDlgHWnd() const;
  // The last position of a shown window ((-1, -1) before one was shown),
  // brought up to date from an open plug-in or a visible window.
  POINT* bGetRcnDispPos();
  // The windows' maker: the library's own unless another was given.
  void vSetWindowFactory(std::unique_ptr<RcnWindowFactory> factory);

  // --- The database ---

  CTlxPcRcnReadData* vGetReadDataPoint() const { return m_pReadData.get(); }
  // The lists hold the database's records: valid until the same query runs
  // again or the database is loaded again.
  const RcnMakerList* pGetMakerList();
  const RcnMakerList* pGetTvRcnMakerList();
  const RcnMakerModelList* pGetMakerModelList(int input, int kind, int makerId, int unused);
  const RcnMakerModelList* pGetTvRcnMakerModelList(int makerId);
  const RcnMakerModelList* pSetTvRcnMakerModelList(int makerId);
  BOOL bGetMakeNameFromId(int makerId, CString& name) const;
  BOOL bGetModelNameFromId(int makerId, int number, CString& name, CString* second) const;
  int nGetAllIndexFromId(int makerId, int number) const;
  int nGetAllIndexFromName(const WCHAR* makerName, const WCHAR* modelName, int customOnly) const;
  BOOL bGetMakeModelIdFromAllIndex(int allIndex, int* makerId, int* number) const;
  int nGetRemoteDataTypeFromId(int makerId, int number) const;
  CString strGetLastModelKey(int allIndex) const;
  int nGetLastModelIdx(const CString& key) const;
  BOOL bGetCheckSumStatus(int allIndex) const;
  BOOL bCheckCustomRemoconMaker(int makerId) const;
  BOOL bCheckCustomRemoconResetFile(int input, int kind, int allIndex) const;
  void vRestCustomRemoconFile(int input, int kind, int allIndex);
  CString strGetCustomRemoconLabel(int input, int kind, int allIndex) const;
  int nCheckPresetModelName(const CString& name) const;
  // Clears the database and loads it again; a finder open on the old
  // records goes first. A file saved or removed since the last load moves
  // the all-indexes of the files after it, so the remotes chosen (for the
  // video inputs and the TV) and the caller's all-indexes in `held` are
  // carried across by model key: each names the same remote afterwards, or
  // -1 when that remote is gone.
  void vReLoadRemoconFile(std::span<int* const> held = {});
  bool bFindNewCustomFile(const WCHAR* listFile, std::vector<CString>& names) const;
  bool ParseRedirectFile(const WCHAR* file, const char* key, CString& value) const;

  // --- Capture (each error output is written only when not null) ---

  // Opens learning for `window`, which then receives `message`; the session
  // is made on the first call and aimed at the caller's window on every one.
  BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag);
  BOOL bStartCapture(int* error);
  BOOL bCancelCapture(int* error);
  // Closes and deletes the session. Always FALSE: no caller reads it.
  BOOL bCloseCapture(int* error);

  // --- The remote finder ---

  void vOpenFindRemote();
  void vClearFindRemote();
  // Adds `code` (when not null), searches with every code captured so far
  // and appends each (maker id, model number) found to `out`; the number
  // found, 0 without a finder.
  int nFindRemote(std::vector<int>* out, const char* code, int length, int makerFilter);
  void vCloseFindRemote();

  // --- TV channel entry and power-on ---

  BOOL bIsValidCh(int channel) const;
  BOOL bIsCableOn() const;
  int nUpDownCh(int direction, int channel) const;
  void strGetLastCh(CString& previous, CString& current) const;
  void vSetLastCh(CString channel);
  void vSetSelectTVRcnInfo(int mode, int cable, int channel, int allIndex, const int* cableFlags,
                           const int* broadcastFlags);
  void vSetTvCh(UINT key);
  BOOL bSendPowerON(int input, int kind, int allIndex);
  BOOL bSendPowerON(int allIndex);
  void vResetPowerCmd();

  // --- User-remote plug-ins ---

  // Loads a library (a path ending in ".so" or ".dll") or starts a program.
  BOOL bLaunchUserRemoteApp(const WCHAR* path);

 protected:
  CTlxPcRemoconIf();

  // The channel-entry TV window, shown at the point.
  BOOL bShowUsTvRcnWindow(const POINT& point);
  // The same window created and shown (1) or hidden.
  BOOL bCreateUsTvRcnWindow(int show);
  // The TV settings are not posted anywhere: TRUE, and nothing happens.
  BOOL bPostTvSetMessage();

 private:
  // The selection of the input: its preset and custom remote; null for
  // another input.
  const int* pSelectionOf(int input) const;
  // The all-index shown for a chosen one: its learned file's remote when it
  // has one.
  int nMapped(int input, int kind, int allIndex) const;
  // Makes, places, creates and shows a modeless window; the error codes 1, 4
  // and 5 on failure.
  template <typename Window>
  BOOL bOpenWindow(std::unique_ptr<Window> window, std::unique_ptr<Window>& slot, UINT templateId, int show);
  // For each window: its close operation when it is shown, then the window
  // destroyed.
  void vCloseWindows();

  HWND m_hMainWnd = nullptr;
  int m_nLastError = 0;
  std::unique_ptr<RcnWindowFactory> m_pWindows;
  std::unique_ptr<RcnRemoteWindow> m_pRemoteWnd;
  RcnCustomDialog* m_pCustomDlg = nullptr;
  RcnFindDialog* m_pFindDlg = nullptr;
  std::unique_ptr<RcnTvWindow> m_pTvWnd;
  std::unique_ptr<CTlxPcRcnReadData> m_pReadData;
  int m_nSelect[4] = {-1, -1, -1, -1};
  RcnShowInfo m_showInfo;
  int m_nShown = 0;
  int m_nCustomDlgFlag = 0;
  POINT m_ptDisplay = {-1, -1};
  int m_nDisplaying[3] = {-1, -1, -1};
  CTlxPcCmnErrInfo* m_pErrInfo = nullptr;
  std::unique_ptr<RcnCaptureSession> m_pCapture;
  std::unique_ptr<RcnRemoteFinder> m_pFinder;
  std::unique_ptr<RcnUserRemoteLoader> m_pLoader;
  std::unique_ptr<RcnTvChannelState> m_pTvChannel;
  std::unique_ptr<RcnPowerOn> m_pPowerOn;
  RcnMakerList m_makerList;
  RcnMakerList m_tvMakerList;
  RcnMakerModelList m_makerModelList;
  RcnMakerModelList m_tvMakerModelList;
  RcnMakerModelList m_tvMakerModelOrder;

  static CTlxPcRemoconIf* s_pInstance;
};
