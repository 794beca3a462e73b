// CTlxPcPnlConnectDlg: the connect dialog, the small window above the
// panel's connect button: the list of the known and the discovered base
// stations and, below a separator, the button that starts the wizard.
// Clicking a row (or Enter) connects to it, its property mark (or
// Ctrl+Enter) opens its properties, Escape closes the dialog, and a movie
// file dropped on it plays. The main window hears its requests as
// messages.
//
// Made from template 11430 of the common library as a top-level window the
// main window owns, hidden until the wizard interface places and shows it.
//
// User-interface thread.
#pragma once

#include <memory>

#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "mfc/afxwin.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/base_list_box.h"
#include "wizard/connect_dlg_port.h"

class CTlxPcPnlConnectDlg : public CDialog, public CTlxPcWzdConnectDlgPort {
  DECLARE_DYNAMIC(CTlxPcPnlConnectDlg)

 public:
  // Over the main window; its list works on the data manager.
  CTlxPcPnlConnectDlg(CWnd* mainWindow, CTlxPcSetUpDataManager& settings);
  ~CTlxPcPnlConnectDlg() override;

  // Makes the window from template 11430, hidden. FALSE when the template is
  // missing or malformed, or binds none of the controls the dialog needs.
  BOOL bCreate();

  // The connect dialog's place in the wizard interface.
  CWnd* pGetWnd() override { return this; }
  int nGetListCount() override;
  void vStopDiscovery() override;

  // The rectangles of the list, the separator and the wizard button in a
  // client area of `width` x `height`; the list's whole rows.
  struct Layout {
    RECT list;
    RECT separator;
    RECT button;
    int rows;
  };
  static Layout GetLayout(int width, int height);

  CTlxPcWzdBaseListBox* pGetList() { return m_pList.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnDropFiles(HDROP drop) override;
  void OnWizardButton();
  LRESULT OnConnect(WPARAM wParam, LPARAM lParam);
  LRESULT OnProperty(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Places the three controls in the client area.
  void vLayout(int width, int height);
  void vStartRefreshWithRows();
  // Ends the properties dialog that runs over this one, as its Cancel does.
  void vEndProperties();

  CWnd* m_pMainWnd;
  CTlxPcSetUpDataManager& m_settings;
  CTlxPcCmnImgTxtBtn m_separator;
  CTlxPcCmnImgTxtBtn m_wizardButton;
  std::unique_ptr<CTlxPcWzdBaseListBox> m_pList;
  // The properties dialog while it runs over this one.
  CDialog* m_pProperties = nullptr;
  int m_nFontSize = 9;
};
