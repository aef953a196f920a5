/*
 * Embedded SVG sources become a table from name to rewritten bytes, built once on first use by
 * `icons`. Drawing goes from a name to an image, then to a square snapped to physical pixels, then
 * to a texture asked for at that square's pixel size. A name that is not in the table resolves to
 * the square icon.
 */
#include "quirelet/ui/kit/icons.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "quirelet/base/embedded_bytes.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/shell/svg_textures.hpp"

// One pair of symbols per icon, as the build lists them from lib/ui/icons/names.txt.
#define QUIRELET_ICON(symbol, name) QUIRELET_EMBEDDED_FILE(quirelet_icon_##symbol)
#include "icon_sources.inc"
#undef QUIRELET_ICON

namespace quirelet::ui::kit {
namespace {

struct IconSource {
  std::string_view name;
  std::span<const std::uint8_t> svg;
};

const std::vector<IconSource>& icon_sources() {
  static const std::vector<IconSource> sources{
#define QUIRELET_ICON(symbol, name) {name, QUIRELET_EMBEDDED_BYTES(quirelet_icon_##symbol)},
#include "icon_sources.inc"
#undef QUIRELET_ICON
  };
  return sources;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty, since it would match at each position and the loop
  // would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The set draws in the text colour at 2 units; white lets the tint colour the icon exactly, and
// the thinner stroke suits the interface's small sizes.
base::SharedBytes prepared(std::span<const std::uint8_t> source) {
  std::string text(source.begin(), source.end());
  replace_all(text, "currentColor", "#ffffff");
  replace_all(text, "stroke-width=\"2\"", "stroke-width=\"1.75\"");
  return base::SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
}

const IconTable& icons() {
  static const IconTable table = [] {
    IconTable t = icon_table();
    if (!t.contains("square")) {
      // The fallback of every unknown name must exist; a build without it is broken.
      std::fputs("no entry found for key\n", stderr);
      std::abort();
    }
    return t;
  }();
  return table;
}

// Moves a coordinate to the nearest physical pixel: 10.3 points at 2 pixels per point is 20.6,
// rounded to 21, giving 10.5.
float snapped(float points, float ppp) {
  return std::round(points * ppp) / ppp;
}

}  // namespace

IconTable icon_table() {
  const std::vector<IconSource>& sources = icon_sources();
  IconTable table;
  table.reserve(sources.size());
  // When a name is listed twice, the later source wins.
  for (const IconSource& source : sources) table.insert_or_assign(std::string(source.name), prepared(source.svg));
  return table;
}

IconImage icon_image(std::string_view name, float size, Rgba tint) {
  const IconTable& table = icons();
  auto found = table.find(name);
  if (found == table.end()) found = table.find(std::string_view("square"));
  // The address uses the entry found, so unknown names share the square icon's address as well as
  // its bytes.
  return {"bytes://icons/" + found->first + ".svg", found->second, size, tint};
}

IconSquare icon_square(ImVec2 min, ImVec2 max, float size, float ppp) {
  const float cx = (min.x + max.x) / 2;
  const float cy = (min.y + max.y) / 2;
  const float half = size / 2;
  // A 16-point icon centred in 0 to 25 at 1.5 pixels per point spans 4.5 to 20.5, or pixels 6.75
  // to 30.75. These snap to 7 and 31, which are 24 pixels apart, the size the texture is asked
  // for.
  return {ImVec2(snapped(cx - half, ppp), snapped(cy - half, ppp)),
          ImVec2(snapped(cx + half, ppp), snapped(cy + half, ppp)), static_cast<int>(std::lround(size * ppp))};
}

void paint_image(Ui& ui, const IconImage& image, ImVec2 min, ImVec2 max) {
  const float ppp = ui.context().pixels_per_point();
  const IconSquare square = icon_square(min, max, image.size, ppp);
  if (square.pixels <= 0) return;
  const ImTextureID texture = shell::svg_texture(image.uri, image.svg.span(), square.pixels);
  if (texture == nullptr) return;
  ImGui::GetWindowDrawList()->AddImage(texture, square.min, square.max, ImVec2(0, 0), ImVec2(1, 1), color(image.tint));
}

void paint_icon(Ui& ui, ImVec2 min, ImVec2 max, std::string_view name, float size, Rgba tint) {
  paint_image(ui, icon_image(name, size, tint), min, max);
}

void paint_icon(Ui& ui, const Bounds& rect, std::string_view name, float size, Rgba tint) {
  paint_icon(ui, ImVec2(static_cast<float>(rect.x0), static_cast<float>(rect.y0)),
             ImVec2(static_cast<float>(rect.x1), static_cast<float>(rect.y1)), name, size, tint);
}

Response icon(Ui& ui, const IconImage& image) {
  // Taken before `Dummy`, which moves the cursor on.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(image.size, image.size));
  const ImVec2 max(min.x + image.size, min.y + image.size);
  Response r;
  r.rect = {min.x, min.y, max.x, max.y};
  r.hovered = ImGui::IsItemHovered();
  paint_image(ui, image, min, max);
  return r;
}

}  // namespace quirelet::ui::kit
