#pragma once
// The records that cross the render service's boundary: a page job's request, its finished
// result, the page image, and the options a document is opened for rendering with.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quirelet/pdf-interpret/optional_content.hpp"

namespace quirelet::render {

struct PageText;  // quirelet/render/page_text.hpp

// How a drawing job sizes its pixmap: the whole page at the scale, or one tile of the page
// image at that scale.
enum class RenderMode : std::uint8_t { Scale = 0, Tile = 1 };

// A tile of the page image in pixels; read only in Tile mode.
struct RenderTile {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend constexpr bool operator==(const RenderTile&, const RenderTile&) = default;
};

// One page job. A plain value used as the key of the service's maps: two requests are equal when
// page, zoom key, mode (with the tile only in Tile mode), the bits of the scale and the text
// flag agree, so 0.0 and -0.0 are different keys.
struct RenderRequest {
  std::uint64_t page = 0;      // 0-based; messages show it plus one
  std::uint64_t zoom_key = 0;  // chosen by the requester to tell zoom levels apart
  RenderMode mode = RenderMode::Scale;
  RenderTile tile;
  float scale = 1;    // pixels per point
  bool text = false;  // extract the page's text instead of drawing it

  friend constexpr bool operator==(const RenderRequest& a, const RenderRequest& b) noexcept {
    return a.page == b.page && a.zoom_key == b.zoom_key && a.mode == b.mode &&
           (a.mode != RenderMode::Tile || a.tile == b.tile) &&
           std::bit_cast<std::uint32_t>(a.scale) == std::bit_cast<std::uint32_t>(b.scale) && a.text == b.text;
  }
};

// A drawn page: width x height pixels, row by row from the top, no padding. Each pixel holds
// the four bytes R, G, B, A in memory order, as the rasteriser writes them.
struct Pixmap {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One finished job as handed to the caller.
struct RenderResult {
  std::vector<std::uint32_t> pixels;  // empty for text jobs and failures
  std::optional<std::string> error;   // the text shown to the user when the job failed
  RenderRequest request;
  std::shared_ptr<const PageText> text;  // set for text jobs
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t elapsed_ms = 0;  // 0 for results the service makes itself
  // The pixels per point a drawing was made at: the request's scale unless the pixmap size
  // limits lowered it; 0 for text jobs and failures.
  float scale = 0;
};

// The user's layer visibility choices: (object number, generation, visible) entries applied over
// the document's default optional-content configuration.
using LayerOverrides = std::vector<pdf_interpret::LayerOverride>;
using SharedLayerOverrides = std::shared_ptr<const LayerOverrides>;

// The document's render settings as the engine passes them, copied to every worker and to the
// synchronous render document.
struct RenderOpenOptions {
  SharedLayerOverrides layer_overrides;         // null reads as an empty list
  std::shared_ptr<const std::string> password;  // null: opened without a password
  bool hide_comments = false;                   // annotations other than Link and Widget stay undrawn
};
// The name the synchronous render document's callers know the same record by.
using RenderOptions = RenderOpenOptions;

}  // namespace quirelet::render
