// The resources of one test: the module a ModuleBuilder makes becomes the
// resource handle and the window layer takes its resources through the
// resource chain, as in the player. The destructor gives back the handle it
// replaced (and, when there was none, leaves the window layer without a
// source) and frees the module.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "mfc/resources.h"
#include "resources/module_builder.h"
#include "resources/tlx_pc_resource.h"

namespace mfc_test {

class FixtureModule {
 public:
  explicit FixtureModule(tlx::resources::ModuleBuilder& builder)
      : module_(builder.Build()), previous_(AfxGetResourceHandle()) {
    AfxSetResourceHandle(module_);
    tlx::resources::InstallWindowResources();
  }
  ~FixtureModule() {
    AfxSetResourceHandle(previous_);
    if (previous_ == nullptr) tlx::mfc::SetResourceSource(nullptr);
    TlxPcFreeResourceLibrary(module_);
  }
  FixtureModule(const FixtureModule&) = delete;
  FixtureModule& operator=(const FixtureModule&) = delete;

 private:
  HINSTANCE module_;
  HINSTANCE previous_;
};

// A picture as the bytes of a file in `format` ("PNG", "BMP").
inline QByteArray ImageBytes(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// A picture as the bytes of a PNG file, as bundles keep them.
inline QByteArray Png(const QImage& image) { return ImageBytes(image, "PNG"); }

// A picture of one colour, and the same as a PNG file.
inline QImage SolidImage(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}
inline QByteArray SolidPng(int width, int height, const QColor& colour) {
  return Png(SolidImage(width, height, colour));
}

}  // namespace mfc_test
