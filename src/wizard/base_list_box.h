// CTlxPcWzdBaseListBox: the base-station list of the connect dialog, the
// base properties dialog and the wizard's pages. It shows the rows of its
// model (BaseListModel) as the common image list box draws them, runs the
// discovery refresh while it is shown, merges the answers into its rows and
// tells its parent: WM_TLXBASELIST_UPDATED after every merge,
// WM_TLXBASELIST_ROWCHANGED when the selected row changed, and a click on a
// row posts WM_TLXCONNDLG_CONNECT or WM_TLXCONNDLG_PROPERTY.
//
// Discovery answers arrive on the link library's event thread; each is
// posted to the list as a heap copy, which the list frees after the merge,
// the sender when the post fails, and the window layer's disposer when the
// list is gone before it is delivered. Deleting the list stops the refresh
// and waits until no answer can reach it any more.
//
// User-interface thread, but for the answers' posts.
#pragma once

#include <atomic>
#include <memory>

#include "common/tlx_pc_cmn_img_list_box.h"
#include "settings/tlx_pc_setup_base_discovery.h"
#include "wizard/base_list_model.h"

class CTlxPcWzdBaseListBox : public CTlxPcCmnImgListBox {
 public:
  // Works on the data manager's history and current settings.
  explicit CTlxPcWzdBaseListBox(CTlxPcSetUpDataManager& settings);
  ~CTlxPcWzdBaseListBox() override;

  // Puts the list under `parent`, which hears its notices, and fills it
  // (WZD_BASELIST_LOAD_HISTORY, WZD_BASELIST_ADD_FOUND). The only row is
  // selected. The row count.
  int nInit(CWnd* parent, int flags);

  // Starts the discovery refresh (again), or stops it.
  void vStartRefresh();
  void vStopRefresh();
  // Whether a discovery answer arrived since the list was filled.
  BOOL bHasAnswer() const { return m_bAnswered.load() ? TRUE : FALSE; }

  // Prepares the connection to the selected row (the discovery stops first);
  // FALSE when no row is selected, else `wasInHistory` tells whether the
  // history had it.
  BOOL bConnectSelected(BOOL& wasInHistory);
  BOOL bGetSelected(BASESETINFO& record, CONNECTIONINFO& connection);
  // The selected row takes the record with the identity of `connection`,
  // and is redrawn.
  BOOL bUpdateSelected(const BASESETINFO& record, const CONNECTIONINFO& connection);
  // Forgets the selected row (see BaseListModel::Forget); the selection is
  // cleared.
  BOOL bForgetSelected();
  // Appends a row and selects it.
  BOOL bAddRecord(const BASESETINFO& record);

  const BaseListModel& Model() const { return m_model; }

 protected:
  void OnLButtonUp(UINT flags, CPoint point) override;
  LRESULT OnFound(WPARAM wParam, LPARAM lParam);
  LRESULT OnTick(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  class Discovery;

  // Row `n` as the model has it now, into the list; a new list row when `n`
  // is the list's count.
  void vShowRow(int n);
  // Stops and deletes the discovery object, after the pause the link
  // library needs between stop and the next start.
  void vDropDiscovery();
  void vNotifyParent(UINT message);

  BaseListModel m_model;
  std::unique_ptr<Discovery> m_pDiscovery;
  CWnd* m_pParent = nullptr;
  std::atomic<bool> m_bAnswered{false};
};
