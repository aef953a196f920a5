#pragma once
// The check record that `check-one` writes and `check` reads: one JSON object per file, with
// the helpers both sides use to make and read its texts.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace quirelet::cli {

// The record a parent writes itself when the child gave none.
[[nodiscard]] nlohmann::json parent_record(const std::string& file, std::string status, std::string detail);

// The record's status text; "?" when it is missing or not a string.
[[nodiscard]] std::string record_status(const nlohmann::json& record);
// The status up to its first ":" (the whole text without one).
[[nodiscard]] std::string status_class(std::string_view status);

// The first `count` characters of UTF-8 text (the whole text when it is shorter).
[[nodiscard]] std::string first_characters(std::string_view text, std::size_t count);
// The number of characters of UTF-8 text.
[[nodiscard]] std::size_t character_count(std::string_view text);

// The first four runs of letters and digits of an error text, joined by "-" and lower-cased:
// "the password is incorrect" gives "the-password-is-incorrect".
[[nodiscard]] std::string error_short_form(std::string_view error_text);

// Compact JSON in one line; invalid UTF-8 in texts is written as U+FFFD.
[[nodiscard]] std::string compact_json(const nlohmann::json& value);

}  // namespace quirelet::cli
