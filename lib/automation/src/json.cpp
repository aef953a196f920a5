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

}  // namespace

std::expected<Json, std::string> parse_json_text(std::string_view text, int max_depth) {
  if (const auto offset = too_deep_at(text, max_depth)) {
    const TextPosition at = position_of(text, *offset);
    return std::unexpected("recursion limit exceeded at line " + std::to_string(at.line) + " column " +
                           std::to_string(at.column));
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& error) {
    return std::unexpected(without_exception_tag(error.what()));
  }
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

float round_hundredths(float value) {
  const float scaled = value * 100.0f;
  return std::round(scaled) / 100.0f;
}

}  // namespace quirelet::automation
