// Named mutexes, for the one thing the player asks of them across processes:
// whether another holder of the name exists (a running instance).
//
// A name is a lock on a file of that name in the user's runtime folder
// (paths.h). The first handle of a name takes the lock and keeps it until it
// is closed or its process ends; creating the name again, in this process or
// another, while the lock is held gives a handle with ERROR_ALREADY_EXISTS,
// which holds nothing itself. Handles close with CloseHandle. Nothing waits
// on these mutexes: a wait on one fails with ERROR_INVALID_HANDLE.
#pragma once

#include "win32/types.h"

// `security` is ignored. GetLastError is ERROR_SUCCESS for the holder of the
// name and ERROR_ALREADY_EXISTS while another handle holds it. Null with
// ERROR_INVALID_PARAMETER for an initial owner or a missing name,
// ERROR_INVALID_NAME for a name with '/' or '\', ERROR_FILENAME_EXCED_RANGE
// for one too long for a file name, or the runtime folder's error.
HANDLE CreateMutexW(void* security, BOOL initialOwner, LPCWSTR name);
