// The ports' production adapters, which the default collaborator table
// binds: each forwards every member of its port to the interface's single
// instance, converting where the port's form differs from the interface's,
// and hands the members that belong to the user-interface thread over to it
// when another thread calls them (panel/ui_call.h).
//
// Create makes the interface with its own pCreate and answers the adapter,
// null when the interface or the hand-over cannot be made; delete ends the
// interface with its own bDelete and answers its result.
#pragma once

#include "panel/panel_ports.h"

CTlxPcPanelSetUpPort* TlxPcPanelCreateSetUp();
BOOL TlxPcPanelDeleteSetUp();
CTlxPcPanelWizardPort* TlxPcPanelCreateWizard();
BOOL TlxPcPanelDeleteWizard();
CTlxPcPanelRemoconPort* TlxPcPanelCreateRemocon();
BOOL TlxPcPanelDeleteRemocon();
