/*
 * Two list boxes, prefecture and local area, drive a channel configuration and a channel plan,
 * both held by pointer. vShowPlan has to come first: it stores the pointers, copies the plan's
 * local label into the configuration, has the data manager find the matching indexes, and fills
 * both lists. Choosing a prefecture refills the local areas with the first one chosen. That
 * change, or choosing a local area, writes the area's label and station list into the plan and
 * selects the plan's entry.
 */
#include "settings/auto_channel_dlg.h"

#include "settings/channel_select.h"

using namespace tlx::settings;

IMPLEMENT_DYNAMIC(CTlxPcSetUpAutoChannelDlg, CTlxPcSetUpChildBaseDlg)

BEGIN_MESSAGE_MAP(CTlxPcSetUpAutoChannelDlg, CTlxPcSetUpChildBaseDlg)
  ON_CONTROL(LBN_SELCHANGE, CTlxPcSetUpAutoChannelDlg::kPrefectureListId, OnPrefectureChanged)
  ON_CONTROL(LBN_SELCHANGE, CTlxPcSetUpAutoChannelDlg::kLocalListId, OnLocalChanged)
END_MESSAGE_MAP()

void CTlxPcSetUpAutoChannelDlg::vAddFocusControls(CTlxPcSetUpFocusList& list) {
  list.vAddControl(this, kPrefectureListId);
  list.vAddControl(this, kLocalListId);
}

CListBox* CTlxPcSetUpAutoChannelDlg::pList(int id) const { return dynamic_cast<CListBox*>(GetDlgItem(id)); }

void CTlxPcSetUpAutoChannelDlg::vShowPlan(STLXPC_SETUP_AUTO_CHANNEL* plan, STLXPC_SETUP_JP_CHANNEL_CONFIG* config) {
  m_pPlan = plan;
  m_pConfig = config;
  // The pointers are stored even when one is null, and the handlers then do nothing.
  if (plan == nullptr || config == nullptr || m_pDataMng == nullptr) return;
  config->strLocalLabel = plan->strLocalLabel;
  m_pDataMng->vSearchPrefectureAndLocalIndex(config);
  vFillList(kPrefectureListId, config->strPrefectureNames, config->nPrefectureIndex);
  vFillList(kLocalListId, config->strLocalNames, config->nLocalIndex);
  // With -1 the entry is chosen by SelectChannelEntry itself rather than by a given index.
  SelectChannelEntry(*m_pDataMng, config, plan, -1);
}

void CTlxPcSetUpAutoChannelDlg::OnPrefectureChanged() {
  CListBox* list = pList(kPrefectureListId);
  if (m_pConfig == nullptr || m_pDataMng == nullptr || list == nullptr) return;
  m_pConfig->nPrefectureIndex = list->GetCurSel();
  // A new prefecture always starts at its first local area.
  m_pConfig->nLocalIndex = 0;
  m_pDataMng->vSearchLocalList(m_pConfig);
  vFillList(kLocalListId, m_pConfig->strLocalNames, m_pConfig->nLocalIndex);
  vTakeLocalArea();
}

void CTlxPcSetUpAutoChannelDlg::OnLocalChanged() {
  CListBox* list = pList(kLocalListId);
  if (m_pConfig == nullptr || list == nullptr) return;
  m_pConfig->nLocalIndex = list->GetCurSel();
  vTakeLocalArea();
}

void CTlxPcSetUpAutoChannelDlg::vTakeLocalArea() {
  // m_pConfig is not checked here; both callers return early without it.
  if (m_pPlan == nullptr || m_pDataMng == nullptr) return;
  // A prefecture without local areas leaves the plan as it is: an empty
  // label would stand for the default plan.
  if (m_pConfig->nLocalIndex < 0 || m_pConfig->nLocalIndex >= m_pConfig->strLocalNames.GetSize()) return;
  m_pPlan->strLocalLabel = m_pDataMng->strSearchLocalLabel(m_pConfig->nLocalIndex);
  m_pDataMng->vSetLocalTVStationList(m_pPlan);
  // The index is recomputed from the plan after its station list has changed, then used to select
  // the entry.
  m_pConfig->nChIndex = CTlxPcSetUpDataManager::nGetChannelSlot(0, *m_pPlan);
  SelectChannelEntry(*m_pDataMng, m_pConfig, m_pPlan, m_pConfig->nChIndex);
}
