/*
 * Builds the two download page addresses by appending the model, the region and a server query to
 * a base address. Both addresses share one page path and differ only in the query's tail.
 */
#include "settings/download_address.h"

namespace tlx::settings {
namespace {

// No separator is added before "pc/", so the base has to end in "/" for the path to join.
CString DownloadPage(const CString& base, const CString& model, const CString& region) {
  return base + CString(u"pc/") + model + CString(u"/") + region + CString(u"/download.cgi?server=");
}

}  // namespace

CString RemoteDataBase() { return CString(TLX_REMOTE_DATA_URL); }

CString UpgradeBase() { return CString(TLX_UPGRADE_URL); }

CString RemoteDataAddress(const CString& base, const CString& model, const CString& region) {
  return DownloadPage(base, model, region) + CString(u"remote");
}

CString UpgradeAddress(const CString& base, const CString& model, const CString& region, const CString& version) {
  return DownloadPage(base, model, region) + CString(u"upgrade&version=") + version;
}

}  // namespace tlx::settings
