#pragma once
// Small pure readers and writers shared by the comment operations and the appearance
// generator: number and name arrays with the checks each key needs, number text for content
// streams, the standard-font dictionary and default icon and stamp sizes.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/cos/object.hpp"

namespace quirelet::annot {

using NumberList = std::vector<double>;

// The numbers of the array stored directly under `key`; none when missing, not a direct array
// or holding anything but Integer and Real items.
[[nodiscard]] std::optional<NumberList> read_number_array(const cos::CosDictionary& dict, std::string_view key);
// The numbers of every item; none when any item is not a number.
[[nodiscard]] std::optional<NumberList> collect_numbers_strict(std::span<const cos::CosObject> items);
// The bytes of every Name; none when any item is not a Name.
[[nodiscard]] std::optional<std::vector<std::string>> collect_names(std::span<const cos::CosObject> items);
// Whether any name is not valid UTF-8 or not a line-ending style.
[[nodiscard]] bool has_unknown_line_ending(std::span<const std::string> names);

[[nodiscard]] std::optional<NumberList> valid_quad_points(std::optional<NumberList> numbers);
[[nodiscard]] std::optional<NumberList> valid_line_points(std::optional<NumberList> numbers);
[[nodiscard]] std::optional<NumberList> valid_vertices(std::optional<NumberList> numbers);
[[nodiscard]] std::optional<NumberList> valid_picture_size(std::optional<NumberList> numbers);
[[nodiscard]] std::optional<NumberList> valid_callout_line(std::optional<NumberList> numbers);
[[nodiscard]] std::optional<NumberList> valid_rect_differences(std::optional<NumberList> numbers);

// A number as content streams get it: three decimals at most, trailing zeros and point removed,
// magnitudes below 0.0005 written as 0, never "-0".
[[nodiscard]] std::string format_number(double x);
// Appends `x` formatted to `out`.
void append_number(std::string& out, double x);
// "x1 y1 x2 y2 x3 y3 c\n".
[[nodiscard]] std::string write_curve_to(double x1, double y1, double x2, double y2, double x3, double y3);

// << /Type /Font /Subtype /Type1 /BaseFont /name /Encoding /WinAnsiEncoding >>.
[[nodiscard]] cos::CosObject standard_font_dictionary(std::string_view base_font);
[[nodiscard]] std::string_view default_note_icon() noexcept;
[[nodiscard]] std::string_view default_attachment_icon() noexcept;
// Width and height of a standard stamp placed without a drawn rectangle (index 0-21).
[[nodiscard]] std::pair<double, double> stamp_default_size(std::size_t index);

}  // namespace quirelet::annot
