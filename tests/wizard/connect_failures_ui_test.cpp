// The connect dialog when something it needs fails, offscreen, with the
// real settings interface over the test process's registry, the link
// library's stand-in, scripted message boxes and a recording main window:
// its own template malformed or without the controls it binds, the base
// properties dialog's template likewise, and a dropped file the registry
// cannot store.
#include <QByteArray>
#include <map>

#include "common/tlx_pc_cmn_app_messages.h"
#include "messages/tlx_pc_message.h"
#include "mfc/drop_files.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"
#include "support/no_file_writes.h"
#include "wizard/connect_dialog.h"
#include "wizard/property_dialog.h"
#include "wizard/wizard_ids.h"
#include "wizard_dialogs.h"
#include "wizard_fixture.h"

namespace wizard_test {
namespace {

// Templates the chain finds before the authored ones.
using Templates = std::map<UINT, QByteArray>;

const QByteArray kMalformed = "{\"size\": ";
// Well-formed, but only the list: the separator and the wizard button, or
// the properties' web and forget buttons, are missing.
const QByteArray kOnlyTheList =
    R"({"size": [289, 132], "style": {"child": false, "caption": false, "visible": false}, "controls": [)"
    R"({"id": 11378, "class": "ListBox", "text": "", "rect": [0, 0, 289, 96], "style": 66577}]})";

// While it exists, the resource handle is a module of `templates` only,
// and a second copy of the region's bundle stands at the end of the chain
// for the strings and templates the test does not replace.
class ReplacedTemplates {
 public:
  explicit ReplacedTemplates(const Templates& templates) : previous_(AfxGetResourceHandle()) {
    region_ = TlxPcLoadResourceLibrary("TlxPcResourceJP.dll");
    TlxPcRegisterLibraryResources(region_);
    tlx::resources::ModuleBuilder builder;
    for (const auto& [id, json] : templates) builder.Resource("dialogs", id, json);
    module_ = builder.Build();
    AfxSetResourceHandle(module_);
  }
  ~ReplacedTemplates() {
    AfxSetResourceHandle(previous_);
    TlxPcFreeResourceLibrary(module_);
    TlxPcFreeResourceLibrary(region_);
  }
  ReplacedTemplates(const ReplacedTemplates&) = delete;
  ReplacedTemplates& operator=(const ReplacedTemplates&) = delete;

 private:
  HINSTANCE previous_;
  HINSTANCE region_ = nullptr;
  HINSTANCE module_ = nullptr;
};

class ConnectFailures : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    ClearStoredState(setUp_);
  }

  // Whether the list's discovery is running: its collector is attached.
  bool Discovering() const {
    for (unsigned mask : link_.AttachedMasks()) {
      if (mask == EVENT_ID_DISCOVERY) return true;
    }
    return false;
  }
  CTlxPcPnlConnectDlg* Shown() { return dynamic_cast<CTlxPcPnlConnectDlg*>(wizard_->pGetConnectDlgHWnd()); }

  const RECT anchor_{100, 700, 200, 740};
};

// A connect dialog that cannot be made from its template is not kept and
// leaves no window; the start-up decision still runs, and once the template
// is sound again a later call shows the dialog.
TEST_F(ConnectFailures, AConnectTemplateThatFailsMakesNoDialog) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  for (const QByteArray& json : {kMalformed, kOnlyTheList}) {
    SCOPED_TRACE(json.toStdString());
    {
      const ReplacedTemplates replaced({{IDD_TLXPC_CONNECT_DLG, json}});
      EXPECT_FALSE(wizard_->bShowConnectDialog(5, &anchor_));
      EXPECT_EQ(wizard_->pGetConnectDlgHWnd(), nullptr);
      EXPECT_FALSE(Discovering());
      mfc_test::PumpFor(20);
      EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
      EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"A|192.0.2.1|5021"}));
    }
    ASSERT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
    ASSERT_NE(Shown(), nullptr);
    EXPECT_TRUE(Shown()->IsWindowVisible());
    EXPECT_EQ(Shown()->nGetListCount(), 1);
    EXPECT_TRUE(wizard_->bShowConnectDialog(0, nullptr));
  }
}

// A properties dialog that cannot be made counts as cancelled: the row,
// the history and the registry stay, no message shows, nothing is posted,
// and the discovery runs again.
TEST_F(ConnectFailures, APropertiesTemplateThatFailsCountsAsCancel) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  ASSERT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  CTlxPcPnlConnectDlg* dialog = Shown();
  ASSERT_NE(dialog, nullptr);
  CTlxPcWzdBaseListBox* list = dialog->pGetList();
  for (const QByteArray& json : {kMalformed, kOnlyTheList}) {
    SCOPED_TRACE(json.toStdString());
    const ReplacedTemplates replaced({{IDD_TLXPC_PROPERTY_DLG, json}});
    BASESETINFO record;
    record = CONNECTIONINFO{u"192.0.2.1", u"5021", u"A"};
    int result = -7;
    CTlxPcSetUpPropertyDlg alone(main_.get());
    alone.vSetBaseInfo(&record, &result);
    EXPECT_EQ(alone.DoModal(), -1);
    EXPECT_EQ(result, WZD_PROPERTY_NONE);

    main_->Clear();
    list->SetCurSel(0);
    dialog->SendMessage(WM_TLXCONNDLG_PROPERTY, 0, 0);
    mfc_test::PumpFor(20);
    EXPECT_EQ(dialog->nGetListCount(), 1);
    EXPECT_EQ(BaseListModel::strRowText(list->Model().pGetRow(0)->record).ToUtf8(), "Living room");
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"A|192.0.2.1|5021"}));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(Discovering());
    EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_CONNECT).empty());
    EXPECT_TRUE(boxes_->shown().empty());
  }
}

// A dropped file the registry cannot store: the message that the settings
// could not be stored, owned by the main window; the file stored before
// stays, nothing is played and the discovery goes on.
TEST_F(ConnectFailures, ADroppedFileThatCannotBeStoredIsNotPlayed) {
  SetHistory(setUp_, {{u"A", u"192.0.2.1", u"5021", u"HX-R10", u"Living room"}});
  ASSERT_TRUE(wizard_->bShowConnectDialog(5, &anchor_));
  CTlxPcPnlConnectDlg* dialog = Shown();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(setUp_->bSetMediaFileName(u"/media/before.mp4"));
  main_->Clear();
  boxes_->Answer(IDOK);
  {
    const tlx::test::NoFileWrites full;
    dialog->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(tlx::mfc::MakeDrop({"/media/clip.mp4"})), 0);
  }
  ASSERT_EQ(boxes_->shown().size(), 1u);
  EXPECT_EQ(boxes_->shown().back().id, IDS_WZD_SETTINGS_NOT_STORED);
  EXPECT_EQ(boxes_->shown().back().style, MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes_->shown().back().owner, main_->GetSafeHwnd());
  mfc_test::PumpFor(20);
  EXPECT_TRUE(main_->MessagesOf(WM_TLXAPP_PLAYFILE).empty());
  CString name;
  ASSERT_TRUE(setUp_->bGetMediaFileName(name));
  EXPECT_EQ(name.ToUtf8(), "/media/before.mp4");
  EXPECT_TRUE(Discovering());
}

}  // namespace
}  // namespace wizard_test
