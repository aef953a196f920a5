// The text region decoding procedure (T.88 6.4): strips of symbol instances drawn into the
// region bitmap, with optional refinement of each instance.
#include "quirelet/jbig2/text_region.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <memory>
#include <variant>

#include "text_region_values.hpp"

namespace quirelet::jbig2 {
namespace {

using detail::TextValue;

// Draws the symbol instances of a text region into a bitmap. decode_text_region_segment creates
// the bitmap, decode_text_region sets up Huffman or arithmetic coding, and decode_symbol_instances
// picks the matching value source for one common loop. That loop reads strips, and in each strip a
// chain of instances whose S position runs on from one to the next. Symbol dictionaries enter at
// decode_symbol_instances directly, with their own coder state, to build aggregate symbols.
// Positions are added in 64 bits and checked, and a work budget bounds the pixels drawn and
// refined.
constexpr auto kLimit = Jbig2ErrorKind::LimitError;
constexpr std::uint8_t kBitmapLimit = 0;
constexpr std::uint8_t kPositionOverflow = 2;
constexpr std::uint8_t kOffsetOverflow = 3;

bool fits_int32(std::int64_t value) noexcept {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// a + b for the position registers STRIPT, FIRSTS, CURS and TI.
Jbig2Result<std::int32_t> add_position(std::int32_t a, std::int64_t b) {
  // Neither operand exceeds 32 bits by more than a little, so the 64-bit sum is exact and the
  // range check sees the true value.
  const std::int64_t sum = std::int64_t{a} + b;
  if (!fits_int32(sum)) return fail(kLimit, kPositionOverflow);
  return static_cast<std::int32_t>(sum);
}

// Real text regions draw each pixel a few times at most, and refine small glyphs. Ten thousand
// instances of a huge symbol, or of huge refinements, would cost time out of all proportion to
// the region: the pixels drawn and refined together stay within this many times its area.
constexpr std::uint64_t kMaxCoverage = 16;
// A fixed allowance on top, so that tiny regions are not held to a tiny budget: a 100 by 100
// region gets 160000 + 1048576 pixels.
constexpr std::uint64_t kSpareWork = std::uint64_t{1} << 20;

// A refined instance owns its bitmap; an unrefined one draws the dictionary's.
struct InstanceBitmap {
  // Points either into the symbol list or at the bitmap owned by `refined`, so it must not be used
  // after this object is gone.
  const Jbig2Bitmap* bitmap = nullptr;
  std::unique_ptr<Jbig2Bitmap> refined;
};

// The loop of strips and instances, the same for both codings. `Values` supplies each decoded
// number and the refinement bitmap, so all reading goes through it and the order of the calls here
// is the order of the fields in the stream.
template <class Values>
class InstanceLoop {
 public:
  InstanceLoop(Values values, SymbolList symbols, const TextRegionHeader& header, Jbig2Bitmap& target) noexcept
      : values_(std::move(values)),
        symbols_(symbols),
        header_(header),
        target_(target),
        work_left_(kMaxCoverage * target.width * target.height + kSpareWork) {}

  Jbig2Result<void> run() {
    if (header_.sbnuminstances > kMaxTextRegionInstances) return fail(Jbig2ErrorKind::CodedDataError, 6);
    const auto initial = decode_strip_delta_t();
    if (!initial) return std::unexpected(initial.error());
    // The initial value is negated next, and the smallest 32-bit integer has no positive
    // counterpart.
    if (*initial == std::numeric_limits<std::int32_t>::min()) return fail(kLimit, kPositionOverflow);
    std::int32_t strip_t = -*initial;
    // Comes after the initial strip value is read, so a bad value fails even in a region without
    // instances.
    if (header_.sbnuminstances == 0) return {};

    std::int32_t first_s = 0;
    std::uint32_t instances = 0;
    // Each strip holds at least one instance, because the first position of a strip cannot be OOB,
    // so this loop always advances.
    while (instances < header_.sbnuminstances) {
      const auto delta_t = decode_strip_delta_t();
      if (!delta_t) return std::unexpected(delta_t.error());
      const auto next_strip_t = add_position(strip_t, *delta_t);
      if (!next_strip_t) return std::unexpected(next_strip_t.error());
      strip_t = *next_strip_t;

      std::int32_t cur_s = 0;
      for (bool first = true;; first = false) {
        if (first) {
          const auto dfs = values_.value(TextValue::FirstS);
          if (!dfs) return std::unexpected(dfs.error());
          const auto sum = add_position(first_s, *dfs);
          if (!sum) return std::unexpected(sum.error());
          // FIRSTS runs on from strip to strip, while CURS runs on within one. If strips start
          // with deltas 10 and 5, the second starts at S = 15, wherever the first one ended.
          first_s = cur_s = *sum;
        } else {
          const auto ids = values_.delta_s();
          if (!ids) return std::unexpected(ids.error());
          if (!*ids) break;  // OOB ends the strip
          // The two additions are checked one at a time; the second is skipped if the first has
          // failed.
          auto sum = add_position(cur_s, **ids);
          if (sum) sum = add_position(*sum, header_.sbdsoffset);
          if (!sum) return std::unexpected(sum.error());
          cur_s = *sum;
        }
        const auto placed = decode_instance(strip_t, cur_s);
        if (!placed) return std::unexpected(placed.error());
        ++instances;
        // Reaching the count does not end a strip, OOB does. With 3 instances announced, OOB must
        // follow the third, and a fourth fails.
        if (instances > header_.sbnuminstances)
          return fail(Jbig2ErrorKind::CodedDataError, CodedDataDetail::TooManySymbols);
      }
    }
    return {};
  }

 private:
  // DT × SBSTRIPS.
  Jbig2Result<std::int32_t> decode_strip_delta_t() {
    const auto dt = values_.value(TextValue::StripDeltaT);
    if (!dt) return std::unexpected(dt.error());
    // With logsbstrips 2, a decoded 3 becomes 12. The shift is done in 64 bits so that the check
    // sees the full product.
    const std::int64_t product = std::int64_t{*dt} << header_.logsbstrips;
    if (!fits_int32(product)) return fail(Jbig2ErrorKind::CodedDataError, 5);
    return static_cast<std::int32_t>(product);
  }

  // One instance at S = `cur_s` in the strip at `strip_t`; `cur_s` moves past it.
  Jbig2Result<void> decode_instance(std::int32_t strip_t, std::int32_t& cur_s) {
    // Strip offset, symbol ID and refinement fields follow each other in the stream, so these
    // reads must keep their order.
    const auto cur_t = values_.strip_t(header_.logsbstrips);
    if (!cur_t) return std::unexpected(cur_t.error());
    const auto t = add_position(strip_t, *cur_t);
    if (!t) return std::unexpected(t.error());
    const auto id = values_.symbol_id();
    if (!id) return std::unexpected(id.error());
    auto instance = refine_symbol_instance(*id);
    if (!instance) return std::unexpected(instance.error());
    const Jbig2Bitmap& bitmap = *instance->bitmap;
    const std::int64_t width = bitmap.width;
    const std::int64_t height = bitmap.height;
    const ReferenceCorner corner = header_.refcorner;
    const bool right = corner == ReferenceCorner::TopRight || corner == ReferenceCorner::BottomRight;
    const bool bottom = corner == ReferenceCorner::BottomLeft || corner == ReferenceCorner::BottomRight;

    // The reference corner sits at the far end of the symbol along S for these corners.
    if (!header_.transposed && right) {
      // Moves to the last column, not past it. For a 10 wide symbol at S = 20, a right corner
      // moves S to 29 before drawing and x becomes 29 - 9 = 20. A left corner draws at 20 and
      // moves S to 29 afterwards, so both leave the same S.
      const auto moved = add_position(cur_s, width - 1);
      if (!moved) return std::unexpected(moved.error());
      cur_s = *moved;
    } else if (header_.transposed && bottom) {
      const auto moved = add_position(cur_s, height - 1);
      if (!moved) return std::unexpected(moved.error());
      cur_s = *moved;
    }
    const std::int64_t s = cur_s;
    std::int64_t x = header_.transposed ? *t : s;
    std::int64_t y = header_.transposed ? s : *t;
    // x and y become the top left pixel of the symbol, whichever corner was given.
    if (right) x -= width - 1;
    if (bottom) y -= height - 1;
    // An instance whose corner does not fit 32 bits is not drawn, but its S movement below still
    // counts.
    if (fits_int32(x) && fits_int32(y)) {
      // Just the part inside the target is charged: a 10 wide symbol at x = -3 in a wide region
      // costs 7 columns.
      const std::int64_t columns = std::min<std::int64_t>(x + width, target_.width) - std::max<std::int64_t>(x, 0);
      const std::int64_t rows = std::min<std::int64_t>(y + height, target_.height) - std::max<std::int64_t>(y, 0);
      // Both must be positive by themselves, as two negative numbers would give a positive product
      // for an instance that is wholly outside.
      if (columns > 0 && rows > 0 && !charge(static_cast<std::uint64_t>(columns * rows))) {
        return fail(kLimit, kBitmapLimit);
      }
      target_.combine(bitmap, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), header_.sbcombop);
    }

    const bool left = !right;
    const bool top = !bottom;
    // The corners that did not move S before drawing move it here, so S advances exactly once per
    // instance.
    if (!header_.transposed && left) {
      const auto moved = add_position(cur_s, width - 1);
      if (!moved) return std::unexpected(moved.error());
      cur_s = *moved;
    } else if (header_.transposed && top) {
      const auto moved = add_position(cur_s, height - 1);
      if (!moved) return std::unexpected(moved.error());
      cur_s = *moved;
    }
    return {};
  }

  // RDX or RDY of a refined instance: how far its bitmap is moved against the symbol's.
  Jbig2Result<std::int32_t> decode_refinement_offset(TextValue offset) { return values_.value(offset); }

  // T.88 6.4.11: the instance bitmap, SBSYMS[id] itself or a refinement of it.
  Jbig2Result<InstanceBitmap> refine_symbol_instance(std::uint32_t id) {
    bool refined = false;
    if (header_.sbrefine) {
      const auto ri = values_.refined();
      if (!ri) return std::unexpected(ri.error());
      refined = *ri;
    }
    // Also catches dictionary symbols that are not decoded yet, since an aggregate's list ends at
    // the last finished one.
    if (id >= symbols_.size()) return fail(Jbig2ErrorKind::CodedDataError, CodedDataDetail::SymbolOutOfRange);
    const Jbig2Bitmap& symbol = *symbols_[id];
    if (!refined) return InstanceBitmap{&symbol, nullptr};

    std::int32_t deltas[4] = {};
    constexpr TextValue kOrder[4] = {TextValue::RefinementDw, TextValue::RefinementDh, TextValue::RefinementDx,
                                     TextValue::RefinementDy};
    // The size changes come before the offsets in the stream, and all four are read before any is
    // used.
    for (int i = 0; i < 4; ++i) {
      const auto value = i < 2 ? values_.value(kOrder[i]) : decode_refinement_offset(kOrder[i]);
      if (!value) return std::unexpected(value.error());
      deltas[i] = *value;
    }
    const auto [rdw, rdh, rdx, rdy] = deltas;
    const std::int64_t width = std::int64_t{symbol.width} + rdw;
    const std::int64_t height = std::int64_t{symbol.height} + rdh;
    // A size of zero is allowed, a negative one is not. With both sides below 2^31, the product
    // charged below fits 64 bits.
    if (width < 0 || height < 0 || !fits_int32(width) || !fits_int32(height)) return fail(kLimit, kBitmapLimit);
    // Halving by arithmetic shift rounds odd negative deltas down.
    const std::int64_t dx = std::int64_t{rdw >> 1} + rdx;
    const std::int64_t dy = std::int64_t{rdh >> 1} + rdy;
    if (!fits_int32(dx) || !fits_int32(dy)) return fail(kLimit, kOffsetOverflow);
    // The whole refined bitmap is charged, even if little of it will land in the target, because
    // every pixel has to be decoded. It is charged before the bitmap is created, so an excessive
    // size allocates nothing.
    if (!charge(static_cast<std::uint64_t>(width * height))) return fail(kLimit, kBitmapLimit);
    auto created = Jbig2Bitmap::create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (!created) return std::unexpected(created.error());
    auto bitmap = std::make_unique<Jbig2Bitmap>(std::move(*created));
    const auto decoded = values_.decode_instance_refinement_bitmap(*bitmap, symbol, static_cast<std::int32_t>(dx),
                                                                   static_cast<std::int32_t>(dy), header_);
    if (!decoded) return std::unexpected(decoded.error());
    // Moving the unique_ptr does not move the bitmap it owns, so the pointer stays good in the
    // returned object.
    const Jbig2Bitmap* view = bitmap.get();
    return InstanceBitmap{view, std::move(bitmap)};
  }

  // Takes `pixels` from the work budget; false once it is spent.
  bool charge(std::uint64_t pixels) noexcept {
    // A charge equal to what is left passes; a refused one leaves the budget as it was.
    if (pixels > work_left_) return false;
    work_left_ -= pixels;
    return true;
  }

  Values values_;
  SymbolList symbols_;
  // The header and the target are held by reference and must outlive the loop.
  const TextRegionHeader& header_;
  Jbig2Bitmap& target_;
  std::uint64_t work_left_;
};

}  // namespace

// Bits needed for the IDs 0 to symbol_count - 1: 4 symbols need 2 bits, 5 need 3. Counts of 0 and
// 1 give 0, and the early return keeps 0 from wrapping in the subtraction.
std::uint32_t symbol_code_length(std::uint64_t symbol_count) noexcept {
  if (symbol_count <= 1) return 0;
  return static_cast<std::uint32_t>(std::bit_width(symbol_count - 1));
}

// Draws onto whatever the target already holds and does not reset any coder state, which lets the
// aggregates of a dictionary share theirs from one call to the next.
Jbig2Result<void> decode_symbol_instances(TextRegionCoder& coder, SymbolList symbols, const TextRegionHeader& header,
                                          Jbig2Bitmap& target) {
  if (auto* huffman = std::get_if<HuffmanTextRegionCoder>(&coder)) {
    return InstanceLoop<detail::HuffmanTextValues>(detail::HuffmanTextValues(*huffman), symbols, header, target).run();
  }
  const auto& arithmetic = std::get<ArithmeticTextRegionCoder>(coder);
  return InstanceLoop<detail::ArithmeticTextValues>(detail::ArithmeticTextValues(arithmetic), symbols, header, target)
      .run();
}

Jbig2Result<void> decode_text_region(const TextRegionHeader& header, SymbolList symbols,
                                     std::span<const SharedHuffmanTable> user_tables,
                                     StandardHuffmanTables& standard_tables, Jbig2Bitmap& target,
                                     std::vector<std::uint8_t>& context_buffer) {
  if (header.sbhuff) {
    const auto tables = select_text_region_tables(header, user_tables, standard_tables);
    if (!tables) return std::unexpected(tables.error());
    Jbig2Reader reader(header.coded_data);
    // The coder holds pointers to the reader and the tables, so both locals have to live until the
    // call returns.
    TextRegionCoder coder = HuffmanTextRegionCoder{&reader, &*tables};
    return decode_symbol_instances(coder, symbols, header, target);
  }
  MqDecoder decoder(header.coded_data);
  auto decoders = std::make_unique<TextRegionDecoders>(symbol_code_length(symbols.size()));
  // The caller's buffer is reused between regions, so it is resized and zeroed here; otherwise the
  // states of an earlier region would change how this one decodes.
  context_buffer.assign(refinement_context_count(header.sbrtemplate), 0);
  TextRegionCoder coder = ArithmeticTextRegionCoder{&decoder, decoders.get(), context_buffer};
  return decode_symbol_instances(coder, symbols, header, target);
}

Jbig2Result<DecodedRegion> decode_text_region_segment(const TextRegionHeader& header, SymbolList symbols,
                                                      std::span<const SharedHuffmanTable> user_tables,
                                                      StandardHuffmanTables& standard_tables,
                                                      std::vector<std::uint8_t>& context_buffer) {
  // The bitmap starts filled with the region's default pixel, and the instances are combined onto
  // that.
  auto bitmap = Jbig2Bitmap::create(header.region.width, header.region.height, header.sbdefpixel);
  if (!bitmap) return std::unexpected(bitmap.error());
  const auto decoded = decode_text_region(header, symbols, user_tables, standard_tables, *bitmap, context_buffer);
  if (!decoded) return std::unexpected(decoded.error());
  // Instances are placed relative to the region, so its own position is set only on the finished
  // bitmap and plays no part in decoding.
  bitmap->x = static_cast<std::int32_t>(header.region.x);
  bitmap->y = static_cast<std::int32_t>(header.region.y);
  return DecodedRegion{std::move(*bitmap), header.region.external_operator};
}

}  // namespace quirelet::jbig2
