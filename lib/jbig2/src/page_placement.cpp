/*
 * Routes a decoded region to one of two places: immediate types are combined into the page bitmap,
 * while others are stored for later segments to look up by number.
 */
#include "page_steps.hpp"

namespace quirelet::jbig2 {

bool is_immediate(SegmentType type) noexcept {
  switch (type) {
    case SegmentType::ImmediateTextRegion:
    case SegmentType::ImmediateLosslessTextRegion:
    case SegmentType::ImmediateHalftoneRegion:
    case SegmentType::ImmediateLosslessHalftoneRegion:
    case SegmentType::ImmediateGenericRegion:
    case SegmentType::ImmediateLosslessGenericRegion:
    case SegmentType::ImmediateGenericRefinementRegion:
    case SegmentType::ImmediateLosslessGenericRefinementRegion: return true;
    default: return false;
  }
}

bool covers_untouched_page(const Jbig2Context& context, const RegionSegmentInfo& region) noexcept {
  return context.page_untouched && region.x == 0 && region.y == 0 && region.width == context.page.width &&
         region.height == context.page.height;
}

void place_on_page(Jbig2Context& context, const DecodedRegion& region) noexcept {
  context.page.combine(region.bitmap, region.bitmap.x, region.bitmap.y, region.external_operator);
  // From here on covers_untouched_page returns false, so a later full-page region cannot be taken
  // for the first one and overwrite these pixels.
  context.page_untouched = false;
}

void finish_region(Jbig2Context& context, const Jbig2Segment& segment, DecodedRegion&& region) {
  if (is_immediate(segment.type)) {
    place_on_page(context, region);
  } else {
    // Appending keeps the list sorted, as find_stored's binary search needs, only while regions
    // finish in ascending segment number.
    context.regions.push_back(StoredRegion{segment.number, std::move(region.bitmap)});
  }
}

}  // namespace quirelet::jbig2
