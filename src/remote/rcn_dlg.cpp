#include "remote/rcn_dlg.h"

#include "common/tlx_pc_cmn_draw_text.h"
#include "remote/data/rcn_kind_table.h"
#include "remote/data/rcn_read_data.h"
#include "remote/rcn_dlg_paint.h"

namespace {

using namespace rcn_dlg;

constexpr UINT kFaceBitmap = 20490;
constexpr UINT kFooterBitmap = 20504;
constexpr int kFooterX = 8;

constexpr int kTitleHeight = 14;
constexpr COLORREF kTitleColour = 0xB8B8B8;
constexpr UINT kTitleAlign = CMNPOS_LEFT | CMNPOS_VCENTER;
constexpr COLORREF kLabelColour = 0x737373;

// The part of the face the keys of a page stand on, down to the footer (or
// to here without one).
constexpr RECT kKeyArea = {8, 104, 200, 502};
constexpr int kPageAreaTop = 101;

bool IsSendKey(int id) {
  return id == kKindKey || id == kDubKey || id == kPowerKey ||
         (id >= kFunctionKeys && id < kFunctionKeys + kFunctionKeyCount) ||
         (id >= kEveryPageKeys && id < kEveryPageKeys + kPageKeyCount) ||
         (id >= kPageKeys && id < kPageKeys + kPageKeyCount);
}

bool IsTab(int id) { return id >= kTabs && id < kTabs + kTabCount; }

}  // namespace

BEGIN_MESSAGE_MAP(CTlxPcRcnDlg, RcnFloatingDialog)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_MESSAGE(WM_TLXCMN_SENDCMD_PRESS, OnSendCommand)
  ON_MESSAGE(WM_TLXCMN_SENDCMD_RELEASE, OnSendCommand)
END_MESSAGE_MAP()

CTlxPcRcnDlg::CTlxPcRcnDlg()
    : RcnFloatingDialog(kTemplate, kCloseKey, true),
      m_dispatcher(RcnButtonDispatcher::Hooks{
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
          }}) {
  for (RcnButtonRow& row : m_rows) row = RcnButtonRow{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (RcnLabelRow& row : m_labels) row = RcnLabelRow{-1, -1, -1, -1, -1, -1, -1};
}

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
    remocon->vSetRcnDisplayingInfo(m_nKindA, m_nKindB, m_nDisplayed);
  }
}

// --- Set-up ---

int CTlxPcRcnDlg::OnCreate(LPCREATESTRUCT cs) {
  if (RcnFloatingDialog::OnCreate(cs) == -1) return -1;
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
    m_nDisplayed = m_nKindA;
    m_strTitle = !name.empty() ? CString(name.c_str()) : CString(tlxRcnKindTitle(m_nKindA).c_str());
  } else {
    m_nOneKind = 0;
    m_strNameA = CString(tlxRcnKindTitle(m_nKindA).c_str());
    m_strNameB = CString(tlxRcnKindTitle(m_nKindB).c_str());
    CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
    if (remocon != nullptr && remocon->bCompareRcnInfo(m_nKindA, m_nKindB)) {
      m_nDisplayed = remocon->nGetDisplayingRcnInfo();
      m_strTitle = m_nDisplayed != m_nKindA ? m_strNameB : m_strNameA;
    } else {
      m_nDisplayed = m_nKindA;
      m_strTitle = m_strNameA;
    }
  }
  tlxRcnKindTabCount(m_nDisplayed, &m_nTabCount);
  m_nPage = m_nTabCount > 0 ? 1 : 0;
  // The tab-only kinds 13 and 14 stand for kind 6 once left.
  for (int* kind : {&m_nKindA, &m_nKindB}) {
    if (*kind == 13 || *kind == 14) *kind = 6;
  }
}

BOOL CTlxPcRcnDlg::OnInitDialog() {
  RcnFloatingDialog::OnInitDialog();
  m_dispatcher.vSetOwner(m_hWnd);
  vSetFonts();
  vPlace(kWidth, kHeight);
  tlxRcnLayoutLookup(m_nDisplayed, m_rows, m_labels);
  vApplyLayout();
  return TRUE;
}

void CTlxPcRcnDlg::DoDataExchange(CDataExchange* dx) {
  RcnFloatingDialog::DoDataExchange(dx);
  DDX_Control(dx, kCloseKey, m_close);
  DDX_Control(dx, kSwapKey, m_swap);
  DDX_Control(dx, kKindKey, m_kindKey);
  DDX_Control(dx, kDubKey, m_dubKey);
  for (int n = 0; n < kFunctionKeyCount; ++n) DDX_Control(dx, kFunctionKeys + n, m_functionKeys[n]);
  DDX_Control(dx, kPowerKey, m_power);
  for (int n = 0; n < kTabCount; ++n) DDX_Control(dx, kTabs + n, m_tabs[n]);
  for (int n = 0; n < kPageKeyCount; ++n) DDX_Control(dx, kEveryPageKeys + n, m_everyPageKeys[n]);
  for (int n = 0; n < kPageKeyCount; ++n) DDX_Control(dx, kPageKeys + n, m_pageKeys[n]);
}

CTlxPcCmnImgTxtBtn* CTlxPcRcnDlg::pControl(int id) {
  if (id == kCloseKey) return &m_close;
  if (id == kSwapKey) return &m_swap;
  if (id == kKindKey) return &m_kindKey;
  if (id == kDubKey) return &m_dubKey;
  if (id == kPowerKey) return &m_power;
  if (id >= kFunctionKeys && id < kFunctionKeys + kFunctionKeyCount) return &m_functionKeys[id - kFunctionKeys];
  if (IsTab(id)) return &m_tabs[id - kTabs];
  if (id >= kEveryPageKeys && id < kEveryPageKeys + kPageKeyCount) return &m_everyPageKeys[id - kEveryPageKeys];
  if (id >= kPageKeys && id < kPageKeys + kPageKeyCount) return &m_pageKeys[id - kPageKeys];
  return nullptr;
}

void CTlxPcRcnDlg::vSetFonts() {
  for (int id = kCloseKey; id < kPageKeys + kPageKeyCount; ++id) {
    CTlxPcCmnImgTxtBtn* control = pControl(id);
    if (control == nullptr || !(IsSendKey(id) || IsTab(id))) continue;
    if (IsSendKey(id)) {
      tlxRcnStyleKey(*control);
    } else {
      tlxRcnStyleCaption(*control);
    }
  }
}

CString CTlxPcRcnDlg::strCaption(int captionId, int commandId) const {
  if (captionId == -1) return CString();
  if (!m_bCustom) return tlxRcnText(captionId);
  // A taught remote's keys carry the labels the user gave them.
  const std::u16string command = tlxRcnLoadString(commandId);
  for (const RcnButtonItem& code : m_dispatcher.codes()) {
    if (code.command == command) return CString(code.label.c_str());
  }
  return CString();
}

void CTlxPcRcnDlg::vApplyLayout() {
  RcnDlgState state;
  state.kind = m_nDisplayed;
  state.page = m_nPage;
  state.tabCount = m_nTabCount;
  state.twoKinds = m_nOneKind == 0;
  state.swap = m_nPreset != -1 && m_nCustom != -1;
  state.rows = &m_rows;
  m_layout = tlxRcnDialogLayout(state, [](int id) {
    CImgBitmap image;
    BITMAP size{};
    if (id <= 0 || !image.LoadBitmapW(static_cast<UINT>(id)) || image.GetBitmap(&size) == 0) return SIZE{0, 0};
    return SIZE{size.bmWidth, size.bmHeight};
  });
  m_dispatcher.vSetLayout(m_nDisplayed, m_nPage, m_rows);
  for (const RcnControlPlace& place : m_layout.controls) {
    CTlxPcCmnImgTxtBtn* control = pControl(place.control);
    if (control == nullptr) continue;
    const bool table = place.control >= kFunctionKeys && place.control != kPowerKey;
    if (!place.visible) {
      control->ShowWindow(SW_HIDE);
      if (table) control->bSetButtonText(0, CString());
      continue;
    }
    control->bSetButtonBaseImg(static_cast<UINT>(place.normalImage), static_cast<UINT>(place.pressedImage), 0, 0, 0);
    control->MoveWindow(&place.rect);
    if (IsTab(place.control)) {
      const COLORREF colour = place.textColour;
      const COLORREF pressed = colour == kRcnSelectedTabColour ? 0 : colour;
      control->SetTextColor(colour, 0, pressed, 0, 0, 0, 0, 0, 0, 0);
      control->bSetButtonText(0, tlxRcnText(place.captionId));
    } else if (table) {
      control->bSetButtonText(0, strCaption(place.captionId, place.commandId));
    }
    if (IsSendKey(place.control)) {
      static_cast<CTlxPcCmnImgSendCmdBtn*>(control)->SetBtnResID(place.identifier).SetCmdInterval(kRcnKeyRepeatMs);
    }
    control->ShowWindow(SW_SHOW);
  }
}

// --- Painting ---

void CTlxPcRcnDlg::OnPaint() {
  CPaintDC dc(this);
  tlxRcnDrawBitmap(dc, kFaceBitmap, 0, 0);
  const int footer = tlxRcnKindFooterY(m_nDisplayed);
  if (footer != -1) tlxRcnDrawBitmap(dc, kFooterBitmap, kFooterX, footer);
  CFont font;
  tlxRcnMakeTextFont(font, *this, kTitleHeight);
  CFont* old = dc.SelectObject(&font);
  const COLORREF colour = dc.SetTextColor(kTitleColour);
  RECT title = m_layout.title;
  CTlxPcCmnDrawText::vDrawText(&dc, m_strTitle, &title, kTitleAlign, 1);
  dc.SetTextColor(colour);
  dc.SelectObject(old);
  for (const RcnLabelRow& row : m_labels) {
    if (row.kind == -1) break;
    if (row.page != m_nPage && row.page != kRcnEveryPage) continue;
    if (row.captionId != -1) {
      tlxRcnDrawText(dc, *this, tlxRcnText(row.captionId), row.fontHeight, kLabelColour, row.x, row.y);
    } else {
      tlxRcnDrawBitmap(dc, static_cast<UINT>(row.bitmapId), row.x, row.y);
    }
  }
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
  if (IsTab(id)) {
    vSelectPage(id - kTabs + 1);
    return TRUE;
  }
  if (IsSendKey(id)) return TRUE;
  return RcnFloatingDialog::OnCommand(wParam, lParam);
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
  if (m_nDisplayed == m_nKindA) {
    m_nDisplayed = m_nKindB;
    m_strTitle = m_strNameB;
  } else {
    m_nDisplayed = m_nKindA;
    m_strTitle = m_strNameA;
  }
  tlxRcnKindTabCount(m_nDisplayed, &m_nTabCount);
  m_nPage = m_nTabCount > 0 ? 1 : 0;
  vRefresh();
}

void CTlxPcRcnDlg::vRefresh() {
  tlxRcnLayoutLookup(m_nDisplayed, m_rows, m_labels);
  vApplyLayout();
  vRepaint(m_layout.title);
  vRepaint(kKeyArea);
}

void CTlxPcRcnDlg::vSelectPage(int page) {
  if (page == m_nPage) return;
  m_nPage = page;
  vApplyLayout();
  const int footer = tlxRcnKindFooterY(m_nDisplayed);
  vRepaint(RECT{kKeyArea.left, kPageAreaTop, kKeyArea.right, footer != -1 ? footer : kKeyArea.bottom});
}
