#pragma once
// How finely a page's images are drawn: for each image at least 2 × 2 pixels the larger of its
// pixels per point across and down, the highest over the page's images, including those drawn
// through form XObjects.
#include <optional>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::engine {

[[nodiscard]] std::optional<float> page_image_scale(const cos::CosDocument& document, const pagetree::PageEntry& page);

}  // namespace quirelet::engine
