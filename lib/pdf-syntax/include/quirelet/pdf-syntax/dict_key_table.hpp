#pragma once
// The table behind a dictionary's key map: key bytes to the offset of the key's value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "quirelet/pdf-syntax/name.hpp"

namespace quirelet::pdf_syntax {

// An open-addressing hash table kept in two flat arrays: the entries in the order they were
// first inserted (names of up to 23 bytes inline in them) and a power-of-two array of slots
// holding entry numbers. Most dictionaries have a handful of keys: up to eight the slots live
// inside the table, so such a table costs one allocation where a node-based map costs one per
// key.
class DictKeyTable {
 public:
  using value_type = std::pair<SyntaxName, std::size_t>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  // The entry whose key has exactly these bytes; end() when there is none.
  [[nodiscard]] iterator find(std::span<const std::uint8_t> key) noexcept;
  [[nodiscard]] const_iterator find(std::span<const std::uint8_t> key) const noexcept;
  [[nodiscard]] bool contains(std::span<const std::uint8_t> key) const noexcept { return find(key) != end(); }
  [[nodiscard]] bool contains(const SyntaxName& key) const noexcept { return contains(key.bytes()); }

  // A new key is appended; a key already present keeps its place and takes the new offset.
  void insert_or_assign(SyntaxName key, std::size_t offset);

  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] iterator begin() noexcept { return entries_.begin(); }
  [[nodiscard]] iterator end() noexcept { return entries_.end(); }
  [[nodiscard]] const_iterator begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const noexcept { return entries_.end(); }

 private:
  static constexpr std::size_t kInlineSlots = 16;

  [[nodiscard]] std::size_t slot_count() const noexcept {
    return heap_slots_.empty() ? kInlineSlots : heap_slots_.size();
  }
  // 0: empty; otherwise the entry's index plus one.
  [[nodiscard]] std::uint32_t slot(std::size_t i) const noexcept {
    return heap_slots_.empty() ? inline_slots_[i] : heap_slots_[i];
  }
  // The slot index of `key`: the slot holding its entry, or the empty slot where it belongs.
  [[nodiscard]] std::size_t probe(std::span<const std::uint8_t> key, std::size_t hash) const noexcept;
  void set_slot(std::size_t i, std::uint32_t value) noexcept;
  void grow_slots();

  std::vector<value_type> entries_;
  std::array<std::uint8_t, kInlineSlots> inline_slots_{};  // while the slots fit here
  std::vector<std::uint32_t> heap_slots_;                  // once they do not
};

}  // namespace quirelet::pdf_syntax
