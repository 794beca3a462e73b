// The channel panel: the column of buttons at the right edge of the picture,
// one per TV channel entry (at most 12) with its number in digit pictures and
// its name, then the two video inputs; when the picture is too low for every
// row, as many channels as fit and a list button whose menu offers the rest.
// A click selects the channel through the main window. A dialog on template
// 20841 (see CTlxPcPanelOverlayDlg for where it lives and its threads).
//
// CTlxPcPanelInputDlg holds the entries, the inputs, the list button and
// everything the panel does; CTlxPcPanelChannelDlg adds the twelve channel
// buttons.
#pragma once

#include <string>

#include "common/tlx_pc_cmn_img_txt_btn.h"
#include "panel/channel_panel_rules.h"
#include "panel/overlay_dlg.h"
#include "panel/panel_windows.h"

class CTlxPcPanelInputDlg : public CTlxPcPanelOverlayDlg, public CTlxPcPanelChannelIf {
 public:
  CTlxPcPanelInputDlg();
  ~CTlxPcPanelInputDlg() override;

  BOOL bCreateWindow(CWnd* movie) override;
  void vDestroyWindow() override;
  CWnd* pGetWnd() override { return this; }
  // Shows the panel while the area it is laid over has room for it.
  void vShow(BOOL show) override;

  // The entries and the input names go; nothing is selected.
  void vClear() override;
  // TRUE, or the line of the refusal: 131 an index other than the next, 136
  // the panel full, 145 a picture of the button missing.
  int nAddChannel(int index, int number, int secondNumber, const WCHAR* name, BOOL selected) override;
  // FALSE for an index other than 12 and 13 (line 169) or a missing picture
  // (163).
  BOOL bSetInput(int index, const WCHAR* name, BOOL selected) override;
  // Every button takes the look of the entries and the selection, then the
  // panel is laid out and shown as asked; FALSE for a missing picture (179).
  BOOL bFinish() override;
  void vLayOut(const RECT& area, BOOL show) override;
  // -1 none, 0 to 13; the index selected already changes nothing, an index
  // outside -1 to 13 changes nothing and answers FALSE. Off the selection
  // the remote window closes (for an input, a channel, or none).
  BOOL bSelect(int index) override;

 protected:
  // The button of channel `index` (0 to 11).
  virtual CTlxPcCmnImgTxtBtn& ChannelButton(int index) = 0;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL bIsComplete() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint point) override;

  void OnInput1();
  void OnInput2();
  void OnListButton();
  // Channel button `index` or an input: selects it and asks the main window
  // for it, `line` naming a refused post.
  void vSelectByButton(int index, int line);

  DECLARE_MESSAGE_MAP()

 private:
  struct SEntry {
    int index = -1;
    int number = -1;
    int secondNumber = -1;
    std::u16string name;
    BOOL selected = FALSE;
  };
  // What the controller sets and reads back, under m_stateLock.
  struct SState {
    SEntry entries[kChannelPanelEntries];
    std::u16string inputs[2];
    int count = 0;
    int rows = -1;
    int selected = -1;
    RECT area{};
    BOOL visible = FALSE;
  };
  SState State() const;

  // The look a button takes from the state: base images, digits or inside
  // picture, and its text. FALSE when a picture does not load.
  // User-interface thread.
  BOOL bApplyButton(int button, const SState& state);
  BOOL bApplyAllButtons();
  // The rows and place from the state; shown when it fits and is to show.
  void vApplyLayout();
  void vArrangeRows(const SState& state);
  // The look of the selection moving from `previous` to the state's, with
  // the remote window closed.
  void vApplySelect(int previous);
  // The list button's menu of the entries the panel has no row for.
  void vShowListMenu();
  CTlxPcCmnImgTxtBtn* pButton(int button);

  CTlxPcCmnImgTxtBtn m_btnInput[2];
  CTlxPcCmnImgTxtBtn m_btnList;
  // The list menu while it is built and shown.
  CMenu m_listMenu;

  SState m_state;
};

class CTlxPcPanelChannelDlg final : public CTlxPcPanelInputDlg {
 public:
  CTlxPcPanelChannelDlg();
  ~CTlxPcPanelChannelDlg() override;

 protected:
  CTlxPcCmnImgTxtBtn& ChannelButton(int index) override { return m_btnChannel[index]; }
  void DoDataExchange(CDataExchange* dx) override;
  void OnChannelButton(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  CTlxPcCmnImgTxtBtn m_btnChannel[kChannelPanelEntries];
};
