#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "quirelet/pdf-syntax/context.hpp"
#include "quirelet/pdf-syntax/object_id.hpp"
#include "quirelet/pdf-syntax/reader.hpp"

namespace quirelet::pdf_syntax {

class SyntaxArrayIter;

// An array: the bytes between "[" and "]" (borrowed) and the context it was read with.
// Elements are read on demand with an iterator.
class SyntaxArray {
 public:
  SyntaxArray() noexcept = default;
  SyntaxArray(SyntaxContext context, std::span<const std::uint8_t> bytes) noexcept
      : context_(std::move(context)), bytes_(bytes) {}

  [[nodiscard]] const SyntaxContext& context() const noexcept { return context_; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
  [[nodiscard]] SyntaxArrayIter iter() const noexcept;

 private:
  SyntaxContext context_;
  std::span<const std::uint8_t> bytes_;
};

// Reads an array's elements in order. Each member skips white space and comments first; the
// end of the array, or an element that cannot be read as asked, gives none and leaves the
// iterator before that element.
class SyntaxArrayIter {
 public:
  SyntaxArrayIter(SyntaxContext context, std::span<const std::uint8_t> bytes) noexcept
      : context_(std::move(context)), reader_(bytes) {}

  [[nodiscard]] const SyntaxContext& context() const noexcept { return context_; }
  [[nodiscard]] SyntaxReader& reader() noexcept { return reader_; }
  // True when only white space and comments are left.
  [[nodiscard]] bool at_end() const noexcept;

  [[nodiscard]] std::optional<MaybeRef<SyntaxObject>> next_maybe_ref();
  // A number, or a reference resolved with the context's resolve_f32 / resolve_u8.
  [[nodiscard]] std::optional<float> next_f32();
  [[nodiscard]] std::optional<std::uint8_t> next_u8();
  // Two unsigned 32-bit values, each direct or a reference resolved with resolve_u32.
  [[nodiscard]] std::optional<std::array<std::uint32_t, 2>> next_u32_pair();

  // Typed access, defined with it.
  [[nodiscard]] std::optional<SyntaxObject> next_object();
  [[nodiscard]] std::optional<SyntaxDict> next_dict();
  [[nodiscard]] std::optional<SyntaxName> next_name();
  [[nodiscard]] std::optional<SyntaxArray> next_array();
  [[nodiscard]] std::optional<SyntaxStream> next_stream();
  [[nodiscard]] std::optional<SyntaxString> next_string();
  [[nodiscard]] std::optional<bool> next_bool();
  [[nodiscard]] std::optional<std::int32_t> next_i32();
  [[nodiscard]] std::optional<std::uint32_t> next_u32();
  [[nodiscard]] std::optional<std::size_t> next_usize();
  [[nodiscard]] std::optional<std::int64_t> next_i64();
  [[nodiscard]] std::optional<double> next_f64();

 private:
  SyntaxContext context_;
  SyntaxReader reader_;
};

inline SyntaxArrayIter SyntaxArray::iter() const noexcept {
  return SyntaxArrayIter(context_, bytes_);
}

}  // namespace quirelet::pdf_syntax
