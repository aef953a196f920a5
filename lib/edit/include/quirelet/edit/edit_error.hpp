#pragma once
// The error of every edit operation of this library: an object-layer error, a page that is not
// in the document, or a message shown as it stands.
#include <cstdint>
#include <string>
#include <variant>

#include "quirelet/cos/error.hpp"

namespace quirelet::edit {

struct EditError {
  struct Cos {
    cos::CosError error;
  };
  struct PageOutOfRange {
    std::uint64_t index = 0;  // 0-based, as the caller passed it
  };
  struct Message {
    std::string text;
  };
  std::variant<Cos, PageOutOfRange, Message> kind;

  [[nodiscard]] static EditError message(std::string text) { return {Message{std::move(text)}}; }
  [[nodiscard]] static EditError page_out_of_range(std::uint64_t index) { return {PageOutOfRange{index}}; }
  [[nodiscard]] static EditError not_dictionary(cos::ObjectId id) { return {Cos{cos::CosError::not_dictionary(id)}}; }

  // "page {} does not exist", the object layer's message, or the message itself.
  [[nodiscard]] std::string describe() const;
};

// The refusal of a character the standard fonts cannot draw, naming it and its code point.
[[nodiscard]] EditError undrawable_char_error(char32_t c);

}  // namespace quirelet::edit
