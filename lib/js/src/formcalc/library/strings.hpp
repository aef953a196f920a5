#pragma once
// The text functions of FormCalc over UTF-8 texts. Positions and counts are in characters (code
// points) unless they say bytes; numbers that serve as counts follow `to_count`.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::js::formcalc {

[[nodiscard]] std::uint64_t text_length(std::string_view text) noexcept;
// The 1-based character position of the first occurrence of `part`; 0 when absent or empty.
[[nodiscard]] std::uint64_t text_position(std::string_view text, std::string_view part) noexcept;
[[nodiscard]] std::string left_text(std::string_view text, double count);
[[nodiscard]] std::string right_text(std::string_view text, double count);
// `count` characters from the 1-based `start` (below 1 and NaN count as 1).
[[nodiscard]] std::string sub_text(std::string_view text, double start, double count);
// `text` with `removed` characters from `start` replaced by `insert`; "a string is too long"
// past the text bound.
[[nodiscard]] std::expected<std::string, std::string> stuff_text(std::string_view text, double start, double removed,
                                                                 std::string_view insert);
[[nodiscard]] std::string space_text(double count);
// Every non-overlapping occurrence of `find` replaced; checked against the text bound before the
// text is built.
[[nodiscard]] std::expected<std::string, std::string> replace_text(std::string_view text, std::string_view find,
                                                                   std::string_view with);

// Full Unicode case mapping (ß becomes SS, a final capital sigma lowers to final sigma).
[[nodiscard]] std::string lower_text(std::string_view text);
[[nodiscard]] std::string upper_text(std::string_view text);
// Without Unicode white space at the start, respectively the end.
[[nodiscard]] std::string_view left_trimmed(std::string_view text) noexcept;
[[nodiscard]] std::string_view right_trimmed(std::string_view text) noexcept;

// The kind names "xml" and "html" (any letter case) pick entity coding, everything else URL coding.
[[nodiscard]] std::string encode_text(std::string_view text, std::string_view kind);
[[nodiscard]] std::string decode_text(std::string_view text, std::string_view kind);

// The magnitude in fixed point with `decimals` digits after the point, correctly rounded from
// its binary value with ties to even; "NaN" and "inf" for the values without digits.
[[nodiscard]] std::string fixed_point_magnitude(double value, std::uint32_t decimals);
// A number right-aligned in `width` characters (10 when absent, at most 1000) with `precision`
// decimals (0 when absent, at most 20); asterisks when it does not fit.
[[nodiscard]] std::string number_in_width(double value, std::optional<double> width, std::optional<double> precision);
// The number in English words, optionally as dollars and cents; empty outside 0 .. 10^12.
[[nodiscard]] std::string number_in_words(double value, bool cents);

}  // namespace quirelet::js::formcalc
