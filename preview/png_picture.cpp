#include "preview/png_picture.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace {

cairo_status_t appendTo(void* png, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(png)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct HandleRelease {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

}  // namespace

bool canRenderPng() { return true; }

bool renderPng(std::string_view svg, long long width, long long height, double scale,
               std::string& png, std::string& error) {
  const double pixelsWide = std::ceil(static_cast<double>(width) * scale);
  const double pixelsHigh = std::ceil(static_cast<double>(height) * scale);
  if (pixelsWide > largestPngSide || pixelsHigh > largestPngSide || pixelsWide < 1 ||
      pixelsHigh < 1) {
    error = "a PNG picture of " + std::to_string(static_cast<long long>(pixelsWide)) + "x" +
            std::to_string(static_cast<long long>(pixelsHigh)) +
            " pixels cannot be made; each side must be from 1 to " +
            std::to_string(largestPngSide) + " (see --scale)";
    return false;
  }
  GError* failure = nullptr;
  std::unique_ptr<RsvgHandle, HandleRelease> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure));
  if (!handle) {
    error = std::string("the picture cannot be rendered: ") +
            (failure != nullptr ? failure->message : "unknown error");
    if (failure != nullptr) g_error_free(failure);
    return false;
  }
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh)));
  std::unique_ptr<cairo_t, ContextRelease> context(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, pixelsWide, pixelsHigh};
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      !rsvg_handle_render_document(handle.get(), context.get(), &viewport, &failure)) {
    error = std::string("the picture cannot be rendered: ") +
            (failure != nullptr ? failure->message
                                : cairo_status_to_string(cairo_surface_status(surface.get())));
    if (failure != nullptr) g_error_free(failure);
    return false;
  }
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png_stream(surface.get(), appendTo, &png) != CAIRO_STATUS_SUCCESS) {
    error = "the picture cannot be encoded as PNG";
    return false;
  }
  return true;
}
