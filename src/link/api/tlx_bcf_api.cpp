// The link library's functions as a replaceable table.
#include "link/tlx_bcf_api.h"

#include <atomic>

namespace {

// Aggregate initialization is positional, so these entries must follow the order of
// TlxBcfApiTable's members.
constexpr TlxBcfApiTable kLinkLibrary{
    tlxInit,
    tlxCleanup,
    tlxHnetMgr_SetConnType,
    tlxAnetMgrAPI_SetConfig,
    tlxRavixMgr_AuthInit,
    tlxRavixMgr_ChangeState,
    tlxRavixMgr_SetBitrate,
    tlxRavixMgr_GetBaseInfo,
    tlxRavixMgr_GetKeyKK,
    tlxRavixMgr_RequestAuthentication,
    tlxTvMgr_SelectEx,
    tlxTvMgr_GetVideoIn,
    tlxTvMgr_SetPictureCtrl,
    tlxTvMgr_SetPictureCtrlOffline,
    tlxTvMgr_SetTVParams,
    tlxTvMgr_ChangeAudioBli,
    tlxEventMgrCallbackAttach,
    tlxEventMgrCallbackDetach,
    tlxUiRcomMgr_SendCommand,
    tlxUiRcomMgr_StartLearning,
    tlxUiRcomMgr_StopLearning,
    tlxUiRcomMgr_StartCapture,
    tlxUiRcomMgr_StopCapture,
    tlxUiRcomMgr_GetParameter,
    tlxRegist_IsConnectableModel,
    tlxRavixMgr_DiscoverBase,
    tlxRegist_GetRegValue,
    tlxRegist_GetBaseCapability,
    tlxRegist_MakePassword,
    tlxAuth_RequestRegistration,
    tlxAuth_RequestEasyRegistration,
    tlxAnetMgrAPI_GetConfig,
    tlxSystem_GetLdInfo,
    tlxUiRcomMgr_SetConfig,
    tlxErdLib_decryptErdInfo,
    tlxRavixMgr_SetTimeout,
};

// Starts at the library's own table, so TlxBcfApi works before any install.
std::atomic<const TlxBcfApiTable*> g_table{&kLinkLibrary};

}  // namespace

// The acquire load pairs with the exchange in TlxBcfInstallApi, so an installed table's contents
// are seen once its address is.
const TlxBcfApiTable& TlxBcfApi() { return *g_table.load(std::memory_order_acquire); }

const TlxBcfApiTable* TlxBcfInstallApi(const TlxBcfApiTable* table) {
  // Null puts back the library's table. The previous table is returned so a caller can restore it;
  // an installed table must outlive every use through TlxBcfApi.
  return g_table.exchange(table != nullptr ? table : &kLinkLibrary, std::memory_order_acq_rel);
}
