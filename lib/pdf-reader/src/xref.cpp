#include "quirelet/pdf-reader/xref.hpp"

#include <limits>

namespace quirelet::pdf_reader {

void TolerantXref::insert(std::uint32_t number, TolerantXrefEntry entry) {
  entries.insert_or_assign(number, entry);
  const std::uint32_t needed = number == std::numeric_limits<std::uint32_t>::max() ? number : number + 1;
  if (needed > size) size = needed;
}

void TolerantXref::merge_older(const TolerantXref& older) {
  merge_older(older.entries);
}

void TolerantXref::merge_older(const std::map<std::uint32_t, TolerantXrefEntry>& older_entries) {
  for (const auto& [number, entry] : older_entries) entries.try_emplace(number, entry);
}

}  // namespace quirelet::pdf_reader
