// The settings' way into the registry: every read and write of the settings
// opens the application key afresh with pOpenSetUpRegKey and deletes the key
// object when done, so no key stays open between operations.
#pragma once

#include "common/tlx_pc_cmn_reg_key.h"

// Opens the application key (TlxPcCmnGetRegistryPath) under
// HKEY_CURRENT_USER with full access, creating it and its parents when
// missing. A new key object the caller deletes, or null when the key can be
// neither created nor opened.
CTlxPcCmnRegKey* pOpenSetUpRegKey();
