/*
 * Implements the Win32 registry calls on top of the Hive class. Each call resolves its HKEY to an
 * OpenKey (hive, key id and granted rights), checks the rights it needs, turns names into UTF-8
 * and key paths into components, then lets the hive do the work and copies the results out under
 * Win32 sizing rules. The two predefined roots resolve without a table, and every other handle is
 * an entry in a process-wide table that opening adds and RegCloseKey removes. Narrow calls convert
 * REG_SZ data between UTF-8 and the stored UTF-16, while wide calls pass the bytes through
 * unchanged.
 */
#include "win32/registry.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/paths.h"
#include "hive.h"
#include "win32/text.h"

namespace tlx::win32::registry {
namespace {

// A resolved handle: the hive it lives in, the key's id there and the rights granted when it was
// opened. The roots resolve to kRootKey with KEY_ALL_ACCESS.
struct OpenKey {
  Hive* hive = nullptr;
  KeyId id = kRootKey;
  REGSAM access = 0;
};

// The process's open keys, by handle value.
struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, OpenKey> keys;
  // Handle values start here and rise by 4 with each open, so none is null and none is handed out
  // twice while next keeps growing.
  uintptr_t next = 0x1000;
};

HandleTable& Handles() {
  // Never freed, so calls made while static objects are being destroyed still find the table.
  static auto* table = new HandleTable();
  return *table;
}

DWORD Resolve(HKEY key, OpenKey* out) {
  // The predefined roots are never in the table and always carry full access.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
    *out = {key == HKEY_CURRENT_USER ? &CurrentUserHive() : &LocalMachineHive(), kRootKey, KEY_ALL_ACCESS};
    return ERROR_SUCCESS;
  }
  HandleTable& table = Handles();
  // The lock covers only the lookup; the OpenKey is copied out, so the hive call that follows runs
  // without holding the table.
  std::lock_guard lock(table.lock);
  const auto found = table.keys.find(reinterpret_cast<uintptr_t>(key));
  if (found == table.keys.end()) return ERROR_INVALID_HANDLE;
  *out = found->second;
  return ERROR_SUCCESS;
}

HKEY AddHandle(const OpenKey& key) {
  HandleTable& table = Handles();
  std::lock_guard lock(table.lock);
  const uintptr_t handle = table.next;
  table.next += 4;
  table.keys.emplace(handle, key);
  return reinterpret_cast<HKEY>(handle);
}

// Every requested bit must be granted. For example, KEY_READ (0x20019) contains 0x0008, so
// enumeration passes, but it lacks 0x0002, so setting a value is denied.
DWORD Require(const OpenKey& key, REGSAM rights) {
  return (key.access & rights) == rights ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Splits a key path at '\'. A leading separator or an empty component is a
// bad path; one trailing separator is allowed.
DWORD SplitPath(const std::string& path, std::vector<std::string>* names) {
  // Traced: "a\b\" yields "a", then "b", and the loop ends at the end of the string, so one
  // trailing separator passes. "\a" fails at once because end equals start. An empty path yields
  // no components, which names the key itself.
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end == start) return ERROR_BAD_PATHNAME;
    std::string name = path.substr(start, end - start);
    // Length is counted in UTF-16 units, the unit of kRegMaxKeyNameChars.
    if (Utf8ToUtf16(name).size() > kRegMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
    names->push_back(std::move(name));
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

// Narrow and wide names meet here as UTF-8.
std::string Name(LPCSTR name) { return name != nullptr ? std::string(name) : std::string(); }
// Wide names become UTF-8 so both variants share one code path and one case folding.
std::string Name(LPCWSTR name) { return NarrowText(name); }

// REG_SZ data is stored as UTF-16; narrow callers see UTF-8.
std::string NarrowToStored(DWORD type, std::string_view data) {
  // Data of any type other than REG_SZ is stored exactly as given, for both variants.
  if (type != REG_SZ) return std::string(data);
  const std::u16string wide = Utf8ToUtf16(data);
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
}

std::string StoredToNarrow(DWORD type, const std::string& data) {
  if (type != REG_SZ) return data;
  // An odd trailing byte is dropped: 5 stored bytes give 2 UTF-16 units.
  std::u16string wide(data.size() / sizeof(char16_t), u'\0');
  std::memcpy(wide.data(), data.data(), wide.size() * sizeof(char16_t));
  return Utf16ToUtf8(wide);
}

// Copies value data to a caller's buffer with the sizing rules of the query
// and enumeration calls.
DWORD DataOut(const std::string& data, LPBYTE buffer, LPDWORD size) {
  // Order matters here. A buffer without a size is invalid. No size means nothing to report. A
  // null buffer only learns the size. A 10-byte value into an 8-byte buffer sets *size to 10,
  // copies nothing and returns ERROR_MORE_DATA.
  if (buffer != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
  if (size == nullptr) return ERROR_SUCCESS;
  const DWORD available = *size;
  *size = static_cast<DWORD>(data.size());
  if (buffer == nullptr) return ERROR_SUCCESS;
  if (data.size() > available) return ERROR_MORE_DATA;
  std::memcpy(buffer, data.data(), data.size());
  return ERROR_SUCCESS;
}

// Copies a name to a buffer of *chars characters (with room for the
// terminator); *chars becomes its length.
template <typename Char>
DWORD NameOut(const std::string& name, Char* buffer, LPDWORD chars) {
  // When the count CopyOut returns reaches *chars, the terminator has no room, so the call returns
  // ERROR_MORE_DATA and leaves *chars as the caller gave it.
  if (buffer == nullptr || chars == nullptr) return ERROR_INVALID_PARAMETER;
  DWORD copied;
  if constexpr (sizeof(Char) == 1) {
    copied = CopyOut(name, buffer, *chars);
  } else {
    // Wide callers are measured in UTF-16 units, not UTF-8 bytes.
    copied = CopyOut(Utf8ToUtf16(name), buffer, *chars);
  }
  if (copied >= *chars) return ERROR_MORE_DATA;
  *chars = copied;
  return ERROR_SUCCESS;
}

template <typename Char>
LSTATUS OpenOrCreate(HKEY key, const Char* subKey, REGSAM access, PHKEY result, LPDWORD disposition, bool create) {
  // The result is cleared first, so every failure below leaves it null.
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  OpenKey parent;
  if (DWORD error = Resolve(key, &parent); error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  std::vector<std::string> names;
  if (DWORD error = SplitPath(Name(subKey), &names); error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  OpenKey opened{parent.hive, kRootKey, access};
  bool created = false;
  // Creation rights are passed as a flag rather than checked up front. Opening an existing path
  // never needs KEY_CREATE_SUB_KEY; only a missing component under create is refused with
  // ERROR_ACCESS_DENIED. The new handle gets the access the caller asked for.
  const DWORD error = parent.hive->OpenPath(parent.id, names, create,
                                            Require(parent, KEY_CREATE_SUB_KEY) == ERROR_SUCCESS, &opened.id, &created);
  if (error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  *result = AddHandle(opened);
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

template <typename Char>
LSTATUS QueryValue(HKEY key, const Char* name, LPDWORD type, LPBYTE data, LPDWORD size) {
  OpenKey open;
  DWORD error = Resolve(key, &open);
  if (error == ERROR_SUCCESS) error = Require(open, KEY_QUERY_VALUE);
  if (error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  Value value;
  error = open.hive->QueryValue(open.id, Name(name), &value);
  if (error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  if (type != nullptr) *type = value.type;
  // *type is the stored type. For narrow callers REG_SZ is converted first, so *size counts UTF-8
  // bytes.
  if constexpr (sizeof(Char) == 1) value.data = StoredToNarrow(value.type, value.data);
  return static_cast<LSTATUS>(DataOut(value.data, data, size));
}

template <typename Char>
LSTATUS SetValue(HKEY key, const Char* name, DWORD type, const BYTE* data, DWORD size) {
  // A null data pointer is allowed only with size zero, which stores an empty value.
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  const std::string valueName = Name(name);
  // The name's length is checked before the handle is resolved, so an overlong name is rejected
  // even on a bad handle.
  if (Utf8ToUtf16(valueName).size() > kRegMaxValueNameChars) return ERROR_INVALID_PARAMETER;
  OpenKey open;
  DWORD error = Resolve(key, &open);
  if (error == ERROR_SUCCESS) error = Require(open, KEY_SET_VALUE);
  if (error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
  // A narrow REG_SZ is stored as UTF-16: the 2 bytes "hi" become 4 bytes.
  if constexpr (sizeof(Char) == 1) bytes = NarrowToStored(type, bytes);
  return static_cast<LSTATUS>(open.hive->SetValue(open.id, valueName, type, bytes));
}

template <typename Char>
LSTATUS DeleteValue(HKEY key, const Char* name) {
  OpenKey open;
  DWORD error = Resolve(key, &open);
  if (error == ERROR_SUCCESS) error = Require(open, KEY_SET_VALUE);
  if (error == ERROR_SUCCESS) error = open.hive->DeleteValue(open.id, Name(name));
  return static_cast<LSTATUS>(error);
}

template <typename Char>
LSTATUS DeleteKey(HKEY key, const Char* subKey) {
  // An empty subkey is refused here, so a call can never name the key itself; Hive::DeleteKey also
  // refuses the root and the starting key.
  if (subKey == nullptr || Name(subKey).empty()) return ERROR_INVALID_PARAMETER;
  OpenKey open;
  std::vector<std::string> names;
  DWORD error = Resolve(key, &open);
  // Deleting a subkey needs KEY_CREATE_SUB_KEY on the parent handle.
  if (error == ERROR_SUCCESS) error = Require(open, KEY_CREATE_SUB_KEY);
  if (error == ERROR_SUCCESS) error = SplitPath(Name(subKey), &names);
  if (error == ERROR_SUCCESS) error = open.hive->DeleteKey(open.id, names);
  return static_cast<LSTATUS>(error);
}

template <typename Char>
LSTATUS EnumKey(HKEY key, DWORD index, Char* name, LPDWORD chars, Char* className, LPDWORD classChars,
                FILETIME* lastWriteTime) {
  OpenKey open;
  DWORD error = Resolve(key, &open);
  if (error == ERROR_SUCCESS) error = Require(open, KEY_ENUMERATE_SUB_KEYS);
  std::string found;
  if (error == ERROR_SUCCESS) error = open.hive->EnumKey(open.id, index, &found);
  // A name that does not open the key again as one component (empty, with
  // the separator, too long) comes from a damaged or foreign file.
  std::vector<std::string> components;
  // The stored name must split into exactly one component equal to itself. For example, "a\b"
  // splits into two components, and "a\" splits into the single component "a", which differs from
  // the stored name.
  if (error == ERROR_SUCCESS &&
      (SplitPath(found, &components) != ERROR_SUCCESS || components.size() != 1 || components[0] != found)) {
    error = ERROR_BADDB;
  }
  if (error == ERROR_SUCCESS) error = NameOut(found, name, chars);
  if (error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  // Class names are always empty and write times zero, whatever the buffers hold.
  if (className != nullptr && classChars != nullptr && *classChars > 0) className[0] = 0;
  if (classChars != nullptr) *classChars = 0;
  if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

template <typename Char>
LSTATUS EnumValue(HKEY key, DWORD index, Char* name, LPDWORD chars, LPDWORD type, LPBYTE data, LPDWORD size) {
  OpenKey open;
  DWORD error = Resolve(key, &open);
  if (error == ERROR_SUCCESS) error = Require(open, KEY_QUERY_VALUE);
  std::string found;
  Value value;
  if (error == ERROR_SUCCESS) error = open.hive->EnumValue(open.id, index, &found, &value);
  if (error == ERROR_SUCCESS) error = NameOut(found, name, chars);
  if (error != ERROR_SUCCESS) return static_cast<LSTATUS>(error);
  if (type != nullptr) *type = value.type;
  // The same conversion as QueryValue, so enumerated and queried sizes agree for one variant.
  if constexpr (sizeof(Char) == 1) value.data = StoredToNarrow(value.type, value.data);
  return static_cast<LSTATUS>(DataOut(value.data, data, size));
}

}  // namespace
}  // namespace tlx::win32::registry

using namespace tlx::win32::registry;

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*, PHKEY result,
                        LPDWORD disposition) {
  // The reserved, class, options and security arguments are ignored by both create variants.
  return OpenOrCreate(key, subKey, access, result, disposition, true);
}
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, void*, PHKEY result,
                        LPDWORD disposition) {
  return OpenOrCreate(key, subKey, access, result, disposition, true);
}
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenOrCreate(key, subKey, access, result, nullptr, false);
}
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  return OpenOrCreate(key, subKey, access, result, nullptr, false);
}

LSTATUS RegCloseKey(HKEY key) {
  // Closing a root always succeeds. Closing the same handle twice returns ERROR_INVALID_HANDLE the
  // second time.
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  HandleTable& table = Handles();
  std::lock_guard lock(table.lock);
  return table.keys.erase(reinterpret_cast<uintptr_t>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValue(key, name, type, data, size);
}
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  return QueryValue(key, name, type, data, size);
}
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValue(key, name, type, data, size);
}
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  return SetValue(key, name, type, data, size);
}
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name) { return DeleteValue(key, name); }
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name) { return DeleteValue(key, name); }
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) { return DeleteKey(key, subKey); }
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey); }

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD chars, LPDWORD, LPSTR className, LPDWORD classChars,
                      FILETIME* lastWriteTime) {
  return EnumKey(key, index, name, chars, className, classChars, lastWriteTime);
}
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD chars, LPDWORD, LPWSTR className, LPDWORD classChars,
                      FILETIME* lastWriteTime) {
  return EnumKey(key, index, name, chars, className, classChars, lastWriteTime);
}
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD chars, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  return EnumValue(key, index, name, chars, type, data, size);
}
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD chars, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size) {
  return EnumValue(key, index, name, chars, type, data, size);
}

namespace tlx::win32 {

DWORD RegReadDword(HKEY key, const WCHAR* name, DWORD defaultValue) {
  DWORD type = REG_NONE;
  DWORD value = 0;
  // Stored data longer than 4 bytes fails with ERROR_MORE_DATA, and shorter data leaves size below
  // 4. Either way the default is returned.
  DWORD size = sizeof(value);
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  return status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) ? value : defaultValue;
}

std::u16string RegReadString(HKEY key, const WCHAR* name, const WCHAR* defaultValue) {
  const std::u16string fallback = defaultValue != nullptr ? std::u16string(defaultValue) : std::u16string();
  DWORD size = 0;
  // The first call passes no buffer, so it only learns the byte size.
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return fallback;
  // The value may change between the two calls; a grown one no longer fits
  // and reads as the default, as on Windows.
  std::u16string text(size / sizeof(char16_t) + 1, u'\0');
  DWORD read = static_cast<DWORD>(text.size() * sizeof(char16_t));
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(text.data()), &read) != ERROR_SUCCESS) {
    return fallback;
  }
  // read / 2 drops an odd byte, and the text is then cut at the first zero character, or kept
  // whole when there is none.
  text.resize(read / sizeof(char16_t));
  return text.substr(0, text.find(u'\0'));
}

}  // namespace tlx::win32
