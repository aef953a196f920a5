#pragma once
// SVG pictures as textures, rasterised at exactly the pixel size they are shown at so that no
// picture on screen is a scaled bitmap. Each (URI, pixel size) is rasterised once and kept for
// as long as the window lives; everything here runs on the UI thread, where the one window's
// drawing context is.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/ui/shell/screenshot.hpp"

namespace quirelet::ui::shell {

// The SVG document drawn into a square of `pixels` × `pixels`, as straight (not premultiplied)
// RGBA; none when the text is not a drawable SVG or the size is not positive.
[[nodiscard]] std::optional<Image> rasterise_svg(std::span<const std::uint8_t> svg, int pixels);

// The texture of `svg` at `pixels` × `pixels` for the window's drawing context, made on the
// first request for this URI and size; null when the picture cannot be rasterised (which is
// also remembered, so a broken picture costs one attempt, not one per frame).
[[nodiscard]] ImTextureID svg_texture(std::string_view uri, std::span<const std::uint8_t> svg, int pixels);
// The texture kept under `uri` by `keep_texture`, or null while there is none.
[[nodiscard]] ImTextureID kept_texture(std::string_view uri);
// Uploads a raster picture with linear filtering and keeps it under `uri`, beside the SVG
// textures and released with them, replacing what was kept under that URI.
ImTextureID keep_texture(std::string_view uri, const Image& image);
// How many textures (or remembered failures) are kept.
[[nodiscard]] std::size_t svg_texture_count();
// Deletes every texture; the window calls it while its drawing context still exists.
void release_svg_textures();

}  // namespace quirelet::ui::shell
