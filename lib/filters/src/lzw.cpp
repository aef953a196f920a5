// LZWDecode, the variant of ISO 32000: 9-12 bit codes, most significant bit
// first, clear code 256, end code 257, optional early change.
#include "quirelet/filters/lzw.hpp"

#include <array>
#include <memory>
#include <optional>

#include "steps.hpp"

namespace quirelet::filters {
namespace {

constexpr std::uint32_t kTableSize = 4096;
constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kEnd = 257;
constexpr std::uint32_t kFirstFree = 258;

// Four fixed arrays of 4096 entries: the prefix entry's code, the last byte, the first byte
// and the length of each entry's string (0 for the clear and end codes, which spell nothing).
// `size` is the table's length, the code the next entry takes. Each string is its prefix entry
// plus one byte, so no entry owns a copy of its bytes.
struct LzwTable {
  std::array<std::uint16_t, kTableSize> prefix;
  std::array<std::uint8_t, kTableSize> last;
  std::array<std::uint8_t, kTableSize> first;
  std::array<std::uint16_t, kTableSize> length;
  std::uint32_t size = kFirstFree;

  LzwTable() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      prefix[i] = 0;
      last[i] = static_cast<std::uint8_t>(i);
      first[i] = static_cast<std::uint8_t>(i);
      length[i] = 1;
    }
    length[kClear] = 0;
    length[kEnd] = 0;
  }

  // Writes the string of `code` back to front into `dest` (length[code] bytes).
  void write(std::uint32_t code, std::uint8_t* dest) const noexcept {
    std::uint8_t* p = dest + length[code];
    while (code >= 256) {
      *--p = last[code];
      code = prefix[code];
    }
    *--p = static_cast<std::uint8_t>(code);
  }
};

// A view of one table entry: its code, and the length and first byte of the string it spells.
struct LzwEntryView {
  std::uint32_t code = 0;
  std::uint16_t length = 0;
  std::uint8_t first = 0;
};

// Appends the string of `previous` followed by `byte` while the table holds fewer than 4096
// entries; a view of the new entry, or none when the table is full or `previous` is past the
// table's length or spells nothing.
std::optional<LzwEntryView> lzw_table_add(LzwTable& table, std::uint32_t previous, std::uint8_t byte) noexcept {
  if (previous >= table.size || table.length[previous] == 0 || table.size >= kTableSize) return std::nullopt;
  const std::uint32_t code = table.size++;
  table.prefix[code] = static_cast<std::uint16_t>(previous);
  table.last[code] = byte;
  table.first[code] = table.first[previous];
  table.length[code] = static_cast<std::uint16_t>(table.length[previous] + 1);
  return LzwEntryView{code, table.length[code], table.first[code]};
}

constexpr std::uint32_t width_for(std::uint32_t n) noexcept {
  return n < 512 ? 9 : n < 1024 ? 10 : n < 2048 ? 11 : 12;
}

}  // namespace

LzwExpansion expand_lzw(std::span<const std::uint8_t> data, bool early_change, std::uint64_t limit) {
  const std::uint32_t early = early_change ? 1 : 0;
  const auto table = std::make_unique<LzwTable>();  // allocated per stream, not per code
  StepOutput out(limit, saturating_double(data.size()));
  const auto ended = [&out](LzwEnd end, std::uint32_t code = 0) {
    return LzwExpansion{std::move(out).take(), end, code};
  };
  // Writes the string of `code`; past the limit, only the part that fits.
  const auto emit = [&](std::uint32_t code) {
    if (std::uint8_t* dest = out.extend(table->length[code])) {
      table->write(code, dest);
      return true;
    }
    std::array<std::uint8_t, kTableSize> spelled;  // no string is longer than the table
    table->write(code, spelled.data());
    (void)out.append(spelled.data(), static_cast<std::size_t>(out.room()));
    return false;
  };

  std::uint32_t width = 9;
  bool have_previous = false;
  std::uint32_t previous = 0;

  // Bit reader: `bits` holds `bit_count` unread bits in its low end.
  std::size_t pos = 0;
  std::uint32_t bits = 0;
  std::uint32_t bit_count = 0;
  const std::uint64_t total_bits = static_cast<std::uint64_t>(data.size()) * 8;
  std::uint64_t bits_read = 0;

  for (;;) {
    if (total_bits - bits_read < width) return ended(LzwEnd::DataEnded);
    while (bit_count < width) {
      bits = (bits << 8) | data[pos++];
      bit_count += 8;
    }
    bit_count -= width;
    const std::uint32_t code = (bits >> bit_count) & ((1u << width) - 1);
    bits &= (1u << bit_count) - 1;
    bits_read += width;

    if (code == kClear) {
      table->size = kFirstFree;
      width = 9;
      have_previous = false;
      continue;
    }
    if (code == kEnd) return ended(LzwEnd::EndCode);

    if (!have_previous) {
      if (code > 255) return ended(LzwEnd::BadCode, code);
      if (!emit(code)) return ended(LzwEnd::LimitReached);
    } else if (code < table->size) {
      if (!emit(code)) return ended(LzwEnd::LimitReached);
      (void)lzw_table_add(*table, previous, table->first[code]);
    } else if (code == table->size) {  // code <= 4095, so the table has room and the entry is added
      (void)lzw_table_add(*table, previous, table->first[previous]);
      if (!emit(code)) return ended(LzwEnd::LimitReached);
    } else {
      return ended(LzwEnd::BadCode, code);
    }
    previous = code;
    have_previous = true;
    width = width_for(table->size + early);
  }
}

StepResult decode_lzw(std::span<const std::uint8_t> data, std::uint64_t limit, std::int64_t early_change) {
  LzwExpansion expanded = expand_lzw(data, early_change != 0, limit);
  switch (expanded.end) {
    case LzwEnd::EndCode:
    case LzwEnd::DataEnded: return StepResult::finished(std::move(expanded.bytes));
    case LzwEnd::BadCode: return StepResult::stopped(std::move(expanded.bytes));
    case LzwEnd::LimitReached: break;
  }
  return StepResult::limit_exceeded();
}

}  // namespace quirelet::filters
