/*
 * Lists every settings page in the order the window creates them, pairing each page object number
 * with a function that builds that page. Object 12 (add remote) sits between objects 6 and 7, and
 * object 11 has no entry. The window calls each entry's `make` to get a new, default-constructed
 * page, which it then owns through the returned `unique_ptr`.
 */
#include "settings/setup_pages.h"

#include "settings/add_rcn_dlg.h"
#include "settings/aspect_dlg.h"
#include "settings/auto_channel_dlg.h"
#include "settings/auto_connect_dlg.h"
#include "settings/change_channel_dlg.h"
#include "settings/color_system_dlg.h"
#include "settings/edit_channel_dlg.h"
#include "settings/guide_dlg.h"
#include "settings/learning_guide_dlg.h"
#include "settings/picture_dlg.h"
#include "settings/rcn_video_dlg.h"
#include "settings/version_dlg.h"
#include "settings/setup_topics.h"

namespace tlx::settings {

namespace {

// Builds one page type behind the common base class, so every table entry can share the same
// function-pointer type.
template <typename Page>
std::unique_ptr<CTlxPcSetUpChildBaseDlg> Make() {
  return std::make_unique<Page>();
}

}  // namespace

// The size of 12 must match the count of page objects. Looking a page up by object means scanning
// `object`, not indexing by position.
const SetUpPageCreator kSetUpPageCreators[12] = {
    {kPageGuide, Make<CTlxPcSetUpGuideDlg>},
    {kPageAutoChannel, Make<CTlxPcSetUpAutoChannelDlg>},
    {kPageChannelList, Make<CTlxPcSetUpChangeChannelDlg>},
    {kPageEditChannel, Make<CTlxPcSetUpEditChannelDlg>},
    {kPageRemote, Make<CTlxPcSetUpRcnVideoDlg>},
    {kPageLearningGuide, Make<CTlxPcSetUpLearningGuideDlg>},
    {kPageAddRemote, Make<CTlxPcSetUpAddRcnDlg>},
    {kPageAspect, Make<CTlxPcSetUpAspectDlg>},
    {kPagePicture, Make<CTlxPcSetUpPictureDlg>},
    {kPageColorSystem, Make<CTlxPcSetUpColorSystemDlg>},
    {kPageAutoConnect, Make<CTlxPcSetUpAutoConnectDlg>},
    {kPageVersion, Make<CTlxPcSetUpVersionDlg>},
};

}  // namespace tlx::settings
