// What the remote set-up pages share: storing an input's remote in the
// settings and telling the base station, reading the input's current remote,
// and the power test.
//
// User-interface thread.
#pragma once

#include "mfc/afxwin.h"

class CTlxPcWzdPageCmnDlg;

inline constexpr UINT IDS_WZD_NOT_CONNECTED = 22257;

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

// The power test: without a connection the not-connected message on
// `page`, before anything else the test does.
void TlxPcWzdWarnIfNotConnected(CTlxPcWzdPageCmnDlg& page);
// Sends the power command of remote `allIndex`; what bSendPowerON answers.
BOOL TlxPcWzdSendPowerOn(int allIndex);
