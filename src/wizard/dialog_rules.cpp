/*
 * Decides, without any window, what the base properties dialog offers and stores and how the
 * registration wait counts its ticks; each function reads or edits only the BASESETINFO record or
 * counters it is given.
 */
#include "wizard/dialog_rules.h"

#include "wizard/base_list_model.h"
#include "wizard/wizard_ids.h"

namespace {

bool IsAsciiLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Letters followed by "://" at the start.
bool HasScheme(const CString& text) {
  int i = 0;
  while (i < text.GetLength() && IsAsciiLetter(text[i])) ++i;
  return i > 0 && text.Mid(i, 3) == CString(u"://");
}

bool StartsWithNoCase(const CString& text, const CString& prefix) {
  return text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

}  // namespace

bool TlxPcWzdOffersWebSettings(const BASESETINFO& record) {
  if (!record.strURL.IsEmpty() || TlxPcWzdIsSecondFamily(record.strBaseModelName)) return true;
  // Find looks for the text anywhere in the model name, so a name that merely contains "HX-R1"
  // also counts as a first model.
  return record.strBaseModelName.Find(u"HX-R1") < 0 && record.strBaseModelName.Find(u"HX-Z11") < 0;
}

CString TlxPcWzdWebSettingsUrl(const BASESETINFO& record) {
  const CString text =
      !record.strURL.IsEmpty() ? record.strURL : CString(u"http://") + record.strIpAddr + CString(u"/");
  CString url = text;
  if (!HasScheme(text)) {
    url = u"http://";
    if (text.IsEmpty() || !(IsAsciiLetter(text[0]) || IsAsciiDigit(text[0]))) url += record.strIpAddr;
    url += text;
  }
  if (!StartsWithNoCase(url, u"http://") && !StartsWithNoCase(url, u"https://")) return CString();
  return url;
}

EWzdPresence TlxPcWzdPresenceStep(bool matchNow, bool foundBefore) {
  if (matchNow) return EWzdPresence::kFound;
  // A match wins whatever came before, and kLost comes back on every tick while foundBefore stays
  // true.
  return foundBefore ? EWzdPresence::kLost : EWzdPresence::kUnchanged;
}

CString TlxPcWzdLostAddress(const BASESETINFO& record) {
  return record.strDDNSDomainName.IsEmpty() ? record.strIpAddr : record.strDDNSDomainName;
}

void TlxPcWzdStoreEditedPlace(BASESETINFO& record, bool found, const CString& address, const CString& port) {
  if (found || record.strDDNSDomainName.IsEmpty()) {
    record.strIpAddr = address;
  } else {
    record.strDDNSDomainName = address;
  }
  record.strPortNum = port;
}

bool TlxPcWzdWaitTickEnds(int registered, int& waitedMs) {
  // Any nonzero count ends the wait at once, and so does a waited time that has reached the limit.
  if (registered == 0 && waitedMs < WZD_WAIT_LIMIT_MS) {
    waitedMs += static_cast<int>(WZD_WAIT_TIMER_MS);
    return false;
  }
  return true;
}
