// Selecting and showing channels, and filling the channel panel.
#include "panel/panel_log.h"
#include "panel/panel_thread.h"

namespace {

// How long a send to the main window from the controller thread waits: the
// user-interface thread may itself be waiting for the controller.
constexpr UINT kSendTimeoutMs = 2000;

// The display's kinds.
constexpr int kKindNone = 0;
constexpr int kKindTv = 1;
constexpr int kKindInput1 = 2;
constexpr int kKindInput2 = 3;

const WCHAR* LabelOrNone(const CString& label) { return label.IsEmpty() ? nullptr : label.GetString(); }

}  // namespace

void CTlxPcPanelThread::vSendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND main = hMainWindow();
  if (main == nullptr) return;
  DWORD_PTR answer = 0;
  if (!SendMessageTimeout(main, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &answer)) {
    TlxPcPanelLog("the main window did not take message 0x%X (%#lx) within %u ms", message,
                  static_cast<unsigned long>(wParam), kSendTimeoutMs);
  }
}

// The picture fits its aspect first; the inputs are selected by source, a
// TV entry by the number tuned (none for 0 or below); the channel panel
// marks any index, also one that selects nothing.
void CTlxPcPanelThread::vSelect(int index, int number, int secondNumber, const CString& label, BOOL flush) {
  vSendToMain(WM_SYSCOMMAND, SC_TLXAPP_FITASPECT, 0);
  if (index == 12 || index == 13) {
    m_pRavix->bSetSelectChannel(index == 12 ? 1 : 2, flush, 0, 1);
    m_pChDisp->vSetChannel(index == 12 ? kKindInput1 : kKindInput2, 0, nullptr);
  } else if (index >= -1 && index <= 11) {
    if (number > 0) m_pRavix->bSetSelectChannel(0, 3, number, flush);
    m_pChDisp->vSetChannel(kKindTv, secondNumber, LabelOrNone(label));
  }
  m_pChannel->bSelect(index);
}

void CTlxPcPanelThread::vSelectIndex(int index, BOOL flush) {
  int secondNumber = -1;
  int number = -1;
  CString label;
  if (index >= 0 && index <= 11) m_pSetUp->bGetChInfo(index, secondNumber, number, label);
  vSelect(index, number, secondNumber, label, flush);
}

void CTlxPcPanelThread::vShowChannel(int index) {
  switch (index) {
    case -1:
      m_pChDisp->vSetChannel(kKindNone, 0, nullptr);
      break;
    case 12:
      m_pChDisp->vSetChannel(kKindInput1, 0, nullptr);
      break;
    case 13:
      m_pChDisp->vSetChannel(kKindInput2, 0, nullptr);
      break;
    default: {
      int secondNumber = -1;
      int number = -1;
      CString label;
      if (!m_pSetUp->bGetChInfo(index, secondNumber, number, label)) {
        vTakeErrInfo(*m_pSetUp);
      }
      m_pChDisp->vSetChannel(kKindTv, secondNumber, LabelOrNone(label));
      break;
    }
  }
  m_pChannel->bSelect(index);
}

BOOL CTlxPcPanelThread::bFillChannelPanel() {
  m_pChannel->vClear();
  const int count = m_pSetUp->nGetChannelCount();
  int index;
  {
    std::lock_guard lock(m_lock);
    if (m_nIndex < 12 && m_nIndex >= count) m_nIndex = -1;
    index = m_nIndex;
  }
  for (int entry = 0; entry < count; ++entry) {
    int secondNumber = 0;
    int number = 0;
    CString label;
    if (!m_pSetUp->bGetChInfo(entry, secondNumber, number, label)) {
      vTakeErrInfo(*m_pSetUp);
      return FALSE;
    }
    if (m_pChannel->nAddChannel(entry, number, secondNumber, label.GetString(), entry == index) != TRUE) {
      vSetErrInfo(2304, 18);
      return FALSE;
    }
  }
  constexpr struct {
    int index;
    int input;
    int line;
  } kInputs[] = {{12, 1, 2325}, {13, 2, 2339}};
  for (const auto& input : kInputs) {
    CString name;
    if (!m_pRemocon->bGetVideoText(input.input, name)) name.Empty();
    if (!m_pChannel->bSetInput(input.index, name.GetString(), index == input.index)) {
      vSetErrInfo(input.line, 18);
      return FALSE;
    }
  }
  if (!m_pChannel->bFinish()) {
    vSetErrInfo(2347, 18);
    return FALSE;
  }
  return TRUE;
}
