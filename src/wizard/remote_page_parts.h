// What the remote set-up pages share: storing an input's remote in the
// settings and telling the base station, reading the input's current remote,
// and the power test.
//
// User-interface thread.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcCmnImgBtn;
class CTlxPcWzdPageCmnDlg;

inline constexpr UINT IDS_WZD_NOT_CONNECTED = 22257;

// The preview's channel indices of the two video inputs.
inline constexpr int kWzdPreviewVideoInput1 = 12;
inline constexpr int kWzdPreviewVideoInput2 = 13;

// TRUE while the player is connected to the base station.
BOOL TlxPcWzdIsConnected();

// Reads the four remote indices, replaces video input `input`'s with
// `allIndex`, writes them back and tells the base station about that input.
void TlxPcWzdStoreRemocon(int input, int allIndex);

// The maker id and model id of the input's current remote; both
// WZD_CHOICE_NONE when it has none the database knows.
struct SWzdCurrentRemote {
  int nMaker;
  int nModel;
};
SWzdCurrentRemote TlxPcWzdCurrentRemote(int input);

// Makes the power-test button `id` of a power-test page at `at` (client
// coordinates of `page`) with its text and tool tip; FALSE when it could
// not be made.
BOOL TlxPcWzdSetUpPowerTestButton(CWnd& page, CTlxPcCmnImgBtn& button, int id, int text, int toolTip, POINT at);
// The power test of `page`: without a connection the not-connected message
// first; then the button stops blinking, Next is enabled, and the power
// command of remote `allIndex` (-1: none) is sent. What bSendPowerON
// answers.
BOOL TlxPcWzdRunPowerTest(CTlxPcWzdPageCmnDlg& page, CTlxPcCmnImgBtn& button, int allIndex);
