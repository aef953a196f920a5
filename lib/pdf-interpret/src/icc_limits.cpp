/*
 * Walks an ICC profile's tag table and rejects the profile when a tag lies outside the data or
 * declares a table or curve over the limits. The walk narrows step by step: icc_within_limits cuts
 * out each tag, tag_fits picks a check by the tag's type, and the table and curve helpers read the
 * counts through a bounds-checked view. Nothing is allocated, and the sample values themselves are
 * not examined. Tag types without a check here pass.
 */
#include "icc_limits.hpp"

#include <optional>

#include "quirelet/pdf-interpret/icc_profile.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTagEntrySize = 12;

// The parameter type admits only literals of four characters plus the terminator, so shorter type
// names need their trailing space, as in "mAB ".
constexpr std::uint32_t sig(const char (&s)[5]) noexcept {
  return (std::uint32_t{static_cast<std::uint8_t>(s[0])} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(s[1])} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(s[2])} << 8) | std::uint32_t{static_cast<std::uint8_t>(s[3])};
}

// Bounds-checked big-endian reads over one tag's bytes.
class TagView {
 public:
  explicit TagView(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
  [[nodiscard]] std::optional<std::uint32_t> u32(std::size_t at) const noexcept {
    // Compares what is left instead of computing at + 4, which could wrap for a huge offset. With
    // 10 bytes and at = 7 only 3 are left, so the read gives none.
    if (at > bytes_.size() || bytes_.size() - at < 4) return std::nullopt;
    return (std::uint32_t{bytes_[at]} << 24) | (std::uint32_t{bytes_[at + 1]} << 16) |
           (std::uint32_t{bytes_[at + 2]} << 8) | std::uint32_t{bytes_[at + 3]};
  }
  [[nodiscard]] std::optional<std::uint16_t> u16(std::size_t at) const noexcept {
    if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
    return static_cast<std::uint16_t>((bytes_[at] << 8) | bytes_[at + 1]);
  }
  [[nodiscard]] std::optional<std::uint8_t> u8(std::size_t at) const noexcept {
    if (at >= bytes_.size()) return std::nullopt;
    return bytes_[at];
  }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Counts outputs * grid_points^inputs: 9 points, 4 inputs and 3 outputs make 3 * 9^4 = 19683
// entries. The limit is tested after each multiplication, so the loop ends at the first product
// over it instead of multiplying on.
bool lut_fits(std::uint64_t grid_points, std::uint32_t inputs, std::uint32_t outputs) noexcept {
  std::uint64_t entries = outputs;
  for (std::uint32_t i = 0; i < inputs; ++i) {
    entries *= grid_points;
    if (entries > kMaxIccLutEntries) return false;
  }
  return entries <= kMaxIccLutEntries;
}

// One curve element ('curv' or 'para') at `at`; gives its aligned length, or none when it is
// malformed or too long.
std::optional<std::size_t> curve_length(const TagView& tag, std::size_t at) noexcept {
  const std::optional<std::uint32_t> type = tag.u32(at);
  if (!type) return std::nullopt;
  std::size_t length = 0;
  if (*type == sig("curv")) {
    const std::optional<std::uint32_t> count = tag.u32(at + 8);
    if (!count || *count > kMaxIccCurveEntries) return std::nullopt;
    // 12 bytes of type, reserved field and count, then 2 per entry: 3 entries make 18, rounded up
    // to 20 below.
    length = 12 + 2 * std::size_t{*count};
  } else if (*type == sig("para")) {
    // Parameter counts by function type, 4 bytes each: type 3 has 5 parameters, so its length is
    // 12 + 20 = 32. The test against 4 keeps the index inside this array.
    static constexpr std::size_t kParams[] = {1, 3, 4, 5, 7};
    const std::optional<std::uint16_t> function = tag.u16(at + 8);
    if (!function || *function > 4) return std::nullopt;
    length = 12 + 4 * kParams[*function];
  } else {
    return std::nullopt;
  }
  return (length + 3) & ~std::size_t{3};
}

// The curves of a set lie one after another without an index, so each length is needed to find the
// next curve. Offset 0 means the set is absent, which is allowed.
bool curves_fit(const TagView& tag, std::uint32_t offset, std::uint32_t count) noexcept {
  if (offset == 0) return true;
  std::size_t at = offset;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<std::size_t> length = curve_length(tag, at);
    if (!length) return false;
    at += *length;
  }
  return true;
}

// Checks the newer table types, whose parts are found through offsets counted from the start of
// the tag.
bool lut_ab_fits(const TagView& tag) noexcept {
  const std::optional<std::uint8_t> inputs = tag.u8(8);
  const std::optional<std::uint8_t> outputs = tag.u8(9);
  const std::optional<std::uint32_t> b_curves = tag.u32(12);
  const std::optional<std::uint32_t> m_curves = tag.u32(20);
  const std::optional<std::uint32_t> clut = tag.u32(24);
  const std::optional<std::uint32_t> a_curves = tag.u32(28);
  if (!inputs || !outputs || !b_curves || !m_curves || !clut || !a_curves) return false;
  if (*inputs > 15 || *outputs > 15) return false;
  if (*clut != 0) {
    // Each input has its own grid size here, so the product is built from one byte per input
    // instead of through lut_fits: 17, 17 and 17 points with 3 outputs make 14739 entries.
    std::uint64_t entries = *outputs;
    for (std::uint32_t i = 0; i < *inputs; ++i) {
      const std::optional<std::uint8_t> points = tag.u8(std::size_t{*clut} + i);
      if (!points) return false;
      entries *= *points;
      if (entries > kMaxIccLutEntries) return false;
    }
  }
  // A and B curves are one per channel on their side; M curves one per output.
  const bool is_atob = tag.u32(0) == sig("mAB ");
  // An "mAB " tag with 4 inputs and 3 outputs has 4 A curves and 3 B curves; for "mBA " the two
  // sides swap.
  const std::uint32_t a_count = is_atob ? *inputs : *outputs;
  const std::uint32_t b_count = is_atob ? *outputs : *inputs;
  return curves_fit(tag, *a_curves, a_count) && curves_fit(tag, *b_curves, b_count) &&
         curves_fit(tag, *m_curves, *outputs);
}

bool tag_fits(const TagView& tag) noexcept {
  const std::optional<std::uint32_t> type = tag.u32(0);
  if (!type) return true;  // too short to be anything; the library decides
  if (*type == sig("curv")) return curve_length(tag, 0).has_value();
  if (*type == sig("mft1") || *type == sig("mft2")) {
    const std::optional<std::uint8_t> inputs = tag.u8(8);
    const std::optional<std::uint8_t> outputs = tag.u8(9);
    const std::optional<std::uint8_t> grid = tag.u8(10);
    if (!inputs || !outputs || !grid || !lut_fits(*grid, *inputs, *outputs)) return false;
    if (*type == sig("mft2")) {
      // Only the 16-bit type stores its curve lengths; in "mft1" they are fixed at 256 entries, so
      // the grid check is enough there.
      const std::optional<std::uint16_t> in_entries = tag.u16(48);
      const std::optional<std::uint16_t> out_entries = tag.u16(50);
      if (!in_entries || !out_entries) return false;
      return *in_entries <= kMaxIccCurveEntries && *out_entries <= kMaxIccCurveEntries;
    }
    return true;
  }
  if (*type == sig("mAB ") || *type == sig("mBA ")) return lut_ab_fits(tag);
  return true;
}

}  // namespace

bool icc_within_limits(std::span<const std::uint8_t> data) noexcept {
  // The lower bound guarantees the tag count can be read, which is why the result of the next read
  // is dereferenced without a test.
  if (data.size() > kMaxIccProfileBytes || data.size() < kHeaderSize + 4) return false;
  const TagView file(data);
  const std::uint32_t count = *file.u32(kHeaderSize);
  // Dividing the space left avoids multiplying a count taken from the data. 156 bytes leave 24
  // after header and count, room for 2 entries. Passing this test also makes the unchecked entry
  // reads in the loop valid.
  if (count > (data.size() - kHeaderSize - 4) / kTagEntrySize) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + 4 + std::size_t{i} * kTagEntrySize;
    const std::uint32_t offset = *file.u32(entry + 4);
    const std::uint32_t size = *file.u32(entry + 8);
    // The offset is tested first so that the subtraction can't go below zero; adding offset and
    // size as 32-bit values could wrap instead.
    if (offset > data.size() || size > data.size() - offset) return false;
    // The view covers this tag alone, so offsets inside the tag can't lead a read into its
    // neighbours.
    if (!tag_fits(TagView(data.subspan(offset, size)))) return false;
  }
  return true;
}

}  // namespace quirelet::pdf_interpret
