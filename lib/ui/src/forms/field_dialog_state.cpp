#include "forms/field_dialog_state.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {
namespace {

using forms::FieldKind;
using Tab = FieldPropertiesTab;

constexpr std::uint32_t kReadOnlyBit = 0x1;
constexpr std::uint32_t kRequiredBit = 0x2;
constexpr std::uint32_t kMultilineBit = 0x1000;
constexpr double kSmallestSide = 4;

constexpr Tab kTextTabs[] = {Tab::General, Tab::Appearance, Tab::Position,  Tab::Options,
                             Tab::Format,  Tab::Validate,   Tab::Calculate, Tab::Actions};
constexpr Tab kChoiceTabs[] = {Tab::General, Tab::Appearance, Tab::Position, Tab::Options, Tab::Actions};
constexpr Tab kButtonTabs[] = {Tab::General, Tab::Appearance, Tab::Position, Tab::Actions};

std::string trimmed(std::string_view text) {
  return std::string(base::trim_unicode_white_space(text));
}

std::vector<std::string> name_list(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string piece = trimmed(text.substr(start, comma - start));
    if (!piece.empty()) names.push_back(std::move(piece));
    start = comma + 1;
  }
  return names;
}

// A page number of ASCII digits, at least 1, with an optional leading plus sign.
std::optional<std::uint64_t> page_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || number == 0) return std::nullopt;
  return number;
}

WidgetAppearance dialog_appearance(const forms::FieldAppearance& look) {
  return {look.border_color,
          look.fill_color,
          look.border_width,
          look.text_color,
          static_cast<StandardFontChoice>(std::min<std::uint8_t>(static_cast<std::uint8_t>(look.font), 2)),
          static_cast<std::uint8_t>(look.border_style)};
}

forms::FieldAppearance field_appearance(const WidgetAppearance& look) {
  return {look.border_color,
          look.fill_color,
          look.border_width,
          look.text_color,
          static_cast<forms::FieldFont>(look.font),
          static_cast<forms::BorderStyle>(std::min<std::uint8_t>(look.border_style, 4))};
}

}  // namespace

FieldPropertiesForm FieldPropertiesForm::build_field_properties(const forms::FormField& field, std::size_t widget) {
  FieldPropertiesForm state;
  state.full_name = field.name;
  const std::size_t dot = field.name.rfind('.');
  state.name = dot == std::string::npos ? field.name : field.name.substr(dot + 1);
  state.tooltip = field.tooltip.value_or("");
  for (const forms::FieldOption& option : field.options) state.options.push_back(option.display_text);
  // The dialog shows and writes this as the field's default value: the current value, shown
  // there, would be offered under the wrong name and stored as the default on any change.
  state.default_value = field.default_values.empty() ? std::string() : field.default_values.front();
  state.calculate = field.calculation;
  state.format = field.format;
  state.validate = field.range;
  state.widget_index = widget;
  state.max_length = field.max_len.value_or(0);
  state.limit_length = field.max_len.has_value();
  state.align = field.quadding;
  state.font_size = default_appearance_font_size(field.default_appearance);
  if (widget < field.widgets.size()) {
    const forms::FieldWidget& shown = field.widgets[widget];
    state.rect = {shown.rect[0], shown.rect[1], shown.rect[2] - shown.rect[0], shown.rect[3] - shown.rect[1]};
    state.page_index = shown.page.value_or(0);
    state.rotation = static_cast<std::uint64_t>(std::max<std::int64_t>(shown.rotation, 0));
    state.export_value = shown.on_state.value_or("");
  }
  state.flags = field.flags;
  state.read_only = (field.flags & kReadOnlyBit) != 0;
  state.required = (field.flags & kRequiredBit) != 0;
  state.multiline = (field.flags & kMultilineBit) != 0;
  state.locked = std::ranges::any_of(field.widgets, &forms::FieldWidget::locked);
  state.kind = field.kind;
  state.snapshot = std::make_shared<const FieldPropertiesForm>(state);
  return state;
}

std::optional<FieldPropertiesForm> field_properties_record(const cos::CosDocument* document,
                                                           std::span<const forms::FormField> fields,
                                                           std::string_view full_name, std::size_t widget) {
  const auto found = std::ranges::find(fields, full_name, &forms::FormField::name);
  if (found == fields.end()) return std::nullopt;
  FieldPropertiesForm state = FieldPropertiesForm::build_field_properties(found->clone(), widget);
  // What the document adds is set on the record and on its snapshot alike, so that none of it
  // counts as a change of the user's.
  FieldPropertiesForm was = *state.snapshot;
  for (const forms::FormField& other : fields) {
    if (other.name != full_name) state.calculation_candidates.push_back(other.name);
  }
  was.calculation_candidates = state.calculation_candidates;
  if (document != nullptr) {
    state.appearance = was.appearance = dialog_appearance(forms::read_field_appearance(*document, *found));
    if (found->kind == FieldKind::CheckBox || found->kind == FieldKind::Radio) {
      if (const auto style = forms::read_widget_check_style(*document, *found, widget)) {
        state.check_style = was.check_style = static_cast<std::uint8_t>(*style);
      }
    }
    if (auto actions = forms::list_field_actions(*document, found->name)) {
      was.actions = forms::clone_field_actions(*actions);
      state.actions = std::move(*actions);
    }
  }
  state.snapshot = std::make_shared<const FieldPropertiesForm>(std::move(was));
  return state;
}

forms::FieldProperties FieldPropertiesForm::diff_field_properties() const {
  forms::FieldProperties change;
  if (!snapshot) return change;
  const FieldPropertiesForm& was = *snapshot;
  if (const std::string partial = trimmed(name); partial != was.name) change.name = partial;
  if (tooltip != was.tooltip) change.tooltip = tooltip;
  if (read_only != was.read_only) change.read_only = read_only;
  if (required != was.required) change.required = required;
  if (multiline != was.multiline) change.multiline = multiline;
  // A ticked box or a new count is sent even when the limit stays off: the count alone is kept
  // while the box is ticked (the comb ticks it), and 0 means no limit.
  if (limit_length != was.limit_length || max_length != was.max_length) {
    change.max_length = limit_length ? max_length : 0;
  }
  if (options != was.options) change.options = options;
  if (std::abs(font_size - was.font_size) > 0.000001) change.font_size = font_size;
  // The dialog edits a copy of what was read, so an edited side without the group had none to
  // begin with: there is no group to send.
  if (appearance && (!was.appearance || *appearance != *was.appearance)) {
    change.appearance = field_appearance(*appearance);
  }
  if (format != was.format) change.format = format;
  if (validate != was.validate) {
    if (validate) {
      change.validate = *validate;
    } else {
      change.validate = forms::RemoveProperty{};
    }
  }
  if (calculate != was.calculate) {
    if (std::holds_alternative<forms::NoCalculation>(calculate)) {
      change.calculate = forms::RemoveProperty{};
    } else {
      change.calculate = calculate;
    }
  }
  if (align != was.align) change.align = static_cast<forms::FieldAlignment>(std::clamp<std::int64_t>(align, 0, 2));
  if (default_value != was.default_value) {
    if (default_value.empty()) {
      change.default_value = forms::RemoveProperty{};
    } else {
      change.default_value = default_value;
    }
  }
  if (locked != was.locked) change.locked = locked;
  // The bits the dialog's boxes stand for, in the order they are sent; no other bit is.
  constexpr std::array<std::uint32_t, 10> kSentFlags = {0x800000,  0x2000000, 0x2000,  0x100000, 0x400000,
                                                        0x1000000, 0x80000,   0x40000, 0x200000, 0x4000000};
  for (const std::uint32_t bit : kSentFlags) {
    if (((flags ^ was.flags) & bit) != 0) change.flags.push_back({bit, (flags & bit) != 0});
  }
  if (rect != was.rect) {
    change.rect = std::array<double, 4>{rect[0], rect[1], rect[0] + std::max(rect[2], kSmallestSide),
                                        rect[1] + std::max(rect[3], kSmallestSide)};
  }
  if (rotation != was.rotation) change.rotation = static_cast<std::int64_t>(rotation);
  // The place and turn shown are those of the widget the dialog was opened on.
  change.widget = widget_index;
  if (check_style && check_style != was.check_style) change.check_style = static_cast<forms::CheckStyle>(*check_style);
  if (actions != was.actions) change.actions = forms::clone_field_actions(actions);
  return change;
}

std::string FieldPropertiesForm::name_after_change() const {
  const std::size_t dot = full_name.rfind('.');
  const std::string parents = dot == std::string::npos ? std::string() : full_name.substr(0, dot + 1);
  return parents + trimmed(name);
}

std::span<const FieldPropertiesTab> field_tabs(FieldKind kind) noexcept {
  switch (kind) {
    case FieldKind::Text:
    case FieldKind::Combo: return kTextTabs;
    case FieldKind::CheckBox:
    case FieldKind::Radio:
    case FieldKind::List: return kChoiceTabs;
    case FieldKind::PushButton:
    case FieldKind::Signature: return kButtonTabs;
  }
  return kButtonTabs;
}

std::string_view field_tab_label(FieldPropertiesTab tab) noexcept {
  switch (tab) {
    case Tab::General: return "General";
    case Tab::Appearance: return "Appearance";
    case Tab::Position: return "Position";
    case Tab::Options: return "Options";
    case Tab::Format: return "Format";
    case Tab::Validate: return "Validate";
    case Tab::Calculate: return "Calculate";
    case Tab::Actions: return "Actions";
  }
  return "General";
}

std::string_view field_dialog_title(FieldKind kind) noexcept {
  switch (kind) {
    case FieldKind::Text: return "Text Field Properties";
    case FieldKind::CheckBox: return "Check Box Properties";
    case FieldKind::Radio: return "Radio Button Properties";
    case FieldKind::PushButton: return "Button Properties";
    case FieldKind::Combo: return "Dropdown Properties";
    case FieldKind::List: return "List Box Properties";
    case FieldKind::Signature: return "Digital Signature Properties";
  }
  return "Text Field Properties";
}

bool field_body_locked(const FieldPropertiesForm& state) noexcept {
  return state.snapshot && state.snapshot->locked && state.locked;
}

double default_appearance_font_size(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\r\n\f", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t\r\n\f", start), text.size());
    tokens.push_back(text.substr(start, end - start));
    at = end;
  }
  for (std::size_t i = tokens.size(); i-- > 1;) {
    if (tokens[i] != "Tf") continue;
    double size = 0;
    const std::string_view number = tokens[i - 1];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), size);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(size)) return 0;
    return size;
  }
  return 0;
}

bool flag_ticked(std::uint32_t flags, std::uint32_t bit, bool inverted) noexcept {
  return ((flags & bit) != 0) != inverted;
}

void set_flag_ticked(std::uint32_t& flags, std::uint32_t bit, bool inverted, bool ticked) noexcept {
  if (ticked == inverted) {
    flags &= ~bit;
  } else {
    flags |= bit;
  }
}

void apply_comb_rule(FieldPropertiesForm& state) noexcept {
  if ((state.flags & kCombFlag) == 0) return;
  state.multiline = false;
  state.limit_length = true;
  state.flags &= ~(kPasswordFlag | kFileSelectFlag);
  if (state.max_length == 0) state.max_length = 10;
}

bool add_typed_option(FieldPropertiesForm& state) {
  std::string item = trimmed(state.new_option);
  if (item.empty()) return false;
  state.options.push_back(std::move(item));
  state.new_option.clear();
  return true;
}

std::size_t line_thickness_choice(double width) noexcept {
  if (width <= 1) return 0;
  if (width <= 2) return 1;
  return 2;
}

void choose_rotation(FieldPropertiesForm& state, std::uint64_t rotation) noexcept {
  choose_rotation(state.rect, state.rotation, rotation);
}

void choose_rotation(std::array<double, 4>& rect, std::uint64_t& rotation, std::uint64_t chosen) noexcept {
  const bool upright_before = rotation % 180 == 0;
  const bool upright_after = chosen % 180 == 0;
  if (upright_before != upright_after) {
    auto& [left, bottom, width, height] = rect;
    left += (width - height) / 2;
    bottom += (height - width) / 2;
    std::swap(width, height);
  }
  rotation = chosen;
}

std::size_t format_category(const forms::FieldFormat& format) noexcept {
  switch (format.index()) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    default: return 5;  // special kinds and masks
  }
}

void choose_format_category(forms::FieldFormat& format, std::size_t category) {
  if (category == format_category(format)) return;
  switch (category) {
    case 1: format = forms::NumberFormat{2, 0, 0, "", true}; break;
    case 2: format = forms::PercentFormat{2, 0}; break;
    case 3: format = forms::DateFormat{"mm/dd/yyyy"}; break;
    case 4: format = forms::TimeFormat{"HH:MM"}; break;
    case 5: format = forms::SpecialFormat{0}; break;
    default: format = forms::NoFormat{}; break;
  }
}

std::size_t special_choice(const forms::FieldFormat& format) noexcept {
  if (const auto* special = std::get_if<forms::SpecialFormat>(&format)) return std::min<std::size_t>(special->kind, 3);
  return 4;
}

void choose_special(forms::FieldFormat& format, std::size_t entry) {
  if (std::holds_alternative<forms::MaskFormat>(format)) {
    if (entry < 4) format = forms::SpecialFormat{static_cast<std::uint8_t>(entry)};
    return;
  }
  if (!std::holds_alternative<forms::SpecialFormat>(format)) return;
  if (entry >= 4) {
    format = forms::MaskFormat{"999-999"};
  } else {
    format = forms::SpecialFormat{static_cast<std::uint8_t>(entry)};
  }
}

std::string_view format_sample(const forms::FieldFormat& format) noexcept {
  switch (format.index()) {
    case 1:
    case 2: return "-1234.5";
    case 3: return "10/1/2026";
    case 4: return "14:05";
    case 5: return std::get<forms::SpecialFormat>(format).kind == 2 ? "5551234567" : "123456789";
    default: return "";
  }
}

void choose_validation(FieldPropertiesForm& state, bool in_range) {
  if (!in_range) {
    state.validate.reset();
  } else if (!state.validate) {
    state.validate = forms::FieldRange{0.0, 100.0};
  }
}

int calculation_mode(const forms::FieldCalculation& calculation) noexcept {
  return static_cast<int>(calculation.index());
}

void choose_calculation_mode(forms::FieldCalculation& calculation, int mode) {
  if (mode == calculation_mode(calculation)) return;
  if (mode == 1) {
    calculation = forms::FieldsCalculation{};
  } else if (mode == 2) {
    calculation = forms::NotationCalculation{};
  } else {
    calculation = forms::NoCalculation{};
  }
}

void tick_calculation_field(forms::FieldCalculation& calculation, const std::string& name, bool ticked) {
  auto* over = std::get_if<forms::FieldsCalculation>(&calculation);
  if (over == nullptr) return;
  if (ticked) {
    over->names.push_back(name);
  } else {
    std::erase(over->names, name);
  }
}

std::expected<forms::ActionKind, std::string> build_draft_action(const ActionDraft& draft) {
  const std::string text = trimmed(draft.text);
  switch (draft.kind) {
    case 0: return forms::JavaScriptAction{draft.text};
    case 1:
      if (text.empty()) return std::unexpected("Enter a URL");
      return forms::UriAction{text};
    case 2: return forms::ResetFormAction{name_list(text), false};
    case 3: return forms::NamedAction{text.empty() ? std::string("Print") : text};
    case 4: {
      const auto number = page_number(text);
      if (!number) return std::unexpected("Enter a page number");
      return forms::GoToPageAction{*number - 1};
    }
    case 5:
    case 6:
      if (text.empty()) return std::unexpected("Enter the field names");
      return forms::HideAction{name_list(text), draft.kind == 6};
    case 7:
      if (text.empty()) return std::unexpected("Enter a URL");
      return forms::SubmitFormAction{text};
    default: return std::unexpected("Choose an action");
  }
}

std::optional<std::string> add_draft_action(FieldPropertiesForm& state) {
  auto action = build_draft_action(state.action_draft);
  if (!action) return action.error();
  const auto trigger = static_cast<forms::ActionTrigger>(std::min<std::uint8_t>(state.action_draft.trigger, 5));
  std::erase_if(state.actions, [trigger](const forms::FieldAction& entry) { return entry.trigger == trigger; });
  state.actions.push_back({trigger, std::move(*action)});
  std::ranges::stable_sort(state.actions, {}, &forms::FieldAction::trigger);
  state.action_draft.text.clear();
  return std::nullopt;
}

std::string_view action_trigger_label(forms::ActionTrigger trigger) noexcept {
  switch (trigger) {
    case forms::ActionTrigger::MouseUp: return "Mouse Up";
    case forms::ActionTrigger::MouseDown: return "Mouse Down";
    case forms::ActionTrigger::MouseEnter: return "Mouse Enter";
    case forms::ActionTrigger::MouseExit: return "Mouse Exit";
    case forms::ActionTrigger::OnFocus: return "On Focus";
    case forms::ActionTrigger::OnBlur: return "On Blur";
  }
  return "Mouse Up";
}

}  // namespace quirelet::gui
