// Visual comparison: page i of both documents drawn on the calling thread, the differing pixel
// regions mapped back onto the new document's page for its rotation.
#include <algorithm>
#include <cmath>
#include <span>

#include "quirelet/compare/image_difference.hpp"
#include "quirelet/engine/document_compare.hpp"

namespace quirelet::engine {
namespace {

// Passed to the image comparison as its threshold for both images of a page.
constexpr std::uint8_t kThreshold = 24;

struct PagePoint {
  float x = 0, y = 0;
};

// A pixel corner as fractions of the displayed page, then onto the page box for its rotation.
PagePoint map_corner(const render::PageInfo& page, float pixels_per_unit, float px, float py) {
  // The floor of 0.001 keeps the divisions below from dividing by zero on a page without width or
  // height.
  const float width = std::max(page.width, 0.001f);
  const float height = std::max(page.height, 0.001f);
  // The fractions run from the left and from the top of the displayed page: pixel 300 at 2 pixels
  // per unit on a page 600 wide gives 300 / 2 / 600 = 0.25.
  const float u = px / pixels_per_unit / width;
  const float v = py / pixels_per_unit / height;
  const auto& box = page.page_box;
  const float w = static_cast<float>(box[2] - box[0]);
  const float h = static_cast<float>(box[3] - box[1]);
  const float x0 = static_cast<float>(box[0]), y0 = static_cast<float>(box[1]);
  const float x1 = static_cast<float>(box[2]), y1 = static_cast<float>(box[3]);
  // Page space has y going up, and the box is unrotated. With a box of 0 0 600 800 turned by 90, u
  // = 0.25 and v = 0.5 give x = 0.5 × 600 = 300 and y = 0.25 × 800 = 200. Other values of the
  // rotation are treated as upright.
  switch (page.rotation) {
    case 90: return {x0 + v * w, y0 + u * h};
    case 180: return {x1 - u * w, y0 + v * h};
    case 270: return {x1 - v * w, y1 - u * h};
    default: return {x0 + u * w, y1 - v * h};
  }
}

// A failed drawing and an empty one both give nullopt, which makes the comparison pass over that
// page and go on.
std::optional<render::RenderResult> draw(render::RenderDocument& document, std::uint64_t page, float scale) {
  render::RenderRequest request;
  request.page = page;
  request.scale = scale;
  render::RenderResult result = document.run_job(request);
  if (result.error || result.pixels.empty()) return std::nullopt;
  return result;
}

// The view points into the result's pixels without copying them, so the result has to outlive it.
compare::ImageView view_of(const render::RenderResult& result) {
  // The pixels hold R, G, B, A in memory order.
  const auto bytes = std::as_bytes(std::span(result.pixels));
  return {{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, result.width, result.height};
}

}  // namespace

std::expected<std::vector<VisualDifference>, EngineError> compare_page_images(const Engine& engine,
                                                                              std::uint64_t old_id,
                                                                              std::uint64_t new_id, float dpi) {
  const DocumentSession* old_session = engine.find(old_id);
  if (old_session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  const DocumentSession* new_session = engine.find(new_id);
  if (new_session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  render::RenderDocument old_document = open_session_render_document(*old_session);
  render::RenderDocument new_document = open_session_render_document(*new_session);
  // The resolution is held between 18 and 150 dpi: 72 gives a scale of 1, and 300 is drawn as 150,
  // about 2.08.
  const float scale = std::min(std::max(dpi, 18.0f), 150.0f) / 72.0f;
  // Pages are paired by index, so the extra pages of the longer document yield no differences.
  const std::size_t pages = std::min(old_session->inspection.pages.size(), new_session->inspection.pages.size());
  std::vector<VisualDifference> differences;
  for (std::size_t index = 0; index < pages; ++index) {
    const auto old_image = draw(old_document, index, scale);
    if (!old_image) continue;
    const auto new_image = draw(new_document, index, scale);
    if (!new_image) continue;
    const render::PageInfo& page = new_session->inspection.pages[index];
    // Derived from the width really drawn, not from the requested scale, so that a region's right
    // edge at the image's full width maps to the fraction 1.
    const float pixels_per_unit = static_cast<float>(new_image->width) / std::max(page.width, 0.001f);
    for (const compare::PixelRect& region :
         compare::image_difference_regions(view_of(*new_image), view_of(*old_image), kThreshold)) {
      const PagePoint a =
          map_corner(page, pixels_per_unit, static_cast<float>(region.x0), static_cast<float>(region.y0));
      const PagePoint b =
          map_corner(page, pixels_per_unit, static_cast<float>(region.x1), static_cast<float>(region.y1));
      // Mapping can swap the corners, so they are put in order again. On an upright page 800 high
      // at 1 pixel per unit, rows 50 to 80 map to y = 750 and 720 and are stored as 720 to 750.
      differences.push_back(
          {index, std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)});
    }
  }
  return differences;
}

}  // namespace quirelet::engine
