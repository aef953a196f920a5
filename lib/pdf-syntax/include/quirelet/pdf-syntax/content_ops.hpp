#pragma once
// Walks a content stream one operation at a time without building a list: operands live in ten
// reused slots inside the iterator, names and keywords are views of the content bytes, and the
// end of an inline image (which has no length) is found by a bounded search for "EI".
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/reader.hpp"
#include "quirelet/pdf-syntax/typed_op.hpp"

namespace quirelet::pdf_syntax {

// At most this many operands precede one operator; an eleventh ends the content stream.
inline constexpr std::size_t kMaxOperands = 10;
// "EI" candidates of one inline image that are checked; later ones are taken unchecked.
inline constexpr std::size_t kMaxCheckedImageEnds = 256;

// The operands of one operation, used as a stack from slot 0. Slots at or above the count keep
// stale values until they are written again.
struct OperandStack {
  std::array<SyntaxObject, kMaxOperands> slots{};
  std::size_t count = 0;

  [[nodiscard]] std::span<const SyntaxObject> operands() const noexcept { return {slots.data(), count}; }
};

// Stores `object` in the next slot; false (the object dropped) when ten slots are in use.
bool push_operand(OperandStack& stack, SyntaxObject&& object) noexcept;
// A fresh stack holding copies of one operation's operands (at most ten), for a caller that keeps
// them past the iterator's next step, which reuses the iterator's own slots.
[[nodiscard]] OperandStack clone_operand_stack(std::span<const SyntaxObject> operands);
// Every operand as a number (the operands of SC and sc); none when any is of another kind.
[[nodiscard]] std::optional<NumberList> collect_numbers(std::span<const SyntaxObject> operands) noexcept;
// The operands of SCN and scn: numbers in order, names anywhere (the last one is the pattern
// name); none when any operand is of another kind.
[[nodiscard]] std::optional<ColorOperands> collect_scn_operands(std::span<const SyntaxObject> operands) noexcept;

// An inline image dictionary at the reader's position, read up to and including "ID"; the
// position is unchanged on failure.
[[nodiscard]] std::optional<SyntaxDict> read_inline_image_dict(SyntaxReader& reader);

// One per content stream walked; not shared between threads. The content bytes must outlive
// the iterator and every operation it returns; an operation's views die at the next call.
class ContentOpIter {
 public:
  // `verification` clear is the normal walk; set, inline images end at the first "EI"
  // candidate without the plausibility check (used by that check itself, so it never recurses).
  explicit ContentOpIter(std::span<const std::uint8_t> content, bool verification = false) noexcept
      : content_(content), verification_(verification) {}

  ContentOpIter(const ContentOpIter&) = delete;
  ContentOpIter& operator=(const ContentOpIter&) = delete;

  // The next operation, typed; none when the walk is over (and on every later call).
  [[nodiscard]] std::optional<TypedOp> next_op();
  // The next operation as operator and operands; none when the walk is over.
  [[nodiscard]] std::optional<UntypedOp> next_untyped();

  // Operand accessors for the current operation: none when `i` is not below the operand count
  // or the slot holds another kind.
  [[nodiscard]] std::optional<SyntaxNumber> number_at(std::size_t i) const noexcept;
  [[nodiscard]] const SyntaxName* name_at(std::size_t i) const noexcept;
  [[nodiscard]] const SyntaxString* string_at(std::size_t i) const noexcept;
  [[nodiscard]] const SyntaxArray* array_at(std::size_t i) const noexcept;
  [[nodiscard]] const SyntaxStream* stream_at(std::size_t i) const noexcept;

  [[nodiscard]] std::span<const SyntaxObject> operands() const noexcept { return stack_.operands(); }
  // Byte offset of the next unread byte.
  [[nodiscard]] std::size_t position() const noexcept { return cursor_; }

 private:
  std::optional<UntypedOp> finish() noexcept;
  std::optional<UntypedOp> return_operator(SyntaxName&& keyword) noexcept;
  std::optional<UntypedOp> inline_image(SyntaxName&& keyword);
  struct ImageEnd {
    std::optional<std::size_t> accepted;  // offset of the accepted "EI"
    std::size_t resume;                   // where tokenising goes on when none was accepted
  };
  ImageEnd find_image_end(std::size_t data_start) const;
  bool image_end_plausible(std::size_t ei) const;
  static bool nested_walk_reads_as_content(std::span<const std::uint8_t> rest);
  std::optional<std::size_t> next_bi_at_or_after(std::size_t from) const;
  std::optional<TypedOp> convert(const UntypedOp& op, std::size_t index) const noexcept;

  std::span<const std::uint8_t> content_;
  std::optional<SyntaxName> operator_;
  OperandStack stack_;
  std::size_t cursor_ = 0;
  bool verification_ = false;
  bool done_ = false;
  // The last answer of next_bi_at_or_after: valid for queries from bi_cache_from_ up to the
  // position found.
  mutable std::optional<std::size_t> bi_cache_found_;
  mutable std::size_t bi_cache_from_ = 0;
  mutable bool bi_cache_valid_ = false;
};

}  // namespace quirelet::pdf_syntax
