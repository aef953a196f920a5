/*
 * Writes a CMap as a compact run of bytes and reads such bytes back. The signature is followed by
 * flags, optional system info, the code space and then the CID, notdef and Unicode tables, each as
 * one list per code length. Ranges are stored as differences from what the previous range leads to
 * expect, which keeps the numbers small in regular tables. No field carries a label, so writer and
 * reader must agree on the order and on the expected values. Reading feeds a CMapBuilder, and a
 * failed check gives one error for the whole data, never a partial CMap.
 */
#include "cmap_compact.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "cmap_builder.hpp"

namespace quirelet::pdf_interpret {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'Q', 'Z', 'C', 'M', 'A', 'P', 0x01};
// Bits of the flags field. read_compact_cmap refuses values above 3, so a further bit needs a
// change there as well.
constexpr std::uint64_t kVertical = 1;
constexpr std::uint64_t kHasSystemInfo = 2;

// Folds the sign into the lowest bit so that small differences of either sign stay short: 0, -1,
// 1, -2 become 0, 1, 2, 3. For a negative value the shift by 63 gives all ones, which flips the
// other bits.
std::uint64_t zigzag(std::int64_t value) noexcept {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
// Undoes zigzag: 3 gives 1 ^ -1 = -2.
std::int64_t unzigzag(std::uint64_t value) noexcept {
  return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

class Writer {
 public:
  void byte(std::uint8_t value) { out_.push_back(value); }
  // Seven bits per byte, lowest first, with the top bit set on each byte but the last: 300 becomes
  // AC 02.
  void varint(std::uint64_t value) {
    while (value >= 0x80) {
      out_.push_back(static_cast<std::uint8_t>(value | 0x80));
      value >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(value));
  }
  void signed_varint(std::int64_t value) { varint(zigzag(value)); }
  void bytes(std::span<const std::uint8_t> data) {
    varint(data.size());
    out_.insert(out_.end(), data.begin(), data.end());
  }
  std::vector<std::uint8_t> take() && { return std::move(out_); }

 private:
  std::vector<std::uint8_t> out_;
};

// Each read gives nothing when the data ends too early. A failed read does not restore the
// position, so callers give up and do not try again.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) noexcept : data_(data) {}
  [[nodiscard]] std::size_t remaining() const noexcept { return data_.size() - pos_; }
  std::optional<std::uint8_t> byte() noexcept {
    if (pos_ >= data_.size()) return std::nullopt;
    return data_[pos_++];
  }
  // At most 64 bits in ten bytes; anything longer is damage.
  std::optional<std::uint64_t> varint() noexcept {
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      const auto b = byte();
      if (!b) return std::nullopt;
      value |= std::uint64_t{*b & 0x7Fu} << shift;
      if ((*b & 0x80) == 0) return value;
    }
    return std::nullopt;
  }
  std::optional<std::int64_t> signed_varint() noexcept {
    const auto value = varint();
    if (!value) return std::nullopt;
    return unzigzag(*value);
  }
  std::optional<std::vector<std::uint8_t>> bytes() {
    const auto size = varint();
    // Checked before the vector is made, so a false size can neither reserve a huge block nor read
    // past the end.
    if (!size || *size > remaining()) return std::nullopt;
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + *size));
    pos_ += *size;
    return out;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// The lists of the three tables share how ranges are placed: a gap from the previous range's
// end and a span.
struct Placement {
  // 64 bits wide, since it becomes 0x100000000 after a range that ends at 0xFFFFFFFF.
  std::uint64_t next_low = 0;
};

// Needs sorted, disjoint ranges; otherwise `low - next_low` would wrap. After 0x20..0x2F, the
// range 0x40..0x4F is stored as gap 16 and span 15.
void write_place(Writer& out, Placement& place, std::uint32_t low, std::uint32_t high) {
  out.varint(low - place.next_low);
  out.varint(high - low);
  place.next_low = std::uint64_t{high} + 1;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_place(Reader& in, Placement& place, std::size_t length) {
  const auto gap = in.varint();
  // A missing gap is passed on as a missing span, so one test covers both reads.
  const auto span = gap ? in.varint() : std::nullopt;
  if (!span) return std::nullopt;
  const std::uint64_t low = place.next_low + *gap;
  const std::uint64_t high = low + *span;
  // A huge gap or span can wrap the sums above, so `high` alone proves nothing. With both limited
  // to the largest code, the sums are exact.
  if (*gap > max_code_of_length(length) || *span > max_code_of_length(length) || high > max_code_of_length(length)) {
    return std::nullopt;
  }
  place.next_low = high + 1;
  return std::pair{static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high)};
}

// Each range takes at least three bytes, so no count may claim more ranges than that allows.
std::optional<std::size_t> read_count(Reader& in) {
  const auto count = in.varint();
  // The three bytes are gap, span and difference in a table, or length, low and span in the code
  // space. With 10 bytes left, at most 3 ranges are accepted.
  if (!count || *count > in.remaining() / 3) return std::nullopt;
  return static_cast<std::size_t>(*count);
}

std::optional<std::uint32_t> as_u32(std::int64_t value) noexcept {
  if (value < 0 || value > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The value a stored difference leads to from `expected`, when it is a 32-bit number: a damaged
// table's difference can be large enough to overflow the sum itself.
std::optional<std::uint32_t> after_delta(std::int64_t expected, std::optional<std::int64_t> delta) noexcept {
  std::int64_t sum = 0;
  if (!delta || __builtin_add_overflow(expected, *delta, &sum)) return std::nullopt;
  return as_u32(sum);
}

// `expected` is the value of a range that carries on from the last one: the next CID when
// counting, the same CID for notdef. After 0x20..0x2F from CID 1 it is 17, so a range from CID 17
// stores difference 0, even if codes were left out between them.
void write_cid_lists(Writer& out, const CMap::PerLength<CMap::CidRange>& tables, bool counting) {
  for (const auto& table : tables) {
    out.varint(table.size());
    Placement place;
    std::int64_t expected = 0;
    for (const CMap::CidRange& range : table) {
      write_place(out, place, range.low, range.high);
      out.signed_varint(std::int64_t{range.value} - expected);
      expected = counting ? std::int64_t{range.value} + (range.high - range.low) + 1 : range.value;
    }
  }
}

// The counterpart of write_cid_lists. `counting` must be the same as when writing, or the values
// drift apart after the first range.
bool read_cid_lists(Reader& in, CMapBuilder& builder, bool counting) {
  for (std::size_t length = 1; length <= CMap::kMaxCodeLength; ++length) {
    const auto count = read_count(in);
    if (!count) return false;
    Placement place;
    std::int64_t expected = 0;
    for (std::size_t i = 0; i < *count; ++i) {
      const auto codes = read_place(in, place, length);
      const auto delta = codes ? in.signed_varint() : std::nullopt;
      const auto value = after_delta(expected, delta);
      // Missing codes or a missing difference also end up as no value here, so `codes` can be used
      // below.
      if (!value) return false;
      const auto [low, high] = *codes;
      // add_cid would shorten such a range without a word; here it counts as damage.
      if (counting && std::uint64_t{*value} + (high - low) > 0xFFFFFFFF) return false;
      // read_place has already checked the codes, so an add fails only when the builder has
      // reached a limit.
      if (!(counting ? builder.add_cid(length, low, high, *value) : builder.add_notdef(length, low, high, *value))) {
        return false;
      }
      expected = counting ? std::int64_t{*value} + (high - low) + 1 : *value;
    }
  }
  return true;
}

void write_unicode_lists(Writer& out, const CMap& cmap) {
  for (const auto& table : cmap.unicode_ranges()) {
    out.varint(table.size());
    Placement place;
    std::int64_t expected = 0;
    for (const CMap::UnicodeRange& range : table) {
      write_place(out, place, range.low, range.high);
      out.varint(range.head_length);
      // The head is written out in full for each range, as the reader builds a pool of its own;
      // only the last code point is stored as a difference.
      for (const char32_t c : cmap.text_pool().subspan(range.head_offset, range.head_length)) out.varint(c);
      out.signed_varint(std::int64_t{range.last} - expected);
      expected = std::int64_t{range.last} + (range.high - range.low) + 1;
    }
  }
}

bool read_unicode_lists(Reader& in, CMapBuilder& builder) {
  std::vector<char32_t> text;
  for (std::size_t length = 1; length <= CMap::kMaxCodeLength; ++length) {
    const auto count = read_count(in);
    if (!count) return false;
    Placement place;
    std::int64_t expected = 0;
    for (std::size_t i = 0; i < *count; ++i) {
      const auto codes = read_place(in, place, length);
      const auto head_length = codes ? in.varint() : std::nullopt;
      // One less than the longest text, because the last code point is still to come. add_unicode
      // would drop a longer text and report success.
      if (!head_length || *head_length >= CMapBuilder::kMaxTextLength) return false;
      text.clear();
      for (std::uint64_t j = 0; j < *head_length; ++j) {
        const auto c = in.varint();
        if (!c || *c > 0x10FFFF) return false;
        text.push_back(static_cast<char32_t>(*c));
      }
      const auto delta = in.signed_varint();
      const auto last = after_delta(expected, delta);
      if (!last || *last > 0x10FFFF) return false;
      // add_unicode takes head and last code point as one text and splits them again.
      text.push_back(*last);
      const auto [low, high] = *codes;
      if (!builder.add_unicode(length, low, high, text)) return false;
      expected = std::int64_t{*last} + (high - low) + 1;
    }
  }
  return true;
}

std::expected<CMap, CMapError> damaged() {
  return std::unexpected(CMapError::DamagedCompactForm);
}

}  // namespace

bool is_compact_cmap(std::span<const std::uint8_t> data) noexcept {
  // The size is tested first, since std::equal would otherwise read past the end of shorter data.
  return data.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data.begin());
}

std::vector<std::uint8_t> write_compact_cmap(const CMap& cmap) {
  Writer out;
  for (const std::uint8_t b : kSignature) out.byte(b);
  const auto& info = cmap.system_info();
  out.varint((cmap.writing_mode() == WritingMode::Vertical ? kVertical : 0) | (info ? kHasSystemInfo : 0));
  if (info) {
    out.bytes(info->registry);
    out.bytes(info->ordering);
    out.signed_varint(info->supplement);
  }
  out.varint(cmap.codespace_ranges().size());
  for (const CMapCodespaceRange& range : cmap.codespace_ranges()) {
    out.byte(range.length);
    // Code space ranges keep the order in which they were added and need not be sorted, so the low
    // code is stored whole and not as a gap.
    out.varint(range.low);
    out.varint(range.high - range.low);
  }
  // The order must match the reads at the end of read_compact_cmap. `true` marks the table whose
  // values count up.
  write_cid_lists(out, cmap.cid_ranges(), true);
  write_cid_lists(out, cmap.notdef_ranges(), false);
  write_unicode_lists(out, cmap);
  return std::move(out).take();
}

std::expected<CMap, CMapError> read_compact_cmap(std::span<const std::uint8_t> data) {
  if (!is_compact_cmap(data)) return damaged();
  Reader in(data.subspan(kSignature.size()));
  CMapBuilder builder;
  const auto flags = in.varint();
  if (!flags || *flags > (kVertical | kHasSystemInfo)) return damaged();
  builder.set_writing_mode((*flags & kVertical) != 0 ? WritingMode::Vertical : WritingMode::Horizontal);
  if ((*flags & kHasSystemInfo) != 0) {
    auto registry = in.bytes();
    auto ordering = registry ? in.bytes() : std::nullopt;
    const auto supplement = ordering ? in.signed_varint() : std::nullopt;
    // A supplement that does not fit in 32 bits is damage; the cast below would change its value.
    if (!supplement || *supplement < INT32_MIN || *supplement > INT32_MAX) return damaged();
    builder.set_system_info({std::move(*registry), std::move(*ordering), static_cast<std::int32_t>(*supplement)});
  }
  const auto codespace_count = read_count(in);
  if (!codespace_count) return damaged();
  for (std::size_t i = 0; i < *codespace_count; ++i) {
    const auto length = in.byte();
    const auto low = length ? in.varint() : std::nullopt;
    const auto span = low ? in.varint() : std::nullopt;
    // Low and span are each limited before they are added, so the 64-bit sum cannot wrap.
    if (!span || *length < 1 || *length > CMap::kMaxCodeLength || *low > max_code_of_length(*length) ||
        *span > max_code_of_length(*length) || *low + *span > max_code_of_length(*length)) {
      return damaged();
    }
    if (!builder.add_codespace(*length, static_cast<std::uint32_t>(*low), static_cast<std::uint32_t>(*low + *span))) {
      return damaged();
    }
  }
  // The three calls advance the same reader, so they must run in the order of writing; `||` also
  // stops at the first failure.
  if (!read_cid_lists(in, builder, true) || !read_cid_lists(in, builder, false) || !read_unicode_lists(in, builder)) {
    return damaged();
  }
  // Bytes left over mean that the fields do not add up to the data, so the result is not trusted.
  if (in.remaining() != 0) return damaged();
  // Windows are not part of the stored form; finish computes them anew.
  return std::move(builder).finish();
}

}  // namespace quirelet::pdf_interpret
