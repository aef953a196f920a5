// The page walk's handling of generic regions, refinement regions and table segments.
#include <algorithm>

#include "page_steps.hpp"
#include "quirelet/jbig2/generic_region.hpp"
#include "quirelet/jbig2/huffman_table.hpp"
#include "quirelet/jbig2/refinement_region.hpp"

namespace quirelet::jbig2 {
namespace {

// Decoding straight into the page gives the same pixels as decoding into a white bitmap and
// combining only when the page is white and the operator keeps the region's pixels as they are.
bool direct_operator(const Jbig2Context& context, CombinationOperator op) noexcept {
  return !context.page_information.default_pixel &&
         (op == CombinationOperator::Or || op == CombinationOperator::Xor || op == CombinationOperator::Replace);
}

// A copy of the page pixels under the region, placed where the region is.
Jbig2Result<Jbig2Bitmap> page_under_region(const Jbig2Bitmap& page, const RegionSegmentInfo& region) {
  auto part = Jbig2Bitmap::create(region.width, region.height);
  if (!part) return std::unexpected(part.error());
  part->x = static_cast<std::int32_t>(region.x);
  part->y = static_cast<std::int32_t>(region.y);
  if (part->x >= 0 && part->y >= 0) part->combine(page, -part->x, -part->y, CombinationOperator::Replace);
  return part;
}

// How many leading rows of a region placed on the page can land on it (0 when it lies beside,
// above or below the page).
std::uint32_t visible_rows(const Jbig2Bitmap& page, const RegionSegmentInfo& region) noexcept {
  const std::int64_t x = static_cast<std::int32_t>(region.x);
  const std::int64_t y = static_cast<std::int32_t>(region.y);
  if (x >= page.width || x + region.width <= 0 || y >= page.height || y + region.height <= 0) return 0;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(region.height, std::int64_t{page.height} - y));
}

}  // namespace

Jbig2Result<void> run_generic_region(const Jbig2Segment& segment, Jbig2Context& context) {
  const bool immediate = is_immediate(segment.type);
  // Only immediate regions may have an unknown data length.
  const auto header = parse_generic_region_header(segment.data, immediate && !segment.data_length_known);
  if (!header) return std::unexpected(header.error());
  if (immediate && covers_untouched_page(context, header->region) &&
      direct_operator(context, header->region.external_operator)) {
    if (auto done = decode_generic_region(*header, context.page, context.context_buffer); !done) return done;
    context.page_untouched = false;
    return {};
  }
  if (!Jbig2Bitmap::size_allowed(header->region.width, header->region.height)) {
    return fail(Jbig2ErrorKind::LimitError, 0);
  }
  GenericRegionHeader visible = *header;
  // An immediate arithmetic region is only seen where it lands on the page, and each row
  // depends only on the rows above it: rows below the page, or a region beside it, need not be
  // decoded (arithmetic decoding cannot fail, so nothing but work is saved). MMR data is
  // decoded whole, as its failure fails the stream.
  if (immediate && !header->mmr) visible.region.height = visible_rows(context.page, header->region);
  auto region = decode_generic_region_segment(visible, context.context_buffer);
  if (!region) return std::unexpected(region.error());
  finish_region(context, segment, std::move(*region));
  return {};
}

Jbig2Result<void> run_refinement_region(const Jbig2Segment& segment, Jbig2Context& context) {
  const auto header = parse_refinement_region_header(segment.data);
  if (!header) return std::unexpected(header.error());
  const StoredRegion* stored = nullptr;
  if (!segment.referred_to.empty()) {
    stored = find_stored(std::span<const StoredRegion>(context.regions), segment.referred_to.front());
  }
  if (stored == nullptr) {
    // Without a stored region the reference is the part of the page under the region (T.88
    // 7.4.7.5): page pixels beside the region do not reach into its contexts. A region larger
    // than the page is refused before that part is cut out.
    if (header->region.width > context.page.width || header->region.height > context.page.height) {
      return fail(Jbig2ErrorKind::RegionError, 1);
    }
    auto reference = page_under_region(context.page, header->region);
    if (!reference) return std::unexpected(reference.error());
    auto region = decode_refinement_region_segment(*header, *reference, context.context_buffer);
    if (!region) return std::unexpected(region.error());
    finish_region(context, segment, std::move(*region));
    return {};
  }
  if (is_immediate(segment.type) && covers_untouched_page(context, header->region) &&
      direct_operator(context, header->region.external_operator)) {
    if (auto done = decode_refinement_region(*header, stored->bitmap, context.page, context.context_buffer); !done) {
      return done;
    }
    context.page_untouched = false;
    return {};
  }
  auto region = decode_refinement_region_segment(*header, stored->bitmap, context.context_buffer);
  if (!region) return std::unexpected(region.error());
  finish_region(context, segment, std::move(*region));
  return {};
}

Jbig2Result<void> run_tables(const Jbig2Segment& segment, Jbig2Context& context) {
  const auto lines = read_table_segment(segment.data);
  if (!lines) return std::unexpected(lines.error());
  auto table = HuffmanTable::build(*lines);
  if (!table) return std::unexpected(table.error());
  context.tables.push_back(StoredTable{segment.number, std::move(*table)});
  return {};
}

}  // namespace quirelet::jbig2
