#pragma once
// The table of object ids to cross-reference entries that the section readers and the scan
// build and the cross-reference map holds.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quirelet/pdf-syntax/object_id.hpp"
#include "quirelet/pdf-syntax/xref_entry.hpp"

namespace quirelet::pdf_syntax {

// Object id to entry. Inserting an id that is present replaces its entry, which is how newer
// sections win over older ones.
//
// Entries live in one flat array in the order their ids were first inserted. Object numbers of
// real files run from 1 up without big gaps, so the usual index is an array by object number;
// ids it cannot hold (a second generation of a number, or a number far beyond what the table
// holds, as a damaged or hostile file may give) are indexed by a hash map instead, which keeps
// memory proportional to the entries whatever the numbers are.
class SyntaxXrefTable {
 public:
  using value_type = std::pair<SyntaxObjectId, SyntaxXrefEntry>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  SyntaxXrefTable() = default;
  // Every pair inserted in order; a later pair with the same id replaces an earlier one.
  template <typename It>
  SyntaxXrefTable(It first, It last) {
    for (; first != last; ++first) insert_or_assign(first->first, first->second);
  }

  [[nodiscard]] iterator find(SyntaxObjectId id) noexcept;
  [[nodiscard]] const_iterator find(SyntaxObjectId id) const noexcept;
  [[nodiscard]] bool contains(SyntaxObjectId id) const noexcept { return find(id) != end(); }

  // Enters or replaces the entry of `id`.
  void insert_or_assign(SyntaxObjectId id, SyntaxXrefEntry entry);
  // Enters the entry only when `id` has none; the bool tells whether it did.
  std::pair<iterator, bool> emplace(SyntaxObjectId id, SyntaxXrefEntry entry);
  // Removes the entries of these object numbers, whatever their generation, keeping the order
  // of the others: a newer section that marks a number free ends what older ones said of it.
  void erase_numbers(const std::unordered_set<std::uint32_t>& numbers);
  // Room for `count` entries in all.
  void reserve(std::size_t count) { entries_.reserve(count); }

  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }
  [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
  [[nodiscard]] iterator begin() noexcept { return entries_.begin(); }
  [[nodiscard]] iterator end() noexcept { return entries_.end(); }
  [[nodiscard]] const_iterator begin() const noexcept { return entries_.begin(); }
  [[nodiscard]] const_iterator end() const noexcept { return entries_.end(); }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  // The position of `id`'s entry in entries_, or kNone.
  [[nodiscard]] std::uint32_t position_of(SyntaxObjectId id) const noexcept;
  // Appends a new entry and indexes it.
  void append(SyntaxObjectId id, SyntaxXrefEntry entry);
  // Whether object number `num` may be indexed by number, growing the array when that stays
  // within a small multiple of the number of entries.
  bool fits_by_number(std::uint32_t num);

  std::vector<value_type> entries_;
  std::vector<std::uint32_t> by_number_;  // positions, kNone where the number has no entry here
  std::unordered_map<SyntaxObjectId, std::uint32_t, SyntaxObjectIdHash> by_id_;
};

}  // namespace quirelet::pdf_syntax
