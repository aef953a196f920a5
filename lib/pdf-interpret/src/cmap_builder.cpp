/*
 * Gathers code ranges per code length in the order they are added and turns them into the tables
 * that CMap searches. The add methods drop malformed entries, count the others against one shared
 * limit and append them unsorted. finish then settles overlaps, joins neighbours and computes the
 * first-byte windows, in this order, because each step relies on the result of the one before.
 * Text heads lie in one pool that ranges address by offset, so cutting a range leaves the text
 * alone.
 */
#include "cmap_builder.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace quirelet::pdf_interpret {

namespace {

// The add methods use `length - 1` as a table index only after this has passed.
bool valid_codes(std::size_t length, std::uint32_t low, std::uint32_t high) noexcept {
  return length >= 1 && length <= CMap::kMaxCodeLength && low <= high && high <= max_code_of_length(length);
}

// The part low..high of `range`, its values moved along with its first code.
CMap::CidRange cut_counting(const CMap::CidRange& range, std::uint32_t low, std::uint32_t high) noexcept {
  // Cutting 0x10..0x1F from CID 100 so that it starts at 0x14 makes it start at CID 104.
  return {low, high, range.value + (low - range.low)};
}
CMap::CidRange cut_constant(const CMap::CidRange& range, std::uint32_t low, std::uint32_t high) noexcept {
  return {low, high, range.value};
}
CMap::UnicodeRange cut_unicode(const CMap::UnicodeRange& range, std::uint32_t low, std::uint32_t high) noexcept {
  // The copy keeps head offset and length, so all parts of a range share the same pool text.
  CMap::UnicodeRange part = range;
  part.low = low;
  part.high = high;
  part.last = range.last + (low - range.low);
  return part;
}

// Ranges in the order read, turned into sorted, disjoint ranges in which a later range wins
// where two overlap. Read in order (the usual case) they are already so.
template <typename Range, typename Cut>
std::vector<Range> resolve_overlaps(std::vector<Range> ranges, Cut cut) {
  bool ordered = true;
  for (std::size_t i = 1; i < ranges.size() && ordered; ++i) ordered = ranges[i].low > ranges[i - 1].high;
  if (ordered) return ranges;

  // Latest first: each range keeps only the codes no later range has claimed. `covered` holds
  // the claimed codes as merged intervals, so a wide early range walks each interval once.
  std::map<std::uint64_t, std::uint64_t> covered;
  std::vector<Range> out;
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    // Held in 64 bits because `high + 1` and `second + 1` would wrap to 0 for code 0xFFFFFFFF.
    const std::uint64_t low = range->low;
    const std::uint64_t high = range->high;
    auto it = covered.upper_bound(low);
    // upper_bound skips an interval that starts at or before `low`; step back to it if it overlaps
    // or touches this range.
    if (it != covered.begin() && std::prev(it)->second + 1 >= low) --it;
    std::uint64_t cursor = low;
    std::uint64_t merged_low = low;
    std::uint64_t merged_high = high;
    // For 0..9 against covered 3..4 and 7..12, this writes 0..2 and 5..6, moves the cursor to 13
    // and leaves one interval 0..12. An interval that merely touches at high + 1 is merged too;
    // the piece before it is written here, and the cursor then lies past `high`, so it is not
    // written twice.
    while (it != covered.end() && it->first <= high + 1) {
      if (it->first > cursor) {
        out.push_back(cut(*range, static_cast<std::uint32_t>(cursor), static_cast<std::uint32_t>(it->first - 1)));
      }
      cursor = std::max(cursor, it->second + 1);
      merged_low = std::min(merged_low, it->first);
      merged_high = std::max(merged_high, it->second);
      it = covered.erase(it);
    }
    if (cursor <= high) {
      out.push_back(cut(*range, static_cast<std::uint32_t>(cursor), static_cast<std::uint32_t>(high)));
    }
    // The intervals merged into this one have been erased, so the key is free and `covered` stays
    // disjoint.
    covered.emplace(merged_low, merged_high);
  }
  // The pieces were produced from the last range to the first. They are disjoint, so their low
  // codes alone give the order.
  std::sort(out.begin(), out.end(), [](const Range& a, const Range& b) { return a.low < b.low; });
  return out;
}

// Neighbours that continue each other become one range: fewer, longer ranges to search.
template <typename Range, typename Continues>
void merge_neighbours(std::vector<Range>& ranges, Continues continues) {
  // Works in place: `kept` never gets ahead of `i`, so no entry is overwritten before it is read.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (kept > 0 && static_cast<std::uint64_t>(ranges[kept - 1].high) + 1 == ranges[i].low &&
        continues(ranges[kept - 1], ranges[i])) {
      ranges[kept - 1].high = ranges[i].high;
    } else {
      ranges[kept++] = ranges[i];
    }
  }
  ranges.resize(kept);
}

// Tables shorter than this are searched whole.
constexpr std::size_t kWindowedTableSize = 64;

template <typename Range>
CMap::Windows make_windows(const std::vector<Range>& ranges, std::size_t length) {
  // No windows tells find_range to search the whole table. For one-byte codes the first byte is
  // already the whole code.
  if (length < 2 || ranges.size() < kWindowedTableSize) return {};
  const unsigned shift = 8 * static_cast<unsigned>(length - 1);
  CMap::Windows windows(256);
  for (std::uint64_t byte = 0; byte < 256; ++byte) {
    const std::uint64_t lowest = byte << shift;
    // For four-byte codes and byte 255 this is (256 << 24) - 1 = 0xFFFFFFFF, which needs the
    // 64-bit shift.
    const std::uint64_t highest = ((byte + 1) << shift) - 1;
    // A range that crosses first bytes belongs to the window of each: 0x80F0..0x8210 is in those
    // of 0x80, 0x81 and 0x82. Both searches need the ranges sorted and disjoint.
    const auto first =
        std::partition_point(ranges.begin(), ranges.end(), [lowest](const Range& r) { return r.high < lowest; });
    const auto end = std::partition_point(first, ranges.end(), [highest](const Range& r) { return r.low <= highest; });
    windows[byte] = {static_cast<std::uint32_t>(first - ranges.begin()),
                     static_cast<std::uint32_t>(end - ranges.begin())};
  }
  return windows;
}

}  // namespace

// Once full_ is set it stays set and later adds fail as well. What was added before remains and
// can still be finished.
bool CMapBuilder::count_range() {
  if (full_ || ranges_ >= kMaxRanges) {
    full_ = true;
    return false;
  }
  ++ranges_;
  return true;
}

bool CMapBuilder::add_codespace(std::size_t length, std::uint32_t low, std::uint32_t high) {
  // A dropped entry reports success unless the builder is already full, so the caller reads on
  // past it.
  if (!valid_codes(length, low, high)) return !full_;
  if (!count_range()) return false;
  codespace_.push_back({low, high, static_cast<std::uint8_t>(length)});
  return true;
}

// With codes 0..9 and first_cid 0xFFFFFFFE, `high` becomes 1. This keeps the sum in
// CMap::lookup_cid from wrapping.
bool CMapBuilder::add_cid(std::size_t length, std::uint32_t low, std::uint32_t high, std::uint32_t first_cid) {
  if (!valid_codes(length, low, high)) return !full_;
  // CIDs past 2^32 - 1 cannot be given: the range stops at the last code that still has one.
  high = static_cast<std::uint32_t>(std::min<std::uint64_t>(high, std::uint64_t{low} + (0xFFFFFFFFu - first_cid)));
  if (!count_range()) return false;
  cids_[length - 1].push_back({low, high, first_cid});
  return true;
}

bool CMapBuilder::add_notdef(std::size_t length, std::uint32_t low, std::uint32_t high, std::uint32_t cid) {
  if (!valid_codes(length, low, high)) return !full_;
  if (!count_range()) return false;
  notdefs_[length - 1].push_back({low, high, cid});
  return true;
}

bool CMapBuilder::add_unicode(std::size_t length, std::uint32_t low, std::uint32_t high,
                              std::span<const char32_t> text) {
  if (text.empty() || text.size() > kMaxTextLength) return !full_;
  // Splits the text into a fixed head and the code point that counts: "AB" for 0x10..0x12 gives
  // AB, AC and AD.
  return add_unicode_range(length, low, high, text.first(text.size() - 1), text.back());
}

bool CMapBuilder::add_unicode_range(std::size_t length, std::uint32_t low, std::uint32_t high,
                                    std::span<const char32_t> head, char32_t last) {
  if (!valid_codes(length, low, high) || head.size() >= kMaxTextLength) return !full_;
  // Setting full_ first makes count_range fail, so a full pool is reported like too many ranges
  // and nothing is stored.
  if (pool_.size() + head.size() > kMaxTextPool) full_ = true;
  if (!count_range()) return false;
  const auto offset = static_cast<std::uint32_t>(pool_.size());
  pool_.insert(pool_.end(), head.begin(), head.end());
  unicode_[length - 1].push_back({low, high, offset, static_cast<std::uint32_t>(head.size()), last});
  return true;
}

// Goes through the normal adds, so the used CMap's ranges count towards this builder's limits, and
// its heads are copied into this pool under new offsets.
bool CMapBuilder::add_used(const CMap& used) {
  for (const CMapCodespaceRange& range : used.codespace_ranges()) {
    if (!add_codespace(range.length, range.low, range.high)) return false;
  }
  for (std::size_t length = 1; length <= CMap::kMaxCodeLength; ++length) {
    for (const CMap::CidRange& range : used.cid_ranges()[length - 1]) {
      if (!add_cid(length, range.low, range.high, range.value)) return false;
    }
    for (const CMap::CidRange& range : used.notdef_ranges()[length - 1]) {
      if (!add_notdef(length, range.low, range.high, range.value)) return false;
    }
    for (const CMap::UnicodeRange& range : used.unicode_ranges()[length - 1]) {
      const auto head = used.text_pool().subspan(range.head_offset, range.head_length);
      if (!add_unicode_range(length, range.low, range.high, head, range.last)) return false;
    }
  }
  return true;
}

// Uses the builder up, as its tables and pool are moved out.
CMap CMapBuilder::finish() && {
  CMap cmap;
  for (std::size_t i = 0; i < CMap::kMaxCodeLength; ++i) {
    cmap.cids_[i] = resolve_overlaps(std::move(cids_[i]), cut_counting);
    // 0x20..0x2F from CID 1 and 0x30..0x3F from CID 17 become one range, since 1 + 15 + 1 = 17.
    merge_neighbours(cmap.cids_[i], [](const CMap::CidRange& a, const CMap::CidRange& b) {
      return std::uint64_t{a.value} + (a.high - a.low) + 1 == b.value;
    });
    cmap.notdefs_[i] = resolve_overlaps(std::move(notdefs_[i]), cut_constant);
    merge_neighbours(cmap.notdefs_[i],
                     [](const CMap::CidRange& a, const CMap::CidRange& b) { return a.value == b.value; });
    cmap.unicode_[i] = resolve_overlaps(std::move(unicode_[i]), cut_unicode);
    // Ranges with a head stay apart, since their head texts are not compared.
    merge_neighbours(cmap.unicode_[i], [](const CMap::UnicodeRange& a, const CMap::UnicodeRange& b) {
      return a.head_length == 0 && b.head_length == 0 &&
             std::uint64_t{a.last} + (a.high - a.low) + 1 == std::uint64_t{b.last};
    });
  }
  // Windows hold indices into the tables, so they are made only after merging has shortened these.
  for (std::size_t i = 0; i < CMap::kMaxCodeLength; ++i) {
    cmap.cid_windows_[i] = make_windows(cmap.cids_[i], i + 1);
    cmap.notdef_windows_[i] = make_windows(cmap.notdefs_[i], i + 1);
    cmap.unicode_windows_[i] = make_windows(cmap.unicode_[i], i + 1);
  }
  cmap.text_pool_ = std::move(pool_);
  cmap.codespace_ = std::move(codespace_);
  cmap.system_info_ = std::move(system_info_);
  cmap.writing_mode_ = writing_mode_;
  return cmap;
}

}  // namespace quirelet::pdf_interpret
