/*
 * Turns a JBIG2 stream into one page bitmap. The input is parsed into a sorted segment list, the
 * page is created from its page information, and the segments then run in list order against one
 * shared context that holds the page and the intermediate results. The page has to exist before
 * the first segment runs, and the first failure ends the decoding.
 */
#include "page_steps.hpp"
#include "quirelet/jbig2/decoder.hpp"

namespace quirelet::jbig2 {
namespace {

// Intermediate and immediate forms share a runner, which receives the whole segment and so can
// still tell them apart by type.
Jbig2Result<void> run_segment(const Jbig2Segment& segment, Jbig2Context& context) {
  switch (segment.type) {
    case SegmentType::SymbolDictionary: return run_symbol_dictionary(segment, context);
    case SegmentType::IntermediateTextRegion:
    case SegmentType::ImmediateTextRegion:
    case SegmentType::ImmediateLosslessTextRegion: return run_text_region(segment, context);
    case SegmentType::PatternDictionary: return run_pattern_dictionary(segment, context);
    case SegmentType::IntermediateHalftoneRegion:
    case SegmentType::ImmediateHalftoneRegion:
    case SegmentType::ImmediateLosslessHalftoneRegion: return run_halftone_region(segment, context);
    case SegmentType::IntermediateGenericRegion:
    case SegmentType::ImmediateGenericRegion:
    case SegmentType::ImmediateLosslessGenericRegion: return run_generic_region(segment, context);
    case SegmentType::IntermediateGenericRefinementRegion:
    case SegmentType::ImmediateGenericRefinementRegion:
    case SegmentType::ImmediateLosslessGenericRefinementRegion: return run_refinement_region(segment, context);
    case SegmentType::Tables: return run_tables(segment, context);
    // These need no step here: the page information and the stripe height are consumed before the
    // segment loop, and the two end markers stop that loop before they would reach this switch.
    case SegmentType::PageInformation:
    case SegmentType::EndOfStripe:
    case SegmentType::Profiles:
    case SegmentType::ColourPalette:
    case SegmentType::Extension:
    case SegmentType::EndOfPage:
    case SegmentType::EndOfFile: return {};
  }
  return {};
}

}  // namespace

Jbig2Result<void> decode_page(const Jbig2Image& image, Jbig2Context& context) {
  // A context may be reused, so results of an earlier page are dropped before any segment can
  // refer to them.
  context.regions.clear();
  context.pattern_dictionaries.clear();
  context.symbol_dictionaries.clear();
  context.tables.clear();

  const Jbig2Segment* page_segment = nullptr;
  // The search covers the whole list, so the page information counts even when region segments
  // precede it. The first one wins; later ones are ignored.
  for (const Jbig2Segment& segment : image.segments) {
    if (segment.type == SegmentType::PageInformation) {
      page_segment = &segment;
      break;
    }
  }
  if (page_segment == nullptr) return fail(Jbig2ErrorKind::PageError, 2);
  const auto info = parse_page_information(page_segment->data);
  if (!info) return std::unexpected(info.error());
  std::uint32_t height = info->height;
  // This value marks a height not known in advance. The stripes supply it then: a largest end row
  // of 99 makes a page of 100 rows.
  if (height == 0xFFFFFFFF) {
    if (!image.has_end_of_stripe) return fail(Jbig2ErrorKind::PageError, 3);
    height = image.end_of_stripe_height;
  }
  auto page = Jbig2Bitmap::create(info->width, height, info->default_pixel);
  if (!page) return std::unexpected(page.error());
  // The old page stays in the context until the new one has been created, so the failures above
  // leave it in place.
  context.page = std::move(*page);
  context.page_information = *info;
  context.page_untouched = true;

  for (const Jbig2Segment& segment : image.segments) {
    // Segments sorted after the end marker are not run.
    if (segment.type == SegmentType::EndOfPage || segment.type == SegmentType::EndOfFile) break;
    if (auto done = run_segment(segment, context); !done) return std::unexpected(done.error());
  }
  return {};
}

Jbig2Result<Jbig2Bitmap> decode_jbig2(std::span<const std::uint8_t> data,
                                      std::optional<std::span<const std::uint8_t>> globals) {
  const auto image = parse_image(data, globals);
  if (!image) return std::unexpected(image.error());
  Jbig2Context context;
  if (auto decoded = decode_page(*image, context); !decoded) return std::unexpected(decoded.error());
  // The explicit move is needed because a member of a local object is not moved implicitly;
  // without it the whole page would be copied.
  return std::move(context.page);
}

}  // namespace quirelet::jbig2
