#pragma once
// Large working arrays that are read in no order (a page of a million scattered glyphs) spend
// much of their time in address translation and in the kernel faulting in their pages one 4 KiB
// page at a time. Where the system hands out 2 MiB pages on request, asking for them for such an
// array, before it is first written, takes most of that away.
#include <cstddef>
#include <vector>

namespace quirelet::base {

// Arrays smaller than this stay on ordinary pages: they fit the translation caches anyway.
inline constexpr std::size_t kHugePageWorthwhileBytes = std::size_t{8} << 20;

// Asks for large pages over the whole 2 MiB units within `bytes` from `data`. Pages already
// written keep their size; nothing happens where the system has no such pages or refuses.
void advise_huge_pages(void* data, std::size_t bytes) noexcept;

// Maps in the pages of `bytes` from `data`, writable, in one call, where the system can: an
// array about to be written whole (a page's pixmap) then takes no fault per 4 KiB page of its
// ends outside whole 2 MiB units. Nothing happens where the system cannot.
void prefault_pages(void* data, std::size_t bytes) noexcept;

// `items.reserve(count)`, asking for large pages when the array is large enough to gain.
template <typename T, typename Allocator>
void reserve_large(std::vector<T, Allocator>& items, std::size_t count) {
  const bool fresh = items.capacity() < count;
  items.reserve(count);
  if (fresh && count * sizeof(T) >= kHugePageWorthwhileBytes) {
    advise_huge_pages(items.data(), items.capacity() * sizeof(T));
  }
}

}  // namespace quirelet::base
