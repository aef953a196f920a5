#pragma once
// A typed signature as a picture: the text's outline in the built-in script face filled black
// on a transparent background, centred and upright, without smoothing.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quirelet::gui {

// `width` x `height` pixels of R, G, B, A bytes (four per pixel, rows from the top); sides past
// 4096 are refused with an empty result.
[[nodiscard]] std::vector<std::uint32_t> render_typed_signature(std::string_view text, std::uint32_t width,
                                                                std::uint32_t height);

}  // namespace quirelet::gui
