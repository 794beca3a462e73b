/*
 * Finds a user-remote plug-in's registered path, loads it as a library or starts it as a program,
 * and calls its exports when needed. vShowUserRemote runs the chain: read the path, unload a
 * library of a different GUID, launch, then UROpen. m_bOpen is set by the open and cleared by
 * close or unload, and it gates position queries.
 */
#include "remote/rcn_user_remote_loader.h"

#include <QString>
#include <memory>

#include "common/tlx_pc_cmn_ms_installer.h"
#include "common/tlx_pc_cmn_reg_key.h"
#include "mfc/cstring.h"
#include "mfc/shell.h"
#include "remote/remocon_log.h"

namespace {

constexpr WCHAR kUserRemoteKey[] = u"Software\\Marovi Corporation\\TLX\\UserRemote\\";
constexpr REGSAM kReadAccess = 0x20019;

using UROpenFn = int (*)(int x, int y);
using URCloseFn = int (*)();
using URGetPosFn = int (*)(int* x, int* y);

// A library by its suffix, without regard to case.
bool IsLibraryPath(const CString& path) {
  CString lower = path;
  lower.MakeLower();
  const int length = lower.GetLength();
  // The last 3 or 4 characters are compared in lower case, so "Remote.DLL" counts as a library.
  return (length >= 3 && lower.Right(3) == CString(u".so")) || (length >= 4 && lower.Right(4) == CString(u".dll"));
}

// Absolute on this system, or in the form the registry may hold from another
// one (a leading backslash, a drive letter).
bool IsAbsolutePath(const CString& path) {
  // A colon as the second character counts, so "C:remote.dll" is treated as absolute; an empty
  // path is not absolute.
  return path.GetLength() > 0 && (path[0] == u'/' || path[0] == u'\\' || (path.GetLength() > 1 && path[1] == u':'));
}

}  // namespace

RcnUserRemoteLoader::RcnUserRemoteLoader() = default;

RcnUserRemoteLoader::~RcnUserRemoteLoader() = default;

void RcnUserRemoteLoader::Unload() {
  CTlxPcCmnDllLoader::Unload();
  m_bOpen = false;
}

BOOL RcnUserRemoteLoader::bLaunch(const WCHAR* path) {
  if (path == nullptr || *path == u'\0') return FALSE;
  if (IsLibraryPath(path)) return Load(path) ? TRUE : FALSE;
  // The path is the program itself, not a command line: blanks stay in it.
  return tlx::mfc::StartDetachedProgram(tlx::mfc::FromWide(path), {}) ? TRUE : FALSE;
}

int RcnUserRemoteLoader::tlxRcnOpenUserRemote(int x, int y) {
  UROpenFn open = nullptr;
  if (!Bind("UROpen", &open)) return 0;
  // The plug-in counts as open before UROpen runs, whatever UROpen returns.
  m_bOpen = true;
  return open(x, y);
}

void RcnUserRemoteLoader::vCloseUserRemote() {
  if (!IsLoaded()) return;
  // This is cleared before URClose is looked up, so the plug-in counts as closed even when that
  // export is missing.
  m_bOpen = false;
  URCloseFn close = nullptr;
  if (Bind("URClose", &close)) close();
}

BOOL RcnUserRemoteLoader::bGetUserRemotePos(POINT& point) const {
  URGetPosFn position = nullptr;
  if (!m_bOpen || !Bind("URGetPos", &position)) return FALSE;
  int x = 0;
  int y = 0;
  if (position(&x, &y) == 0) return FALSE;
  point = POINT{x, y};
  return TRUE;
}

void RcnUserRemoteLoader::vShowUserRemote(const CString& guid, const POINT& point) {
  if (guid.IsEmpty()) {
    tlx::remote::Log("UserRemote: GUID is not defined in .rcd file!!");
    return;
  }
  const CString path = tlxRcnReadUserRemotePath(guid);
  if (path.IsEmpty()) {
    tlx::remote::Log("UserRemote: ModulePath is not defined in the registry!!");
    return;
  }
  // The same GUID keeps its library loaded, so launching it again succeeds at once.
  if (!(m_strGuid == guid)) Unload();
  if (!bLaunch(path)) {
    tlx::remote::Log("UserRemote: Launch error!!");
    return;
  }
  tlxRcnOpenUserRemote(point.x, point.y);
  // The GUID is recorded only after a successful launch; UROpen's result is not looked at.
  m_strGuid = guid;
}

CString RcnUserRemoteLoader::tlxRcnReadUserRemotePath(const CString& guid) {
  CTlxPcCmnRegKey machine(HKEY_LOCAL_MACHINE);
  // The opened key is owned by the unique_ptr and released when the function returns.
  std::unique_ptr<CTlxPcCmnRegKey> key(machine.OpenKey(CString(kUserRemoteKey) + guid, kReadAccess));
  if (key == nullptr) return CString();
  CString path = key->ReadString(u"ModulePath", u"");
  if (path.IsEmpty()) return path;
  const CString product = key->ReadString(u"ProductCode", u"");
  // Without a product code, or with an absolute path, the registered path is returned as it
  // stands.
  if (product.IsEmpty() || IsAbsolutePath(path)) return path;
  CString folder = CTlxPcCmnMsInstaller().GetProductInfo(product, u"InstallLocation");
  if (folder.IsEmpty()) return path;
  const WCHAR last = folder[folder.GetLength() - 1];
  // Example: the folder "D:\Apps\Remote" and the path "ur.dll" give "D:\Apps\Remote/ur.dll". A
  // folder that already ends in a separator gets none added.
  if (last != u'/' && last != u'\\') folder += u'/';
  return folder + path;
}
