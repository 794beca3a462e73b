/*
 * Passes the settings' remote-control requests through to the `CTlxPcRemoconIf` instance, fetched
 * again at every call. When there is no instance, each call returns FALSE, null, -1 or an empty
 * string, or does nothing. The custom-remote window sets all four selected remotes to one remote,
 * then reloads the remote files. During that reload it hands over pointers to the held records'
 * remote indexes.
 */
#include "settings/setup_rcn_mediator.h"

#include <vector>

CString CTlxPcSetUpRcnMediator::strConvAllIndexToModelKey(int allIndex) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  // With no instance, the result is an empty string.
  return remocon != nullptr ? remocon->strGetLastModelKey(allIndex) : CString();
}

int CTlxPcSetUpRcnMediator::nConvModelKeyToAllIndex(const CString& key) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  // With no instance, the result is -1.
  return remocon != nullptr ? remocon->nGetLastModelIdx(key) : -1;
}

BOOL CTlxPcSetUpRcnMediator::bLoadInterface() { return CTlxPcRemoconIf::pGetInstance() != nullptr ? TRUE : FALSE; }

BOOL CTlxPcSetUpRcnMediator::bResetRcnCmd() {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  remocon->vResetPowerCmd();
  return TRUE;
}

const RcnMakerList* CTlxPcSetUpRcnMediator::pGetMakerList(BOOL tv) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return nullptr;
  return tv ? remocon->pGetTvRcnMakerList() : remocon->pGetMakerList();
}

const RcnMakerModelList* CTlxPcSetUpRcnMediator::pGetModelList(const STLXPC_SETUP_RCN_CONFIG& config, int makerId) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return nullptr;
  if (config.nTVFlag != 0) return remocon->pGetTvRcnMakerModelList(makerId);
  // TV remotes are listed by maker alone. Other remotes are filtered by the configuration's input
  // and kind.
  return remocon->pGetMakerModelList(config.nInput, config.nKind, makerId, 0);
}

BOOL CTlxPcSetUpRcnMediator::bIsCustomMaker(int makerId) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  return remocon != nullptr ? remocon->bCheckCustomRemoconMaker(makerId) : FALSE;
}

BOOL CTlxPcSetUpRcnMediator::bIsResetOKModel(const STLXPC_SETUP_RCN_CONFIG& config) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  return remocon->bCheckCustomRemoconResetFile(config.nInput, config.nKind, config.nAllIndex);
}

BOOL CTlxPcSetUpRcnMediator::bGetModelName(const STLXPC_SETUP_RCN_CONFIG& config, CString& name) {
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  name = remocon->strGetCustomRemoconLabel(config.nInput, config.nKind, config.nAllIndex);
  return TRUE;
}

BOOL CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(const STLXPC_SETUP_PARAMETERS& params) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  const int* remotes = params.nRemoconIndex;
  // Slots 0 to 3 are the two devices of video 1, then the two of video 2.
  remocon->vSetSelectRcnInfo(remotes[0], remotes[1], remotes[2], remotes[3]);
  return TRUE;
}

void CTlxPcSetUpRcnMediator::vSetSelectTVRcnInfo() { bLoadInterface(); }

BOOL CTlxPcSetUpRcnMediator::bSendPowerOn(const STLXPC_SETUP_RCN_CONFIG& config) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  return remocon->bSendPowerON(config.nInput, config.nKind, config.nAllIndex);
}

BOOL CTlxPcSetUpRcnMediator::bShowSearchRcnWindow(STLXPC_SETUP_RCN_CONFIG& config) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  // The return value of the find window is not used. Only a `chosen` value other than -1 counts as
  // a pick, and only then is `nAllIndex` overwritten.
  int chosen = -1;
  remocon->bShowFindRemoteWindow(&chosen);
  if (chosen == -1) return FALSE;
  config.nAllIndex = chosen;
  return TRUE;
}

BOOL CTlxPcSetUpRcnMediator::bShowCustomRcnWindow(const STLXPC_SETUP_RCN_CONFIG& config, const POINT& point,
                                                  std::initializer_list<STLXPC_SETUP_PARAMETERS*> held) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  const int remote = config.nAllIndex;
  // The configuration's remote is set as every selected remote while the window runs.
  remocon->vSetSelectRcnInfo(remote, remote, remote, remote);
  const BOOL shown = remocon->bShowCustomRcnWindow(config.nInput, config.nKind, point);
  std::vector<int*> indexes;
  // Each held record contributes pointers to all of its `nRemoconIndex` slots plus its
  // `nTVRemoconIndex`. The records must therefore outlive the reload.
  for (STLXPC_SETUP_PARAMETERS* record : held) {
    for (int& index : record->nRemoconIndex) indexes.push_back(&index);
    indexes.push_back(&record->nTVRemoconIndex);
  }
  remocon->vReLoadRemoconFile(indexes);
  // The window's result is returned even though the reload runs after it in every case.
  return shown;
}

BOOL CTlxPcSetUpRcnMediator::bSendResetRcn(const STLXPC_SETUP_RCN_CONFIG& config) {
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (remocon == nullptr) return FALSE;
  remocon->vRestCustomRemoconFile(config.nInput, config.nKind, config.nAllIndex);
  return TRUE;
}
