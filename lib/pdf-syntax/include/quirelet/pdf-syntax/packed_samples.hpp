#pragma once
// Values packed most significant bit first at any width from 1 to 32 bits, as image rows and
// predictor rows store them, and the small list that holds one pixel's worth of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quirelet::pdf_syntax {

// A short list of 16-bit samples. Up to four live inline, so one pixel of up to four
// components costs no heap block; longer lists spill to the heap and keep that capacity
// when cleared and refilled.
class SampleList {
 public:
  static constexpr std::size_t kInline = 4;

  SampleList() = default;
  SampleList(const SampleList&) = default;
  SampleList& operator=(const SampleList&) = default;
  // A list moved from is left empty, never with a size its storage no longer holds.
  SampleList(SampleList&& other) noexcept : heap_(std::move(other.heap_)), size_(std::exchange(other.size_, 0)) {
    std::copy(std::begin(other.inline_), std::end(other.inline_), std::begin(inline_));
  }
  SampleList& operator=(SampleList&& other) noexcept {
    if (this == &other) return *this;
    std::copy(std::begin(other.inline_), std::end(other.inline_), std::begin(inline_));
    heap_ = std::move(other.heap_);
    size_ = std::exchange(other.size_, 0);
    other.heap_.clear();
    return *this;
  }

  void clear() noexcept { size_ = 0; }
  void push_back(std::uint16_t value);
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::uint16_t operator[](std::size_t i) const noexcept { return data()[i]; }
  [[nodiscard]] std::span<const std::uint16_t> values() const noexcept { return {data(), size_}; }

  friend bool operator==(const SampleList& a, const SampleList& b) noexcept {
    return std::equal(a.values().begin(), a.values().end(), b.values().begin(), b.values().end());
  }

 private:
  [[nodiscard]] const std::uint16_t* data() const noexcept { return heap_.empty() ? inline_ : heap_.data(); }

  std::uint16_t inline_[kInline] = {};
  std::vector<std::uint16_t> heap_;  // in use once more than kInline values were pushed
  std::size_t size_ = 0;
};

// Where the next group of values starts: `bit_position` counts from the first bit of `data`,
// most significant bit of each byte first. Each call takes `count` values of `width` bits.
struct PackedSampleReader {
  std::span<const std::uint8_t> data;
  std::uint64_t bit_position = 0;
  std::size_t count = 0;
  std::uint8_t width = 8;
};

// The next `reader.count` values, each reduced to its low 16 bits, with the position moved on
// by count x width bits. Nothing when the width is 0 or above 32 or when the data ends before
// the last value is whole; the values read before that are dropped but the position stays
// past them. A width of 8 reads the byte at the current byte index, whatever the bit offset.
[[nodiscard]] std::optional<SampleList> read_packed_samples(PackedSampleReader& reader);

// The same, filling `out` (cleared first) so that a row loop reuses one list; false where the
// other gives nothing.
[[nodiscard]] bool read_packed_samples_into(PackedSampleReader& reader, SampleList& out);

}  // namespace quirelet::pdf_syntax
