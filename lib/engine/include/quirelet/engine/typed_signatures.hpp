#pragma once
// A typed signature or initials: the text drawn in the built-in script face as the strokes of
// an ink signature comment, upright on the displayed page.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/new_comment.hpp"

namespace quirelet::engine {

// The outline scaled to `height`, turned with the page's `rotation` and placed with the middle of
// its left edge (as the page is seen) at `origin`; none when the text draws nothing or `height`
// is not a positive finite number.
[[nodiscard]] std::optional<std::vector<annot::Stroke>> typed_signature_strokes(std::string_view text,
                                                                                annot::Point origin, double height,
                                                                                std::uint32_t rotation);
// The same as the placed-signature comment holds it: its rectangle, and the outline in fractions
// of that rectangle; none when the text draws nothing or has no width or height.
[[nodiscard]] std::optional<annot::PlacedSignature> typed_signature_comment(std::string_view text, annot::Point origin,
                                                                            double height, std::uint32_t rotation);

}  // namespace quirelet::engine
