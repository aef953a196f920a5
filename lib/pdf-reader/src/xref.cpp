#include "quirelet/pdf-reader/xref.hpp"

#include <limits>

namespace quirelet::pdf_reader {

void TolerantXref::insert(std::uint32_t number, TolerantXrefEntry entry) {
  entries.insert_or_assign(number, entry);
  freed.erase(number);
  const std::uint32_t needed = number == std::numeric_limits<std::uint32_t>::max() ? number : number + 1;
  if (needed > size) size = needed;
}

void TolerantXref::free(std::uint32_t number) {
  if (!entries.contains(number)) freed.insert(number);
}

void TolerantXref::merge_older(const TolerantXref& older) {
  merge_older(older.entries);
  for (const std::uint32_t number : older.freed) free(number);
}

void TolerantXref::merge_older(const std::map<std::uint32_t, TolerantXrefEntry>& older_entries) {
  for (const auto& [number, entry] : older_entries) {
    if (!freed.contains(number)) entries.try_emplace(number, entry);
  }
}

void TolerantXref::merge_hybrid(const TolerantXref& stream) {
  for (const auto& [number, entry] : stream.entries) {
    if (entries.try_emplace(number, entry).second) freed.erase(number);
  }
}

}  // namespace quirelet::pdf_reader
