// The web pages the settings window opens: the remote-data page, where more
// remote data is downloaded, and the upgrade page for the installed
// version. Each lives below its server's base address by the player's model
// and region code. The build sets both bases (TLX_REMOTE_DATA_URL,
// TLX_UPGRADE_URL), each ending in "/".
#pragma once

#include "mfc/cstring.h"

namespace tlx::settings {

// The bases this build was configured with.
CString RemoteDataBase();
CString UpgradeBase();

// <base>pc/<model>/<region>/download.cgi?server=remote
CString RemoteDataAddress(const CString& base, const CString& model, const CString& region);
// <base>pc/<model>/<region>/download.cgi?server=upgrade&version=<version>
CString UpgradeAddress(const CString& base, const CString& model, const CString& region, const CString& version);

}  // namespace tlx::settings
