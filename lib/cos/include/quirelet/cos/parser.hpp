#pragma once
// Reads PDF object syntax from bytes: a byte cursor with the lexical rules, direct objects, and
// indirect objects with their stream bodies. Tolerant of common damage (missing endobj, wrong
// /Length, stray tokens in dictionaries); whatever cannot be read is a Syntax error with the
// byte offset where reading stopped.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/base/chars.hpp"
#include "quirelet/base/nesting_limits.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::cos {

namespace detail {
enum class ByteClass : std::uint8_t { Regular, WhiteSpace, Delimiter };
// One load per byte: the cursor classifies every byte of every object read, and the chains of
// comparisons behind the shared tests cost more than the reading itself.
inline constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (unsigned b = 0; b < classes.size(); ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    classes[b] = base::is_pdf_white_space(byte) ? ByteClass::WhiteSpace
                 : base::is_pdf_delimiter(byte) ? ByteClass::Delimiter
                                                : ByteClass::Regular;
  }
  return classes;
}();
}  // namespace detail

[[nodiscard]] constexpr bool is_whitespace(std::uint8_t b) noexcept {
  return detail::kByteClasses[b] == detail::ByteClass::WhiteSpace;
}
[[nodiscard]] constexpr bool is_delimiter(std::uint8_t b) noexcept {
  return detail::kByteClasses[b] == detail::ByteClass::Delimiter;
}
[[nodiscard]] constexpr bool is_regular(std::uint8_t b) noexcept {
  return detail::kByteClasses[b] == detail::ByteClass::Regular;
}

// A borrowed view of the input and a position in it. Never copies the input.
class CosCursor {
 public:
  explicit CosCursor(std::span<const std::uint8_t> data, std::size_t position = 0) noexcept
      : data_(data), pos_(position < data.size() ? position : data.size()) {}

  // Skips white space and comments (a % runs to the next CR or LF).
  void skip_whitespace() noexcept;
  // Skips white space and comments, then matches `keyword` followed by white space, a
  // delimiter or the end; advances past it only on success.
  [[nodiscard]] bool match_keyword(std::string_view keyword) noexcept;
  // The run of regular bytes at the position (possibly empty); moves to its end.
  [[nodiscard]] std::span<const std::uint8_t> read_regular() noexcept;

  [[nodiscard]] std::size_t position() const noexcept { return pos_; }
  void set_position(std::size_t position) noexcept { pos_ = position < data_.size() ? position : data_.size(); }
  [[nodiscard]] bool at_end() const noexcept { return pos_ >= data_.size(); }
  // The byte at the position; only valid when !at_end().
  [[nodiscard]] std::uint8_t peek() const noexcept { return data_[pos_]; }
  void advance(std::size_t count = 1) noexcept { set_position(pos_ + count); }
  [[nodiscard]] std::span<const std::uint8_t> data() const noexcept { return data_; }
  [[nodiscard]] std::span<const std::uint8_t> rest() const noexcept { return data_.subspan(pos_); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Deepest nesting that is still read; one level more fails with "nesting too deep". The other
// readers' limits stand beside this one in base/nesting_limits.hpp.
inline constexpr unsigned kMaxNestingDepth = base::kObjectLayerNesting;

// One direct object at the cursor. `depth` is 0 at the top level, where the object is never a
// Stream; below it, a dictionary with /Length followed by the keyword stream is read as the
// stream that damaged files hold in place of a reference to one. A dictionary or array left
// unclosed ends at the keyword endobj or stream that follows it.
[[nodiscard]] std::expected<CosObject, CosError> parse_object(CosCursor& cursor, unsigned depth = 0);
// The name whose slash the caller has consumed, "#xx" escapes resolved. Never fails.
[[nodiscard]] std::string parse_name(CosCursor& cursor);
// The dictionary whose "<<" the caller has consumed.
[[nodiscard]] std::expected<CosDictionary, CosError> parse_dictionary(CosCursor& cursor, unsigned depth);

// Answers the value of an indirect /Length (object number, generation), or nothing.
using LengthResolver = std::function<std::optional<std::int64_t>(std::uint32_t, std::uint16_t)>;

struct IndirectObject {
  ObjectId id;
  CosObject object;
};

// Reads "N G obj <value>" (and a stream body after a dictionary) whose header begins at or after
// `start`. When `shared` holds the same bytes, stream data points into it instead of being
// copied. An empty `resolver` answers nothing. The stream's /Length is set to the data length.
[[nodiscard]] std::expected<IndirectObject, CosError> parse_indirect_object(std::span<const std::uint8_t> bytes,
                                                                            std::uint64_t start,
                                                                            const SharedBytes* shared,
                                                                            const LengthResolver& resolver);

}  // namespace quirelet::cos
