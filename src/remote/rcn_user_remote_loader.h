// User-remote plug-ins: a remote of the user-remote kind stands for a program
// or library of its own that draws the remote. The remote's model key names
// the plug-in's GUID; the plug-in is registered under HKEY_LOCAL_MACHINE
// "Software\Marovi Corporation\TLX\UserRemote\<GUID>" with its "ModulePath"
// (absolute, or relative to the folder its installer package names under
// "ProductCode").
//
// A plug-in library exports UROpen(int x, int y) (open at the screen point),
// URClose() and URGetPos(int* x, int* y) (non-zero when it filled the
// point); each is looked up when it is used. Failures are reported only as
// debug lines. User-interface thread only.
#pragma once

#include "common/tlx_pc_cmn_dll_loader.h"
#include "mfc/afxwin.h"

class RcnUserRemoteLoader : public CTlxPcCmnDllLoader {
 public:
  RcnUserRemoteLoader();
  ~RcnUserRemoteLoader() override;
  RcnUserRemoteLoader(const RcnUserRemoteLoader&) = delete;
  RcnUserRemoteLoader& operator=(const RcnUserRemoteLoader&) = delete;

  // Frees the library; the plug-in is no longer open.
  void Unload() override;

  // A path ending in ".so" or ".dll" (any case) is loaded as a library (TRUE
  // at once when one is loaded already); any other is started as a program
  // with the path as its only argument, without waiting for it. TRUE once
  // loaded or started.
  BOOL bLaunch(const WCHAR* path);
  // UROpen(x, y) of the loaded library, marking the plug-in open; 0 without a
  // library or without the export.
  int tlxRcnOpenUserRemote(int x, int y);
  // The plug-in is no longer open and, when the library exports it, URClose
  // runs. The library stays loaded.
  void vCloseUserRemote();
  // URGetPos of an open plug-in; TRUE with `point` filled when it answered
  // non-zero, else `point` is left alone.
  BOOL bGetUserRemotePos(POINT& point) const;
  // Shows the plug-in of `guid` at `point`: reads its path, unloads a library
  // of another plug-in, launches it and opens it there. Each failure leaves
  // one debug line and nothing else.
  void vShowUserRemote(const CString& guid, const POINT& point);

  // The plug-in's path as registered; empty when it is not registered or has
  // no "ModulePath". A relative path is joined to its package's install
  // folder when the installer knows one.
  static CString tlxRcnReadUserRemotePath(const CString& guid);

  bool bIsOpen() const { return m_bOpen; }
  const CString& strGetGuid() const { return m_strGuid; }

 private:
  bool m_bOpen = false;
  CString m_strGuid;
};
