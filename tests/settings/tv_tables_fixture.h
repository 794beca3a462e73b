// The TV channel tables as modules built in a test: a table's bytes packed
// as the region's bundle keeps them, and a module of tables made the
// resource handle for the test's span.
#pragma once

#include <QByteArray>
#include <map>
#include <string>

#include "resources/tlx_pc_resource.h"

namespace settings_test {

inline constexpr const char* kTvTableType = "TLXPC_SETUP_SET_FILE";
inline constexpr UINT kPrefectures = 20865;
inline constexpr UINT kChannelLists = 20866;
inline constexpr UINT kDefaultList = 20867;
inline constexpr UINT kStations = 20868;

// A table's bytes as the bundle keeps them: the text as UTF-16LE (with one
// byte more when asked), in Base64 broken into lines of 76 with CR LF, with
// a few characters outside the alphabet strewn in.
QByteArray Packed(const std::u16string& text, bool oddByte = false);

// A table left out of the module.
inline const QByteArray kMissing;

// A module with the tables' syntax strings and the given tables (missing
// ones hold a comment only) made the resource handle while it lives.
class Tables {
 public:
  explicit Tables(std::map<UINT, QByteArray> tables, bool syntax = true);
  ~Tables();
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;

 private:
  HINSTANCE previous_;
  HINSTANCE module_ = nullptr;
};

}  // namespace settings_test
