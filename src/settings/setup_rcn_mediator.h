// CTlxPcSetUpRcnMediator: the settings' way to the remote control. Each
// member asks the remote-control interface the panel made
// (CTlxPcRemoconIf::pGetInstance, looked up at every call, so an interface
// deleted since is never used) and answers for no remote control when there
// is none.
#pragma once

#include <initializer_list>

#include "mfc/cstring.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_params.h"

class CTlxPcSetUpRcnMediator {
 public:
  // The model key the remote control keeps for a remote's all-index; empty
  // without the remote control or for an index it does not know.
  static CString strConvAllIndexToModelKey(int allIndex);
  // The all-index of the remote with that model key; -1 without the remote
  // control, for an empty key or one it does not know.
  static int nConvModelKeyToAllIndex(const CString& key);

  // Whether there is a remote control to talk to. As the interface is
  // looked up at every call, this is all that binding it means.
  static BOOL bLoadInterface();
  // Starts the power-on cycle over; FALSE without the remote control.
  static BOOL bResetRcnCmd();
  // The makers of the TV remotes (tv) or of all remotes; null without the
  // remote control. The list is the remote control's, valid until its next
  // list of the same kind.
  static const RcnMakerList* pGetMakerList(BOOL tv);
  // The models of a maker: the TV remotes' with the configuration's TV flag,
  // else those offered for its input and kind; null without the remote
  // control.
  static const RcnMakerModelList* pGetModelList(const STLXPC_SETUP_RCN_CONFIG& config, int makerId);
  // Whether the maker is the one of the custom remotes.
  static BOOL bIsCustomMaker(int makerId);
  // Whether the configuration's remote has a learned file that can be reset.
  static BOOL bIsResetOKModel(const STLXPC_SETUP_RCN_CONFIG& config);
  // The label of the configuration's custom remote; FALSE without the remote
  // control.
  static BOOL bGetModelName(const STLXPC_SETUP_RCN_CONFIG& config, CString& name);
  // Hands the four remotes of video inputs 1 and 2 to the remote control.
  static BOOL bSetSelectRcnInfo(const STLXPC_SETUP_PARAMETERS& params);
  // Binds the remote control (see bLoadInterface).
  static void vSetSelectTVRcnInfo();
  // Sends the power-on code of the configuration's remote.
  static BOOL bSendPowerOn(const STLXPC_SETUP_RCN_CONFIG& config);
  // Runs the find-remote dialog; TRUE with the chosen remote in the
  // configuration when one was chosen.
  static BOOL bShowSearchRcnWindow(STLXPC_SETUP_RCN_CONFIG& config);
  // Runs the custom-remote dialog for the configuration's remote at the
  // point, with it as every chosen remote, then reloads the remote database;
  // the dialog's result. A save in the dialog may move the all-indexes of
  // the file remotes: the remotes of the `held` records (their devices and
  // their TV remote) are carried across the reload by model key.
  static BOOL bShowCustomRcnWindow(const STLXPC_SETUP_RCN_CONFIG& config, const POINT& point,
                                   std::initializer_list<STLXPC_SETUP_PARAMETERS*> held);
  // Resets the learned file of the configuration's remote.
  static BOOL bSendResetRcn(const STLXPC_SETUP_RCN_CONFIG& config);
};
