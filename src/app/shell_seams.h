// The shell's replaceable steps, so tests see what the player does without
// its effects outside the process: reading the version text and starting the
// program again after a close. User-interface thread.
#pragma once

#include <functional>

#include "mfc/cstring.h"

// Fills `version` with the player's version; FALSE when it cannot be read.
using TlxAppVersionReader = std::function<BOOL(CString& version)>;
// Starts `program` detached from this process; false when it did not start.
using TlxAppRelauncher = std::function<bool(const CString& program)>;

// Each puts a step in place (empty: the default again) and returns the one
// it replaces. The default version is the build's four numbers,
// "major.minor.patch.tweak"; the default relaunch is the window layer's
// detached start.
TlxAppVersionReader TlxAppSetVersionReader(TlxAppVersionReader reader);
TlxAppRelauncher TlxAppSetRelauncher(TlxAppRelauncher relauncher);

// The steps in use.
BOOL bTlxAppReadVersion(CString& version);
bool bTlxAppRelaunch(const CString& program);
