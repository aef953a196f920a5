#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>

namespace quirelet::pdf_syntax {

// Object number and generation as the renderer reads them: both go through the signed 32-bit
// number reader, so a negative number written in the file is kept as read. Code that needs the
// unsigned view (cross-reference streams, per-object keys) converts with the accessors below;
// the bits are the same either way, so equality and hashing agree between the two views.
struct SyntaxObjectId {
  std::int32_t num = 0;
  std::int32_t gen = 0;

  [[nodiscard]] static constexpr SyntaxObjectId from_unsigned(std::uint32_t num, std::uint32_t gen) noexcept {
    return {static_cast<std::int32_t>(num), static_cast<std::int32_t>(gen)};
  }
  [[nodiscard]] constexpr std::uint32_t unsigned_num() const noexcept { return static_cast<std::uint32_t>(num); }
  [[nodiscard]] constexpr std::uint32_t unsigned_gen() const noexcept { return static_cast<std::uint32_t>(gen); }

  friend constexpr bool operator==(const SyntaxObjectId&, const SyntaxObjectId&) = default;
  friend constexpr auto operator<=>(const SyntaxObjectId&, const SyntaxObjectId&) = default;
};

struct SyntaxObjectIdHash {
  [[nodiscard]] std::size_t operator()(const SyntaxObjectId& id) const noexcept {
    const std::uint64_t packed = (std::uint64_t{id.unsigned_num()} << 32) | id.unsigned_gen();
    return std::hash<std::uint64_t>{}(packed * 0x9E3779B97F4A7C15ULL);
  }
};

// A value written either as an indirect reference (left unresolved) or directly.
template <typename T>
class MaybeRef {
 public:
  MaybeRef(SyntaxObjectId ref) : value_(ref) {}    // NOLINT(google-explicit-constructor)
  MaybeRef(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool is_ref() const noexcept { return value_.index() == 0; }
  // Only valid when is_ref().
  [[nodiscard]] SyntaxObjectId ref() const noexcept { return std::get<0>(value_); }
  // Only valid when !is_ref().
  [[nodiscard]] const T& value() const& noexcept { return std::get<1>(value_); }
  [[nodiscard]] T&& value() && noexcept { return std::get<1>(std::move(value_)); }

 private:
  std::variant<SyntaxObjectId, T> value_;
};

}  // namespace quirelet::pdf_syntax
