// A page area copied to the clipboard as a picture, drawn afresh rather than cut from the page
// image on screen, on the UI thread and without the document's render service.
#include <cstring>

#include "app/clipboard_pictures.hpp"
#include "quirelet/platform/clipboard_image.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::gui {

std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> copy_page_area_image(
    const engine::Engine& engine, const DocumentTab& tab, std::uint64_t page, const std::array<double, 4>& area,
    std::optional<float> pixels_per_point) {
  const engine::DocumentSession* session = engine.find(tab.document_id);
  if (session == nullptr) return std::unexpected(std::string("no document"));
  // The view's zoom: page points per screen point.
  const float zoom = tab.view.zoom > 0 ? tab.view.zoom : 1.0F;
  auto rect = snapshot_rect(area, pixels_per_point, zoom);
  if (!rect) return std::unexpected(rect.error());
  auto document = render::RenderDocument::open(session->render_source, session->render_options);
  render::RenderRequest request;
  request.page = page;
  request.mode = render::RenderMode::Tile;
  request.tile = {rect->x, rect->y, rect->width, rect->height};
  request.scale = rect->scale;
  const render::RenderResult drawn = document.run_job(request);
  if (drawn.error) return std::unexpected(*drawn.error);
  ui::shell::Image image{static_cast<int>(drawn.width), static_cast<int>(drawn.height), {}};
  image.rgba.resize(drawn.pixels.size() * 4);
  std::memcpy(image.rgba.data(), drawn.pixels.data(), image.rgba.size());
  auto png = ui::shell::encode_png(image);
  if (!png) return std::unexpected(platform::ClipboardError{platform::ClipboardFailure::NotConvertible, {}}.message());
  if (auto put = platform::write_clipboard_png(*png); !put) return std::unexpected(put.error().message());
  return std::pair{drawn.width, drawn.height};
}

}  // namespace quirelet::gui
