#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace quirelet::pdf_interpret {

// A list that keeps its first N items inside the value and moves to the heap beyond that, so the
// short lists of colour components, number pairs and colour keys allocate nothing.
template <typename T, std::size_t N>
class SmallVector {
 public:
  void push_back(const T& item) {
    if (heap_.empty() && size_ < N) {
      inline_[size_++] = item;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
    heap_.push_back(item);
    ++size_;
  }
  [[nodiscard]] std::span<const T> items() const noexcept {
    return heap_.empty() ? std::span<const T>(inline_.data(), size_) : std::span<const T>(heap_);
  }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] const T& operator[](std::size_t i) const noexcept { return items()[i]; }
  // True once the items live on the heap.
  [[nodiscard]] bool spilled() const noexcept { return !heap_.empty(); }

  friend bool operator==(const SmallVector& a, const SmallVector& b) noexcept {
    const std::span<const T> x = a.items();
    const std::span<const T> y = b.items();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
  }

 private:
  std::array<T, N> inline_{};
  std::vector<T> heap_;  // every item once more than N were pushed
  std::size_t size_ = 0;
};

}  // namespace quirelet::pdf_interpret
