/*
 * Runs the channel panel dialog by splitting each operation between shared state and the window.
 * The controller-facing operations (vClear, nAddChannel, bSetInput, bFinish, vLayOut, vShow,
 * bSelect) check their pictures and change m_state under m_stateLock. They then pass the window
 * work to vOnGuiThread or vUpdate. On the user-interface thread, bApplyButton turns a snapshot of
 * that state into one button's images, digits and text; vApplyLayout computes the rows and places
 * the overlay; vArrangeRows stacks the visible buttons; and vApplySelect moves the selection's
 * look. A click selects locally, then posts WM_TLXAPP_SETCHINDEX to the main window, while
 * CTlxPcPanelChannelDlg only supplies the twelve channel controls and routes their command range.
 */
#include "panel/channel_panel_dlg.h"

#include <algorithm>
#include <initializer_list>

#include "common/tlx_pc_cmn_app_messages.h"
#include "panel/collaborators.h"

namespace {

constexpr UINT kTemplate = 20841;
constexpr UINT kBackground = 20769;
constexpr int kHelpLine = 501;

// The buttons of channels 0 to 11, of the inputs and the list button.
constexpr int kIdChannel[kChannelPanelEntries] = {21550, 21554, 21555, 21556, 21557, 21558,
                                                  21559, 21560, 21561, 21551, 21552, 21553};
// These two ids bound the ON_COMMAND_RANGE of the channel buttons. The ids in kIdChannel are not
// in entry order (entry 1 is 21554, entry 9 is 21551), so OnChannelButton maps an id back to its
// entry by searching the table.
constexpr int kIdFirstChannel = 21550;
constexpr int kIdLastChannel = 21561;
constexpr int kIdInput[2] = {21579, 21580};
constexpr int kIdList = 21569;
// The post of each channel button, and of each input, when it is refused.
constexpr int kChannelPostLine[kChannelPanelEntries] = {751, 770, 790, 811, 831, 850, 870, 889, 908, 927, 946, 965};
constexpr int kInputPostLine[2] = {411, 431};

// The panel's records: class 3, code 1.
constexpr int kClassPanel = 3;
constexpr int kIdFailed = 1;

// Button texts: the name in bold 9 points, dark grey in every state, from
// x 70, vertically centred.
constexpr COLORREF kTextColour = 0x333333;
constexpr int kTextPoints = 9;
constexpr UINT kTextAlign = CMNPOS_LEFT | CMNPOS_VCENTER;
constexpr int kTextX = 70;
// The digits lie at y 7 in a button; the inputs' picture at (1, 1); the
// list button's picture centred.
constexpr int kDigitY = 7;
constexpr int kInputInsideX = 1;
constexpr int kInputInsideY = 1;
constexpr UINT kListInsideAlign = 66;

// Whether each picture loads: the thread-safe image path, so a caller off
// the user-interface thread learns it at once.
bool ImagesLoad(std::initializer_list<UINT> ids) {
  // Each id is loaded into a fresh local image and the check stops at the first failure; an empty
  // list counts as loading.
  for (UINT id : ids) {
    CImgBitmap image;
    if (!image.LoadBitmapW(id)) return false;
  }
  return true;
}

// A look counts as loadable only when its normal, selected and pressed pictures all load.
bool LookLoads(const SChannelPanelLook& look) { return ImagesLoad({look.normal, look.selected, look.pressed}); }

// A button's base images in its look, selected or not.
BOOL SetBase(CTlxPcCmnImgTxtBtn& button, const SChannelPanelLook& look, bool selected) {
  // The chosen image fills four of the five slots, and only the second slot takes the pressed
  // picture.
  const UINT normal = selected ? look.selected : look.normal;
  return button.bSetButtonBaseImg(normal, look.pressed, normal, normal, normal);
}

BOOL SetInside(CTlxPcCmnImgTxtBtn& button, int set, const SChannelPanelLook& look, bool selected) {
  const UINT normal = selected ? look.selected : look.normal;
  return button.bSetButtonInsideImg(set, normal, look.pressed, normal, normal, normal);
}

// The name goes into text slot 0. Slot 1 is set empty on every apply, so no earlier text stays in
// it.
void SetText(CTlxPcCmnImgTxtBtn& button, const std::u16string& text) {
  button.bSetButtonText(0, CString(text.c_str()));
  button.bSetButtonText(1, CString());
  button.SetTextFont(CString(), kTextPoints, TRUE);
  button.SetTextColor(kTextColour, kTextColour, kTextColour, kTextColour, kTextColour, kTextColour, kTextColour,
                      kTextColour, kTextColour, kTextColour);
  button.bSetTextPosition(0, kTextAlign, kTextX, 0);
}

// The inputs take the two indexes right after the twelve channel entries.
bool IsInput(int index) { return index == kChannelPanelInput1 || index == kChannelPanelInput2; }

}  // namespace

// --- CTlxPcPanelInputDlg ---

BEGIN_MESSAGE_MAP(CTlxPcPanelInputDlg, CTlxPcPanelOverlayDlg)
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_COMMAND(kIdInput[0], OnInput1)
  ON_COMMAND(kIdInput[1], OnInput2)
  ON_COMMAND(kIdList, OnListButton)
END_MESSAGE_MAP()

CTlxPcPanelInputDlg::CTlxPcPanelInputDlg() : CTlxPcPanelOverlayDlg(kTemplate, kBackground, kHelpLine) {}

CTlxPcPanelInputDlg::~CTlxPcPanelInputDlg() = default;

BOOL CTlxPcPanelInputDlg::bCreateWindow(CWnd* movie) { return bCreateOverlay(movie); }

void CTlxPcPanelInputDlg::vDestroyWindow() { vDestroyOverlay(); }

// Also FALSE before the controls have windows, because bApplyButton refuses a button whose m_hWnd
// is null.
BOOL CTlxPcPanelInputDlg::bIsComplete() {
  CBitmap background;
  return background.LoadBitmap(kBackground) && bApplyAllButtons();
}

void CTlxPcPanelInputDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcPanelOverlayDlg::DoDataExchange(dx);
  DDX_Control(dx, kIdInput[0], m_btnInput[0]);
  DDX_Control(dx, kIdInput[1], m_btnInput[1]);
  DDX_Control(dx, kIdList, m_btnList);
}

BOOL CTlxPcPanelInputDlg::OnInitDialog() {
  CTlxPcPanelOverlayDlg::OnInitDialog();
  // FALSE tells the dialog manager that focus was handled here, so it does not give the first
  // control the focus.
  return FALSE;
}

CTlxPcPanelInputDlg::SState CTlxPcPanelInputDlg::State() const {
  // The copy is made under the lock, so callers work on a consistent snapshot without holding it.
  std::lock_guard lock(m_stateLock);
  return m_state;
}

CTlxPcCmnImgTxtBtn* CTlxPcPanelInputDlg::pButton(int button) {
  // Channel indexes reach the derived class's buttons; any index outside 0 to 14 gives null, which
  // every caller checks.
  if (button >= 0 && button < kChannelPanelEntries) return &ChannelButton(button);
  if (IsInput(button)) return &m_btnInput[button - kChannelPanelInput1];
  if (button == kChannelPanelList) return &m_btnList;
  return nullptr;
}

// --- Operations ---

void CTlxPcPanelInputDlg::vClear() {
  vUpdate(
      [this] {
        for (SEntry& entry : m_state.entries) entry = SEntry();
        for (std::u16string& input : m_state.inputs) input.clear();
        // With count back at 0, the next nAddChannel must use index 0.
        m_state.count = 0;
        m_state.selected = -1;
      },
      [this] { bApplyAllButtons(); });
}

int CTlxPcPanelInputDlg::nAddChannel(int index, int number, int secondNumber, const WCHAR* name, BOOL selected) {
  int line = 0;
  {
    std::lock_guard lock(m_stateLock);
    // Entries must arrive in order. For example, after indexes 0 and 1 the count is 2, so index 2
    // passes and index 3 is refused with 131. At count 12, index 12 passes this first test and is
    // then refused with 136.
    if (index != m_state.count) {
      line = 131;
    } else if (m_state.count >= kChannelPanelEntries) {
      line = 136;
    }
  }
  if (line == 0) {
    // The pictures are checked without the lock held, and nothing is stored unless every picture
    // loads.
    bool loads = LookLoads(ChannelPanelChannelLook(index));
    // Every digit picture of the number is checked. For 123 these are the "C" picture, "2" and
    // "3". A number outside 1 to 199 has no digits, so only the button look is checked.
    for (const SChannelPanelDigit& digit : ChannelPanelDigits(number)) loads = loads && LookLoads(digit.look);
    if (!loads) line = 145;
  }
  if (line != 0) {
    vOnGuiThread([this, line] { m_errInfo.vSetErrInfo(1, kClassPanel, line, kIdFailed, 0); });
    // A refusal answers its nonzero line number after recording it on the user-interface thread;
    // success answers TRUE.
    return line;
  }
  {
    std::lock_guard lock(m_stateLock);
    // A null name is stored as an empty text.
    m_state.entries[index] = SEntry{index, number, secondNumber, name != nullptr ? name : u"", selected};
    m_state.count = index + 1;
    if (selected) m_state.selected = index;
  }
  // Only this button is redrawn, from a snapshot taken on the user-interface thread.
  vOnGuiThread([this, index] { bApplyButton(index, State()); });
  return TRUE;
}

BOOL CTlxPcPanelInputDlg::bSetInput(int index, const WCHAR* name, BOOL selected) {
  int line = 0;
  if (!IsInput(index)) {
    line = 169;
  } else if (!LookLoads(ChannelPanelInputLook(index, 0)) || !LookLoads(ChannelPanelInputLook(index, 1)) ||
             !LookLoads(ChannelPanelInputInsideLook())) {
    line = 163;
  }
  if (line != 0) {
    vOnGuiThread([this, line] { m_errInfo.vSetErrInfo(1, kClassPanel, line, kIdFailed, 0); });
    return FALSE;
  }
  {
    std::lock_guard lock(m_stateLock);
    // Index 12 or 13 becomes slot 0 or 1.
    m_state.inputs[index - kChannelPanelInput1] = name != nullptr ? name : u"";
    if (selected) m_state.selected = index;
  }
  vOnGuiThread([this, index] { bApplyButton(index, State()); });
  return TRUE;
}

BOOL CTlxPcPanelInputDlg::bFinish() {
  if (!LookLoads(ChannelPanelListLook()) || !LookLoads(ChannelPanelListInsideLook())) {
    vOnGuiThread([this] { m_errInfo.vSetErrInfo(1, kClassPanel, 179, kIdFailed, 0); });
    return FALSE;
  }
  vOnGuiThread([this] {
    // Every button is reapplied before the layout, so the rows shown already carry their final
    // looks.
    bApplyAllButtons();
    vApplyLayout();
  });
  return TRUE;
}

void CTlxPcPanelInputDlg::vLayOut(const RECT& area, BOOL show) {
  vUpdate(
      [&] {
        m_state.area = area;
        m_state.visible = show;
      },
      [this] { vApplyLayout(); });
}

void CTlxPcPanelInputDlg::vShow(BOOL show) {
  vUpdate([&] { m_state.visible = show; }, [this] { vApplyLayout(); });
}

BOOL CTlxPcPanelInputDlg::bSelect(int index) {
  // The list button's index 14 is refused, so it can never be the selection.
  if (index < -1 || index > kChannelPanelInput2) return FALSE;
  int previous;
  {
    std::lock_guard lock(m_stateLock);
    previous = m_state.selected;
    if (previous == index) return TRUE;
    m_state.selected = index;
    // Only the chosen entry keeps its flag; for an input or -1, every entry flag is cleared.
    for (int entry = 0; entry < kChannelPanelEntries; ++entry) m_state.entries[entry].selected = entry == index;
  }
  // The old index is passed along so its button can lose the selected look.
  vOnGuiThread([this, previous] { vApplySelect(previous); });
  return TRUE;
}

// --- Looks and layout ---

BOOL CTlxPcPanelInputDlg::bApplyButton(int button, const SState& state) {
  CTlxPcCmnImgTxtBtn* target = pButton(button);
  if (target == nullptr || target->m_hWnd == nullptr) return FALSE;
  CTlxPcCmnImgTxtBtn& b = *target;
  const bool selected = state.selected == button;
  BOOL loaded = TRUE;
  if (button < kChannelPanelEntries) {
    const SEntry& entry = state.entries[button];
    // Inside set 0 is emptied first, so a number with no digits shows none.
    loaded = SetBase(b, ChannelPanelChannelLook(button), selected) && b.bSetButtonInsideImg(0, 0, 0, 0, 0, 0);
    const std::vector<SChannelPanelDigit> digits = ChannelPanelDigits(entry.number);
    // Digit i goes in inside set i at its x and y 7, stopping at the first picture that fails. For
    // example, 42 puts "4" at x 22 in set 0 and "2" at x 36 in set 1.
    for (int set = 0; loaded && set < static_cast<int>(digits.size()); ++set) {
      loaded = SetInside(b, set, digits[set].look, selected) && b.bSetInsideBtmPosition(set, digits[set].x, kDigitY);
    }
    SetText(b, entry.name);
  } else if (IsInput(button)) {
    // The input look depends on the count: input 1 takes another look while there are no entries.
    loaded = SetBase(b, ChannelPanelInputLook(button, state.count), selected) &&
             SetInside(b, 0, ChannelPanelInputInsideLook(), selected) &&
             b.bSetInsideBtmPosition(0, kInputInsideX, kInputInsideY);
    SetText(b, state.inputs[button - kChannelPanelInput1]);
  } else {
    // Marked while the selection is one of the entries its menu offers.
    const bool inMenu = state.rows >= 0 && state.rows < state.count &&
                        (state.selected > state.rows || IsInput(state.selected));
    loaded = SetBase(b, ChannelPanelListLook(), inMenu) && SetInside(b, 0, ChannelPanelListInsideLook(), inMenu) &&
             b.bSetInsideBtmPosition(0, kListInsideAlign);
  }
  // FALSE repaints without erasing the background first.
  b.Invalidate(FALSE);
  return loaded;
}

BOOL CTlxPcPanelInputDlg::bApplyAllButtons() {
  // One snapshot serves all 15 buttons so they agree. Every button is tried even after one fails.
  const SState state = State();
  BOOL loaded = TRUE;
  for (int button = 0; button <= kChannelPanelList; ++button) {
    if (!bApplyButton(button, state)) loaded = FALSE;
  }
  return loaded;
}

void CTlxPcPanelInputDlg::vApplyLayout() {
  int rows;
  {
    std::lock_guard lock(m_stateLock);
    // The new row count is stored under the lock. State() locks m_stateLock itself, so the
    // snapshot is taken only after this block releases it.
    rows = m_state.rows = nChannelPanelRows(m_state.area.bottom - m_state.area.top, m_state.count);
  }
  const SState state = State();
  // When no rows fit, the panel hides whatever state.visible says.
  if (rows < 0) {
    vShowOverlay(FALSE);
    return;
  }
  vPlaceOnScreen(ChannelPanelRect(state.area, rows));
  vArrangeRows(state);
  // The list button is redrawn because a new row count can change whether it is marked.
  bApplyButton(kChannelPanelList, state);
  vShowOverlay(state.visible);
}

void CTlxPcPanelInputDlg::vArrangeRows(const SState& state) {
  // A button's position in this list is its row; every button not in it is hidden. For example,
  // rows 2 with count 5 gives [0, 1, 2, 14], which puts the list button at y 99.
  const std::vector<int> rows = ChannelPanelRowButtons(state.rows, state.count);
  for (int button = 0; button <= kChannelPanelList; ++button) {
    CTlxPcCmnImgTxtBtn* b = pButton(button);
    if (b == nullptr || b->m_hWnd == nullptr) continue;
    const auto row = std::find(rows.begin(), rows.end(), button);
    if (row == rows.end()) {
      b->ShowWindow(SW_HIDE);
      continue;
    }
    vMoveCtrl(*b, 0, kChannelPanelRow * static_cast<int>(row - rows.begin()));
    b->ShowWindow(SW_SHOW);
  }
}

void CTlxPcPanelInputDlg::OnSize(UINT type, int cx, int cy) {
  CTlxPcPanelOverlayDlg::OnSize(type, cx, cy);
  // The rows are arranged only once the controls are bound; OnSize can arrive before
  // DoDataExchange.
  if (m_btnList.m_hWnd != nullptr) vArrangeRows(State());
}

// The panel does not drag the player.
void CTlxPcPanelInputDlg::OnMouseMove(UINT flags, CPoint point) { CDialog::OnMouseMove(flags, point); }

// The old selection loses its look, the remote window closes and the new
// one takes its look.
void CTlxPcPanelInputDlg::vApplySelect(int previous) {
  const SState state = State();
  const int index = state.selected;
  // The steps run in order: old button, remote window, new button, list button. The first failure
  // stops the rest and is reported through vFail.
  if (previous >= 0 && !bApplyButton(previous, state)) {
    vFail(kClassPanel, IsInput(previous) ? 672 : 680, kIdFailed);
    return;
  }
  CTlxPcPanelHost* panel = TlxPcPanelGetHost();
  // The line reported when the close fails is chosen by the new selection: none, an input, or a
  // channel.
  const int closeLine = index == -1 ? 692 : IsInput(index) ? 702 : 718;
  if (panel != nullptr && !panel->bCloseRemocon()) {
    vFail(kClassPanel, closeLine, kIdFailed);
    return;
  }
  // With no selection (-1) there is no new button to draw.
  if (index >= 0 && !bApplyButton(index, state)) {
    vFail(kClassPanel, IsInput(index) ? 709 : 724, kIdFailed);
    return;
  }
  // The list button is redrawn last, since its marking follows the new selection.
  bApplyButton(kChannelPanelList, state);
}

// --- Handlers ---

void CTlxPcPanelInputDlg::vSelectByButton(int index, int line) {
  vExtendTimer();
  bSelect(index);
  // The post goes out even when bSelect refused or found nothing to change; `line` is reported
  // only if the post is refused.
  bPostToMain(WM_TLXAPP_SETCHINDEX, 0, index, kClassPanel, line, kIdFailed);
}

void CTlxPcPanelInputDlg::OnInput1() { vSelectByButton(kChannelPanelInput1, kInputPostLine[0]); }

void CTlxPcPanelInputDlg::OnInput2() { vSelectByButton(kChannelPanelInput2, kInputPostLine[1]); }

void CTlxPcPanelInputDlg::OnListButton() {
  vExtendTimer();
  vShowListMenu();
}

// --- CTlxPcPanelChannelDlg ---

BEGIN_MESSAGE_MAP(CTlxPcPanelChannelDlg, CTlxPcPanelInputDlg)
  ON_COMMAND_RANGE(kIdFirstChannel, kIdLastChannel, OnChannelButton)
END_MESSAGE_MAP()

CTlxPcPanelChannelDlg::CTlxPcPanelChannelDlg() = default;

CTlxPcPanelChannelDlg::~CTlxPcPanelChannelDlg() = default;

void CTlxPcPanelChannelDlg::DoDataExchange(CDataExchange* dx) {
  CTlxPcPanelInputDlg::DoDataExchange(dx);
  // Each control id is bound to its entry's button through kIdChannel.
  for (int index = 0; index < kChannelPanelEntries; ++index) DDX_Control(dx, kIdChannel[index], m_btnChannel[index]);
}

void CTlxPcPanelChannelDlg::OnChannelButton(UINT id) {
  // Every entry is compared against the id. For example, 21551 matches index 9, so channel 9 is
  // selected and posted.
  const int command = LOWORD(id);
  for (int index = 0; index < kChannelPanelEntries; ++index) {
    if (kIdChannel[index] == command) vSelectByButton(index, kChannelPostLine[index]);
  }
}
