// Arrays read as one value, and the array iterator members that read numbers.
#include <cmath>

#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "reader_internal.hpp"

namespace quirelet::pdf_syntax {

namespace {

// A number or a reference resolved through `context`; the reader is put back before the
// element when neither can be read.
template <typename T, typename ReadDirect, typename Resolve>
std::optional<T> next_number(SyntaxReader& reader, ReadDirect&& read_direct, Resolve&& resolve) {
  reader.skip_white_space_and_comments();
  if (reader.at_end()) return std::nullopt;
  const std::size_t start = reader.position();
  // The reference is tried first because "5 0 R" also begins with a number, and a direct read
  // would take the object number 5 as the value. When resolving gives nothing, the reader stays
  // after the reference.
  if (const std::optional<SyntaxObjectId> ref = reader.read_reference()) return resolve(*ref);
  // A failed read_reference may already have passed over numbers: on "12 34 ]" it stops after 34,
  // so the direct read has to start again at 12.
  reader.set_position(start);
  std::optional<T> value = read_direct();
  if (!value) reader.set_position(start);
  return value;
}

// Nothing comes back both when no number or reference is there and when the reference does not
// resolve. Putting the position back is left to read_u32_pair.
std::optional<std::uint32_t> read_u32_or_resolved(SyntaxReader& reader, const SyntaxContext& context) {
  const std::optional<MaybeRef<std::uint32_t>> value = reader.read_maybe_ref_u32();
  if (!value) return std::nullopt;
  if (!value->is_ref()) return value->value();
  return context.resolve_u32(value->ref());
}

}  // namespace

// Only finds the closing bracket. The elements are not parsed until an iterator asks for them, so
// a malformed one can still turn up later.
std::optional<SyntaxArray> SyntaxReader::read_array(const SyntaxContext& context) {
  const std::size_t start = pos_;
  if (!skip_array(context.in_content_stream())) {
    // skip_array can stop partway through on failure, so the position is put back here.
    pos_ = start;
    return std::nullopt;
  }
  // Cuts off both brackets: for "[1 2]" at position 0 the skip ends at 5, and the span starts at 1
  // with length 3, which is "1 2".
  return SyntaxArray(context, data_.subspan(start + 1, pos_ - start - 2));
}

std::optional<SyntaxRect> SyntaxReader::read_rect(const SyntaxContext& context) {
  const std::optional<SyntaxArray> array = read_array(context);
  if (!array) return std::nullopt;
  return rect_from_syntax_array(*array);
}

// Any two opposite corners will do, since they are sorted: [10 20 0 5] gives 0, 5, 10, 20. Fewer
// than four readable numbers give nothing, and elements after the fourth are not looked at.
std::optional<SyntaxRect> rect_from_syntax_array(const SyntaxArray& array) {
  SyntaxArrayIter iter = array.iter();
  double corners[4];
  for (double& corner : corners) {
    const std::optional<float> value = iter.next_f32();
    if (!value) return std::nullopt;
    corner = *value;
  }
  // fmin and fmax return the other operand when one is NaN.
  return SyntaxRect{std::fmin(corners[0], corners[2]), std::fmin(corners[1], corners[3]),
                    std::fmax(corners[0], corners[2]), std::fmax(corners[1], corners[3])};
}

std::optional<std::array<std::uint8_t, 3>> SyntaxReader::read_u8_triple(const SyntaxContext& context) {
  const std::optional<SyntaxArray> array = read_array(context);
  if (!array) return std::nullopt;
  SyntaxArrayIter iter = array->iter();
  std::array<std::uint8_t, 3> values{};
  for (std::uint8_t& value : values) {
    const std::optional<std::uint8_t> next = iter.next_u8();
    if (!next) return std::nullopt;
    value = *next;
  }
  // A fourth value makes the whole read fail, so [1 2 3 4] is not cut down to a triple.
  if (iter.next_u8()) return std::nullopt;
  return values;
}

// Reads two bare values without brackets, and either may be a reference. If the second one fails,
// the position goes back to before the first, so a caller never loses half a pair.
std::optional<std::array<std::uint32_t, 2>> SyntaxReader::read_u32_pair(const SyntaxContext& context) {
  const std::size_t start = pos_;
  std::array<std::uint32_t, 2> values{};
  for (std::uint32_t& value : values) {
    skip_white_space_and_comments();
    const std::optional<std::uint32_t> next = read_u32_or_resolved(*this, context);
    if (!next) {
      pos_ = start;
      return std::nullopt;
    }
    value = *next;
  }
  return values;
}

// Works on a copy of the reader, so asking does not move the iterator. White space or comments
// after the last element still count as the end.
bool SyntaxArrayIter::at_end() const noexcept {
  SyntaxReader probe = reader_;
  probe.skip_white_space_and_comments();
  return probe.at_end();
}

// Nothing can mean the end or an element that cannot be read; at_end() tells the two apart. After
// an unreadable element the iterator does not advance, so calling again without moving on would
// loop forever.
std::optional<MaybeRef<SyntaxObject>> SyntaxArrayIter::next_maybe_ref() {
  reader_.skip_white_space_and_comments();
  if (reader_.at_end()) return std::nullopt;
  return reader_.read_maybe_ref(context_);  // leaves the reader in place on failure
}

std::optional<float> SyntaxArrayIter::next_f32() {
  return next_number<float>(
      reader_, [&] { return reader_.read_f32(); }, [&](SyntaxObjectId id) { return context_.resolve_f32(id); });
}

std::optional<std::uint8_t> SyntaxArrayIter::next_u8() {
  return next_number<std::uint8_t>(
      reader_, [&] { return reader_.read_u8(); }, [&](SyntaxObjectId id) { return context_.resolve_u8(id); });
}

std::optional<std::array<std::uint32_t, 2>> SyntaxArrayIter::next_u32_pair() {
  return reader_.read_u32_pair(context_);
}

}  // namespace quirelet::pdf_syntax
