#pragma once
// The field properties dialog's editable record: every tab edits one copy of the field's
// properties, the copy taken at opening stays beside it, and confirming turns only what differs
// from that copy into one field change. Also the small rules the tabs follow while editing.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/standard_font_list.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/forms/field_actions.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/field_properties.hpp"

namespace quirelet::gui {

enum class FieldPropertiesTab : std::uint8_t {
  General = 0,
  Appearance = 1,
  Position = 2,
  Options = 3,
  Format = 4,
  Validate = 5,
  Calculate = 6,
  Actions = 7,
};

// A widget's border, fill and text styling as the Appearance tab edits it.
struct WidgetAppearance {
  std::optional<forms::RgbColour> border_color;  // none: "No color"
  std::optional<forms::RgbColour> fill_color;
  double border_width = 1;
  forms::RgbColour text_color{0, 0, 0};
  StandardFontChoice font = StandardFontChoice::Helvetica;
  std::uint8_t border_style = 0;  // 0 Solid, 1 Dashed, 2 Beveled, 3 Inset, 4 Underline
  friend bool operator==(const WidgetAppearance&, const WidgetAppearance&) = default;
};

// The "Add an Action" form: trigger byte 0-5, action kind 0-7 and the typed text.
struct ActionDraft {
  std::uint8_t trigger = 0;
  std::uint8_t kind = 0;
  std::string text;
  friend bool operator==(const ActionDraft&, const ActionDraft&) = default;
};

struct FieldPropertiesForm {
  std::optional<WidgetAppearance> appearance;
  std::optional<forms::FieldRange> validate;
  std::string full_name;
  std::string name;
  std::string tooltip;
  std::vector<std::string> options;
  std::string new_option;
  std::string default_value;
  std::string export_value;
  std::vector<std::string> calculation_candidates;
  std::vector<forms::FieldAction> actions;
  ActionDraft action_draft;
  forms::FieldCalculation calculate;
  forms::FieldFormat format;
  // The record as it was at opening; its own snapshot is empty.
  std::shared_ptr<const FieldPropertiesForm> snapshot;
  std::size_t widget_index = 0;
  std::uint64_t max_length = 0;
  bool limit_length = false;
  std::int64_t align = 0;
  double font_size = 0;
  std::array<double, 4> rect{};  // left, bottom, width, height
  // The page of the widget the dialog was opened on; 0 when there is no such widget.
  std::uint64_t page_index = 0;
  std::uint64_t rotation = 0;
  std::uint32_t flags = 0;
  bool read_only = false;
  bool required = false;
  bool multiline = false;
  bool locked = false;
  forms::FieldKind kind = forms::FieldKind::Text;
  std::optional<std::uint8_t> check_style;
  FieldPropertiesTab tab = FieldPropertiesTab::General;

  // The record for `field`'s widget `widget` taken from the field alone, with its snapshot: what
  // only the document can tell (appearance, check style, actions) and the other fields' names
  // are left empty.
  [[nodiscard]] static FieldPropertiesForm build_field_properties(const forms::FormField& field, std::size_t widget);
  // What differs from the snapshot as one field change; empty when nothing does. The change is
  // the forms library's own record, the one the field edit carries, not a copy kept here.
  [[nodiscard]] forms::FieldProperties diff_field_properties() const;
  // The full name the field has once a change of the partial name is applied.
  [[nodiscard]] std::string name_after_change() const;
};

// The record the dialog opens with for the first field named `full_name` in `fields` (the
// document's field list), its widget `widget`: the field's own properties, the other fields'
// names and, when the document is loaded, the appearance, check style and actions it holds for
// the field. None when no field has that name.
[[nodiscard]] std::optional<FieldPropertiesForm> field_properties_record(const cos::CosDocument* document,
                                                                         std::span<const forms::FormField> fields,
                                                                         std::string_view full_name,
                                                                         std::size_t widget);

// The tabs a kind of field offers, in order.
[[nodiscard]] std::span<const FieldPropertiesTab> field_tabs(forms::FieldKind kind) noexcept;
[[nodiscard]] std::string_view field_tab_label(FieldPropertiesTab tab) noexcept;
[[nodiscard]] std::string_view field_dialog_title(forms::FieldKind kind) noexcept;
// The body is locked while the field was locked at opening and "Locked" is still ticked.
[[nodiscard]] bool field_body_locked(const FieldPropertiesForm& state) noexcept;

// The size written just before the last "Tf" of a default-appearance text; 0 when none parses.
[[nodiscard]] double default_appearance_font_size(std::string_view text);

// A flag check box: ticked while the bit is set, or while it is clear for an inverted one.
[[nodiscard]] bool flag_ticked(std::uint32_t flags, std::uint32_t bit, bool inverted) noexcept;
void set_flag_ticked(std::uint32_t& flags, std::uint32_t bit, bool inverted, bool ticked) noexcept;

inline constexpr std::uint32_t kCombFlag = 0x1000000;
inline constexpr std::uint32_t kPasswordFlag = 0x2000;
inline constexpr std::uint32_t kFileSelectFlag = 0x100000;
// While the comb bit is set a text field is one line of `max_length` cells, never a password
// or a file selection.
void apply_comb_rule(FieldPropertiesForm& state) noexcept;

// Adds the trimmed item typed so far; false (and the input kept) when it is blank.
bool add_typed_option(FieldPropertiesForm& state);

// 0 Thin, 1 Medium, 2 Thick for a border width.
[[nodiscard]] std::size_t line_thickness_choice(double width) noexcept;

// A new rotation; a turn between upright and sideways turns the rectangle about its centre.
void choose_rotation(FieldPropertiesForm& state, std::uint64_t rotation) noexcept;
void choose_rotation(std::array<double, 4>& rect, std::uint64_t& rotation, std::uint64_t chosen) noexcept;

// Format categories: 0 None, 1 Number, 2 Percentage, 3 Date, 4 Time, 5 Special (and masks).
[[nodiscard]] std::size_t format_category(const forms::FieldFormat& format) noexcept;
// The format a newly picked category starts with; picking the current one changes nothing.
void choose_format_category(forms::FieldFormat& format, std::size_t category);
// Special entries 0-3 are the special kinds, 4 the arbitrary mask.
[[nodiscard]] std::size_t special_choice(const forms::FieldFormat& format) noexcept;
void choose_special(forms::FieldFormat& format, std::size_t entry);
// The sample the Format tab's example formats for the current form, empty for none.
[[nodiscard]] std::string_view format_sample(const forms::FieldFormat& format) noexcept;

// "Field value is in range:" starts with 0 to 100; "not validated" drops the bounds.
void choose_validation(FieldPropertiesForm& state, bool in_range);
// 0 not calculated, 1 the fields' operation, 2 simplified field notation.
[[nodiscard]] int calculation_mode(const forms::FieldCalculation& calculation) noexcept;
void choose_calculation_mode(forms::FieldCalculation& calculation, int mode);
// Ticking appends the name; unticking removes every occurrence.
void tick_calculation_field(forms::FieldCalculation& calculation, const std::string& name, bool ticked);

// The action the "Add an Action" form describes, or the message saying what is missing.
[[nodiscard]] std::expected<forms::ActionKind, std::string> build_draft_action(const ActionDraft& draft);
// Builds and adds the drafted action in place of the trigger's earlier one, keeping the list in
// trigger order, and empties the text; the message when the draft is incomplete.
[[nodiscard]] std::optional<std::string> add_draft_action(FieldPropertiesForm& state);
[[nodiscard]] std::string_view action_trigger_label(forms::ActionTrigger trigger) noexcept;

}  // namespace quirelet::gui
