/*
 * Provides the guide page's MFC runtime-class information; the page adds no behaviour.
 */
#include "settings/guide_dlg.h"

IMPLEMENT_DYNAMIC(CTlxPcSetUpGuideDlg, CTlxPcSetUpChildBaseDlg)
