/*
 * Maps each panel state code to a table row, and each row and event column to the handler the
 * controller runs. It also turns thread messages into columns, gives the answer a facade call
 * makes for its column, and says what entering each row's state switches on the control bar and
 * channel display. kCodes, kTable and kEntries are indexed by the same row, so a state added or
 * moved must go at the same position in all three arrays. Everything here is constexpr data built
 * at compile time.
 */
#include "panel/panel_states.h"

#include <array>

namespace {

using H = ePanelHandler;
using Row = std::array<H, kPanelEventCount>;

// The order here defines the row numbers: row i of kTable and kEntries belongs to kCodes[i]. For
// example, PANEL_STATE_TV_SHOWN (0x100) is row 5 and PANEL_STATE_FILEPLAY (0x300) is row 14.
constexpr std::array<int, kPanelStateCount> kCodes = {
    PANEL_STATE_NONE,         PANEL_STATE_INITIAL,      PANEL_STATE_IDLE,         PANEL_STATE_CONNECTING,
    PANEL_STATE_DISCONNECTING, PANEL_STATE_TV_SHOWN,    PANEL_STATE_TV_HIDDEN,    PANEL_STATE_TV_PINNED,
    PANEL_STATE_VIDEO_SHOWN,  PANEL_STATE_VIDEO_HIDDEN, PANEL_STATE_VIDEO_PINNED, PANEL_STATE_STOPPING,
    PANEL_STATE_RESTARTING,   PANEL_STATE_CLEANUP,      PANEL_STATE_FILEPLAY,
};

// A row from (column, handler) pairs; the columns not named stay empty.
constexpr Row MakeRow(std::initializer_list<std::pair<int, H>> cells) {
  // Value-initialisation sets every cell to kEmpty, the enum's zero value, which marks a cell with
  // no handler.
  Row row{};
  // A column named twice keeps the later handler. Because the tables are constexpr, a column
  // outside 0 to 23 fails to compile instead of writing past the row.
  for (const auto& [column, handler] : cells) row[static_cast<size_t>(column)] = handler;
  return row;
}

// The playing states share columns 0 to 10 and differ from column 11 on.
constexpr Row Playing(std::initializer_list<std::pair<int, H>> from11) {
  // The shared cells: column 1 quit, 3 disconnect, 4 standby and 9 (WM_TLXPANEL_DISCONNECT) stop.
  // Column 0 stays empty in every playing row.
  Row row = MakeRow({{1, H::kQuitPlaying},
                     {2, H::kIgnore},
                     {3, H::kDisconnectRequest},
                     {4, H::kStandby},
                     {5, H::kIgnore},
                     {6, H::kIgnore},
                     {7, H::kIgnore},
                     {8, H::kIgnore},
                     {9, H::kStop},
                     {10, H::kIgnore}});
  // Any column from 11 to 23 left out of `from11` stays empty. For example, the hidden rows name
  // neither 17 nor 18, so the extend and hide timers find an empty cell there.
  for (const auto& [column, handler] : from11) row[static_cast<size_t>(column)] = handler;
  return row;
}

// One row per entry of kCodes, in the same order; the comment above each row is its state code.
// Column numbers follow nPanelColumnOfMessage, e.g. 8 is WM_TLXPANEL_CONNECTRESULT and 22
// WM_TLXPANEL_SETPICTURECTRL.
constexpr std::array<Row, kPanelStateCount> kTable = {
    // 0x000
    Row{},
    // 0x001
    MakeRow({{0, H::kStartUp},
             {1, H::kQuitNotConnected},
             {2, H::kIgnore},
             {3, H::kIgnore},
             {5, H::kInitialize},
             {6, H::kCleanup},
             {7, H::kIgnore},
             {8, H::kIgnore},
             {9, H::kIgnore},
             {10, H::kIgnore}}),
    // 0x010
    MakeRow({{1, H::kQuitNotConnected},
             {2, H::kConnectRequest},
             {3, H::kIgnore},
             {5, H::kIgnore},
             {6, H::kCleanup},
             {7, H::kConnectSequence},
             {8, H::kIgnore},
             {9, H::kIgnore},
             {10, H::kIgnore},
             {13, H::kVolume},
             {15, H::kShowTwo},
             {23, H::kPlayFile}}),
    // 0x011
    MakeRow({{1, H::kQuitConnecting},
             {2, H::kIgnore},
             {3, H::kIgnore},
             {5, H::kIgnore},
             {6, H::kCleanup},
             {7, H::kIgnore},
             {8, H::kConnectResult},
             {9, H::kCancel},
             {10, H::kIgnore},
             {19, H::kNotifyConnecting},
             {22, H::kPicture}}),
    // 0x012
    MakeRow({{1, H::kQuitConnecting},
             {2, H::kIgnore},
             {3, H::kIgnore},
             {5, H::kIgnore},
             {6, H::kCleanup},
             {7, H::kIgnore},
             {8, H::kIgnore},
             {9, H::kIgnore},
             {10, H::kDisconnectResult},
             {19, H::kNotifyStopping}}),
    // 0x100
    Playing({{11, H::kIndexTvShown},
             {12, H::kNumberHiding},
             {13, H::kVolumeExtend},
             {14, H::kSoundExtend},
             {15, H::kShowThree},
             {16, H::kSysCommandTv},
             {17, H::kExtend},
             {18, H::kTimerExpired},
             {20, H::kTvStatus},
             {21, H::kRestart},
             {22, H::kPicture}}),
    // 0x101
    Playing({{11, H::kIndexTvHidden},
             {12, H::kNumberHidden},
             {13, H::kVolumeShow},
             {14, H::kSoundShow},
             {15, H::kShowThree},
             {16, H::kSysCommandTv},
             {20, H::kTvStatus},
             {21, H::kRestart},
             {22, H::kPicture}}),
    // 0x102
    Playing({{11, H::kIndexTvPinned},
             {12, H::kNumberHidingPinned},
             {13, H::kVolumeExtend},
             {14, H::kSoundExtend},
             {15, H::kHidePanels},
             {16, H::kSysCommandTv},
             {17, H::kExtend},
             {18, H::kTimerExpired},
             {20, H::kTvStatus},
             {21, H::kRestart},
             {22, H::kPicture}}),
    // 0x110
    Playing({{11, H::kIndexVideoShown},
             {12, H::kNumberHiding},
             {13, H::kVolumeExtend},
             {15, H::kShowThree},
             {16, H::kSysCommandVideo},
             {17, H::kExtend},
             {18, H::kTimerExpired},
             {21, H::kRestart},
             {22, H::kPicture}}),
    // 0x111
    Playing({{11, H::kIndexVideoHidden},
             {12, H::kNumberHidden},
             {13, H::kVolumeShow},
             {15, H::kShowThree},
             {16, H::kSysCommandVideo},
             {21, H::kRestart},
             {22, H::kPicture}}),
    // 0x112
    Playing({{11, H::kIndexVideoPinned},
             {12, H::kNumberHidingPinned},
             {13, H::kVolumeExtend},
             {15, H::kHidePanels},
             {16, H::kSysCommandVideo},
             {17, H::kExtend},
             {18, H::kTimerExpired},
             {21, H::kRestart},
             {22, H::kPicture}}),
    // 0x200
    MakeRow({{1, H::kQuitStopping},
             {2, H::kIgnore},
             {3, H::kIgnore},
             {5, H::kIgnore},
             {6, H::kIgnore},
             {7, H::kIgnore},
             {8, H::kIgnore},
             {10, H::kDisconnectResult},
             {19, H::kNotifyStopping}}),
    // 0x201
    MakeRow({{2, H::kIgnore}, {5, H::kIgnore}, {6, H::kIgnore}, {7, H::kIgnore}, {8, H::kIgnore}, {9, H::kStop},
             {10, H::kIgnore}}),
    // 0x210
    MakeRow({{2, H::kIgnore}, {3, H::kIgnore}, {5, H::kIgnore}, {6, H::kIgnore}, {7, H::kIgnore}, {8, H::kIgnore},
             {10, H::kIgnore}}),
    // 0x300
    MakeRow({{1, H::kQuitFilePlay}, {3, H::kStopFilePlay}, {13, H::kVolume}, {23, H::kPlayFile}}),
};

using S = ePanelSwitch;
// One- and two-letter aliases so each SPanelStateEntry below fits on a single line in field order.
constexpr S K = S::kKeep;
constexpr S Of = S::kOff;
constexpr S On = S::kOn;

// look, 21562, 21575, 21549, 21574, 21572, volume, 11431, reception, tuner
// cleared, screen saver, file play.
constexpr SPanelStateEntry kUnchanged{K, K, K, K, K, K, K, K, K, K, K, false};
// The switches in SPanelStateEntry field order: look, connect, remocon, setting, bitrate,
// multiSound, volume, connectDlg, reception, tunerClear, screenSaver, filePlay.
constexpr SPanelStateEntry kNotConnected{Of, On, Of, On, On, Of, On, On, Of, On, K, false};
// Only the TV rows let the sound-channel button follow the TV status; the video rows set it off.
constexpr SPanelStateEntry kTvPlaying{On, On, S::kByIndex, On, On, S::kByTvStatus, On, On, On, K, K, false};
constexpr SPanelStateEntry kVideoPlaying{On, On, S::kByIndex, On, On, Of, On, On, On, K, K, false};

// One entry per row of kCodes. Row 0x010 differs from kNotConnected only in allowing the screen
// saver again, and only row 0x300 sets filePlay.
constexpr std::array<SPanelStateEntry, kPanelStateCount> kEntries = {
    kUnchanged,                                              // 0x000
    kNotConnected,                                           // 0x001
    {Of, On, Of, On, On, Of, On, On, Of, On, On, false},     // 0x010: screen saver allowed again
    {K, On, Of, On, On, Of, On, On, Of, K, Of, false},       // 0x011: screen saver suppressed
    kUnchanged,                                              // 0x012
    kTvPlaying,                                              // 0x100
    kTvPlaying,                                              // 0x101
    kTvPlaying,                                              // 0x102
    kVideoPlaying,                                           // 0x110
    kVideoPlaying,                                           // 0x111
    {On, On, S::kByIndex, On, On, Of, On, On, On, On, K, false},  // 0x112: tuner status cleared
    {K, On, Of, On, On, Of, On, On, Of, K, K, false},        // 0x200
    {K, On, Of, On, On, Of, On, On, Of, K, K, false},        // 0x201
    kUnchanged,                                              // 0x210
    {On, On, S::kByIndex, On, On, Of, On, On, Of, On, Of, true},  // 0x300
};

}  // namespace

// A linear search over the 15 codes that answers the first match. A value that is not a state
// code, such as 0x103, gives -1, which callers must not pass on as a row.
int nPanelStateRow(int code) {
  for (size_t row = 0; row < kCodes.size(); ++row) {
    if (kCodes[row] == code) return static_cast<int>(row);
  }
  return -1;
}

// There is no range check: `row` must be 0 to 14, e.g. a non-negative result of nPanelStateRow.
int nPanelStateCode(int row) { return kCodes[static_cast<size_t>(row)]; }

// Unchecked indexing: the row must be 0 to 14 and the column 0 to 23.
ePanelHandler ePanelCell(int row, int column) {
  return kTable[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// The two message blocks map to columns 5 to 18 and 20 to 22. For example, 0x509 (SETVOLUME) gives
// 0x509 − 0x501 + 5 = 13 and 0x510 (GRAPHRESTART) gives 21. Columns 19 and 23 have no message, and
// 0x513 and the controller's own 0x520 to 0x522 give -1.
int nPanelColumnOfMessage(UINT message) {
  if (message >= WM_TLXPANEL_INITIALIZE && message <= WM_TLXPANEL_HIDETIMER) {
    return static_cast<int>(message - WM_TLXPANEL_INITIALIZE) + 5;
  }
  if (message >= WM_TLXPANEL_TVEVENT && message <= WM_TLXPANEL_SETPICTURECTRL) {
    return static_cast<int>(message - WM_TLXPANEL_TVEVENT) + 20;
  }
  return -1;
}

// A numeric range test, so 0x200 (stopping) and 0x300 (file play) count as not connected. Of the
// table's codes, only the six playing ones fall inside 0x100 to 0x112.
bool bPanelConnected(int code) { return code >= PANEL_STATE_TV_SHOWN && code <= PANEL_STATE_VIDEO_PINNED; }

SPanelFacadeResult PanelFacadeResult(int column) {
  switch (column) {
    case kPanelColumnInit:
      return {FALSE, 1518, false};
    case kPanelColumnConnect:
      return {FALSE, 1537, true};
    case kPanelColumnDisconnect:
      return {FALSE, 1549, true};
    case kPanelColumnPlayFile:
      return {TRUE, 0, true};
    default:  // quit and standby
      return {TRUE, 0, false};
  }
}

// Unchecked: `row` must be 0 to 14.
const SPanelStateEntry& PanelStateEntry(int row) { return kEntries[static_cast<size_t>(row)]; }
