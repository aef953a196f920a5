#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "quirelet/base/nesting_limits.hpp"
#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/name.hpp"
#include "quirelet/pdf-syntax/number.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"
#include "quirelet/pdf-syntax/rect.hpp"
#include "quirelet/pdf-syntax/string.hpp"

namespace quirelet::pdf_syntax {

class SyntaxObject;
class SyntaxDict;
class SyntaxArray;
struct SyntaxStream;

// How deeply arrays and dictionaries may nest inside one another while they are read or
// skipped; deeper input is refused rather than allowed to exhaust the stack. The other readers'
// limits stand beside this one in base/nesting_limits.hpp.
inline constexpr int kMaxSyntaxNesting = base::kRendererNesting;

// A cursor over bytes it does not own. Readers are plain values: copy one to try a reading
// without moving your own. Every read returns a value or nothing; on success the position moves
// past what was read. Where the position is left after a failure is stated per operation;
// otherwise callers that go on restore the position they saved.
class SyntaxReader {
 public:
  SyntaxReader() noexcept = default;
  explicit SyntaxReader(std::span<const std::uint8_t> data, std::size_t position = 0) noexcept
      : data_(data), pos_(position <= data.size() ? position : data.size()) {}

  [[nodiscard]] std::span<const std::uint8_t> data() const noexcept { return data_; }
  [[nodiscard]] std::size_t size() const noexcept { return data_.size(); }
  [[nodiscard]] std::size_t position() const noexcept { return pos_; }
  // Clamped to the end of the data.
  void set_position(std::size_t position) noexcept { pos_ = position <= data_.size() ? position : data_.size(); }
  [[nodiscard]] bool at_end() const noexcept { return pos_ >= data_.size(); }
  // The bytes from the position to the end.
  [[nodiscard]] std::span<const std::uint8_t> rest() const noexcept { return data_.subspan(pos_); }
  // The byte at the position, none at the end.
  [[nodiscard]] std::optional<std::uint8_t> peek() const noexcept {
    return pos_ < data_.size() ? std::optional<std::uint8_t>(data_[pos_]) : std::nullopt;
  }
  // Whether the bytes at the position start with `literal`.
  [[nodiscard]] bool starts_with(std::string_view literal) const noexcept;
  // Steps over `literal` when it is at the position; false and no move otherwise.
  bool consume(std::string_view literal) noexcept;

  // --- Lexical ---
  // White space and comments, in any mixture. Never fails.
  void skip_white_space_and_comments() noexcept;
  // White space only: a "%" stops the skip.
  void skip_white_space() noexcept;
  // At "%" steps over one comment, leaving the CR or LF that ends it; false otherwise.
  bool skip_comment() noexcept;
  // Exactly one white-space byte, a CR directly followed by LF counting as one; false and no
  // move when the position is not at white space.
  bool skip_one_white_space() noexcept;
  bool skip_one_eol() noexcept { return skip_one_white_space(); }
  // A run of at least one regular byte, "#" escapes decoded as in names (owned then, borrowed
  // otherwise). None when the position is not at a regular byte or an escape is bad.
  [[nodiscard]] std::optional<SyntaxName> read_keyword();

  // --- Numbers: one grammar, one reader per result type ---
  // The number as written: Integer or Real. On "not a number" the position is restored.
  [[nodiscard]] std::optional<SyntaxNumber> read_number() noexcept;
  // A number outside a reader's range gives none and leaves the position after it.
  [[nodiscard]] std::optional<std::int32_t> read_i32() noexcept;
  [[nodiscard]] std::optional<std::uint32_t> read_u32() noexcept;
  [[nodiscard]] std::optional<std::uint16_t> read_u16() noexcept;
  [[nodiscard]] std::optional<std::uint8_t> read_u8() noexcept;
  // 0 to 2^63 - 1.
  [[nodiscard]] std::optional<std::size_t> read_usize() noexcept;
  [[nodiscard]] std::optional<std::int64_t> read_i64() noexcept;
  // Values beyond the float range become infinite.
  [[nodiscard]] std::optional<float> read_f32() noexcept;
  [[nodiscard]] std::optional<double> read_f64() noexcept;

  // --- Simple objects ---
  // "true" or "false" by their letters alone; the position is unchanged on failure.
  [[nodiscard]] std::optional<bool> read_bool() noexcept;
  // "/" and the regular bytes after it (possibly none).
  [[nodiscard]] std::optional<SyntaxName> read_name();
  // A literal or hexadecimal string, decrypted when the context calls for it.
  [[nodiscard]] std::optional<SyntaxString> read_string(const SyntaxContext& context);
  // Any object at the position. Dictionaries are followed by their white space and comments.
  [[nodiscard]] std::optional<SyntaxObject> read_object(const SyntaxContext& context);
  // "N G R" with white space only between; the R is consumed and the byte after it not tested.
  [[nodiscard]] std::optional<SyntaxObjectId> read_reference() noexcept;
  // "N G obj" with white space and comments between; the byte after "obj" is not tested.
  [[nodiscard]] std::optional<SyntaxObjectId> read_object_header() noexcept;

  // The reference syntax first, else the direct value; the position is unchanged on failure.
  [[nodiscard]] std::optional<MaybeRef<SyntaxObject>> read_maybe_ref(const SyntaxContext& context);
  [[nodiscard]] std::optional<MaybeRef<SyntaxName>> read_maybe_ref_name();
  [[nodiscard]] std::optional<MaybeRef<SyntaxStream>> read_maybe_ref_stream(const SyntaxContext& context);
  [[nodiscard]] std::optional<MaybeRef<SyntaxString>> read_maybe_ref_string(const SyntaxContext& context);
  [[nodiscard]] std::optional<MaybeRef<std::uint8_t>> read_maybe_ref_u8() noexcept;
  [[nodiscard]] std::optional<MaybeRef<std::uint32_t>> read_maybe_ref_u32() noexcept;

  // --- Composite values ---
  // A dictionary from `open` (empty: no opening delimiter, as for an inline image) up to and
  // including the two-byte `close`. On success the position is just after `close`.
  [[nodiscard]] std::optional<SyntaxDict> read_dict(const SyntaxContext& context, std::string_view open = "<<",
                                                    std::string_view close = ">>");
  // A dictionary, "stream", its data and "endstream"; the position ends after "endstream" and is
  // restored only when the dictionary itself cannot be read.
  [[nodiscard]] std::optional<SyntaxStream> read_stream(const SyntaxContext& context);
  // "[" ... "]" as a view over the bytes between the brackets; position unchanged on failure.
  [[nodiscard]] std::optional<SyntaxArray> read_array(const SyntaxContext& context);
  // An array of at least four numbers, normalised; elements after the fourth are ignored.
  [[nodiscard]] std::optional<SyntaxRect> read_rect(const SyntaxContext& context);
  // An array of exactly three unsigned 8-bit numbers (a readable fourth makes it unreadable).
  [[nodiscard]] std::optional<std::array<std::uint8_t, 3>> read_u8_triple(const SyntaxContext& context);
  // Two unsigned 32-bit numbers in a row (no brackets), each direct or a reference resolved
  // through `context`; white space and comments skipped before each.
  [[nodiscard]] std::optional<std::array<std::uint32_t, 2>> read_u32_pair(const SyntaxContext& context);

  // --- Skipping: find where an object ends without building it ---
  // `in_content_stream`: the bytes are content-stream data, where "N G R" is never a reference.
  bool skip_object(bool in_content_stream) noexcept;
  bool skip_array(bool in_content_stream) noexcept;
  bool skip_dict(bool in_content_stream) noexcept;
  bool skip_string() noexcept;
  bool skip_number() noexcept;
  bool skip_reference() noexcept;
  bool skip_object_header() noexcept;

  // --- Indirect objects (defined with typed access) ---
  // "N G obj", the dictionary or stream, and an optional "endobj". With a document-bound
  // context the header's id must not be among the ids being resolved (the cycle guard); it is
  // then appended to them and becomes the current id of the value's context. On success the
  // position is after the object; on failure it is unchanged.
  [[nodiscard]] std::optional<std::pair<SyntaxObjectId, SyntaxDict>> read_indirect_dict(const SyntaxContext& context);
  [[nodiscard]] std::optional<std::pair<SyntaxObjectId, SyntaxStream>> read_indirect_stream(
      const SyntaxContext& context);
  // The span of one whole indirect object at the position; the position is unchanged on none.
  std::optional<std::span<const std::uint8_t>> skip_indirect_object() noexcept;

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// The rectangle of an array already read (four numbers or references to them).
[[nodiscard]] std::optional<SyntaxRect> rect_from_syntax_array(const SyntaxArray& array);

}  // namespace quirelet::pdf_syntax
