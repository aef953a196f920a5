/*
 * Keeps the entries in one vector, with two indexes of positions beside it: an array by object
 * number and a map by full id. The first id appended under a number takes that number's slot;
 * another generation of it, or a number too large for the array, goes to the map. Lookups try the
 * slot and then the map, and both insertions look up first, so an id is entered once. Erasing
 * shifts positions, so it rebuilds the vector and both indexes.
 */
#include "quirelet/pdf-syntax/xref_table.hpp"

#include <algorithm>
#include <iterator>

namespace quirelet::pdf_syntax {

namespace {

// Numbers below this are always indexed by number (at most 256 KiB of index); above it the
// array may reach twice the number of entries.
constexpr std::size_t kByNumberFloor = std::size_t{1} << 16;

}  // namespace

std::uint32_t SyntaxXrefTable::position_of(SyntaxObjectId id) const noexcept {
  const std::uint32_t num = id.unsigned_num();
  if (num < by_number_.size()) {
    const std::uint32_t position = by_number_[num];
    // The slot may hold another generation of this number, so the whole id is compared; on a
    // mismatch the map decides.
    if (position != kNone && entries_[position].first == id) return position;
  }
  if (by_id_.empty()) return kNone;
  const auto found = by_id_.find(id);
  return found == by_id_.end() ? kNone : found->second;
}

SyntaxXrefTable::const_iterator SyntaxXrefTable::find(SyntaxObjectId id) const noexcept {
  const std::uint32_t position = position_of(id);
  return position == kNone ? end() : begin() + position;
}

SyntaxXrefTable::iterator SyntaxXrefTable::find(SyntaxObjectId id) noexcept {
  const std::uint32_t position = position_of(id);
  return position == kNone ? end() : begin() + position;
}

bool SyntaxXrefTable::fits_by_number(std::uint32_t num) {
  if (num < by_number_.size()) return true;
  // The limit follows the entry count, so one huge number cannot force a huge array. At 40,000
  // entries it is 80,002, and 80,001 is the last number to get a slot.
  const std::size_t limit = std::max(kByNumberFloor, 2 * (entries_.size() + 1));
  if (num >= limit) return false;
  const std::size_t grown = std::max<std::size_t>(std::size_t{num} + 1, std::min(2 * by_number_.size(), limit));
  by_number_.resize(grown, kNone);
  return true;
}

void SyntaxXrefTable::append(SyntaxObjectId id, SyntaxXrefEntry entry) {
  const auto position = static_cast<std::uint32_t>(entries_.size());
  entries_.emplace_back(id, entry);
  const std::uint32_t num = id.unsigned_num();
  if (fits_by_number(num) && by_number_[num] == kNone) {
    by_number_[num] = position;
  } else {
    // An id placed here stays here even if the array later grows past its number; the fallback in
    // position_of still finds it.
    by_id_.emplace(id, position);
  }
}

void SyntaxXrefTable::insert_or_assign(SyntaxObjectId id, SyntaxXrefEntry entry) {
  if (const std::uint32_t position = position_of(id); position != kNone) {
    entries_[position].second = entry;
    return;
  }
  append(id, entry);
}

// Removes every generation of each number and keeps the order of the rest; any position or
// iterator taken earlier is stale after a rebuild.
void SyntaxXrefTable::erase_numbers(const std::unordered_set<std::uint32_t>& numbers) {
  const auto named = [&numbers](const value_type& pair) { return numbers.contains(pair.first.unsigned_num()); };
  // Most sections free only numbers no older one lists (object 0 above all): nothing to rebuild.
  const bool listed_by_number = std::ranges::any_of(
      numbers, [this](std::uint32_t num) { return num < by_number_.size() && by_number_[num] != kNone; });
  const bool listed_by_id = std::ranges::any_of(
      by_id_, [&numbers](const auto& indexed) { return numbers.contains(indexed.first.unsigned_num()); });
  if (!listed_by_number && !listed_by_id) return;
  std::vector<value_type> kept;
  kept.reserve(entries_.size());
  std::ranges::copy_if(entries_, std::back_inserter(kept), [&named](const value_type& pair) { return !named(pair); });
  entries_.clear();
  by_number_.clear();
  by_id_.clear();
  for (const auto& [id, entry] : kept) append(id, entry);
}

std::pair<SyntaxXrefTable::iterator, bool> SyntaxXrefTable::emplace(SyntaxObjectId id, SyntaxXrefEntry entry) {
  if (const std::uint32_t position = position_of(id); position != kNone) return {begin() + position, false};
  append(id, entry);
  return {end() - 1, true};
}

}  // namespace quirelet::pdf_syntax
