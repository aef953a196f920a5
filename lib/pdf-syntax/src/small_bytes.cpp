/*
 * Holds a byte string in one of three forms: a borrowed view, a small inline array or a heap
 * vector. Appending turns a view into an owned copy and moves a full inline array to the heap;
 * bytes() hides the difference from readers.
 */
#include "quirelet/pdf-syntax/small_bytes.hpp"

#include <algorithm>
#include <cstring>

#include "quirelet/base/byte_views.hpp"

namespace quirelet::pdf_syntax {

// Nothing is copied, so the source must outlive the result and its borrowed copies.
SmallBytes SmallBytes::borrow(std::span<const std::uint8_t> source) noexcept {
  SmallBytes result;
  result.storage_ = source;
  return result;
}

SmallBytes SmallBytes::copy_of(std::span<const std::uint8_t> bytes) {
  SmallBytes result = owned(bytes.size());
  if (bytes.size() <= kInlineCapacity) {
    Inline& inline_bytes = std::get<Inline>(result.storage_);
    std::ranges::copy(bytes, inline_bytes.data.begin());
    inline_bytes.size = static_cast<std::uint8_t>(bytes.size());
  } else {
    std::get<std::vector<std::uint8_t>>(result.storage_).assign(bytes.begin(), bytes.end());
  }
  return result;
}

// The size only chooses the form and reserves room; the result is still empty.
SmallBytes SmallBytes::owned(std::size_t expected_size) {
  SmallBytes result;
  if (expected_size <= kInlineCapacity) {
    result.storage_ = Inline{};
  } else {
    std::vector<std::uint8_t> heap;
    heap.reserve(expected_size);
    result.storage_ = std::move(heap);
  }
  return result;
}

void SmallBytes::push_back(std::uint8_t byte) {
  // Copying first means the borrowed buffer is never written to.
  if (is_borrowed()) *this = copy_of(bytes());
  if (auto* inline_bytes = std::get_if<Inline>(&storage_)) {
    if (inline_bytes->size < kInlineCapacity) {
      inline_bytes->data[inline_bytes->size++] = byte;
      return;
    }
    std::vector<std::uint8_t> heap;
    heap.reserve(kInlineCapacity * 2);
    // The inline array is full at this point, so all of it is taken. The vector must be complete
    // before it replaces storage_, since inline_bytes points in there.
    heap.assign(inline_bytes->data.begin(), inline_bytes->data.end());
    storage_ = std::move(heap);
  }
  std::get<std::vector<std::uint8_t>>(storage_).push_back(byte);
}

// For inline bytes the view points into this object itself, so it must not be used after the
// object is changed or destroyed.
std::span<const std::uint8_t> SmallBytes::bytes() const noexcept {
  switch (storage_.index()) {
    case 0: return std::get<0>(storage_);
    case 1: {
      const Inline& inline_bytes = std::get<1>(storage_);
      return {inline_bytes.data.data(), inline_bytes.size};
    }
    default: return std::get<2>(storage_);
  }
}

bool SmallBytes::equals(std::span<const std::uint8_t> other) const noexcept {
  const std::span<const std::uint8_t> mine = bytes();
  // The empty case is settled first because an empty span may hold a null pointer, which memcmp
  // must not be given.
  return mine.size() == other.size() && (mine.empty() || std::memcmp(mine.data(), other.data(), mine.size()) == 0);
}

bool SmallBytes::equals(std::string_view other) const noexcept {
  return equals(base::byte_view(other));
}

bool operator==(const SmallBytes& a, const SmallBytes& b) noexcept {
  return a.equals(b.bytes());
}

}  // namespace quirelet::pdf_syntax
