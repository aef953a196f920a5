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

// An older entry is added only for numbers no newer section frees: filling every number the
// table lacks would bring an object an update deleted back to life.
void TolerantXref::merge_older(const std::map<std::uint32_t, TolerantXrefEntry>& older_entries) {
  for (const auto& [number, entry] : older_entries) {
    if (!freed.contains(number)) entries.try_emplace(number, entry);
  }
}

// A hybrid section's table marks the objects its stream holds free for readers that know no
// streams, so the stream's entries lift those marks instead of being kept out by them.
void TolerantXref::merge_hybrid(const TolerantXref& stream) {
  for (const auto& [number, entry] : stream.entries) {
    if (entries.try_emplace(number, entry).second) freed.erase(number);
  }
}

}  // namespace quirelet::pdf_reader
