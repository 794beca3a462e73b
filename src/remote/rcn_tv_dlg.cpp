/*
 * Runs the TV channel window. Its digit, previous, enter and close keys come from kKeyTable and
 * its step keys from kStepTable. Every key goes to an RcnTvEntry whose channel calls reach the
 * remote-control interface's single instance when one exists. Each entry call returns effects,
 * which vApply turns into starting or stopping the window timer and repainting the digit area;
 * OnTimer feeds the pause back to the entry. OnInitDialog seeds the entry with the interface's
 * previous and current channel. OnPaint draws the face, title, hint and three digits, in white
 * when the entry shows a committed channel.
 */
#include "remote/rcn_tv_dlg.h"

#include "remote/rcn_dlg_paint.h"
#include "remote/tlx_pc_remocon_if.h"

namespace {

using namespace rcn_tv;

constexpr COLORREF kTextColour = 0x737373;
constexpr COLORREF kCommittedColour = 0xFFFFFF;
constexpr RECT kKeyArea = {8, 101, 200, 502};

CTlxPcRemoconIf* Remocon() { return CTlxPcRemoconIf::pGetInstance(); }

// Without an interface instance, no channel is valid, a step stays on its channel and a last
// channel is dropped.
RcnTvEntry::Channels RemoconChannels() {
  return RcnTvEntry::Channels{
      [](int channel) { return Remocon() != nullptr ? Remocon()->bIsValidCh(channel) : FALSE; },
      [](int direction, int channel) { return Remocon() != nullptr ? Remocon()->nUpDownCh(direction, channel) : channel; },
      [](const CString& channel) {
        if (Remocon() != nullptr) Remocon()->vSetLastCh(channel);
      }};
}

}  // namespace

// Each row gives the control id, the key code handed to the entry (-1 for none, as on the close
// key), the position, the normal and pressed images, and the caption.
const rcn_tv::KeyRow rcn_tv::kKeyTable[kKeyRows] = {
    // The digits 1 to 9, three a row, and 0 under them.
    {kOneKey + 0, '1', 40, 160, 23416, 23417, 23200},
    {kOneKey + 1, '2', 86, 160, 23416, 23417, 23201},
    {kOneKey + 2, '3', 132, 160, 23416, 23417, 23202},
    {kOneKey + 3, '4', 40, 196, 23416, 23417, 23203},
    {kOneKey + 4, '5', 86, 196, 23416, 23417, 23204},
    {kOneKey + 5, '6', 132, 196, 23416, 23417, 23205},
    {kOneKey + 6, '7', 40, 232, 23416, 23417, 23206},
    {kOneKey + 7, '8', 86, 232, 23416, 23417, 23207},
    {kOneKey + 8, '9', 132, 232, 23416, 23417, 23208},
    {kZeroKey, '0', 86, 268, 23416, 23417, 23212},
    // The previous channel and enter, under the digits.
    {kPreviousKey, 'J', 36, 310, 20516, 20517, 23234},
    {kEnterKey, 'E', 115, 310, 20516, 20517, 23216},
    {kCloseKey, -1, 177, 7, 20491, 20492, -1},
};

const rcn_tv::StepRow rcn_tv::kStepTable[kStepRows] = {
    // Either side of the digits: down (CH_DOWN), up (CH_UP).
    {kDownKey, 20976, 0, 28, 109, 20649, 20650, -1},
    {kUpKey, 20977, 1, 145, 109, 20651, 20652, -1},
};

BEGIN_MESSAGE_MAP(CTlxPcTvDlg, RcnFloatingDialog)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TLXCMN_SENDCMD_PRESS, OnStepPress)
END_MESSAGE_MAP()

CTlxPcTvDlg::CTlxPcTvDlg() : RcnFloatingDialog(kTemplate, kCloseKey, false), m_entry(RemoconChannels()) {}

CTlxPcTvDlg::~CTlxPcTvDlg() = default;

// Only the key's low byte reaches the entry; for example 0x145 becomes 0x45.
void CTlxPcTvDlg::vEntryKey(UINT key) { vApply(m_entry.Key(key & 0xFF)); }

// --- Set-up ---

int CTlxPcTvDlg::OnCreate(LPCREATESTRUCT cs) {
  if (RcnFloatingDialog::OnCreate(cs) == -1) return -1;
  // The window is sized and placed at creation, before OnInitDialog sets up the keys.
  vPlace(kWidth, kHeight);
  return 0;
}

BOOL CTlxPcTvDlg::OnInitDialog() {
  RcnFloatingDialog::OnInitDialog();
  CString previous;
  CString current;
  if (Remocon() != nullptr) Remocon()->strGetLastCh(previous, current);
  // Without an interface both channels stay empty, so the entry starts with none.
  m_entry.vStart(previous, current);
  // The images are set before the size is read, because MoveWindow takes the width and height from
  // the button rect that the images give.
  auto place = [](CTlxPcCmnImgTxtBtn& key, int x, int y, int normal, int pressed, int caption) {
    tlxRcnStyleKey(key);
    key.bSetButtonBaseImg(static_cast<UINT>(normal), static_cast<UINT>(pressed), 0, 0, 0);
    const CRect* size = key.pGetBtnRect();
    key.MoveWindow(x, y, size->Width(), size->Height());
    key.bSetButtonText(0, tlxRcnText(caption));
    key.ShowWindow(SW_SHOW);
  };
  for (int n = 0; n < kKeyRows; ++n) {
    const KeyRow& row = kKeyTable[n];
    place(m_keys[n], row.x, row.y, row.normalImage, row.pressedImage, row.captionId);
  }
  for (int n = 0; n < kStepRows; ++n) {
    const StepRow& row = kStepTable[n];
    place(m_steps[n], row.x, row.y, row.normalImage, row.pressedImage, row.captionId);
    // Step keys also get a command id and repeat interval; OnStepPress matches that id back to the
    // key's row.
    m_steps[n].SetBtnResID(row.commandId).SetCmdInterval(kRcnKeyRepeatMs);
  }
  vRepaint(kKeyArea);
  return TRUE;
}

void CTlxPcTvDlg::DoDataExchange(CDataExchange* dx) {
  RcnFloatingDialog::DoDataExchange(dx);
  for (int n = 0; n < kKeyRows; ++n) DDX_Control(dx, kKeyTable[n].control, m_keys[n]);
  for (int n = 0; n < kStepRows; ++n) DDX_Control(dx, kStepTable[n].control, m_steps[n]);
}

// --- Painting ---

void CTlxPcTvDlg::OnPaint() {
  CPaintDC dc(this);
  tlxRcnDrawBitmap(dc, kFaceBitmap, 0, 0);
  tlxRcnDrawText(dc, *this, tlxRcnText(kTitleId), kTitleHeight, kTextColour, kTitleAt.x, kTitleAt.y);
  tlxRcnDrawText(dc, *this, tlxRcnText(kHintId), kHintHeight, kTextColour, kHintAt.x, kHintAt.y, RcnTextAnchor::kCentre);
  const RcnChannelDigits& digits = m_entry.digits();
  // A committed channel is drawn in white; anything else is drawn in the grey text colour.
  const COLORREF colour = m_entry.bShowsCommitted() ? kCommittedColour : kTextColour;
  const CString* shown[3] = {&digits.hundreds, &digits.tens, &digits.units};
  for (int n = 0; n < 3; ++n) {
    tlxRcnDrawText(dc, *this, *shown[n], kDigitHeight, colour, kDigitX[n], kDigitY, RcnTextAnchor::kCentre);
  }
}

void CTlxPcTvDlg::vApply(RcnTvEntry::Effects effects) {
  // A start reuses kTimerId, and SetTimer with an existing id replaces that timer, so a restart
  // runs only one timer.
  if (effects.timer == RcnTvEntry::Timer::kStart) SetTimer(RcnTvEntry::kTimerId, RcnTvEntry::kPauseMs, nullptr);
  if (effects.timer == RcnTvEntry::Timer::kStop) KillTimer(RcnTvEntry::kTimerId);
  if (effects.repaint) vRepaint(kDigitArea);
}

void CTlxPcTvDlg::OnTimer(UINT_PTR id) {
  // Other timers of the window are ignored here.
  if (id != RcnTvEntry::kTimerId) return;
  vApply(m_entry.Pause());
}

// --- Keys ---

BOOL CTlxPcTvDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  for (const KeyRow& row : kKeyTable) {
    // The close row has key code -1, so its click falls through to the base class.
    if (row.control == id && row.keyCode != -1) {
      vApply(m_entry.Key(static_cast<UINT>(row.keyCode)));
      return TRUE;
    }
  }
  for (const StepRow& row : kStepTable) {
    // Step keys act on their press message, so their click stops here.
    if (row.control == id) return TRUE;
  }
  return RcnFloatingDialog::OnCommand(wParam, lParam);
}

LRESULT CTlxPcTvDlg::OnStepPress(WPARAM, LPARAM lParam) {
  for (const StepRow& row : kStepTable) {
    // The step is chosen by matching lParam against the table's command ids; an id not in the
    // table does nothing.
    if (row.commandId == static_cast<int>(lParam)) {
      vApply(m_entry.Step(row.direction));
      break;
    }
  }
  return 0;
}
