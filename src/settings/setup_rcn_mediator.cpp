#include "settings/setup_rcn_mediator.h"

#include "remote/tlx_pc_remocon_if.h"

CString CTlxPcSetUpRcnMediator::strConvAllIndexToModelKey(int allIndex) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  return remocon != nullptr ? remocon->strGetLastModelKey(allIndex) : CString();
}

int CTlxPcSetUpRcnMediator::nConvModelKeyToAllIndex(const CString& key) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  return remocon != nullptr ? remocon->nGetLastModelIdx(key) : -1;
}
