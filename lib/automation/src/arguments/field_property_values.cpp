/*
 * Parses the nested values of form field properties: format, validation range, calculation,
 * appearance and check mark style. The parse_ functions take one JSON value each, check its
 * overall shape, then read members through small helpers. Those helpers are mostly lenient,
 * falling back or reporting nothing for a member of the wrong type, while unknown type, operation,
 * style and font names are errors. The word "none" stands for removing or clearing a setting,
 * which is kept distinct from leaving a member out.
 */
#include "quirelet/automation/arguments/field_property_values.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace quirelet::automation {
namespace {

// Unlike find_arg, this returns a pointer to a null member instead of treating it as absent, so
// each caller decides what null means.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// A member written as a non-negative integer (no fraction or exponent), capped at `cap`;
// anything else is `fallback`.
std::uint8_t small_count(const Json& object, std::string_view key, std::uint8_t cap, std::uint8_t fallback) {
  // With cap 4 and fallback 0, 9 becomes 4, while -1, 2.0 and "3" become 0. Too large is capped,
  // but the wrong kind falls back.
  const Json* value = member(object, key);
  if (value == nullptr) return fallback;
  std::uint64_t count = 0;
  // Unsigned values are tested first because is_number_integer is true for them as well, and
  // reading a very large one as int64 would change it.
  if (value->is_number_unsigned()) {
    count = value->get<std::uint64_t>();
  } else if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    count = static_cast<std::uint64_t>(value->get<std::int64_t>());
  } else {
    return fallback;
  }
  // The cap is applied at 64 bits before narrowing. Narrowing first would turn 256 into 0.
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(count, cap));
}

std::optional<double> any_number(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

// Has no failing path: each unusable member takes its default. {"decimals": 3, "separator": 9}
// gives 3 decimals and separator style 4.
ArgResult<forms::FieldFormat> number_format(const Json& object) {
  forms::NumberFormat format;
  format.decimals = small_count(object, "decimals", 255, 2);
  format.separator_style = small_count(object, "separator", 4, 0);
  format.negative_style = small_count(object, "negative", 3, 0);
  format.currency = get_text_or_none(object, "currency").value_or("");
  if (const Json* after = member(object, "currency_after"); after != nullptr && after->is_boolean()) {
    // The JSON member says "after" and the struct says "prepend", hence the negation. If it is
    // absent or not a boolean, the struct's own default stays.
    format.currency_prepend = !after->get<bool>();
  }
  return format;
}

// Each name carries its number explicitly, so the order of rows does not matter.
// parse_format_property searches this table before it compares the other type names.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 4> kSpecialTypes{{
    {"zip", 0},
    {"zip4", 1},
    {"phone", 2},
    {"ssn", 3},
}};

// Matching is case-sensitive, and both the short and long names of minimum and maximum are
// accepted.
std::optional<forms::CalcOperation> calc_operation(std::string_view op) {
  if (op == "sum") return forms::CalcOperation::Sum;
  if (op == "product") return forms::CalcOperation::Product;
  if (op == "average") return forms::CalcOperation::Average;
  if (op == "min" || op == "minimum") return forms::CalcOperation::Minimum;
  if (op == "max" || op == "maximum") return forms::CalcOperation::Maximum;
  return std::nullopt;
}

std::optional<forms::BorderStyle> border_style(std::string_view name) {
  if (name == "solid") return forms::BorderStyle::Solid;
  if (name == "dashed") return forms::BorderStyle::Dashed;
  if (name == "beveled") return forms::BorderStyle::Beveled;
  if (name == "inset") return forms::BorderStyle::Inset;
  if (name == "underline") return forms::BorderStyle::Underline;
  return std::nullopt;
}

std::optional<forms::FieldFont> field_font(std::string_view name) {
  if (name == "helvetica") return forms::FieldFont::Helvetica;
  if (name == "times") return forms::FieldFont::Times;
  if (name == "courier") return forms::FieldFont::Courier;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> get_text_or_none(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string_view default_date_pattern() noexcept {
  return "mm/dd/yyyy";
}

std::string_view default_time_pattern() noexcept {
  return "HH:MM";
}

// The nested optionals carry three answers: outer empty means the key is absent, inner empty means
// "none", and a full one holds the colour. A null member is an error here, not an absent key.
ArgResult<std::optional<std::optional<Colour>>> get_colour_or_none_arg(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be a colour or \"none\""));
  }
  const auto& text = value->get_ref<const std::string&>();
  // The wrapping must be spelled out. A plain nullopt would produce the outer empty state, and
  // "none" would be taken for a setting left alone.
  if (text == "none") return std::optional<std::optional<Colour>>(std::optional<Colour>());
  auto colour = parse_colour(text);
  if (!colour) return std::unexpected(colour.error());
  return std::optional<std::optional<Colour>>(*colour);
}

// Uses the enum value as an index, so the names must stay in the order of the enumerators, and a
// style valued 6 or more would read past the array. A new style needs its name added here.
std::string_view check_style_name(forms::CheckStyle style) noexcept {
  static constexpr std::array<std::string_view, 6> kNames{"Check", "Circle", "Cross", "Diamond", "Square", "Star"};
  return kNames[static_cast<std::size_t>(style)];
}

std::optional<forms::CheckStyle> find_check_style(std::span<const forms::CheckStyle> candidates,
                                                  std::string_view name) {
  const auto same = [](char a, char b) {
    // Folds ASCII letters only, without consulting the locale, so "STAR" matches "Star". Other
    // bytes must be identical.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  };
  for (const forms::CheckStyle style : candidates) {
    if (std::ranges::equal(check_style_name(style), name, same)) return style;
  }
  return std::nullopt;
}

std::optional<forms::CheckStyle> match_check_style(std::string_view name) {
  static constexpr std::array kAll{forms::CheckStyle::Check,   forms::CheckStyle::Circle, forms::CheckStyle::Cross,
                                   forms::CheckStyle::Diamond, forms::CheckStyle::Square, forms::CheckStyle::Star};
  return find_check_style(kAll, name);
}

// Accepts "none" both as a bare string and as {"type": "none"}. A missing or non-string type
// becomes empty text, matches no branch and ends in the unknown type error.
ArgResult<forms::FieldFormat> parse_format_property(const Json& value) {
  if (value.is_string() && value.get_ref<const std::string&>() == "none") return forms::NoFormat{};
  if (!value.is_object()) {
    return std::unexpected(ToolError::invalid_argument(
        R"(format must be an object such as {"type": "number", "decimals": 2}, or "none")"));
  }
  const std::string type = get_text_or_none(value, "type").value_or("");
  if (type == "none") return forms::NoFormat{};
  for (const auto& [name, kind] : kSpecialTypes) {
    if (type == name) return forms::SpecialFormat{kind};
  }
  if (type == "date") {
    return forms::DateFormat{get_text_or_none(value, "pattern").value_or(std::string(default_date_pattern()))};
  }
  if (type == "time") {
    return forms::TimeFormat{get_text_or_none(value, "pattern").value_or(std::string(default_time_pattern()))};
  }
  if (type == "mask") {
    auto mask = get_text_or_none(value, "mask");
    // Date and time fall back to a default pattern, but a mask has no default, so its absence is
    // an error.
    if (!mask) return std::unexpected(ToolError::mask_missing());
    return forms::MaskFormat{std::move(*mask)};
  }
  if (type == "number") return number_format(value);
  if (type == "percent") {
    return forms::PercentFormat{small_count(value, "decimals", 255, 2), small_count(value, "separator", 4, 0)};
  }
  return std::unexpected(ToolError::invalid_argument(
      "unknown format type " + quote_text(type) + " (none, number, percent, date, time, zip, zip4, phone, ssn, mask)"));
}

ArgResult<ValueRangeChange> parse_validate_property(const Json& value) {
  if (value.is_string() && value.get_ref<const std::string&>() == "none") return forms::RemoveProperty{};
  if (!value.is_object()) {
    return std::unexpected(
        ToolError::invalid_argument("validate must be {\"min\": \u2026, \"max\": \u2026} or \"none\""));
  }
  forms::ValueRange range{any_number(value, "min"), any_number(value, "max")};
  // Tests presence, not value, so {"min": 0} is accepted. A bound of the wrong type counts as
  // absent, so {"min": "5"} alone fails here.
  if (!range.min && !range.max) return std::unexpected(ToolError::invalid_argument("validate needs min, max or both"));
  return range;
}

ArgResult<CalculationChange> parse_calculate_property(const Json& value) {
  if (value.is_string() && value.get_ref<const std::string&>() == "none") return forms::RemoveProperty{};
  if (!value.is_object()) {
    return std::unexpected(ToolError::invalid_argument(
        "calculate must be {\"op\": \u2026, \"fields\": [\u2026]}, {\"notation\": \u2026} or \"none\""));
  }
  // Notation is looked at first, so when it is given as text any "op" and "fields" beside it are
  // ignored.
  if (auto notation = get_text_or_none(value, "notation")) {
    return forms::FieldCalculation{forms::NotationCalculation{std::move(*notation)}};
  }
  const std::string op = get_text_or_none(value, "op").value_or("");
  const auto operation = calc_operation(op);
  if (!operation) {
    return std::unexpected(
        ToolError::invalid_argument("unknown op " + quote_text(op) + " (sum, product, average, min, max)"));
  }
  std::vector<std::string> names;
  if (const Json* fields = member(value, "fields"); fields != nullptr && fields->is_array()) {
    for (const Json& item : *fields) {
      // Items that are not strings are skipped: ["a", 3, "b"] gives a and b. The error below comes
      // when no name is left.
      if (item.is_string()) names.push_back(item.get<std::string>());
    }
  }
  if (names.empty()) return std::unexpected(ToolError::invalid_argument("calculate needs fields"));
  return forms::FieldCalculation{forms::FieldsCalculation{std::move(names), *operation}};
}

ArgResult<forms::FieldAppearance> parse_appearance_property(const Json& value, const forms::FieldAppearance& current) {
  if (!value.is_object()) return std::unexpected(ToolError::invalid_argument("appearance must be an object"));
  // Edits a copy, so members left out keep their current values and an error midway leaves
  // `current` untouched.
  forms::FieldAppearance appearance = current;
  const auto border = get_colour_or_none_arg(value, "border");
  if (!border) return std::unexpected(border.error());
  // This dereference yields the inner optional, so "none" clears the border colour while an absent
  // key skips the assignment.
  if (*border) appearance.border_color = **border;
  const auto fill = get_colour_or_none_arg(value, "fill");
  if (!fill) return std::unexpected(fill.error());
  if (*fill) appearance.fill_color = **fill;
  const auto text = get_colour_or_none_arg(value, "text_color");
  if (!text) return std::unexpected(text.error());
  // Text takes a plain colour with no empty state, so "none" becomes black here instead of
  // clearing it.
  if (*text) appearance.text_color = (*text)->value_or(Colour{0, 0, 0});
  if (const Json* width = member(value, "width"); width != nullptr && width->is_number()) {
    // Out-of-range widths are pulled in rather than refused: 20 becomes 12 and -1 becomes 0. A
    // width that is not a number is ignored.
    appearance.border_width = std::clamp(width->get<double>(), 0.0, 12.0);
  }
  if (const auto style = get_text_or_none(value, "style")) {
    const auto parsed = border_style(*style);
    if (!parsed) return std::unexpected(ToolError::invalid_argument("unknown style " + quote_text(*style)));
    appearance.border_style = *parsed;
  }
  if (const auto font = get_text_or_none(value, "font")) {
    const auto parsed = field_font(*font);
    if (!parsed) {
      return std::unexpected(
          ToolError::invalid_argument("unknown font " + quote_text(*font) + " (helvetica, times, courier)"));
    }
    appearance.font = *parsed;
  }
  return appearance;
}

}  // namespace quirelet::automation
