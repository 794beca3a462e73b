// CTlxPcSetUpMainDlg: the settings window. A tree of topics on the left and
// one page at a time on the right, over the data manager's edited copy of
// the settings; OK and Apply save that copy (after the colour-system check),
// Cancel leaves it. The pages and the remote-commander actions ask for
// topics through vShowTopic.
//
// User-interface thread only.
#pragma once

#include <functional>
#include <memory>

#include "mfc/afxwin.h"
#include "settings/setup_child_base_dlg.h"
#include "settings/setup_focus_list.h"
#include "settings/setup_topics.h"

class CTlxPcSetUpDataManager;
struct STLXPC_SETUP_PARAMETERS;

class CTlxPcSetUpMainDlg : public CDialog {
  DECLARE_DYNAMIC(CTlxPcSetUpMainDlg)

 public:
  static constexpr UINT kTemplateId = 20848;
  static constexpr int kTabId = 19052;
  static constexpr int kTreeId = 19053;
  static constexpr int kPageAreaId = 19054;  // marks where the pages go
  static constexpr int kApplyId = 20860;

  CTlxPcSetUpMainDlg();
  ~CTlxPcSetUpMainDlg() override;

  // Takes the data manager and its edited settings, labels and links the
  // remote-commander configurations 2 to 5 and the colour-system
  // configurations 2 to 4, starts the power-on cycle over, and runs the
  // window modally; the dialog's result.
  virtual INT_PTR bRunSetUpMainDlg(CTlxPcSetUpDataManager* dataMng);
  // IDOK, IDCANCEL, Apply and the tree, in that order.
  virtual void vAddFocusControls(CTlxPcSetUpFocusList& list);

  // Does what topic 1 to 22 asks (see the topics) and shows its page; any
  // other topic does nothing.
  void vShowTopic(int topic);

  // While the window runs, `running` is handed the window once it exists.
  void vSetRunningHook(std::function<void(CWnd* window)> running) { m_running = std::move(running); }

  CTlxPcSetUpDataManager* pGetDataMng() const { return m_pDataMng; }
  int nGetCurrentTopic() const { return m_nCurrentTopic; }
  // Page object 1 to 13; null for one that is not made.
  CTlxPcSetUpChildBaseDlg* pGetPage(int object) const;
  // The tree item of a topic; null for a topic without one.
  HTREEITEM hGetTopicItem(int topic) const;
  // Where the pages go, in the window's client coordinates.
  const RECT& rcGetPageRect() const { return m_rcPage; }
  CTlxPcSetUpFocusList& GetFocusList() { return m_focusList; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // The colour-system check, then the save; the window ends only when both
  // went through.
  void OnOK() override;
  void OnCancel() override;
  void OnApply();
  void OnTreeSelChanged(NMHDR* header, LRESULT* result);
  LRESULT OnKeyNav(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // The initialisation's steps.
  void vLayOut();
  void vBuildTree();
  void vMakePages();

  // Hides every page and shows page `object` in the page area as the
  // current topic `topic`.
  void vShowPage(int object, int topic);
  // Topic 4: the edit dialog for the current entry.
  void vEditChannel();
  // Topics 6 to 9.
  void vShowRemote(int topic);
  // Topics 18 to 20.
  void vShowColorSystem(int topic);
  // Topics 10 to 13, for the remote of the current topic.
  void vRemoteAction(int topic);
  // The colour-system check; TRUE when OK or Apply may go on.
  bool bCheckColorSystems();
  // The check and the save.
  bool bApply();
  int nMessageBox(UINT id, UINT style);

  CTlxPcSetUpDataManager* m_pDataMng = nullptr;
  STLXPC_SETUP_PARAMETERS* m_pEditParams = nullptr;
  CTreeCtrl m_tree;
  RECT m_rcPage{};
  std::unique_ptr<CTlxPcSetUpChildBaseDlg> m_pages[tlx::settings::kPageMax + 1];
  CTlxPcSetUpChildBaseDlg* m_topicPage[tlx::settings::kTopicMax + 1] = {};
  HTREEITEM m_topicItem[tlx::settings::kTopicMax + 1] = {};
  int m_nCurrentTopic = 0;
  CTlxPcSetUpFocusList m_focusList;
  std::function<void(CWnd* window)> m_running;
};

// Runs the settings window over the data manager as the settings interface's
// table of dialogs does: `running` has the window while it runs.
INT_PTR TlxPcSetUpRunMainDlg(CTlxPcSetUpDataManager& dataMng, const std::function<void(CWnd* window)>& running);
