/*
 * Draws SVG data into square straight-alpha images and keeps the uploaded OpenGL textures by URI
 * and pixel size, so that repeated requests are plain lookups. Ready-made raster pictures live in
 * the same map under a reserved size. Uploading, replacing and releasing need the GL context
 * current, so release_svg_textures has to run before that context goes away. IDs handed out
 * earlier are dead after it, but the map can be filled again.
 */
#include "quirelet/ui/shell/svg_textures.hpp"

#include <GL/gl.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace quirelet::ui::shell {
namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct ObjectDeleter {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// By URI, then by pixel size: looking a URI up needs no copy of it. Only the UI thread uses it.
std::map<std::string, std::map<int, unsigned>, std::less<>>& textures() {
  // The map holds bare GL names, so its destruction at exit frees no texture; that takes
  // release_svg_textures or a replacement in keep_texture.
  static std::map<std::string, std::map<int, unsigned>, std::less<>> kept;
  return kept;
}

// Expects width * height * 4 bytes of pixels. The caller owns the returned name, and no 2D texture
// is left bound.
unsigned upload(const Image& image) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // The texture is drawn at its own pixel size on the pixel grid; linear filtering only
  // matters for the rare caller that stretches it, and no mipmaps are needed for that.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Unpack settings are global to the context. A row length left over from another upload would
  // make GL step through these pixels wrongly; RGBA rows are multiples of four bytes, so alignment
  // 4 adds no padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

// A raster picture is kept at size 0 of its URI, which no SVG is ever drawn at.
constexpr int kRasterSize = 0;

ImTextureID as_texture_id(unsigned name) {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

// Gives nothing for a size below 1, empty data, or a failure to parse, allocate or render.
std::optional<Image> rasterise_svg(std::span<const std::uint8_t> svg, int pixels) {
  if (pixels <= 0 || svg.empty()) return std::nullopt;
  GError* error = nullptr;
  const std::unique_ptr<RsvgHandle, ObjectDeleter> handle(rsvg_handle_new_from_data(svg.data(), svg.size(), &error));
  // The pointer is reset as well as freed because GLib expects a null error to be passed into the
  // render call below.
  if (error != nullptr) g_error_free(std::exchange(error, nullptr));
  if (!handle) return std::nullopt;
  const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  {
    // The inner scope destroys the drawing context before the surface's pixels are read.
    const std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, static_cast<double>(pixels), static_cast<double>(pixels)};
    const bool drawn = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error) != 0;
    if (error != nullptr) g_error_free(error);
    if (!drawn) return std::nullopt;
  }
  // Cairo may still hold drawing back; direct access to the pixels needs it flushed first.
  cairo_surface_flush(surface.get());
  Image out;
  out.width = pixels;
  out.height = pixels;
  out.rgba.resize(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(pixels) * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < pixels; ++y) {
    // The stride counts bytes, so the row is found on the byte pointer before the cast to words.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < pixels; ++x) {
      // Cairo keeps premultiplied ARGB in native words; the painter blends straight alpha.
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      const auto straight = [a](std::uint32_t c) {
        // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128.
        // Alpha 0 is handled first to avoid dividing by zero.
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
      };
      std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels) + x) * 4];
      // Shifting the whole word yields R, G, B in that order whatever the machine's byte order.
      o[0] = straight((p >> 16) & 0xff);
      o[1] = straight((p >> 8) & 0xff);
      o[2] = straight(p & 0xff);
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

// The SVG data is read only when this URI and size are first asked for; later calls return the
// stored texture even if the data differs. A failure is stored as 0, so a broken SVG isn't parsed
// again on every request.
ImTextureID svg_texture(std::string_view uri, std::span<const std::uint8_t> svg, int pixels) {
  auto& kept = textures();
  auto by_uri = kept.find(uri);
  if (by_uri == kept.end()) by_uri = kept.emplace(std::string(uri), std::map<int, unsigned>{}).first;
  auto found = by_uri->second.find(pixels);
  if (found == by_uri->second.end()) {
    const std::optional<Image> image = rasterise_svg(svg, pixels);
    found = by_uri->second.emplace(pixels, image ? upload(*image) : 0U).first;
  }
  return as_texture_id(found->second);
}

// Looks up without adding an entry, and gives the ID of name 0 when nothing is kept.
ImTextureID kept_texture(std::string_view uri) {
  const auto by_uri = textures().find(uri);
  if (by_uri == textures().end()) return as_texture_id(0);
  const auto found = by_uri->second.find(kRasterSize);
  return as_texture_id(found == by_uri->second.end() ? 0U : found->second);
}

ImTextureID keep_texture(std::string_view uri, const Image& image) {
  auto& kept = textures();
  auto by_uri = kept.find(uri);
  if (by_uri == kept.end()) by_uri = kept.emplace(std::string(uri), std::map<int, unsigned>{}).first;
  // A reference into the map: a new entry starts at 0, and the assignment below stores the new
  // name. Replacing a picture deletes its old texture, so callers must drop the earlier ID.
  unsigned& name = by_uri->second[kRasterSize];
  if (name != 0) {
    const GLuint old = name;
    glDeleteTextures(1, &old);
  }
  name = upload(image);
  return as_texture_id(name);
}

// Counts raster pictures and failed SVGs too, since both have entries.
std::size_t svg_texture_count() {
  std::size_t count = 0;
  for (const auto& [uri, sizes] : textures()) count += sizes.size();
  return count;
}

void release_svg_textures() {
  for (const auto& [uri, sizes] : textures()) {
    for (const auto& [pixels, name] : sizes) {
      if (name == 0) continue;
      const GLuint n = name;
      glDeleteTextures(1, &n);
    }
  }
  // Without this, later lookups would return deleted names.
  textures().clear();
}

}  // namespace quirelet::ui::shell
