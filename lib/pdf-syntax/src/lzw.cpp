#include <algorithm>

#include "quirelet/pdf-syntax/byte_filters.hpp"

namespace quirelet::pdf_syntax {
namespace {

constexpr unsigned code_width(std::size_t table_size, bool early_change) noexcept {
  const std::size_t n = table_size + (early_change ? 1 : 0);
  return n >= 2048 ? 12 : n >= 1024 ? 11 : n >= 512 ? 10 : 9;
}

// Appends `bytes` up to `limit`; true once the limit is reached.
bool append_until_limit(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes, std::uint64_t limit) {
  const std::uint64_t room = limit - out.size();
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), room));
  out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
  return out.size() >= limit;
}

}  // namespace

LzwTable::LzwTable() {
  entries_.reserve(kMaxEntries);
  arena_.reserve(1 << 16);
  reset();
}

void LzwTable::reset() {
  entries_.resize(256);
  arena_.resize(256);
  for (std::uint32_t i = 0; i < 256; ++i) {
    arena_[i] = static_cast<std::uint8_t>(i);
    entries_[i] = {i, 1};
  }
  entries_.push_back({});  // clear
  entries_.push_back({});  // end of data
}

std::optional<std::span<const std::uint8_t>> LzwTable::entry(std::uint32_t code) const noexcept {
  if (code >= entries_.size() || entries_[code].length == 0) return std::nullopt;
  return std::span<const std::uint8_t>(arena_.data() + entries_[code].offset, entries_[code].length);
}

std::optional<std::span<const std::uint8_t>> lzw_table_add(LzwTable& table, std::uint32_t previous, std::uint8_t byte) {
  if (previous >= table.entries_.size() || table.entries_[previous].length == 0) return std::nullopt;
  if (table.entries_.size() >= LzwTable::kMaxEntries) return std::nullopt;
  const LzwTable::Entry old = table.entries_[previous];
  const auto offset = static_cast<std::uint32_t>(table.arena_.size());
  // Grown first: the copy below reads from the same arena.
  table.arena_.resize(table.arena_.size() + old.length + 1);
  std::copy_n(table.arena_.data() + old.offset, old.length, table.arena_.data() + offset);
  table.arena_[offset + old.length] = byte;
  table.entries_.push_back({offset, old.length + 1});
  return std::span<const std::uint8_t>(table.arena_.data() + offset, old.length + 1);
}

std::optional<std::vector<std::uint8_t>> decode_lzw(std::span<const std::uint8_t> data, bool early_change,
                                                    std::uint64_t limit) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::uint64_t{data.size()} * 2)));
  LzwTable table;
  const std::uint64_t total_bits = std::uint64_t{data.size()} * 8;
  std::uint64_t position = 0;
  bool has_previous = false;
  std::uint32_t previous = 0;

  for (;;) {
    const unsigned width = code_width(table.size(), early_change);
    if (total_bits - position < width) break;  // a trailing partial code ends the data
    // A code of at most 12 bits starting anywhere in a byte lies within three bytes.
    const auto index = static_cast<std::size_t>(position / 8);
    std::uint32_t window = std::uint32_t{data[index]} << 16;
    if (index + 1 < data.size()) window |= std::uint32_t{data[index + 1]} << 8;
    if (index + 2 < data.size()) window |= data[index + 2];
    const auto offset = static_cast<unsigned>(position % 8);
    const std::uint32_t code = (window >> (24 - offset - width)) & ((1u << width) - 1);
    position += width;
    if (code == LzwTable::kClear) {
      table.reset();
      has_previous = false;
      continue;
    }
    if (code == LzwTable::kEnd) break;

    std::optional<std::span<const std::uint8_t>> emitted;
    if (code < table.size()) {
      emitted = table.entry(code);
      if (has_previous) (void)lzw_table_add(table, previous, (*emitted)[0]);
      emitted = table.entry(code);  // the addition may have moved the arena
    } else if (code == table.size() && has_previous) {
      const std::uint8_t first = (*table.entry(previous))[0];
      emitted = lzw_table_add(table, previous, first);
    }
    if (!emitted) return std::nullopt;
    previous = code;
    has_previous = true;
    if (append_until_limit(out, *emitted, limit)) break;
  }
  return out;
}

}  // namespace quirelet::pdf_syntax
