#include "rcn_recording_windows.h"

namespace rcn_test {
namespace {

std::string PointText(const POINT& point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

// What the modeless windows share.
template <typename Interface>
class RecordingWindow : public Interface {
 public:
  RecordingWindow(std::string name, Recorder record, WindowScript script)
      : name_(std::move(name)), record_(std::move(record)), script_(script) {}
  ~RecordingWindow() override { record_("deleted " + name_); }

  void vSetPosition(const POINT& point) override {
    position_ = point;
    record_("position " + name_ + " " + PointText(point));
  }
  // Creation fails only under noWindow; otherwise the window starts visible unless the script says
  // invisible.
  BOOL bCreate(UINT templateId) override {
    record_("create " + name_ + " " + std::to_string(templateId));
    if (script_.noWindow) return FALSE;
    visible_ = !script_.invisible;
    return TRUE;
  }
  // Returns the visibility before the call; any command other than SW_HIDE makes it visible.
  BOOL bShowWindow(int command) override {
    record_("show " + name_ + " " + std::to_string(command));
    const bool before = visible_;
    visible_ = command != SW_HIDE;
    return before ? TRUE : FALSE;
  }
  BOOL bIsVisible() override { return visible_ ? TRUE : FALSE; }
  POINT ptGetPosition() override { return position_; }
  void vClose() override {
    // The interface deletes this object: nothing of it is used afterwards.
    const Recorder record = record_;
    record("close " + name_);
    visible_ = false;
    CTlxPcRemoconIf::pGetInstance()->vSetRcnDlgDispFlag(0);
    record("SHOWREMOCON");
  }
  void vDestroyWindow() override {
    record_("destroy " + name_);
    visible_ = false;
  }
  CWnd* pGetWnd() override { return &wnd_; }

 protected:
  std::string name_;
  Recorder record_;
  WindowScript script_;
  POINT position_{0, 0};
  bool visible_ = false;
  CWnd wnd_;
};

class RecordingRemoteWindow : public RecordingWindow<RcnRemoteWindow> {
 public:
  using RecordingWindow::RecordingWindow;
  void vSetShowInfo(const RcnShowInfo& info) override { record_("info remote " + ShowInfoText(info)); }
};

class RecordingTvWindow : public RecordingWindow<RcnTvWindow> {
 public:
  using RecordingWindow::RecordingWindow;
  void vEntryKey(UINT key) override { record_("key tv " + std::to_string(key)); }
};

template <typename Interface>
class RecordingDialog : public Interface {
 public:
  RecordingDialog(std::string name, Recorder record, std::function<void()> whileModal)
      : name_(std::move(name)), record_(std::move(record)), whileModal_(std::move(whileModal)) {}
  ~RecordingDialog() override { record_("deleted " + name_); }

  // whileModal runs between "modal" and "ended", so a test can act while the dialog is up; the
  // answer is always IDOK.
  INT_PTR nDoModal() override {
    record_("modal " + name_);
    if (whileModal_) whileModal_();
    record_("ended " + name_);
    return IDOK;
  }
  void vCancel() override { record_("cancel " + name_); }
  CWnd* pGetWnd() override { return &wnd_; }

 protected:
  std::string name_;
  Recorder record_;
  std::function<void()> whileModal_;
  CWnd wnd_;
};

class RecordingCustomDialog : public RecordingDialog<RcnCustomDialog> {
 public:
  using RecordingDialog::RecordingDialog;
  void vSetFileName(const CString& name) override { record_("file custom " + name.ToUtf8()); }
  void vSetShowInfo(const RcnShowInfo& info) override { record_("info custom " + ShowInfoText(info)); }
  void vSetPosition(const POINT& point) override { record_("position custom " + PointText(point)); }
};

class RecordingFindDialog : public RecordingDialog<RcnFindDialog> {
 public:
  // Always named "find"; nGetResult returns the factory's findResult.
  RecordingFindDialog(Recorder record, std::function<void()> whileModal, int result)
      : RecordingDialog("find", std::move(record), std::move(whileModal)), result_(result) {}
  int nGetResult() override { return result_; }

 private:
  int result_;
};

}  // namespace

// Input, kind, then each selected index, space-separated: input 1, kind 2, selections {3, 4} give
// "1 2 3 4".
std::string ShowInfoText(const RcnShowInfo& info) {
  std::string text = std::to_string(info.nInput) + " " + std::to_string(info.nKind);
  for (int index : info.nSelect) text += " " + std::to_string(index);
  return text;
}

// "make" is recorded before the noObject check, so a request shows in the transcript even when no
// object results.
std::unique_ptr<RcnRemoteWindow> RecordingFactory::pMakeRemoteWindow() {
  record_("make remote");
  if (remote.noObject) return nullptr;
  return std::make_unique<RecordingRemoteWindow>("remote", record_, remote);
}

std::unique_ptr<RcnTvWindow> RecordingFactory::pMakeTvWindow() {
  record_("make tv");
  if (tv.noObject) return nullptr;
  return std::make_unique<RecordingTvWindow>("tv", record_, tv);
}

std::unique_ptr<RcnCustomDialog> RecordingFactory::pMakeCustomDialog() {
  record_("make custom");
  if (custom.noObject) return nullptr;
  return std::make_unique<RecordingCustomDialog>("custom", record_, whileModal);
}

std::unique_ptr<RcnFindDialog> RecordingFactory::pMakeFindDialog() {
  record_("make find");
  if (find.noObject) return nullptr;
  return std::make_unique<RecordingFindDialog>(record_, whileModal, findResult);
}

}  // namespace rcn_test
