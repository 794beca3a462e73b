// Power-on: each call sends the next power code of a remote, so a user who
// presses "power on" again and again tries the remote's codes one after the
// other until one works.
//
// User-interface thread only.
#pragma once

#include <functional>

#include "win32/types.h"

class CTlxPcRcnReadData;

class RcnPowerOn {
 public:
  // Told (1, 0) after the code went out and (0, 0) after its release.
  using Notifier = std::function<void(int wParam, int lParam)>;

  RcnPowerOn(CTlxPcRcnReadData& database, Notifier notify);

  // Sends the next power code (press, then release) of the remote with
  // `allIndex`, or of its learned file's remote for (input, kind) when both
  // are not -1. FALSE when the database has no such remote or it has no
  // power code; the link library's results are not looked at.
  BOOL bSendPowerON(int input, int kind, int allIndex);
  BOOL bSendPowerON(int allIndex) { return bSendPowerON(-1, -1, allIndex); }
  // The next call starts with a remote's first code again.
  void vResetPowerCmd();

 private:
  CTlxPcRcnReadData& m_database;
  Notifier m_notify;
  int m_nPosition = -1;
  int m_nRemote = -1;
};
