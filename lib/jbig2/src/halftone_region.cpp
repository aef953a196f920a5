// Halftone regions (T.88 6.6 and 7.4.5): the header, the skip bitmap, the gray-scale image
// and the patterns drawn on the grid.
#include "quirelet/jbig2/halftone_region.hpp"

#include <algorithm>
#include <bit>

#include "halftone_painter.hpp"
#include "quirelet/jbig2/generic_region.hpp"
#include "quirelet/jbig2/gray_scale.hpp"
#include "quirelet/jbig2/reader.hpp"

namespace quirelet::jbig2 {
namespace {

constexpr auto kRegion = Jbig2ErrorKind::RegionError;

// Gray values are pattern indices, so this many bits cover every pattern (at least one).
std::uint32_t bits_per_value(std::size_t pattern_count) noexcept {
  // The largest index decides the width: 5 patterns give bit_width(4) = 3 bits, 4 patterns give 2.
  // Counts below 2 are handled apart, which also keeps an empty dictionary from wrapping the
  // subtraction.
  return pattern_count < 2 ? 1 : static_cast<std::uint32_t>(std::bit_width(pattern_count - 1));
}

// HSKIP (T.88 6.6.5.1): cells whose pattern lies wholly outside the region.
std::vector<std::uint32_t> skip_bitmap(const HalftoneRegionHeader& header, const PatternDictionary& dictionary,
                                       const Jbig2Bitmap& target) {
  // Rows are padded to whole 32-bit words, so a grid 33 cells wide takes 2 words per row.
  const std::uint32_t stride = (header.hgw + 31) / 32;
  std::vector<std::uint32_t> skip(std::size_t{stride} * header.hgh, 0);
  for (std::uint32_t mg = 0; mg < header.hgh; ++mg) {
    for (std::uint32_t ng = 0; ng < header.hgw; ++ng) {
      const detail::GridPoint at = detail::grid_point(header, mg, ng);
      const std::int64_t x = at.x;
      const std::int64_t y = at.y;
      // A pattern 8 pixels wide at x = -8 covers columns -8 to -1 and is outside, while at x = -7
      // its last column still shows. The coordinates are widened to 64 bits first so that adding
      // the pattern size cannot overflow.
      const bool outside = y >= target.height || y + dictionary.pattern_height <= 0 || x >= target.width ||
                           x + dictionary.pattern_width <= 0;
      // Cells are stored from the highest bit down: cell 33 of a row is bit 0x40000000 of that
      // row's second word.
      if (outside) skip[std::size_t{mg} * stride + ng / 32] |= 0x80000000U >> (ng % 32);
    }
  }
  return skip;
}

// The gray value of every cell.
Jbig2Result<std::vector<std::uint32_t>> decode_gray_values(const HalftoneRegionHeader& header,
                                                           const PatternDictionary& dictionary,
                                                           const Jbig2Bitmap& target,
                                                           std::vector<std::uint8_t>& context_buffer) {
  // One pixel per grid cell: this bitmap is the working storage for a single bit plane of the gray
  // values.
  auto plane = Jbig2Bitmap::create(header.hgw, header.hgh);
  if (!plane) return fail(Jbig2ErrorKind::LimitError, LimitDetail::GridTooLarge);
  GrayScaleJob job;
  job.width = header.hgw;
  job.height = header.hgh;
  job.stride = plane->stride;
  job.bits_per_value = bits_per_value(dictionary.patterns.size());
  job.values.assign(std::size_t{header.hgw} * header.hgh, 0);
  job.previous.assign(plane->words.size(), 0);
  // The plane is moved last because its stride and word count are read above.
  job.plane = std::move(*plane);
  if (header.hmmr) {
    // The MMR route uses neither the skip bitmap nor the arithmetic contexts, so it returns before
    // either is prepared.
    job.coder = MmrPlaneCoder{header.data, 0};
    return decode_gray_scale_image(job);
  }
  std::vector<std::uint32_t> skip;
  // Without the flag the vector stays empty, and no cell is marked as skipped.
  if (header.henableskip) skip = skip_bitmap(header, dictionary, target);
  MqDecoder decoder(header.data);
  // The caller's buffer is reused between regions, so it is resized for this template and zeroed;
  // contexts left by an earlier region would change the decoded bits.
  context_buffer.assign(generic_context_count(header.htemplate), 0);
  // The coder is built in place from locals of this function, and the image is decoded before they
  // go out of scope.
  job.coder.emplace<TemplateRegionDecoder>(header.htemplate, header.hgw, header.hgh, decoder, context_buffer, skip,
                                           job.stride);
  return decode_gray_scale_image(job);
}

// Work limits beyond the grid limits of the header. A real halftone grid has about one cell
// per pattern-sized patch of its region and its patterns cover each pixel a few times; a grid
// of millions of cells over a small region, or patterns piled on one spot millions of times,
// would only cost decoding and drawing time out of all proportion to the region.
constexpr std::uint64_t kSpareGridCells = 65536;
constexpr std::uint64_t kMaxCoverage = 16;
constexpr std::uint64_t kSparePaintedPixels = std::uint64_t{1} << 20;

// Adds up, cell by cell, the pixels that would really be painted and compares the sum with a
// budget tied to the target's area. For a 100 by 100 target the grid may have 65536 cells and the
// budget is 16 * 10000 + 1048576 = 1208576 pixels.
bool grid_within_work_limits(const HalftoneRegionHeader& header, const PatternDictionary& dictionary,
                             const Jbig2Bitmap& target) {
  const std::uint64_t area = std::uint64_t{target.width} * target.height;
  // This test comes first because it also bounds the loop below, which visits the cells one at a
  // time.
  if (std::uint64_t{header.hgw} * header.hgh > std::max(area, kSpareGridCells)) return false;
  const std::uint64_t budget = kMaxCoverage * area + kSparePaintedPixels;
  std::uint64_t painted = 0;
  for (std::uint32_t mg = 0; mg < header.hgh; ++mg) {
    for (std::uint32_t ng = 0; ng < header.hgw; ++ng) {
      const detail::GridPoint at = detail::grid_point(header, mg, ng);
      // The part of the pattern that lands inside the target.
      const std::int64_t left = std::max<std::int64_t>(at.x, 0);
      const std::int64_t right = std::min<std::int64_t>(std::int64_t{at.x} + dictionary.pattern_width, target.width);
      const std::int64_t top = std::max<std::int64_t>(at.y, 0);
      const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{at.y} + dictionary.pattern_height, target.height);
      // Both extents must be positive before multiplying: a cell outside past a corner has two
      // negative extents, whose product would count as painted area.
      if (right > left && bottom > top) painted += static_cast<std::uint64_t>((right - left) * (bottom - top));
      // Testing inside the loop ends the walk as soon as the budget is passed and keeps the sum
      // from growing far beyond it.
      if (painted > budget) return false;
    }
  }
  return true;
}

}  // namespace

// Reads the fixed fields in stream order and stops at the first one that is cut short, passing on
// the reader's error. Whatever follows them is kept as the coded gray-scale data.
Jbig2Result<HalftoneRegionHeader> parse_halftone_region_header(std::span<const std::uint8_t> data) {
  Jbig2Reader reader(data);
  HalftoneRegionHeader header;
  const auto region = read_region_segment_info(reader);
  if (!region) return std::unexpected(region.error());
  header.region = *region;
  const auto flags = reader.read_u8();
  if (!flags) return std::unexpected(flags.error());
  // The flag byte packs five fields. For example, 0x94 means arithmetic coding, template 2, no
  // skipping, combination operator 1 and a default pixel of 1.
  header.hmmr = (*flags & 0x01) != 0;
  header.htemplate = static_cast<std::uint8_t>((*flags >> 1) & 3);
  header.henableskip = (*flags & 0x08) != 0;
  // Three bits can hold 0 to 7, but only 0 to 4 are operators, so the range is tested before the
  // cast to the enumeration.
  const unsigned combop = (*flags >> 4) & 7;
  if (combop > 4) return fail(kRegion, RegionDetail::InvalidFlags);
  header.hcombop = static_cast<CombinationOperator>(combop);
  header.hdefpixel = (*flags & 0x80) != 0;

  const auto width = reader.read_u32();
  if (!width) return std::unexpected(width.error());
  const auto height = reader.read_u32();
  if (!height) return std::unexpected(height.error());
  // The grid is itself decoded as bitmaps of this size, so it must meet the bitmap size limit as
  // well.
  if (!Jbig2Bitmap::size_allowed(*width, *height)) return fail(Jbig2ErrorKind::LimitError, LimitDetail::GridTooLarge);
  header.hgw = *width;
  header.hgh = *height;
  // The grid origin is signed and may lie left of or above the region; the two grid vector
  // components that follow are unsigned 16-bit values.
  const auto hgx = reader.read_i32();
  if (!hgx) return std::unexpected(hgx.error());
  const auto hgy = reader.read_i32();
  if (!hgy) return std::unexpected(hgy.error());
  const auto hrx = reader.read_u16();
  if (!hrx) return std::unexpected(hrx.error());
  const auto hry = reader.read_u16();
  if (!hry) return std::unexpected(hry.error());
  header.hgx = *hgx;
  header.hgy = *hgy;
  header.hrx = *hrx;
  header.hry = *hry;
  header.data = reader.rest();
  return header;
}

// Checks the cost, decodes the whole gray-scale image, then paints the cells row by row into the
// target, without clearing it first. The target must therefore already hold the background. An
// error during painting leaves the cells drawn so far in place.
Jbig2Result<void> render_halftone(const HalftoneRegionHeader& header, const PatternDictionary& dictionary,
                                  Jbig2Bitmap& target, std::vector<std::uint8_t>& context_buffer) {
  if (!grid_within_work_limits(header, dictionary, target))
    return fail(Jbig2ErrorKind::LimitError, LimitDetail::GridTooLarge);
  const auto values = decode_gray_values(header, dictionary, target, context_buffer);
  if (!values) return std::unexpected(values.error());
  // An empty grid is a success that paints nothing, though errors from the decoding step above are
  // still reported.
  if (header.hgw == 0 || header.hgh == 0) return {};
  const detail::HalftonePainter painter(dictionary, header.hcombop, target);
  for (std::uint32_t mg = 0; mg < header.hgh; ++mg) {
    for (std::uint32_t ng = 0; ng < header.hgw; ++ng) {
      const std::uint32_t gray = (*values)[std::size_t{mg} * header.hgw + ng];
      // The bit width rounds up to a power of two, so bad data can name patterns that do not
      // exist: with 5 patterns, 3 bits also allow 5, 6 and 7. With an empty dictionary this test
      // rejects every value.
      if (gray >= dictionary.patterns.size()) return fail(kRegion, RegionDetail::GrayValueOutOfRange);
      // Where patterns overlap, the result can depend on the drawing order, as with Replace, so
      // the loops must keep going row by row and left to right.
      painter.draw(gray, detail::grid_point(header, mg, ng));
    }
  }
  return {};
}

// Renders into a bitmap of its own, filled with the region's default pixel, for callers that
// cannot draw straight into the page.
Jbig2Result<DecodedRegion> decode_halftone_region(const HalftoneRegionHeader& header,
                                                  const PatternDictionary& dictionary,
                                                  std::vector<std::uint8_t>& context_buffer) {
  auto bitmap = Jbig2Bitmap::create(header.region.width, header.region.height, header.hdefpixel);
  if (!bitmap) return std::unexpected(bitmap.error());
  const auto decoded = render_halftone(header, dictionary, *bitmap, context_buffer);
  if (!decoded) return std::unexpected(decoded.error());
  // The unsigned header position is reinterpreted as signed, so 0xFFFFFFFF becomes -1, a region
  // starting just off the page.
  bitmap->x = static_cast<std::int32_t>(header.region.x);
  bitmap->y = static_cast<std::int32_t>(header.region.y);
  // The external operator is handed on for combining the whole region later; hcombop has already
  // been used up between the patterns inside it.
  return DecodedRegion{std::move(*bitmap), header.region.external_operator};
}

}  // namespace quirelet::jbig2
