#pragma once
// The flat model of an interactive form: one record per terminal field with its inherited
// attributes, widgets, options, recognised scripts and push-button action.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/cos/error.hpp"
#include "quirelet/forms/button_action.hpp"

namespace quirelet::forms {

enum class FieldKind : std::uint8_t { Text, CheckBox, Radio, PushButton, Combo, List, Signature };

// "Text", "CheckBox", ...
[[nodiscard]] std::string_view field_kind_name(FieldKind kind) noexcept;

// Field flag bits (/Ff).
inline constexpr std::uint32_t kFlagReadOnly = 0x1;
inline constexpr std::uint32_t kFlagNoToggleToOff = 0x4000;
inline constexpr std::uint32_t kFlagRadio = 0x8000;
inline constexpr std::uint32_t kFlagPushButton = 0x10000;
inline constexpr std::uint32_t kFlagCombo = 0x20000;
inline constexpr std::uint32_t kFlagEdit = 0x40000;
inline constexpr std::uint32_t kFlagMultiSelect = 0x200000;

inline constexpr std::uint64_t kNoTabIndex = std::numeric_limits<std::uint64_t>::max();

struct FieldWidget {
  std::optional<std::uint64_t> page;      // zero-based index of the first page listing it
  std::uint64_t tab_index = kNoTabIndex;  // position in the document's tab order
  cos::ObjectId id;
  std::array<double, 4> rect{};         // x0, y0, x1, y1 with x0 <= x1, y0 <= y1
  std::optional<std::string> on_state;  // check boxes and radio buttons only
  std::optional<std::string> state;     // /AS when it is a direct name
  std::int64_t rotation = 0;            // 0, 90, 180 or 270
  bool locked = false;
  bool hidden = false;
  friend bool operator==(const FieldWidget&, const FieldWidget&) = default;
};

// "export" is a keyword, so both members carry a second word.
struct FieldOption {
  std::string export_value;
  std::string display_text;
  friend bool operator==(const FieldOption&, const FieldOption&) = default;
};

// A display format recognised from a format or keystroke script; alternatives in this order.
struct NoFormat {
  friend bool operator==(const NoFormat&, const NoFormat&) = default;
};
struct NumberFormat {
  std::uint8_t decimals = 0;
  std::uint8_t separator_style = 0;
  std::uint8_t negative_style = 0;
  std::string currency;
  bool currency_prepend = true;
  friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};
struct PercentFormat {
  std::uint8_t decimals = 0;
  std::uint8_t separator_style = 0;
  friend bool operator==(const PercentFormat&, const PercentFormat&) = default;
};
struct DateFormat {
  std::string picture;
  friend bool operator==(const DateFormat&, const DateFormat&) = default;
};
struct TimeFormat {
  std::string picture;
  friend bool operator==(const TimeFormat&, const TimeFormat&) = default;
};
struct SpecialFormat {
  std::uint8_t kind = 0;  // 0 zip, 1 zip + 4, 2 phone, 3 social security number
  friend bool operator==(const SpecialFormat&, const SpecialFormat&) = default;
};
struct MaskFormat {
  std::string mask;
  friend bool operator==(const MaskFormat&, const MaskFormat&) = default;
};
using FieldFormat =
    std::variant<NoFormat, NumberFormat, PercentFormat, DateFormat, TimeFormat, SpecialFormat, MaskFormat>;

enum class CalcOperation : std::uint8_t { Sum, Product, Average, Minimum, Maximum };
// "SUM", "PRD", "AVG", "MIN", "MAX".
[[nodiscard]] std::string_view calc_operation_code(CalcOperation operation) noexcept;

struct NoCalculation {
  friend bool operator==(const NoCalculation&, const NoCalculation&) = default;
};
struct FieldsCalculation {
  std::vector<std::string> names;
  CalcOperation operation = CalcOperation::Sum;
  friend bool operator==(const FieldsCalculation&, const FieldsCalculation&) = default;
};
struct NotationCalculation {
  std::string text;
  friend bool operator==(const NotationCalculation&, const NotationCalculation&) = default;
};
// A field's calculation, its kinds named through it as FieldCalculation::None, Fields and Notation.
struct FieldCalculationAlternatives {
  using None = NoCalculation;
  using Fields = FieldsCalculation;
  using Notation = NotationCalculation;
  using Variant = std::variant<None, Fields, Notation>;
};
// It is the variant itself, so std::visit, std::get_if and comparison work on it directly.
struct FieldCalculation : FieldCalculationAlternatives, FieldCalculationAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// Inclusive bounds of a validate script; neither bound accepts everything.
struct FieldRange {
  std::optional<double> min;
  std::optional<double> max;
  friend bool operator==(const FieldRange&, const FieldRange&) = default;
};

struct FormField {
  std::string name;  // partial names joined with "."
  FieldKind kind = FieldKind::Text;
  std::uint32_t flags = 0;
  cos::ObjectId id;
  std::vector<std::string> values;
  std::vector<std::string> default_values;
  std::vector<FieldOption> options;
  std::vector<FieldWidget> widgets;
  std::optional<std::string> tooltip;
  std::string default_appearance;
  std::int64_t quadding = 0;
  std::optional<std::uint64_t> max_len;
  std::optional<std::string> format_script;
  std::optional<std::string> keystroke_script;
  std::optional<std::string> validate_script;
  std::optional<std::string> calculate_script;
  std::vector<std::string_view> script_events;  // "format", "keystroke", "validate", "calculate"
  FieldFormat format;
  FieldCalculation calculation;
  std::optional<FieldRange> range;
  std::optional<ActivationAction> button_action;
  // False for a field whose widgets a page carries but that the form's /Fields does not reach; it
  // is read as if it were listed and is filled in place, the list left as it is.
  bool listed = true;

  // Every member is a value, so a copy is deep.
  [[nodiscard]] FormField clone() const { return *this; }
  [[nodiscard]] bool has_calculation() const noexcept {
    return !std::holds_alternative<NoCalculation>(calculation) || calculate_script.has_value();
  }
  friend bool operator==(const FormField&, const FormField&) = default;
};

// "/Helv 0 Tf 0 g", the appearance of fields that inherit none.
[[nodiscard]] std::string_view default_field_appearance() noexcept;

}  // namespace quirelet::forms
