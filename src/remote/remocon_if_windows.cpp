// The remote-control interface's windows: the preset remote window and the
// TV channel window it owns, the two dialogs it runs, user-remote plug-ins
// in place of a window, and the position the windows were last shown at.
#include <algorithm>

#include "remote/data/rcn_read_data.h"
#include "remote/rcn_tv_channel_state.h"
#include "remote/rcn_user_remote_loader.h"
#include "remote/rcn_windows.h"
#include "remote/tlx_pc_remocon_if.h"

namespace {

constexpr UINT kRemoteWindowTemplate = 20845;
constexpr UINT kTvWindowTemplate = 20859;

// The remote kind that stands for a user-remote plug-in.
constexpr int kUserRemoteKind = 34;

// Window failures.
constexpr int kErrWindowMemory = 1;
constexpr int kErrWindowCreate = 4;
constexpr int kErrWindowShow = 5;

// The slots of the selection: preset and custom of input 1, then of input 2.
int SlotInput(int slot) { return slot < 2 ? 1 : 2; }
int SlotKind(int slot) { return slot % 2 == 0 ? 1 : 2; }

}  // namespace

int CTlxPcRemoconIf::nMapped(int input, int kind, int allIndex) const {
  if (allIndex == -1) return -1;
  const int learned = m_pReadData->tlxRcnGetCustomFileIndex(input, kind, allIndex);
  return learned != -1 ? learned : allIndex;
}

template <typename Window>
BOOL CTlxPcRemoconIf::bOpenWindow(std::unique_ptr<Window> window, std::unique_ptr<Window>& slot, UINT templateId,
                                  int show) {
  if (window == nullptr) {
    m_nLastError = kErrWindowMemory;
    return FALSE;
  }
  // A window that could not be created is not kept.
  if (!window->bCreate(templateId)) {
    m_nLastError = kErrWindowCreate;
    return FALSE;
  }
  slot = std::move(window);
  // ShowWindow answers whether the window was visible before: a window that
  // was not made itself visible while it was created.
  if (!slot->bShowWindow(show) && show == SW_SHOW) {
    m_nLastError = kErrWindowShow;
    return FALSE;
  }
  return TRUE;
}

void CTlxPcRemoconIf::vCloseWindows() {
  auto closeAndDestroy = [this](auto& window) {
    // The close operation reports through vSetRcnDlgDispFlag(0), which
    // deletes the object.
    if (m_nShown == 1 && window != nullptr) window->vClose();
    if (window == nullptr) return;
    window->vDestroyWindow();
    window.reset();
  };
  closeAndDestroy(m_pRemoteWnd);
  closeAndDestroy(m_pTvWnd);
}

BOOL CTlxPcRemoconIf::bShowRcnWindow(int input, const POINT& point) {
  const int* selection = pSelectionOf(input);
  if (selection == nullptr || (selection[0] == -1 && selection[1] == -1)) return FALSE;
  if (m_nShown == 1) return TRUE;
  m_showInfo.nInput = input;
  for (int slot = 0; slot < 4; ++slot) {
    m_showInfo.nSelect[slot] = nMapped(SlotInput(slot), SlotKind(slot), m_nSelect[slot]);
  }
  if (m_pRemoteWnd != nullptr) {
    m_pRemoteWnd->vDestroyWindow();
    m_pRemoteWnd.reset();
  }
  // The remote the window will show: the input's preset when one is chosen,
  // else its custom remote.
  const int* shown = m_showInfo.nSelect + (input == 1 ? 0 : 2);
  const int remote = shown[0] != -1 ? shown[0] : shown[1];
  m_ptDisplay = point;
  if (m_pReadData->tlxRcnGetModelKind(remote) == kUserRemoteKind) {
    // A plug-in draws this remote; whatever happens there is its own affair.
    m_pLoader->vShowUserRemote(CString(m_pReadData->tlxRcnGetUserRemoteGuid(remote).c_str()), point);
    return TRUE;
  }
  m_pLoader->Unload();
  std::unique_ptr<RcnRemoteWindow> window = m_pWindows->pMakeRemoteWindow();
  if (window != nullptr) {
    window->vSetShowInfo(m_showInfo);
    window->vSetPosition(point);
  }
  if (!bOpenWindow(std::move(window), m_pRemoteWnd, kRemoteWindowTemplate, SW_SHOW)) return FALSE;
  m_nShown = 1;
  return TRUE;
}

BOOL CTlxPcRemoconIf::bShowCustomRcnWindow(int input, int kind, const POINT& point) {
  std::unique_ptr<RcnCustomDialog> dialog = m_pWindows->pMakeCustomDialog();
  if (dialog == nullptr) {
    m_nLastError = kErrWindowMemory;
    return FALSE;
  }
  const int* selection = pSelectionOf(input);
  if (selection == nullptr || (selection[0] == -1 && selection[1] == -1)) return FALSE;
  if (m_nCustomDlgFlag != 0) return TRUE;
  m_showInfo.nInput = input;
  m_showInfo.nKind = kind;
  std::copy(m_nSelect, m_nSelect + 4, m_showInfo.nSelect);
  // The slot being edited, and its learned file's remote in its place.
  const int slot = input == 1 && kind == 1 ? 0 : input == 1 && kind == 2 ? 1 : input == 2 && kind == 1 ? 2 : 3;
  dialog->vSetFileName(CString(m_pReadData->tlxRcnGetCustomFileName(input, kind, m_nSelect[slot]).c_str()));
  const int learned = m_pReadData->tlxRcnGetCustomFileIndex(input, kind, m_nSelect[slot]);
  if (learned != -1) m_showInfo.nSelect[slot] = learned;
  dialog->vSetShowInfo(m_showInfo);
  dialog->vSetPosition(point);
  m_ptDisplay = point;
  m_pCustomDlg = dialog.get();
  dialog->nDoModal();
  m_pCustomDlg = nullptr;
  m_nCustomDlgFlag = 0;
  return TRUE;
}

BOOL CTlxPcRemoconIf::bShowFindRemoteWindow(int* index) {
  std::unique_ptr<RcnFindDialog> dialog = m_pWindows->pMakeFindDialog();
  if (dialog == nullptr) {
    m_nLastError = kErrWindowMemory;
    return FALSE;
  }
  m_pFindDlg = dialog.get();
  dialog->nDoModal();
  m_pFindDlg = nullptr;
  const int chosen = dialog->nGetResult();
  if (chosen == -1 || index == nullptr) return TRUE;
  *index = chosen;
  // A learned file's remote stands for the custom maker's preset whose
  // number its file name carries.
  int makerId = -1;
  int number = -1;
  if (m_pReadData->bGetMakeModelIdFromAllIndex(chosen, &makerId, &number) &&
      m_pReadData->bCheckCustomRemoconMaker(makerId)) {
    const int slot = m_pReadData->tlxRcnGetCustomFileNumber(chosen);
    const int preset = slot != -1 ? m_pReadData->nGetAllIndexFromId(makerId, slot) : -1;
    if (preset != -1) *index = preset;
  }
  return TRUE;
}

BOOL CTlxPcRemoconIf::bShowTvRcnWindow(const POINT& point) {
  if (m_pTvChannel->nGetTvRcnMode() != 1) {
    bShowUsTvRcnWindow(point);
    return TRUE;
  }
  const int* tv = m_pTvChannel->pGetTvRcnSetInfo();
  if (tv[0] == -1) return FALSE;
  int saved[4];
  std::copy(m_nSelect, m_nSelect + 4, saved);
  std::copy(tv, tv + 4, m_nSelect);
  bShowRcnWindow(1, point);
  std::copy(saved, saved + 4, m_nSelect);
  return TRUE;
}

BOOL CTlxPcRemoconIf::bShowUsTvRcnWindow(const POINT& point) {
  m_pTvChannel->vEndEntry();
  if (m_nShown == 1) return TRUE;
  if (m_pTvWnd != nullptr) {
    m_pTvWnd->vDestroyWindow();
    m_pTvWnd.reset();
  }
  std::unique_ptr<RcnTvWindow> window = m_pWindows->pMakeTvWindow();
  if (window != nullptr) {
    window->vSetPosition(point);
    m_ptDisplay = point;
  }
  if (!bOpenWindow(std::move(window), m_pTvWnd, kTvWindowTemplate, SW_SHOW)) return FALSE;
  m_nShown = 1;
  return TRUE;
}

BOOL CTlxPcRemoconIf::bCreateUsTvRcnWindow(int show) {
  if (m_nShown == 1) return TRUE;
  if (m_pTvWnd != nullptr) {
    m_pTvWnd->vDestroyWindow();
    m_pTvWnd.reset();
  }
  // A window created hidden was not visible before either: only showing it
  // can fail that way.
  if (!bOpenWindow(m_pWindows->pMakeTvWindow(), m_pTvWnd, kTvWindowTemplate, show == 1 ? SW_SHOW : SW_HIDE)) {
    return FALSE;
  }
  m_nShown = show;
  return TRUE;
}

BOOL CTlxPcRemoconIf::bCloseRcnWindow() {
  m_pLoader->vCloseUserRemote();
  if (m_pRemoteWnd != nullptr) {
    m_pRemoteWnd->vClose();
  } else if (m_pTvWnd != nullptr) {
    m_pTvWnd->vClose();
  }
  return TRUE;
}

BOOL CTlxPcRemoconIf::bDestroyRemoteWindow() {
  if (m_pFindDlg != nullptr) m_pFindDlg->vCancel();
  if (m_pCustomDlg != nullptr) m_pCustomDlg->vCancel();
  m_pFindDlg = nullptr;
  m_pCustomDlg = nullptr;
  m_nCustomDlgFlag = 0;
  return TRUE;
}

void CTlxPcRemoconIf::vSetRcnDlgDispFlag(int flag) {
  // Called from a window's own close operation: the window object may be
  // deleted here, under its caller.
  if (m_pRemoteWnd != nullptr) {
    m_ptDisplay = m_pRemoteWnd->ptGetPosition();
    if (flag == 0) m_pRemoteWnd.reset();
  }
  if (m_pTvWnd != nullptr) {
    m_ptDisplay = m_pTvWnd->ptGetPosition();
    if (flag == 0) m_pTvWnd.reset();
  }
  m_nShown = flag;
}

const CWnd* CTlxPcRemoconIf::pGetRcnDlgHWnd() const {
  if (m_pRemoteWnd != nullptr) return m_pRemoteWnd->pGetWnd();
  if (m_pTvWnd != nullptr) return m_pTvWnd->pGetWnd();
  return nullptr;
}

CWnd* CTlxPcRemoconIf::pGetCustomRcnDlgHWnd() const {
  return m_pCustomDlg != nullptr ? m_pCustomDlg->pGetWnd() : nullptr;
}

POINT* CTlxPcRemoconIf::bGetRcnDispPos() {
  POINT plugIn;
  if (m_pLoader->bGetUserRemotePos(plugIn)) m_ptDisplay = plugIn;
  if (m_pRemoteWnd != nullptr && m_pRemoteWnd->bIsVisible()) {
    m_ptDisplay = m_pRemoteWnd->ptGetPosition();
  } else if (m_pTvWnd != nullptr && m_pTvWnd->bIsVisible()) {
    m_ptDisplay = m_pTvWnd->ptGetPosition();
  }
  return &m_ptDisplay;
}

void CTlxPcRemoconIf::vSetWindowFactory(std::unique_ptr<RcnWindowFactory> factory) {
  m_pWindows = std::move(factory);
}
