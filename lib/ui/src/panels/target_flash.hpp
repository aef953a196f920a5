#pragma once
// The outline that marks for a moment the item a side panel has just brought into view (a
// field, a comment, a search hit, a bookmark's area), so the eye finds it on the page. A tab's
// view keeps its running flash (one at most: a new one replaces it); painting sets its start
// and ends it once it has faded.
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::gui {

struct TargetFlash {
  std::uint64_t page = 0;
  render::Rect4 rect{};  // PDF page space
  // The toolkit's time of the first frame that painted the flash's page; 0 until then, so a
  // flash on a page out of view starts fading only when the page comes into view.
  double start = 0;
};

inline constexpr double kTargetFlashSeconds = 1.6;
inline constexpr std::uint8_t kTargetFlashRgb[3] = {27, 99, 224};

// The outline's alpha `elapsed` seconds after its first frame, falling evenly from 255; none
// once the flash is over.
[[nodiscard]] std::optional<std::uint8_t> target_flash_alpha(double elapsed) noexcept;

// The box in PDF page space around text rectangles of the display space (a search hit's lines).
[[nodiscard]] std::optional<render::Rect4> page_box_of_text(const render::PageGeometry& geometry,
                                                            std::span<const render::TextRect> rects);

}  // namespace quirelet::gui
