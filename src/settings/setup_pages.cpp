#include "settings/setup_pages.h"

#include "settings/auto_channel_dlg.h"
#include "settings/change_channel_dlg.h"
#include "settings/edit_channel_dlg.h"
#include "settings/setup_topics.h"

namespace tlx::settings {

namespace {

template <typename Page>
std::unique_ptr<CTlxPcSetUpChildBaseDlg> Make() {
  return std::make_unique<Page>();
}

// A page on its template alone.
template <UINT kTemplateId>
std::unique_ptr<CTlxPcSetUpChildBaseDlg> Plain() {
  return std::make_unique<CTlxPcSetUpChildBaseDlg>(kTemplateId);
}

}  // namespace

const SetUpPageCreator kSetUpPageCreators[12] = {
    {kPageGuide, Plain<19006>},
    {kPageAutoChannel, Make<CTlxPcSetUpAutoChannelDlg>},
    {kPageChannelList, Make<CTlxPcSetUpChangeChannelDlg>},
    {kPageEditChannel, Make<CTlxPcSetUpEditChannelDlg>},
    {kPageRemote, Plain<19007>},
    {kPageLearningGuide, Plain<19114>},
    {kPageAddRemote, Plain<22314>},
    {kPageAspect, Plain<21383>},
    {kPagePicture, Plain<19112>},
    {kPageColorSystem, Plain<19102>},
    {kPageAutoConnect, Plain<19113>},
    {kPageVersion, Plain<22463>},
};

}  // namespace tlx::settings
