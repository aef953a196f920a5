#pragma once
// The JSON value of the automation layer. Objects are maps ordered by the bytes of their keys,
// so every result and schema prints with its keys sorted whatever order it was built in.
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::automation {

using Json = nlohmann::json;

// Arrays and objects nest at most this deep in text the layer reads.
inline constexpr int kJsonNestingLimit = 128;

// One JSON value from the whole text (white space around it allowed), or the reader's
// description of the problem with its line and column. Nesting beyond `max_depth` levels is
// refused before anything is built, so no input can exhaust the stack.
[[nodiscard]] std::expected<Json, std::string> parse_json_text(std::string_view text,
                                                               int max_depth = kJsonNestingLimit);

// A value read as parse_json_text reads it, with the text as written of the number that the
// top-level object's member `member` holds when that number was read as a double (a fraction,
// an exponent, or an integer beyond 64 bits, which a double may not hold exactly).
struct JsonWithMemberText {
  Json value;
  std::optional<std::string> member_number_text;
};
[[nodiscard]] std::expected<JsonWithMemberText, std::string> parse_json_text_keeping_number(
    std::string_view text, std::string_view member, int max_depth = kJsonNestingLimit);

// Two spaces per level, non-ASCII written as UTF-8; invalid UTF-8 replaced, never thrown.
[[nodiscard]] std::string pretty_json(const Json& value);
[[nodiscard]] std::string compact_json(const Json& value);

// A 32-bit value widened to a JSON number; null when it is not finite.
[[nodiscard]] Json json_number(float value);
[[nodiscard]] Json json_number(double value);
// Rounded to hundredths in 32-bit arithmetic, halves away from zero.
[[nodiscard]] float round_hundredths(float value);
// A 32-bit display number written with two decimals: the float's own binary value would come
// out as 135.22000122070313 where the display shows 135.22.
[[nodiscard]] Json json_hundredths(float value);

}  // namespace quirelet::automation
