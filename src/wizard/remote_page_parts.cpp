/*
 * Gives the remote set-up pages shared helpers for storing, reading and testing an input's remote.
 * The storing and reading helpers reach the wizard's settings through the wizard singleton's data
 * manager and reach the remote database through the remote singleton. When a singleton they need
 * is absent they do nothing or return a WZD_CHOICE_NONE pair. Storing reads and rewrites the whole
 * index array, so only the given input's entry changes. The power test warns when there is no
 * connection but still goes on to stop the blink, show Next and send the command.
 */
#include "wizard/remote_page_parts.h"

#include "messages/tlx_pc_message.h"
#include "remote/tlx_pc_remocon_if.h"
#include "settings/tlx_pc_setup_data_manager.h"
#include "wizard/tlx_pc_wizard_if.h"
#include "wizard/page_parts.h"
#include "wizard/wizard_common_page.h"
#include "wizard/wizard_frame.h"
#include "wizard/wizard_info.h"
#include "wizard/wizard_remote_rules.h"

namespace {

// The power-test button's images (normal, hover, pressed, disabled, focus)
// and its text to the right of the image.
constexpr int kTestImageNormal = 31039;
constexpr int kTestImageHover = 31041;
constexpr int kTestImagePressed = 31038;
constexpr int kTestImageDisabled = 31040;
constexpr int kTestImageFocus = 36042;
constexpr int kTestTextGap = 4;

// Null when the wizard singleton does not exist, so every caller checks the result before using
// the settings.
CTlxPcSetUpDataManager* DataManager() {
  CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr ? wizard->pGetDataMng() : nullptr;
}

}  // namespace

BOOL TlxPcWzdIsConnected() {
  const CTlxPcWizardIF* wizard = CTlxPcWizardIF::pGetInstance();
  return wizard != nullptr && wizard->bIsConnecting();
}

// The slot that changes and the argument sent to the base station both come from the rules helpers
// keyed by `input`, so this function never indexes the array itself.
void TlxPcWzdStoreRemocon(int input, int allIndex) {
  CTlxPcSetUpDataManager* settings = DataManager();
  if (settings == nullptr) return;
  int indices[BASESETINFO_REMOCON_MAX];
  settings->vGetRemoconIndex(indices);
  TlxPcWzdReplaceRemoconIndex(indices, input, allIndex);
  settings->vSetRemoconIndex(indices);
  settings->bNotifyRemoteSettingsToBase(TlxPcWzdRemoconNotifyArg(input));
}

// The result stays at two WZD_CHOICE_NONE values when either singleton is missing or the lookup of
// the stored index fails; only a successful lookup overwrites both ids.
SWzdCurrentRemote TlxPcWzdCurrentRemote(int input) {
  SWzdCurrentRemote current{WZD_CHOICE_NONE, WZD_CHOICE_NONE};
  CTlxPcSetUpDataManager* settings = DataManager();
  const CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  if (settings == nullptr || remocon == nullptr) return current;
  int indices[BASESETINFO_REMOCON_MAX];
  settings->vGetRemoconIndex(indices);
  int maker = 0;
  int model = 0;
  if (remocon->bGetMakeModelIdFromAllIndex(indices[TlxPcWzdRemoconSlot(input)], &maker, &model)) {
    current = {maker, model};
  }
  return current;
}

// Every power-test button shares the same five images and a text to the right with a 4-pixel gap;
// only the control id, text, tool tip and place differ between pages.
BOOL TlxPcWzdSetUpPowerTestButton(CWnd& page, CTlxPcCmnImgBtn& button, int id, int text, int toolTip, POINT at) {
  const SWzdPageButton look{static_cast<UINT>(id), kTestImageNormal, kTestImageHover, kTestImagePressed,
                            kTestImageDisabled, kTestImageFocus, static_cast<UINT>(text), CTlxPcCmnImgBtn::POS_RIGHT,
                            kTestTextGap, static_cast<UINT>(toolTip), at.x, at.y, TRUE};
  return TlxPcWzdSetUpPageButton(page, button, look);
}

BOOL TlxPcWzdRunPowerTest(CTlxPcWzdPageCmnDlg& page, CTlxPcCmnImgBtn& button, int allIndex) {
  // The message box does not end the test: the steps below run whether or not the player is
  // connected, so Next is shown even when the send then fails.
  if (!TlxPcWzdIsConnected()) page.nMessageBox(IDS_WZD_NOT_CONNECTED, MB_ICONEXCLAMATION, page.GetSafeHwnd());
  button.vBlinkButton(FALSE);
  if (CTlxPcWzdFrameDlg* frame = page.pGetFrame()) frame->vShowButton(IDC_WZD_NEXT, TRUE, TRUE, TRUE);
  CTlxPcRemoconIf* remocon = CTlxPcRemoconIf::pGetInstance();
  // FALSE when the remote singleton is missing; otherwise `allIndex`, -1 included, is passed to
  // bSendPowerON unchanged.
  return remocon != nullptr && remocon->bSendPowerON(allIndex);
}
