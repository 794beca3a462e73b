#include "remote/rcn_windows.h"

namespace {

// The remote windows and dialogs are not part of the library yet: nothing is
// made, so showing one fails as an object that could not be made.
class RcnLibraryWindows : public RcnWindowFactory {
 public:
  std::unique_ptr<RcnRemoteWindow> pMakeRemoteWindow() override { return nullptr; }
  std::unique_ptr<RcnTvWindow> pMakeTvWindow() override { return nullptr; }
  std::unique_ptr<RcnCustomDialog> pMakeCustomDialog() override { return nullptr; }
  std::unique_ptr<RcnFindDialog> pMakeFindDialog() override { return nullptr; }
};

}  // namespace

std::unique_ptr<RcnWindowFactory> tlxRcnMakeWindowFactory() { return std::make_unique<RcnLibraryWindows>(); }
