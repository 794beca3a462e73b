// The settings window's topics: what each asks for, the pages it shows, the
// remote-commander actions and the colour-system check before a save.
#include "mfc/gdi.h"
#include "settings/aspect_dlg.h"
#include "settings/auto_channel_dlg.h"
#include "settings/auto_connect_dlg.h"
#include "settings/change_channel_dlg.h"
#include "settings/color_system_check.h"
#include "settings/color_system_dlg.h"
#include "settings/edit_channel_dlg.h"
#include "settings/learn_point.h"
#include "settings/picture_dlg.h"
#include "settings/rcn_video_dlg.h"
#include "settings/setup_main_dlg.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_data_manager.h"

using namespace tlx::settings;

// Fills the page for a topic from the edited parameters, then switches to that page. The
// edit-channel and remote-action topics return before the switch. For them, the page shown and
// `m_nCurrentTopic` stay as they were, which `vRemoteAction` relies on.
void CTlxPcSetUpMainDlg::vShowTopic(int topic) {
  // The edited channel configuration is read once here and used by both channel pages.
  STLXPC_SETUP_JP_CHANNEL_CONFIG* channels = m_pDataMng->pGetChannelConfig(TLXPC_SETUP_KIND_EDITED);
  switch (topic) {
    case kTopicAutoChannel:
      if (auto* page = dynamic_cast<CTlxPcSetUpAutoChannelDlg*>(pGetPage(kPageAutoChannel))) {
        page->vShowPlan(&m_pEditParams->stChannel, channels);
      }
      break;
    case kTopicChannelList:
      if (auto* page = dynamic_cast<CTlxPcSetUpChangeChannelDlg*>(pGetPage(kPageChannelList))) {
        page->vShowList(&m_pEditParams->stChannel, channels);
      }
      break;
    case kTopicEditChannel:
      vEditChannel();
      // `vEditChannel` runs `kPageEditChannel` modally, so no child page is switched to for this
      // topic.
      return;
    case kTopicVideo1Device1:
    case kTopicVideo1Device2:
    case kTopicVideo2Device1:
    case kTopicVideo2Device2:
      vShowRemote(topic);
      break;
    case kTopicPowerOn:
    case kTopicSearchRemote:
    case kTopicLearnRemote:
    case kTopicResetRemote:
      vRemoteAction(topic);
      // Power-on, search, learn and reset act on the remote of the topic already shown, and they
      // leave that page in place.
      return;
    case kTopicAspect:
      if (auto* page = dynamic_cast<CTlxPcSetUpAspectDlg*>(pGetPage(kPageAspect))) {
        page->vShowAspect(&m_pEditParams->nAspect1, &m_pEditParams->nAspect2);
      }
      break;
    case kTopicPicture:
      if (auto* page = dynamic_cast<CTlxPcSetUpPictureDlg*>(pGetPage(kPagePicture))) {
        page->vShowPicture(m_pEditParams->nPicture, m_pDataMng->pGetPictureConfig());
      }
      break;
    case kTopicColorSystemTv:
    case kTopicColorSystemVideo1:
    case kTopicColorSystemVideo2:
      vShowColorSystem(topic);
      break;
    case kTopicAutoConnect:
      if (auto* page = dynamic_cast<CTlxPcSetUpAutoConnectDlg*>(pGetPage(kPageAutoConnect))) {
        page->vShowAutoConnect(&m_pEditParams->nAutoConnect);
      }
      break;
    default:
      // The guide, add-remote and version topics show their page as it is.
      break;
  }
  // When `SetUpPageOfTopic` returns 0, the shown page and `m_nCurrentTopic` stay unchanged. The
  // group topics map to the guide page.
  const int object = SetUpPageOfTopic(topic);
  if (object != 0) vShowPage(object, topic);
}

void CTlxPcSetUpMainDlg::vShowPage(int object, int topic) {
  // Each page that already has a window is hidden first, so only one child page is visible at a
  // time.
  for (const auto& page : m_pages) {
    if (page != nullptr && page->m_hWnd != nullptr) page->ShowWindow(SW_HIDE);
  }
  CTlxPcSetUpChildBaseDlg* page = pGetPage(object);
  if (page != nullptr && page->m_hWnd != nullptr) {
    // The page being shown becomes the focus list's fallback.
    m_focusList.vSetFallback(page);
    // Passing FALSE skips the repaint on the move, because `ShowWindow` follows.
    page->MoveWindow(&m_rcPage, FALSE);
    page->ShowWindow(SW_SHOW);
  }
  // The topic is recorded even when the page has no window yet.
  m_nCurrentTopic = topic;
}

void CTlxPcSetUpMainDlg::vEditChannel() {
  auto* dialog = dynamic_cast<CTlxPcSetUpEditChannelDlg*>(pGetPage(kPageEditChannel));
  STLXPC_SETUP_JP_CHANNEL_CONFIG* channels = m_pDataMng->pGetChannelConfig(TLXPC_SETUP_KIND_EDITED);
  // `nChIndex` is the channel list's current entry. It indexes `stChannel`, so it must lie in [0,
  // `TLXPC_SETUP_CH_MAX`).
  const int index = channels->nChIndex;
  // Without a current entry there is nothing to edit.
  if (dialog == nullptr || index < 0 || index >= TLXPC_SETUP_CH_MAX) return;
  // The dialog edits a copy, so Cancel leaves the edited parameters untouched. Only IDOK writes
  // the entry back.
  STLXPC_SET_ONE_CH_INFO entry = m_pEditParams->stChannel.stChannel[index];
  if (dialog->nDoModalEdit(this, &entry, channels) == IDOK) m_pEditParams->stChannel.stChannel[index] = entry;
  // The row is refreshed whatever the dialog returned, but only when the current topic's page is
  // the channel list. For any other page the `dynamic_cast` yields null.
  if (auto* list = dynamic_cast<CTlxPcSetUpChangeChannelDlg*>(m_topicPage[m_nCurrentTopic])) list->vRefreshCurrentRow();
}

void CTlxPcSetUpMainDlg::vShowRemote(int topic) {
  // The first device of a video input selects that input for the preview.
  if (topic == kTopicVideo1Device1 || topic == kTopicVideo2Device1) {
    STLXPC_SETUP_JP_CHANNEL_CONFIG* channels = m_pDataMng->pGetChannelConfig(TLXPC_SETUP_KIND_EDITED);
    // Topic 6 selects video input 1 and topic 8 selects video input 2; `vChangeChannel` then
    // applies that selection.
    channels->nSelectChannel = topic == kTopicVideo1Device1 ? BASESETINFO_INPUT_VIDEO1 : BASESETINFO_INPUT_VIDEO2;
    m_pDataMng->vChangeChannel(channels);
  }
  // The power-on cycle starts over each time a remote topic is shown.
  CTlxPcSetUpRcnMediator::bResetRcnCmd();
  const SetUpRemoteLink* link = SetUpRemoteLinkOfTopic(topic);
  // Kinds 2 to 5 map to slots 0 to 3 of `nRemoconIndex`. For example, topic 8 has kind 4, so it
  // uses slot 2 and the remote configuration of kind 4.
  if (auto* page = dynamic_cast<CTlxPcSetUpRcnVideoDlg*>(pGetPage(kPageRemote)); page != nullptr && link != nullptr) {
    page->vShowRemote(&m_pEditParams->nRemoconIndex[link->kind - kSetUpRemoteLinks[0].kind],
                      m_pDataMng->pGetRcnConfig(link->kind));
  }
}

void CTlxPcSetUpMainDlg::vShowColorSystem(int topic) {
  auto* page = dynamic_cast<CTlxPcSetUpColorSystemDlg*>(pGetPage(kPageColorSystem));
  if (page == nullptr) return;
  // The TV line, video 1 and video 2: configurations 2, 3 and 4.
  int* values[] = {&m_pEditParams->nColorSystemTV, &m_pEditParams->nColorSystemVideo1,
                   &m_pEditParams->nColorSystemVideo2};
  // Topics 18, 19 and 20 give input 0, 1 and 2. These pick the value pointer and the configuration
  // kinds 2, 3 and 4.
  const int input = topic - kTopicColorSystemTv;
  page->vShowColorSystem(values[input], m_pDataMng->pGetColorSystemConfig(input + 2));
}

void CTlxPcSetUpMainDlg::vRemoteAction(int topic) {
  // Any status other than 0 stops every remote action with the connect-first message.
  if (m_pDataMng->nGetRavixStatus() != 0) {
    nMessageBox(kConnectFirstMessageId, kConnectFirstMessageStyle);
    return;
  }
  // The link comes from the topic being shown, not from the action topic. If the topic shown is
  // outside 6 to 9, the action does nothing.
  const SetUpRemoteLink* link = SetUpRemoteLinkOfTopic(m_nCurrentTopic);
  if (link == nullptr) return;
  STLXPC_SETUP_RCN_CONFIG* config = m_pDataMng->pGetRcnConfig(link->kind);
  // Power-on does not need learning support, so it is sent before that check.
  if (topic == kTopicPowerOn) {
    CTlxPcSetUpRcnMediator::bSendPowerOn(*config);
    return;
  }
  if (config->nLearningAvail == 0) {
    nMessageBox(kNoLearningMessageId, kNoLearningMessageStyle);
    return;
  }
  // The shown topic is saved so each branch can show it again afterwards and refresh the page with
  // the changed remote.
  const int current = m_nCurrentTopic;
  switch (topic) {
    case kTopicSearchRemote:
      if (CTlxPcSetUpRcnMediator::bShowSearchRcnWindow(*config)) {
        // The chosen remote's all-index is stored in this kind's edited slot before the page is
        // shown again.
        m_pEditParams->nRemoconIndex[link->kind - kSetUpRemoteLinks[0].kind] = config->nAllIndex;
        vShowTopic(current);
      }
      break;
    case kTopicLearnRemote: {
      // The learning guide is shown while `m_nCurrentTopic` stays on the remote's topic.
      vShowPage(kPageLearningGuide, current);
      RECT window;
      GetWindowRect(&window);
      const POINT point = LearnWindowPoint(window, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
      // The current and the edited remotes keep naming the same remotes
      // whatever the window saved.
      STLXPC_SETUP_PARAMETERS* saved = m_pDataMng->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT);
      // Both the saved and the edited records are passed, so that their remote indexes carry
      // across the reload that follows the dialog.
      CTlxPcSetUpRcnMediator::bShowCustomRcnWindow(*config, point, {saved, m_pEditParams});
      // After the reload, the remote control is handed the saved record's four remotes.
      CTlxPcSetUpRcnMediator::bSetSelectRcnInfo(*saved);
      vShowTopic(current);
      break;
    }
    case kTopicResetRemote:
      // The learned file is reset only when the question is answered with IDOK.
      if (nMessageBox(kResetLearnedMessageId, kResetLearnedMessageStyle) == IDOK) {
        CTlxPcSetUpRcnMediator::bSendResetRcn(*config);
        vShowTopic(current);
      }
      break;
    default:
      break;
  }
}

bool CTlxPcSetUpMainDlg::bCheckColorSystems() {
  const STLXPC_SETUP_PARAMETERS* current = m_pDataMng->pGetSetUpParams(TLXPC_SETUP_KIND_CURRENT);
  // The configurations of kinds 2, 3 and 4: the TV line, video 1, video 2.
  STLXPC_SETUP_COLORSYSTEM_CONFIG* configs[3] = {m_pDataMng->pGetColorSystemConfig(2),
                                                 m_pDataMng->pGetColorSystemConfig(3),
                                                 m_pDataMng->pGetColorSystemConfig(4)};
  // One state per input (TV line, video 1, video 2), each holding that input's changed flag, its
  // saved value and its edited value.
  ColorSystemState inputs[3] = {
      {configs[0]->nChanged, current->nColorSystemTV, m_pEditParams->nColorSystemTV},
      {configs[1]->nChanged, current->nColorSystemVideo1, m_pEditParams->nColorSystemVideo1},
      {configs[2]->nChanged, current->nColorSystemVideo2, m_pEditParams->nColorSystemVideo2},
  };
  const int source = CTlxPcSetUpDataManager::GetSourceType(
      m_pDataMng->pGetChannelConfig(TLXPC_SETUP_KIND_EDITED)->nSelectChannel);
  // `CheckColorSystems` gets the selected input's source type and whether the status is 0. It may
  // ask the user through the callback, which returns the message box result.
  const bool proceed = CheckColorSystems(source, m_pDataMng->nGetRavixStatus() == 0, inputs, [this] {
    return nMessageBox(kColorSystemMessageId, kColorSystemMessageStyle);
  });
  // The changed flags left in `inputs` are written back to the three configurations, whether or
  // not the save goes ahead.
  for (int i = 0; i < 3; ++i) configs[i]->nChanged = inputs[i].changedFlag;
  return proceed;
}
