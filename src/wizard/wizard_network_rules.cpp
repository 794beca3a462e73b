/*
 * Pure decisions for the network and end pages: one scan of a base-station list for a base id, two
 * browser addresses, and the preview inputs chosen from the wizard record.
 */
#include "wizard/wizard_network_rules.h"

#include "wizard/page_graph.h"

namespace {

constexpr int kVideo1 = 12;
constexpr int kVideo2 = 13;

}  // namespace

// Every row is scanned. nLastRow and strAddress end at the last matching row, and nReady counts
// every matching ready row. For example, matches at rows 1 and 4 with only row 1 ready give {4,
// row 4's address, 1}.
SWzdBaseRows TlxPcWzdBaseRows(const BaseListModel& list, const CString& baseId) {
  SWzdBaseRows rows;
  for (int n = 0; n < list.nGetCount(); ++n) {
    const BASESETINFO& record = list.pGetRow(n)->record;
    if (record.strBaseId != baseId) continue;
    rows.nLastRow = n;
    rows.strAddress = record.strIpAddr;
    if (TlxPcWzdIsNetReadyForPage61(record.nNetInfo)) ++rows.nReady;
  }
  return rows;
}

CString TlxPcWzdWlanUrl(const CString& address) { return CString(u"http://") + address + u"/wlan.htm"; }

CString TlxPcWzdBaseWebUrl(const CString& foundAddress, const CString& recordAddress) {
  return CString(u"http://") + (foundAddress.IsEmpty() ? recordAddress : foundAddress) + u"/";
}

SWzdPreview TlxPcWzdEndPreview(const STLXPC_WIZARD_INFO& info, int selectedInput) {
  if (info.nRemoconResult != WZD_REMOCON_RESULT_SKIPPED) return {kVideo2, kVideo2};
  if (info.nRemoconWay != WZD_REMOCON_NONE) return {kVideo1, kVideo1};
  const bool video = selectedInput == kVideo1 || selectedInput == kVideo2;
  // Channel 0 replaces the selection only when the area changed and the input is neither video
  // constant. For example, input 5 with the area changed gives {0, 5}, and input 12 gives {12,
  // 12}.
  return {info.nChAreaChanged != 0 && !video ? 0 : selectedInput, selectedInput};
}
