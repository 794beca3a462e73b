/*
 * Fills and follows the page for one video input's remote. vShowRemote keeps the edited record's
 * all-index and the configuration, has the data manager search from that index, and then fills the
 * lists and labels from the configuration. Choosing a maker reloads the models and takes the first
 * one; choosing a model writes its all-index back to both the record and the configuration. After
 * each step, the Learn and Reset buttons and the model name are refreshed from the data manager.
 * The other buttons only ask the main dialog to show a topic.
 */
#include "settings/rcn_video_dlg.h"

#include "settings/literal_text.h"
#include "settings/setup_main_dlg.h"
#include "settings/setup_topics.h"
#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpRcnVideoDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpRcnVideoDlg, CTlxPcSetUpChildBaseDlg)
  ON_CONTROL(LBN_SELCHANGE, CTlxPcSetUpRcnVideoDlg::kMakerListId, OnMakerChanged)
  ON_CONTROL(LBN_SELCHANGE, CTlxPcSetUpRcnVideoDlg::kModelListId, OnModelChanged)
  ON_COMMAND(CTlxPcSetUpRcnVideoDlg::kOtherDeviceId, OnOtherDevice)
  ON_COMMAND(CTlxPcSetUpRcnVideoDlg::kPowerOnId, OnPowerOn)
  ON_COMMAND(CTlxPcSetUpRcnVideoDlg::kSearchId, OnSearch)
  ON_COMMAND(CTlxPcSetUpRcnVideoDlg::kLearnId, OnLearn)
  ON_COMMAND(CTlxPcSetUpRcnVideoDlg::kResetId, OnReset)
END_MESSAGE_MAP()

namespace {

// The page's further labels.
constexpr int kLabelIds[] = {21687, 21688};

}  // namespace

void CTlxPcSetUpRcnVideoDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  // This is the Tab order. A control the template lacks is skipped, because vAddControl drops null
  // windows.
  for (int id : {kOtherDeviceId, kMakerListId, kModelListId, kPowerOnId, kSearchId, kLearnId, kResetId}) {
    list.vAddControl(this, id);
  }
}

void CTlxPcSetUpRcnVideoDlg::vShowRemote(int* allIndex, STLXPC_SETUP_RCN_CONFIG* config) {
  // Both pointers are kept even when null, so the later handlers see the same record and
  // configuration and return early.
  m_pAllIndex = allIndex;
  m_pConfig = config;
  if (allIndex == nullptr || config == nullptr || m_pDataMng == nullptr) return;
  // The search starts from the record's index with both flags cleared. Afterwards the lists, the
  // selected indices and the labels are read back from config.
  config->nAllIndex = *allIndex;
  config->nTVFlag = 0;
  config->nListFlags = 0;
  m_pDataMng->vSearchRemoconIndex(config);
  vFillList(kMakerListId, config->strMakerNames, config->nMakerIndex);
  vFillList(kModelListId, config->strModelNames, config->nModelIndex);
  SetDlgItemText(kInputLabelId, config->strInputLabel);
  SetDlgItemText(kDeviceLabelId, config->strDeviceLabel);
  SetDlgItemText(kOtherDeviceId, config->strPartnerLabel);
  // Every control is enabled here; vShowState then narrows Learn and Reset, together with their
  // notes.
  for (int id : {kMakerListId, kModelListId, kOtherDeviceId, kPowerOnId, kSearchId, kLearnId, kResetId,
                 kInputLabelId, kDeviceLabelId, kModelNameId, kLearnNoteId, kResetNoteId}) {
    vEnable(id, true);
  }
  for (int id : kLabelIds) vEnable(id, true);
  vShowState(true);
}

void CTlxPcSetUpRcnVideoDlg::OnMakerChanged() {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(kMakerListId));
  if (m_pConfig == nullptr || m_pDataMng == nullptr || list == nullptr) return;
  m_pConfig->nMakerIndex = list->GetCurSel();
  // A new maker's model list starts at its first model, and vTakeModel then takes that model's
  // all-index.
  m_pConfig->nModelIndex = 0;
  m_pDataMng->vSearchModelList(m_pConfig);
  vFillList(kModelListId, m_pConfig->strModelNames, m_pConfig->nModelIndex);
  vTakeModel();
  // The maker changed, so Learn is refreshed here as well; a model change alone leaves Learn as it
  // was.
  vShowState(true);
}

void CTlxPcSetUpRcnVideoDlg::OnModelChanged() {
  auto* list = dynamic_cast<CListBox*>(GetDlgItem(kModelListId));
  if (m_pConfig == nullptr || list == nullptr) return;
  m_pConfig->nModelIndex = list->GetCurSel();
  vTakeModel();
  vShowState(false);
}

void CTlxPcSetUpRcnVideoDlg::vTakeModel() {
  // This checks only the data manager and the record; both callers have already checked m_pConfig.
  if (m_pDataMng == nullptr || m_pAllIndex == nullptr) return;
  const int allIndex = m_pDataMng->nSearchAllIndex(m_pConfig->nModelIndex);
  *m_pAllIndex = allIndex;
  m_pConfig->nAllIndex = allIndex;
}

void CTlxPcSetUpRcnVideoDlg::vShowState(bool withLearn) {
  if (withLearn) {
    // Learn and its note follow whether the chosen maker is a custom one.
    const bool custom = m_pDataMng->bIsCustomMaker(m_pConfig->nMakerIndex) != FALSE;
    vEnable(kLearnId, custom);
    vEnable(kLearnNoteId, custom);
  }
  // Reset and its note follow the whole configuration, not just the model index.
  const bool resettable = m_pDataMng->bIsResetOKModel(m_pConfig) != FALSE;
  vEnable(kResetId, resettable);
  vEnable(kResetNoteId, resettable);
  SetDlgItemText(kModelNameId, LiteralText(m_pDataMng->strGetModelName(m_pConfig)));
}

void CTlxPcSetUpRcnVideoDlg::vEnable(int id, bool enable) {
  // A missing control is skipped.
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

void CTlxPcSetUpRcnVideoDlg::vAsk(int topic) {
  // Without a main dialog, every button does nothing.
  if (m_pMainDlg != nullptr) m_pMainDlg->vShowTopic(topic);
}

void CTlxPcSetUpRcnVideoDlg::OnOtherDevice() {
  // Other device asks for the topic the configuration names, so it depends on the remote shown;
  // the other buttons ask for fixed topics.
  if (m_pConfig != nullptr) vAsk(m_pConfig->nPartnerTopic);
}

void CTlxPcSetUpRcnVideoDlg::OnPowerOn() { vAsk(kTopicPowerOn); }

void CTlxPcSetUpRcnVideoDlg::OnSearch() { vAsk(kTopicSearchRemote); }

void CTlxPcSetUpRcnVideoDlg::OnLearn() { vAsk(kTopicLearnRemote); }

void CTlxPcSetUpRcnVideoDlg::OnReset() { vAsk(kTopicResetRemote); }
