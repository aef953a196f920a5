#pragma once
// The pieces of the page walk, one per kind of segment, and the placing of region results.
#include <cstdint>
#include <span>

#include "quirelet/jbig2/context.hpp"
#include "quirelet/jbig2/error.hpp"
#include "quirelet/jbig2/region.hpp"
#include "quirelet/jbig2/segment.hpp"

namespace quirelet::jbig2 {

// Whether the segment type puts its result on the page (immediate and immediate lossless).
[[nodiscard]] bool is_immediate(SegmentType type) noexcept;

// True when a region of this information lies exactly over the page that still holds only its
// default pixel value: the condition for decoding straight into the page.
[[nodiscard]] bool covers_untouched_page(const Jbig2Context& context, const RegionSegmentInfo& region) noexcept;

// Combines the result onto the page at its x and y with its external operator.
void place_on_page(Jbig2Context& context, const DecodedRegion& region) noexcept;

// Places an immediate result on the page, or keeps an intermediate one under its number.
void finish_region(Jbig2Context& context, const Jbig2Segment& segment, DecodedRegion&& region);

// The stored item with this segment number in a list sorted by number, or nullptr.
template <class Stored>
[[nodiscard]] const Stored* find_stored(std::span<const Stored> list, std::uint32_t number) noexcept {
  std::size_t lo = 0;
  std::size_t hi = list.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (list[mid].number < number) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < list.size() && list[lo].number == number ? &list[lo] : nullptr;
}

[[nodiscard]] Jbig2Result<void> run_generic_region(const Jbig2Segment& segment, Jbig2Context& context);
[[nodiscard]] Jbig2Result<void> run_refinement_region(const Jbig2Segment& segment, Jbig2Context& context);
[[nodiscard]] Jbig2Result<void> run_tables(const Jbig2Segment& segment, Jbig2Context& context);
[[nodiscard]] Jbig2Result<void> run_symbol_dictionary(const Jbig2Segment& segment, Jbig2Context& context);
[[nodiscard]] Jbig2Result<void> run_text_region(const Jbig2Segment& segment, Jbig2Context& context);
[[nodiscard]] Jbig2Result<void> run_pattern_dictionary(const Jbig2Segment& segment, Jbig2Context& context);
[[nodiscard]] Jbig2Result<void> run_halftone_region(const Jbig2Segment& segment, Jbig2Context& context);

}  // namespace quirelet::jbig2
