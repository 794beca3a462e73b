// The installer library ("msi.dll") as far as the user-remote plug-ins ask
// it: the install folder of product "{PRODUCT-1}" is $TLX_TEST_INSTALL_LOCATION.
// Sizes and results as the installer's: the size without the terminator,
// ERROR_MORE_DATA when the buffer is too small.
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr unsigned kSuccess = 0;
constexpr unsigned kMoreData = 234;
constexpr unsigned kUnknownProduct = 1605;
constexpr unsigned kUnknownProperty = 1608;

std::u16string Wide(const char* text) {
  std::u16string wide;
  for (; text != nullptr && *text != '\0'; ++text) wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned MsiGetProductInfoW(const char16_t* product,
                                                                             const char16_t* attribute,
                                                                             char16_t* value, uint32_t* chars) {
  if (product == nullptr || std::u16string(product) != u"{PRODUCT-1}") return kUnknownProduct;
  if (attribute == nullptr || std::u16string(attribute) != u"InstallLocation") return kUnknownProperty;
  const std::u16string location = Wide(std::getenv("TLX_TEST_INSTALL_LOCATION"));
  if (chars == nullptr) return kSuccess;
  const bool fits = value != nullptr && *chars > location.size();
  if (fits) {
    location.copy(value, location.size());
    value[location.size()] = u'\0';
  }
  *chars = static_cast<uint32_t>(location.size());
  return fits ? kSuccess : kMoreData;
}
