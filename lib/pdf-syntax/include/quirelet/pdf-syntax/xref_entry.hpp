#pragma once
#include <cstdint>

namespace quirelet::pdf_syntax {

// Where one object lives: its header at a byte offset of the file, or member `index` of the
// object stream numbered `stream` (generation 0).
class SyntaxXrefEntry {
 public:
  enum class Kind : std::uint8_t { InFile, InObjectStream };

  [[nodiscard]] static constexpr SyntaxXrefEntry in_file(std::uint64_t offset) noexcept {
    return SyntaxXrefEntry(Kind::InFile, 0, offset);
  }
  [[nodiscard]] static constexpr SyntaxXrefEntry in_object_stream(std::uint32_t stream, std::uint64_t index) noexcept {
    return SyntaxXrefEntry(Kind::InObjectStream, stream, index);
  }

  [[nodiscard]] constexpr Kind kind() const noexcept { return kind_; }
  [[nodiscard]] constexpr bool is_in_file() const noexcept { return kind_ == Kind::InFile; }
  // InFile only.
  [[nodiscard]] constexpr std::uint64_t offset() const noexcept { return value_; }
  // InObjectStream only.
  [[nodiscard]] constexpr std::uint32_t stream() const noexcept { return stream_; }
  [[nodiscard]] constexpr std::uint64_t index() const noexcept { return value_; }

  friend constexpr bool operator==(const SyntaxXrefEntry&, const SyntaxXrefEntry&) = default;

 private:
  constexpr SyntaxXrefEntry(Kind kind, std::uint32_t stream, std::uint64_t value) noexcept
      : kind_(kind), stream_(stream), value_(value) {}
  Kind kind_;
  std::uint32_t stream_;
  std::uint64_t value_;
};

}  // namespace quirelet::pdf_syntax
