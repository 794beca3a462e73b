#include "remote/rcn_dlg.h"

#include "common/tlx_pc_cmn_draw_text.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/rcn_dlg_paint.h"

namespace {

using namespace rcn_dlg;

constexpr int kTitleHeight = 14;
constexpr COLORREF kTitleColour = 0xB8B8B8;
constexpr UINT kTitleAlign = CMNPOS_LEFT | CMNPOS_VCENTER;

// The part of the face the keys stand on, repainted with the title when the
// remote or its kind changes.
constexpr RECT kKeyArea = {8, 104, 200, 502};

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcRcnDlg, RcnRemoteDialog)
  ON_WM_CREATE()
  ON_MESSAGE(WM_TLXCMN_SENDCMD_PRESS, OnSendCommand)
  ON_MESSAGE(WM_TLXCMN_SENDCMD_RELEASE, OnSendCommand)
END_MESSAGE_MAP()

CTlxPcRcnDlg::CTlxPcRcnDlg()
    : m_dispatcher(RcnButtonDispatcher::Hooks{
          [](int wParam, int lParam) {
            if (CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance()) {
              remocon->bNotifyRemoteButton(wParam, lParam);
            }
          },
          [this](int identifier) {
            // The held key reporting `identifier` goes up: it stops repeating
            // and reports its release.
            for (const RcnControlPlace& place : m_layout.controls) {
              if (place.visible && place.identifier == identifier && place.control >= kEveryPageKeys) {
                if (CTlxPcCmnImgTxtBtn* key = pControl(place.control)) key->PostMessage(WM_LBUTTONUP, 0, 0);
              }
            }
          }}) {}

CTlxPcRcnDlg::~CTlxPcRcnDlg() = default;

void CTlxPcRcnDlg::vSetShowInfo(const RcnShowInfo& info) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  m_pReadData = remocon != nullptr ? remocon->vGetReadDataPoint() : nullptr;
  const int* selection = info.nSelect + (info.nInput == 1 ? 0 : 2);
  m_nPreset = selection[0];
  m_nCustom = selection[1];
  m_nCurrent = m_nPreset != -1 ? m_nPreset : m_nCustom;
}

void CTlxPcRcnDlg::vBeforeClose() {
  // A key still held would leave the base station transmitting: its own
  // release goes to a window that is gone.
  m_dispatcher.vEndOutstanding();
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return;
  if (m_nOneKind == 1) {
    remocon->vSetRcnDisplayingInfo(-1, -1, -1);
  } else {
    remocon->vSetRcnDisplayingInfo(m_nKindA, m_nKindB, m_nKind);
  }
}

// --- Set-up ---

int CTlxPcRcnDlg::OnCreate(LPCREATESTRUCT cs) {
  if (RcnRemoteDialog::OnCreate(cs) == -1) return -1;
  vLoad();
  return 0;
}

void CTlxPcRcnDlg::vLoad() {
  int kinds[2] = {-1, -1};
  std::vector<RcnButtonItem> codes;
  std::u16string name;
  if (m_pReadData != nullptr) {
    codes = m_pReadData->tlxRcnGetButtonTable(m_nCurrent, kinds);
    m_pReadData->tlxRcnGetCustomLabel(m_nCurrent, name);
    const RcnModelInfo* model = m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_pReadData->models().size())
                                    ? m_pReadData->models()[static_cast<size_t>(m_nCurrent)].get()
                                    : nullptr;
    m_bCustom = model != nullptr && model->fileFlag == 1;
  }
  m_dispatcher.vSetCodes(std::move(codes));
  m_nKindA = kinds[0];
  m_nKindB = kinds[1];
  if (m_nKindB == -1) {
    m_nOneKind = 1;
    m_nKind = m_nKindA;
    m_strTitle = !name.empty() ? CString(name.c_str()) : CString(tlxRcnKindTitle(m_nKindA).c_str());
  } else {
    m_nOneKind = 0;
    m_strNameA = CString(tlxRcnKindTitle(m_nKindA).c_str());
    m_strNameB = CString(tlxRcnKindTitle(m_nKindB).c_str());
    CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
    if (remocon != nullptr && remocon->bCompareRcnInfo(m_nKindA, m_nKindB)) {
      m_nKind = remocon->nGetDisplayingRcnInfo();
      m_strTitle = m_nKind != m_nKindA ? m_strNameB : m_strNameA;
    } else {
      m_nKind = m_nKindA;
      m_strTitle = m_strNameA;
    }
  }
  tlxRcnKindTabCount(m_nKind, &m_nTabCount);
  m_nPage = m_nTabCount > 0 ? 1 : 0;
  // The tab-only kinds 13 and 14 stand for kind 6 once left.
  for (int* kind : {&m_nKindA, &m_nKindB}) {
    if (*kind == 13 || *kind == 14) *kind = 6;
  }
}

BOOL CTlxPcRcnDlg::OnInitDialog() {
  RcnRemoteDialog::OnInitDialog();
  m_dispatcher.vSetOwner(m_hWnd);
  vSetFonts();
  vPlace(kWidth, kHeight);
  vLookupRows();
  vApplyLayout();
  return TRUE;
}

void CTlxPcRcnDlg::vDescribe(RcnDlgState& state) const {
  state.twoKinds = m_nOneKind == 0;
  state.swap = m_nPreset != -1 && m_nCustom != -1;
}

CString CTlxPcRcnDlg::strCaption(const RcnControlPlace& place) const {
  if (place.captionId == -1) return CString();
  // A taught remote's key shows the label it was taught with. A key its file
  // gives no label, or no code at all, keeps the caption of its picture, as
  // in the window that teaches it: a number key without its number says
  // nothing of what it sends.
  if (m_bCustom) {
    const std::u16string command = tlxRcnLoadString(place.commandId);
    for (const RcnButtonItem& code : m_dispatcher.codes()) {
      if (code.command != command) continue;
      if (!code.label.empty()) return CString(code.label.c_str());
      break;
    }
  }
  return tlxRcnText(place.captionId);
}

void CTlxPcRcnDlg::vLaidOut() { m_dispatcher.vSetLayout(m_nKind, m_nPage, m_rows); }

void CTlxPcRcnDlg::vPaintTitle(CDC& dc) {
  CFont font;
  tlxRcnMakeTextFont(font, *this, kTitleHeight);
  CFont* old = dc.SelectObject(&font);
  const COLORREF colour = dc.SetTextColor(kTitleColour);
  RECT title = m_layout.title;
  CTlxPcCmnDrawText::vDrawText(&dc, m_strTitle, &title, kTitleAlign, 1);
  dc.SetTextColor(colour);
  dc.SelectObject(old);
}

// --- Keys, commands and the send keys ---

BOOL CTlxPcRcnDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kSwapKey) {
    vSwap();
    return TRUE;
  }
  if (id == kKindKey) {
    vSwitchKind();
    return TRUE;
  }
  return RcnRemoteDialog::OnCommand(wParam, lParam);
}

LRESULT CTlxPcRcnDlg::OnSendCommand(WPARAM wParam, LPARAM lParam) {
  // The press may run the record question, during which the window can be
  // closed: nothing of it is touched after.
  if (wParam == WM_TLXCMN_SENDCMD_PRESS) {
    m_dispatcher.vPress(static_cast<int>(lParam));
  } else {
    m_dispatcher.vRelease();
  }
  return 0;
}

void CTlxPcRcnDlg::vSwap() {
  m_nCurrent = m_nCurrent == m_nPreset ? m_nCustom : m_nPreset;
  int presetKinds[2] = {-1, -1};
  int customKinds[2] = {-1, -1};
  if (m_pReadData != nullptr) {
    m_pReadData->tlxRcnGetButtonTable(m_nPreset, presetKinds);
    m_pReadData->tlxRcnGetButtonTable(m_nCustom, customKinds);
  }
  if (presetKinds[0] == customKinds[0] && presetKinds[1] == customKinds[1] && m_nPreset == m_nCustom) {
    int kinds[2];
    if (m_pReadData != nullptr) m_dispatcher.vSetCodes(m_pReadData->tlxRcnGetButtonTable(m_nCurrent, kinds));
    return;
  }
  vLoad();
  vRefresh();
}

void CTlxPcRcnDlg::vSwitchKind() {
  if (m_nKind == m_nKindA) {
    m_nKind = m_nKindB;
    m_strTitle = m_strNameB;
  } else {
    m_nKind = m_nKindA;
    m_strTitle = m_strNameA;
  }
  tlxRcnKindTabCount(m_nKind, &m_nTabCount);
  m_nPage = m_nTabCount > 0 ? 1 : 0;
  vRefresh();
}

void CTlxPcRcnDlg::vRefresh() {
  vLookupRows();
  vApplyLayout();
  vRepaint(m_layout.title);
  vRepaint(kKeyArea);
}
