#include "quirelet/automation/json.hpp"

#include <cmath>
#include <optional>

namespace quirelet::automation {
namespace {

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

TextPosition position_of(std::string_view text, std::size_t offset) {
  TextPosition position;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

// The offset of the bracket that opens level max_depth + 1, outside strings; none when the text
// stays within the limit.
std::optional<std::size_t> too_deep_at(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1,
// column 2: ..."; the bracketed tag means nothing to a user.
std::string without_exception_tag(std::string message) {
  if (!message.empty() && message.front() == '[') {
    if (const auto end = message.find("] "); end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

// Builds the value as the plain reader does and notes, on the way, the number text of one member
// of the top-level object; a member given twice counts as the reader keeps it, the last time.
class MemberNumberText {
 public:
  MemberNumberText(Json& root, std::string_view member) : builder_(root), member_(member) {}

  bool null() { return value_seen(nullptr) && builder_.null(); }
  bool boolean(bool value) { return value_seen(nullptr) && builder_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return value_seen(nullptr) && builder_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return value_seen(nullptr) && builder_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& text) {
    return value_seen(&text) && builder_.number_float(value, text);
  }
  bool string(std::string& value) { return value_seen(nullptr) && builder_.string(value); }
  bool binary(Json::binary_t& value) { return value_seen(nullptr) && builder_.binary(value); }
  bool start_object(std::size_t elements) {
    value_seen(nullptr);
    ++depth_;
    return builder_.start_object(elements);
  }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t elements) {
    value_seen(nullptr);
    ++depth_;
    return builder_.start_array(elements);
  }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }
  bool key(std::string& name) {
    awaiting_member_ = depth_ == 1 && name == member_;
    return builder_.key(name);
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return builder_.parse_error(position, token, error);
  }

  std::optional<std::string> take_text() { return std::move(text_); }

 private:
  bool value_seen(const std::string* number_text) {
    if (awaiting_member_) {
      text_ = number_text == nullptr ? std::nullopt : std::optional<std::string>(*number_text);
      awaiting_member_ = false;
    }
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> builder_;
  std::string_view member_;
  int depth_ = 0;
  bool awaiting_member_ = false;
  std::optional<std::string> text_;
};

// Runs `read` on text within the nesting limit, with the reader's failures as their text.
template <typename Read>
auto read_json(std::string_view text, int max_depth, Read read) -> std::expected<decltype(read()), std::string> {
  if (const auto offset = too_deep_at(text, max_depth)) {
    const TextPosition at = position_of(text, *offset);
    return std::unexpected("recursion limit exceeded at line " + std::to_string(at.line) + " column " +
                           std::to_string(at.column));
  }
  try {
    return read();
  } catch (const Json::exception& error) {
    return std::unexpected(without_exception_tag(error.what()));
  }
}

}  // namespace

std::expected<Json, std::string> parse_json_text(std::string_view text, int max_depth) {
  return read_json(text, max_depth, [&] { return Json::parse(text.begin(), text.end()); });
}

std::expected<JsonWithMemberText, std::string> parse_json_text_keeping_number(std::string_view text,
                                                                              std::string_view member, int max_depth) {
  return read_json(text, max_depth, [&] {
    JsonWithMemberText read;
    MemberNumberText sax(read.value, member);
    Json::sax_parse(text.begin(), text.end(), &sax);
    read.member_number_text = sax.take_text();
    return read;
  });
}

std::string pretty_json(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string compact_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json json_number(float value) {
  return std::isfinite(value) ? Json(static_cast<double>(value)) : Json(nullptr);
}

Json json_number(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json json_hundredths(float value) {
  return json_number(std::round(static_cast<double>(value) * 100) / 100);
}

float round_hundredths(float value) {
  const float scaled = value * 100.0f;
  return std::round(scaled) / 100.0f;
}

}  // namespace quirelet::automation
