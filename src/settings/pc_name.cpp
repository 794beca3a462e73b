/*
 * Builds the registration's default PC name from the Windows user and computer names.
 */
#include "settings/pc_name.h"

#include "win32/paths.h"

namespace tlx::settings {
namespace {

// Each name is read into a buffer of this many characters.
constexpr DWORD kNameBuffer = 200;

using NameReader = BOOL (*)(LPWSTR buffer, LPDWORD size);

CString ReadName(NameReader read) {
  WCHAR name[kNameBuffer] = {};
  DWORD size = kNameBuffer;
  if (!read(name, &size)) return CString();
  // The last character is forced to zero, so the text ends inside the buffer whatever the read
  // wrote.
  name[kNameBuffer - 1] = u'\0';
  return CString(name);
}

}  // namespace

CString PcName(const CString& user, const CString& computer) {
  const CString joined = user + CString(u"@") + computer;
  CString name;
  // Dropped characters do not count toward the limit, so the name still gets up to 20 ASCII
  // characters.
  for (int i = 0; i < joined.GetLength() && name.GetLength() < kPcNameMax; ++i) {
    if (joined[i] < 0x80) name += joined[i];
  }
  return name;
}

CString PcNameOfThisComputer() { return PcName(ReadName(GetUserNameW), ReadName(GetComputerNameW)); }

}  // namespace tlx::settings
