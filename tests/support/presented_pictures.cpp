/*
 * Counts the video renderers created and the frames they present. It does this by replacing the
 * class objects of three renderer classes with a wrapping factory for as long as this object
 * lives. Each wrapper forwards creation to the original factory, then asks the new object for the
 * probe interface and installs a present hook that increments a shared counter. The counters are
 * shared pointers, so hooks on renderers that outlive this object still write to live memory. The
 * destructor registers the original factories again.
 */
#include "support/presented_pictures.h"

#include <utility>

#include "com/class_registry.h"
#include "com/counted.h"
#include "dshow/guids.h"
#include "video_renderer/video_renderer.h"

namespace tlx::test {
namespace {

using dshow::video::IID_IVideoRendererProbe;
using dshow::video::IVideoRendererProbe;
using dshow::video::PresentedFrame;

// The renderer's class object, with a counting present hook on every object
// it makes.
class CountingFactory final : public com::Counted<IClassFactory> {
 public:
  CountingFactory(com::ComPtr<IClassFactory> original, std::shared_ptr<std::atomic<long>> count,
                  std::shared_ptr<std::atomic<long>> renderers)
      : original_(std::move(original)), count_(std::move(count)), renderers_(std::move(renderers)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, IID_IClassFactory, object); }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    const HRESULT hr = original_->CreateInstance(outer, iid, object);
    // A failed creation, or one that yields no object, passes through unchanged.
    if (FAILED(hr) || object == nullptr || *object == nullptr) return hr;
    IVideoRendererProbe* probe = nullptr;
    // Objects without the probe interface are still returned, but they are counted neither as
    // renderers nor as frames.
    static_cast<IUnknown*>(*object)->QueryInterface(IID_IVideoRendererProbe, reinterpret_cast<void**>(&probe));
    if (probe != nullptr) {
      renderers_->fetch_add(1);
      // The hook holds its own reference to the counter rather than to this factory.
      probe->SetPresentHook([count = count_](const PresentedFrame&) { count->fetch_add(1); });
      probe->Release();
    }
    return hr;
  }

  HRESULT LockServer(BOOL lock) override { return original_->LockServer(lock); }

 private:
  const com::ComPtr<IClassFactory> original_;
  const std::shared_ptr<std::atomic<long>> count_;
  const std::shared_ptr<std::atomic<long>> renderers_;
};

// Hands out `factory` as the class's object.
com::ClassObjectGetter Serving(com::ComPtr<IClassFactory> factory) {
  return [factory](REFCLSID, REFIID iid, void** object) { return factory->QueryInterface(iid, object); };
}

}  // namespace

PresentedPictures::PresentedPictures() {
  static const CLSID* const kRenderers[] = {&CLSID_VideoMixingRenderer9, &CLSID_VideoMixingRenderer,
                                            &CLSID_VideoRenderer};
  // watching_ turns false if any of the three class objects cannot be obtained; the remaining
  // classes are still wrapped.
  watching_ = true;
  for (const CLSID* clsid : kRenderers) {
    com::ComPtr<IClassFactory> original;
    if (FAILED(CoGetClassObject(*clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, original.ReceiveVoid())) || !original) {
      watching_ = false;
      continue;
    }
    com::RegisterClassObject(*clsid, Serving(com::ComPtr<IClassFactory>::Attach(
                                         new CountingFactory(original, count_, renderers_))));
    // Only classes that were wrapped are recorded, so the destructor restores just those.
    wrapped_.push_back({clsid, std::move(original)});
  }
}

PresentedPictures::~PresentedPictures() {
  for (Wrapped& wrapped : wrapped_) com::RegisterClassObject(*wrapped.clsid, Serving(std::move(wrapped.original)));
}

}  // namespace tlx::test
