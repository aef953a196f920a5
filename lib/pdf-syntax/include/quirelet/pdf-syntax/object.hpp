#pragma once
#include <cstdint>
#include <optional>
#include <variant>

#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/name.hpp"
#include "quirelet/pdf-syntax/number.hpp"
#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/string.hpp"

namespace quirelet::pdf_syntax {

// The kinds of SyntaxObject, in the order of its variant.
enum class SyntaxObjectKind : std::uint8_t { Null, Boolean, Number, String, Name, Dict, Array, Stream };

// One value of any kind. There is no reference kind: references come back as MaybeRef or are
// resolved by typed access. Copies share dictionary representations and borrowed bytes.
class SyntaxObject {
 public:
  using Value =
      std::variant<std::monostate, bool, SyntaxNumber, SyntaxString, SyntaxName, SyntaxDict, SyntaxArray, SyntaxStream>;

  SyntaxObject() noexcept = default;                                // Null
  SyntaxObject(Value value) noexcept : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] SyntaxObjectKind kind() const noexcept { return static_cast<SyntaxObjectKind>(value_.index()); }
  [[nodiscard]] const Value& value() const noexcept { return value_; }
  [[nodiscard]] bool is_null() const noexcept { return kind() == SyntaxObjectKind::Null; }

  // Each gives the payload when the object is of that kind, null otherwise.
  [[nodiscard]] const bool* as_bool() const noexcept { return std::get_if<bool>(&value_); }
  [[nodiscard]] const SyntaxNumber* as_number() const noexcept { return std::get_if<SyntaxNumber>(&value_); }
  [[nodiscard]] const SyntaxString* as_string() const noexcept { return std::get_if<SyntaxString>(&value_); }
  [[nodiscard]] const SyntaxName* as_name() const noexcept { return std::get_if<SyntaxName>(&value_); }
  [[nodiscard]] const SyntaxDict* as_dict() const noexcept { return std::get_if<SyntaxDict>(&value_); }
  [[nodiscard]] const SyntaxArray* as_array() const noexcept { return std::get_if<SyntaxArray>(&value_); }
  [[nodiscard]] const SyntaxStream* as_stream() const noexcept { return std::get_if<SyntaxStream>(&value_); }

  // Makes this object the number or the name in place: the content walk reuses its operand
  // slots this way, without building and moving a whole value per operand.
  void assign(SyntaxNumber number) noexcept { value_.emplace<SyntaxNumber>(number); }
  void assign(SyntaxName&& name) noexcept { value_.emplace<SyntaxName>(std::move(name)); }

 private:
  Value value_;
};

}  // namespace quirelet::pdf_syntax
