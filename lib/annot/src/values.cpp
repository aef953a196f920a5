/*
 * Small shared helpers that turn PDF arrays into checked lists, write numbers in PDF syntax and
 * give stamps their default size. The validators take an optional list and return it unchanged or
 * as nullopt, so they can be wrapped directly around read_number_array and a failed read passes
 * straight through. The formatting functions all go through append_number, which keeps number
 * output uniform.
 */
#include "quirelet/annot/values.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::annot {
namespace {

// True for an empty list as well, so the callers test the length themselves.
bool all_finite(const NumberList& numbers) {
  for (const double x : numbers)
    if (!std::isfinite(x)) return false;
  return true;
}

// The labels stamp_default_size measures, by stamp index.
constexpr std::array<std::string_view, 22> kStampLabels{"APPROVED",
                                                        "COMPLETED",
                                                        "CONFIDENTIAL",
                                                        "DRAFT",
                                                        "FINAL",
                                                        "FOR COMMENT",
                                                        "FOR PUBLIC RELEASE",
                                                        "INFORMATION ONLY",
                                                        "NOT APPROVED",
                                                        "NOT FOR PUBLIC RELEASE",
                                                        "PRELIMINARY RESULTS",
                                                        "VOID",
                                                        "ACCEPTED",
                                                        "INITIAL HERE",
                                                        "REJECTED",
                                                        "SIGN HERE",
                                                        "WITNESS",
                                                        "APPROVED",
                                                        "CONFIDENTIAL",
                                                        "RECEIVED",
                                                        "REVIEWED",
                                                        "REVISED"};

}  // namespace

// An empty array gives an empty list, while a missing key, another type or a bad item gives
// nullopt.
std::optional<NumberList> read_number_array(const cos::CosDictionary& dict, std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::CosArray* array = value->as_array();
  if (array == nullptr) return std::nullopt;
  return collect_numbers_strict(*array);
}

// One item that is not a number rejects the whole list. Skipping it would shift the later
// coordinates and pair an x with the wrong y.
std::optional<NumberList> collect_numbers_strict(std::span<const cos::CosObject> items) {
  NumberList numbers;
  numbers.reserve(items.size());
  for (const auto& item : items) {
    const auto number = item.as_number();
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

// Copies each name into its own string, so the result does not depend on the lifetime of the
// objects.
std::optional<std::vector<std::string>> collect_names(std::span<const cos::CosObject> items) {
  std::vector<std::string> names;
  for (const auto& item : items) {
    const auto name = item.name();
    if (!name) return std::nullopt;
    names.emplace_back(*name);
  }
  return names;
}

bool has_unknown_line_ending(std::span<const std::string> names) {
  for (const auto& name : names)
    if (!is_known_line_ending(name)) return true;
  return false;
}

// Each quad takes eight numbers, so 16 pass and 12 do not. Empty needs its own test because 0 % 8
// is 0.
std::optional<NumberList> valid_quad_points(std::optional<NumberList> numbers) {
  if (!numbers || numbers->empty() || numbers->size() % 8 != 0) return std::nullopt;
  return numbers;
}

std::optional<NumberList> valid_line_points(std::optional<NumberList> numbers) {
  if (!numbers || numbers->size() != 4 || !all_finite(*numbers)) return std::nullopt;
  return numbers;
}

// At least two points in complete x, y pairs: 4 or 6 numbers pass, 2 or 5 fail.
std::optional<NumberList> valid_vertices(std::optional<NumberList> numbers) {
  if (!numbers || numbers->size() < 4 || numbers->size() % 2 != 0 || !all_finite(*numbers)) return std::nullopt;
  return numbers;
}

std::optional<NumberList> valid_picture_size(std::optional<NumberList> numbers) {
  // Written as !(x > 0) and not x <= 0 so that NaN is rejected too, as both comparisons are false
  // for it.
  if (!numbers || numbers->size() != 2 || !((*numbers)[0] > 0) || !((*numbers)[1] > 0)) return std::nullopt;
  return numbers;
}

// Two points make a straight callout line, and three points one with a knee.
std::optional<NumberList> valid_callout_line(std::optional<NumberList> numbers) {
  if (!numbers || (numbers->size() != 4 && numbers->size() != 6)) return std::nullopt;
  return numbers;
}

std::optional<NumberList> valid_rect_differences(std::optional<NumberList> numbers) {
  if (!numbers || numbers->size() != 4) return std::nullopt;
  // Zero is allowed, meaning no inset on that side; negative values and NaN are refused.
  for (const double x : *numbers)
    if (!(x >= 0)) return std::nullopt;
  return numbers;
}

void append_number(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x > 0 ? "inf" : "-inf";
    return;
  }
  // Values this small would print as zero anyway; setting them to 0 first keeps -0.0004 from
  // printing as "-0.000".
  if (std::fabs(x) < 0.0005) x = 0;
  // Large enough for any finite double: the biggest has 309 digits before the point, and sign,
  // point, three decimals and the terminator bring that to 315.
  char buffer[400];
  const int length = std::snprintf(buffer, sizeof buffer, "%.3f", x);
  // Zeros are stripped before the point, and the point ends that loop, so the zeros of "100.000"
  // in front of it survive and the result is "100".
  std::string_view text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
  while (!text.empty() && text.back() == '0') text.remove_suffix(1);
  while (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (text == "-0" || text.empty()) text = "0";
  out += text;
}

std::string format_number(double x) {
  std::string out;
  append_number(out, x);
  return out;
}

// The curve starts at the current point of the path, so a start point must have been set before.
// The first two pairs are control points, the third is the end.
std::string write_curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  std::string out;
  for (const double v : {x1, y1, x2, y2, x3, y3}) {
    append_number(out, v);
    out += ' ';
  }
  out += "c\n";
  return out;
}

// Meant for the standard Type 1 fonts, which a viewer supplies itself, so no widths or font file
// are included. The encoding must agree with the single bytes written into text strings.
cos::CosObject standard_font_dictionary(std::string_view base_font) {
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Font"));
  dict.set("Subtype", cos::CosObject::new_name("Type1"));
  dict.set("BaseFont", cos::CosObject::new_name(base_font));
  dict.set("Encoding", cos::CosObject::new_name("WinAnsiEncoding"));
  return cos::CosObject(std::move(dict));
}

std::string_view default_note_icon() noexcept {
  return "Note";
}
std::string_view default_attachment_icon() noexcept {
  return "PushPin";
}

std::pair<double, double> stamp_default_size(std::size_t index) {
  // An index past the end is measured with the last label instead of reading outside the table.
  const std::string_view label = kStampLabels[std::min<std::size_t>(index, kStampLabels.size() - 1)];
  // Uses the same 12% allowance as the stamp drawing, plus 24 for the margins. A label measuring
  // 100 gives 136, or 150 for a banner, which needs 14 more for its tip; one measuring 40 gives
  // 68.8 and is raised to the minimum of 80.
  double width = fonts::standard_font_text_width(label, 16) * 1.12 + 24;
  if (index >= 12 && index <= 16) width += 14;
  // Stamps from index 17 on are 42 high, the others 30.
  return {std::max(width, 80.0), index >= 17 ? 42.0 : 30.0};
}

}  // namespace quirelet::annot
