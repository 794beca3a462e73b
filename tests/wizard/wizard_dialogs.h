// What the tests of the wizard's dialogs share: a history written through
// the data manager, the history as the registry holds it, clicks on a
// dialog's controls and modal runs driven from inside.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mfc/afxwin.h"
#include "settings/tlx_pc_setup_if.h"

namespace wizard_test {

// A base station of the history: its identity, model and the user's
// nickname.
struct HistoryBase {
  const char16_t* id;
  const char16_t* address;
  const char16_t* port;
  const char16_t* model;
  const char16_t* nickname;
};

// An empty history and no media file, in the data manager and the registry.
void ClearStoredState(CTlxPcSetUpIF* setUp);
// The history holds these base stations, the first the most recent, in the
// data manager and the registry.
void SetHistory(CTlxPcSetUpIF* setUp, const std::vector<HistoryBase>& bases);
// The history's entries in the registry, "id|address|port" each.
std::vector<std::string> StoredHistory();

// Clicks the dialog's control `id`.
void ClickItem(CWnd& dialog, UINT id);
// The modal dialog on screen now (found by its title); null when none.
CWnd* ModalDialog();
// Calls `start` (which opens a modal dialog, at once or through a posted
// message) and, once the dialog shows, `during` with it; returns once the
// dialog is gone. A dialog that never shows, or stays 20 s, fails the test.
void RunModal(const std::function<void()>& start, const std::function<void(CWnd&)>& during);

}  // namespace wizard_test
