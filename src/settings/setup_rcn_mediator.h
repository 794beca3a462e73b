// CTlxPcSetUpRcnMediator: the settings' way to the remote control. Each
// member asks the remote-control interface the panel made
// (CTlxPcRemoconIf::pGetInstance, looked up at every call, so an interface
// deleted since is never used) and answers for no remote control when there
// is none.
#pragma once

#include "mfc/cstring.h"

class CTlxPcSetUpRcnMediator {
 public:
  // The model key the remote control keeps for a remote's all-index; empty
  // without the remote control or for an index it does not know.
  static CString strConvAllIndexToModelKey(int allIndex);
  // The all-index of the remote with that model key; -1 without the remote
  // control, for an empty key or one it does not know.
  static int nConvModelKeyToAllIndex(const CString& key);
};
