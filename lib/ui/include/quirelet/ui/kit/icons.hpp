#pragma once
// The interface's icons: one compiled-in table of named vector icons. They are drawn white and
// coloured entirely by the caller's tint, so one icon serves every theme and state, and they are
// rasterised at the exact pixel size they are shown at, so they stay sharp at every scale.
#include <imgui.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui::kit {

struct TextHash {
  using is_transparent = void;
  [[nodiscard]] std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Icon name to its prepared SVG text: white strokes 1.75 units wide in a 24-unit box.
using IconTable = std::unordered_map<std::string, base::SharedBytes, TextHash, std::equal_to<>>;

// Builds a table from the compiled-in sources. The interface reads one table, built on first
// use; this is for that and for tests.
[[nodiscard]] IconTable icon_table();

// What the painter needs to draw an icon: the prepared text shared with the table (never
// copied), the URI its textures are kept under, the size in points and the tint.
struct IconImage {
  std::string uri;
  base::SharedBytes svg;
  float size = 0;
  Rgba tint;
};

// An unknown name gives the "square" icon, under the URI of "square".
[[nodiscard]] IconImage icon_image(std::string_view name, float size, Rgba tint);

// Where an icon of `size` points centred in the rectangle min–max lands on a display of `ppp`
// pixels per point: corners snapped to the pixel grid and the texture's side in pixels.
struct IconSquare {
  ImVec2 min;
  ImVec2 max;
  int pixels = 0;
};
[[nodiscard]] IconSquare icon_square(ImVec2 min, ImVec2 max, float size, float ppp);

// Paints `image` into the square min–max of the current window, snapped to the pixel grid.
void paint_image(Ui& ui, const IconImage& image, ImVec2 min, ImVec2 max);
// Paints the named icon as a size × size square centred in the rectangle min–max.
void paint_icon(Ui& ui, ImVec2 min, ImVec2 max, std::string_view name, float size, Rgba tint);
void paint_icon(Ui& ui, const Bounds& rect, std::string_view name, float size, Rgba tint);

// The icon as a widget of the layout (beside a menu label, in a row): it takes its size and
// senses hovering only.
Response icon(Ui& ui, const IconImage& image);

}  // namespace quirelet::ui::kit
