#pragma once
// One tab of the window: the engine document it shows and the page image of its page view.
// The view shows the current page fitted to the view's width; the image is asked of the
// document's render service and replaced whenever the document or the width changes.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "page_texture.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {

struct DocumentTab {
  std::uint64_t document_id = 0;
  std::uint64_t current_page = 0;
  // The page image on screen and the document revision and scale it was drawn for.
  std::optional<PageTexture> page_image;
  std::uint64_t image_revision = 0;
  float image_scale = 0;
  // The request waiting at the render service, if any.
  std::optional<render::RenderRequest> pending;
  std::uint64_t pending_revision = 0;
  std::optional<std::string> render_error;
  // Where the page view and the page image were on the last frame, in points.
  std::optional<std::array<float, 4>> viewport;
  std::optional<std::array<float, 4>> page_rect;

  // Asks for the current page at `scale` pixels per point when the image on screen is not of
  // that scale and of the session's revision, and takes a finished image; true while waiting.
  bool refresh_page_image(engine::DocumentSession& session, float scale);
};

}  // namespace quirelet::gui
