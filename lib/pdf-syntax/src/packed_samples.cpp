/*
 * Reads fixed-width samples, most significant bit first, from a packed byte run into a list that
 * starts in inline storage and moves to the heap once that is full. The reader's bit position
 * advances with each sample, so a later read continues where the last one stopped.
 */
#include "quirelet/pdf-syntax/packed_samples.hpp"

namespace quirelet::pdf_syntax {

void SampleList::push_back(std::uint16_t value) {
  if (size_ < kInline && heap_.empty()) {
    inline_[size_++] = value;
    return;
  }
  // The inline values move over first, so the heap buffer holds the whole list from index 0.
  if (heap_.empty()) heap_.assign(inline_, inline_ + size_);
  if (heap_.size() <= size_) heap_.resize(size_ + 1);
  heap_[size_++] = value;
}

// On false, samples read before the failure stay in `out`, and the position stays just past them.
bool read_packed_samples_into(PackedSampleReader& reader, SampleList& out) {
  out.clear();
  const std::span<const std::uint8_t> data = reader.data;
  const unsigned width = reader.width;
  for (std::size_t i = 0; i < reader.count; ++i) {
    if (width == 0 || width > 32) return false;
    const std::uint64_t index = reader.bit_position / 8;
    if (index >= data.size()) return false;
    std::uint32_t value = 0;
    if (width == 8) {
      value = data[index];
    } else {
      const auto offset = static_cast<unsigned>(reader.bit_position % 8);
      const unsigned bytes = (offset + width + 7) / 8;  // at most five
      if (bytes > data.size() - index) return false;
      std::uint64_t gathered = 0;
      for (unsigned b = 0; b < bytes; ++b) gathered = (gathered << 8) | data[index + b];
      // Drops the bits after the sample: offset 5 and width 6 gather 2 bytes, so the shift is 16 -
      // 5 - 6 = 5.
      const unsigned shift = bytes * 8 - offset - width;
      const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
      value = static_cast<std::uint32_t>((gathered >> shift) & mask);
    }
    reader.bit_position += width;
    out.push_back(static_cast<std::uint16_t>(value));
  }
  return true;
}

std::optional<SampleList> read_packed_samples(PackedSampleReader& reader) {
  SampleList out;
  if (!read_packed_samples_into(reader, out)) return std::nullopt;
  return out;
}

}  // namespace quirelet::pdf_syntax
