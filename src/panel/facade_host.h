// The panel facade as its windows reach it through the collaborator table
// (panel/collaborators.h): the keyboard shortcuts, the last error and the
// interfaces the panel holds, all of the facade in existence.
#pragma once

class CTlxPcPanelHost;

// The facade's host while a facade exists, else null. User-interface thread.
CTlxPcPanelHost* TlxPcPanelFacadeHost();
