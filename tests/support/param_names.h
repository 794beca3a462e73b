// Names for the cases of parametrized tests, so a result line reads as the
// case it runs ("Languages/WizardLook.Frame/Japanese", "Fixtures/EndToEnd.
// Picture/tff_720x480") rather than as the bytes of its parameter.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

namespace tlx::test {

// The languages every window is looked at in, as TLX_UI_LANGUAGE takes them.
inline constexpr const char* kUiLanguageCases[] = {"1033", "1041"};

// A language id (as a number or as TLX_UI_LANGUAGE's text) as the language's
// name: "English", "Japanese", else "Language<id>".
struct UiLanguageCaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    long id = 0;
    if constexpr (std::is_arithmetic_v<Param>) {
      id = static_cast<long>(info.param);
    } else {
      id = std::strtol(std::string(info.param).c_str(), nullptr, 10);
    }
    switch (id) {
      case 1033: return "English";
      case 1041: return "Japanese";
      default: return "Language" + std::to_string(id);
    }
  }
};

// A file name as a case name: its stem, every character that a test name
// cannot hold made '_' ("tff_720x480.mp4" -> "tff_720x480").
inline std::string FileCaseName(std::string_view file) {
  std::string name(file.substr(0, file.find('.')));
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace tlx::test
