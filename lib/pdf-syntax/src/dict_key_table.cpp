#include "quirelet/pdf-syntax/dict_key_table.hpp"

namespace quirelet::pdf_syntax {

std::size_t DictKeyTable::probe(std::span<const std::uint8_t> key, std::size_t hash) const noexcept {
  const std::size_t mask = slot_count() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t held = slot(i);
    if (held == 0 || entries_[held - 1].first.storage().equals(key)) return i;
  }
}

void DictKeyTable::set_slot(std::size_t i, std::uint32_t value) noexcept {
  if (heap_slots_.empty()) {
    inline_slots_[i] = static_cast<std::uint8_t>(value);
  } else {
    heap_slots_[i] = value;
  }
}

DictKeyTable::const_iterator DictKeyTable::find(std::span<const std::uint8_t> key) const noexcept {
  if (entries_.empty()) return end();
  const std::uint32_t held = slot(probe(key, SyntaxNameHash{}(key)));
  return held == 0 ? end() : begin() + static_cast<std::ptrdiff_t>(held - 1);
}

DictKeyTable::iterator DictKeyTable::find(std::span<const std::uint8_t> key) noexcept {
  const const_iterator found = std::as_const(*this).find(key);
  return begin() + (found - std::as_const(*this).begin());
}

// Slots are kept at most half full so that probe sequences stay short.
void DictKeyTable::grow_slots() {
  heap_slots_.assign(slot_count() * 2, 0);
  const std::size_t mask = heap_slots_.size() - 1;
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    std::size_t i = SyntaxNameHash{}(entries_[e].first.bytes()) & mask;
    while (heap_slots_[i] != 0) i = (i + 1) & mask;
    heap_slots_[i] = static_cast<std::uint32_t>(e + 1);
  }
}

void DictKeyTable::insert_or_assign(SyntaxName key, std::size_t offset) {
  if (entries_.empty()) entries_.reserve(kInlineSlots / 2);
  if ((entries_.size() + 1) * 2 > slot_count()) grow_slots();
  const std::size_t i = probe(key.bytes(), SyntaxNameHash{}(key.bytes()));
  if (const std::uint32_t held = slot(i); held != 0) {
    entries_[held - 1].second = offset;
    return;
  }
  entries_.emplace_back(std::move(key), offset);
  set_slot(i, static_cast<std::uint32_t>(entries_.size()));
}

}  // namespace quirelet::pdf_syntax
