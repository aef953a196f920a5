// The Format, Validate, Calculate and Actions tabs of the field properties dialog: the settings
// the forms library turns into the field's scripts and trigger actions.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>

#include "forms/field_dialog_view.hpp"
#include "quirelet/forms/af_format.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/multiline_field.hpp"
#include "quirelet/ui/kit/option_fields.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui::field_dialog {
namespace {

using ui::tr;

constexpr const char* kCategories[] = {"None", "Number", "Percentage", "Date", "Time", "Special"};
constexpr const char* kSeparators[] = {"1,234.56", "1234.56", "1.234,56", "1234,56", "1'234.56"};
constexpr const char* kNegatives[] = {"-1,234.01", "1,234.01 (red)", "(1,234.01)", "(1,234.01) (red)"};
constexpr const char* kCurrencyStored[] = {"", "$", "\u20AC", "\u00A3", "\u00A5", "CHF "};
constexpr const char* kDatePictures[] = {"m/d",         "m/d/yy",       "mm/dd/yy",       "mm/yy",        "d-mmm",
                                         "d-mmm-yy",    "dd-mmm-yy",    "yy-mm-dd",       "mmm-yy",       "mmmm-yy",
                                         "mmm d, yyyy", "mmmm d, yyyy", "m/d/yy h:MM tt", "m/d/yy HH:MM", "m/d/yyyy",
                                         "mm/dd/yyyy",  "yyyy-mm-dd",   "dd/mm/yyyy"};
constexpr const char* kTimePictures[] = {"HH:MM", "h:MM tt", "HH:MM:ss", "h:MM:ss tt"};
constexpr const char* kSpecials[] = {"Zip Code", "Zip Code + 4", "Phone Number", "Social Security Number",
                                     "Arbitrary Mask"};
constexpr const char* kOperations[] = {"sum (+)", "product (x)", "average", "minimum", "maximum"};
constexpr const char* kTriggers[] = {"Mouse Up", "Mouse Down", "Mouse Enter", "Mouse Exit", "On Focus", "On Blur"};

struct DraftKind {
  const char* entry;
  const char* input;
  const char* placeholder;
};
constexpr DraftKind kDraftKinds[] = {
    {"Run a JavaScript", "Script:", "JavaScript"},
    {"Open a web link", "Value:", "https://\u2026"},
    {"Reset a form", "Value:", "Fields to reset (comma-separated; empty: all)"},
    {"Execute a menu item", "Value:", "Print, NextPage, PrevPage, FirstPage or LastPage"},
    {"Go to a page view", "Value:", "Page number"},
    {"Show a field", "Value:", "Field names (comma-separated)"},
    {"Hide a field", "Value:", "Field names (comma-separated)"},
    {"Submit a form", "Value:", "URL to submit to"},
};

// A title of the Actions tab, in the semibold face at 13 points.
void title(const TabContext& tab, std::string_view text) {
  const ui::kit::FontScope face(tab.ui, ui::kSemiboldFamily, 13);
  ui::kit::label(tab.ui, tr(text));
}

void decimals_row(const TabContext& tab, const Grid& grid, std::uint8_t& decimals) {
  grid.row(tab, "Decimal places:");
  std::uint64_t shown = std::min<std::uint64_t>(decimals, 10);
  ImGui::SetNextItemWidth(90);
  if (ui::kit::number_field(tab.ui, tr("Decimal places:"), shown, 0, 10, tab.options()).changed) {
    decimals = static_cast<std::uint8_t>(shown);
  }
}

void separator_row(const TabContext& tab, const Grid& grid, std::uint8_t& style) {
  grid.row(tab, "Separator style:");
  const std::size_t current = std::min<std::size_t>(style, 4);
  if (const auto chosen = pick(tab, "Separator style:", kSeparators[current], kSeparators, current, 200, false)) {
    style = static_cast<std::uint8_t>(*chosen);
  }
}

// The drop-down of the six currency symbols, editing `symbol` in place; a symbol not among them
// selects no line.
void currency_symbol_choices(const TabContext& tab, std::string& symbol) {
  std::optional<std::size_t> currency;
  for (std::size_t i = 0; i < std::size(kCurrencyStored); ++i) {
    if (symbol == kCurrencyStored[i]) currency = i;
  }
  const std::string face = symbol.empty() ? std::string(tr("None")) : symbol;
  std::vector<std::string> entries;
  // Each line shows the symbol as it is stored, the trailing space of "CHF " included; the empty
  // one reads None.
  for (std::size_t i = 0; i < std::size(kCurrencyStored); ++i) {
    entries.emplace_back(i == 0 ? tr("None") : std::string_view(kCurrencyStored[i]));
  }
  std::size_t picked = 0;
  if (ui::kit::choice_box(tab.ui, tr("Currency symbol:"), face, entries, currency, picked, 70, tab.options()).changed) {
    symbol = kCurrencyStored[picked];
  }
}

void number_controls(const TabContext& tab, forms::NumberFormat& number) {
  const Grid grid("fmt-number", 150, 8);
  decimals_row(tab, grid, number.decimals);
  separator_row(tab, grid, number.separator_style);
  grid.row(tab, "Currency symbol:");
  currency_symbol_choices(tab, number.currency);
  ImGui::SameLine(0, 10);
  (void)ui::kit::check_box(tab.ui, tr("Before the number"), number.currency_prepend, tab.options());
  grid.row(tab, "Negative number style:");
  const std::size_t negative = std::min<std::size_t>(number.negative_style, 3);
  if (const auto chosen = pick(tab, "Negative number style:", kNegatives[negative], kNegatives, negative, 200, false)) {
    number.negative_style = static_cast<std::uint8_t>(*chosen);
  }
}

void picture_controls(const TabContext& tab, std::string& picture, std::span<const char* const> pictures) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(tab.ui, tr("Format:"));
  ImGui::SameLine(0, 8);
  std::optional<std::size_t> marked;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (picture == pictures[i]) marked = i;
  }
  if (const auto chosen = pick(tab, "Format:", picture, pictures, marked, 170, false)) picture = pictures[*chosen];
  ImGui::SameLine(0, 12);
  ui::kit::label(tab.ui, tr("Custom:"));
  ImGui::SameLine(0, 8);
  ui::kit::TextFieldOptions entry;
  entry.width = 120;
  entry.enabled = tab.enabled;
  (void)ui::kit::text_field(tab.ui, tr("Custom:"), picture, entry);
}

void special_controls(const TabContext& tab, forms::FieldFormat& format) {
  const std::size_t current = special_choice(format);
  if (const auto chosen = pick(tab, "fmt-special", tr(kSpecials[current]), kSpecials, current, 240)) {
    choose_special(format, *chosen);
  }
  if (auto* mask = std::get_if<forms::MaskFormat>(&format)) {
    ImGui::AlignTextToFramePadding();
    ui::kit::label(tab.ui, tr("Mask:"));
    ImGui::SameLine(0, 8);
    ui::kit::TextFieldOptions entry;
    entry.width = 160;
    entry.enabled = tab.enabled;
    (void)ui::kit::text_field(tab.ui, tr("Mask:"), mask->mask, entry);
    hint(tab, "9 digit, A letter, O letter or digit, X any character");
  }
}

}  // namespace

void format_tab(const TabContext& tab, FieldPropertiesForm& state) {
  ui::kit::label(tab.ui, tr("Select format category:"));
  const std::size_t category = format_category(state.format);
  if (const auto chosen = pick(tab, "Select format category:", tr(kCategories[category]), kCategories, category, 240)) {
    choose_format_category(state.format, *chosen);
  }
  ui::kit::space_between(8);
  switch (format_category(state.format)) {
    case 0: hint(tab, "The value is shown as typed."); break;
    case 1: number_controls(tab, std::get<forms::NumberFormat>(state.format)); break;
    case 2: {
      auto& percent = std::get<forms::PercentFormat>(state.format);
      const Grid grid("fmt-pct", 150, 8);
      decimals_row(tab, grid, percent.decimals);
      separator_row(tab, grid, percent.separator_style);
      break;
    }
    case 3: picture_controls(tab, std::get<forms::DateFormat>(state.format).picture, kDatePictures); break;
    case 4: picture_controls(tab, std::get<forms::TimeFormat>(state.format).picture, kTimePictures); break;
    default: special_controls(tab, state.format); break;
  }
  if (!std::holds_alternative<forms::NoFormat>(state.format) &&
      !std::holds_alternative<forms::MaskFormat>(state.format)) {
    ImGui::Dummy(ImVec2(0, 6));
    const std::string sample = forms::format_field_value(state.format, format_sample(state.format));
    (void)ui::kit::small_label(tab.ui, ui::fill_placeholders(tr("Example: {sample}"), {{"sample", sample}}),
                               tab.palette.text_weak);
  }
}

void validate_tab(const TabContext& tab, FieldPropertiesForm& state) {
  int choice = state.validate ? 1 : 0;
  (void)ui::kit::radio_button(tab.ui, tr("Field value is not validated"), choice, 0, tab.options());
  (void)ui::kit::radio_button(tab.ui, tr("Field value is in range:"), choice, 1, tab.options());
  choose_validation(state, choice == 1);
  if (!state.validate) return;
  forms::FieldRange& range = *state.validate;
  const auto bound = [&](const char* label, std::optional<double>& value, double fallback) {
    bool present = value.has_value();
    if (ui::kit::check_box(tab.ui, tr(label), present, tab.options()).changed) {
      value = present ? std::optional<double>(fallback) : std::nullopt;
    }
    ImGui::SameLine(0, 6);
    double shown = value.value_or(fallback);
    ui::kit::WidgetOptions options = tab.options();
    options.enabled = tab.enabled && present;
    ImGui::SetNextItemWidth(110);
    const std::string name = std::string(tr(label)) + " value";
    // No bound of its own beyond the finite numbers: an overflowing entry would write Infinity
    // into the validation script.
    constexpr double kLargest = std::numeric_limits<double>::max();
    if (ui::kit::decimal_field(tab.ui, name, shown, -kLargest, kLargest, "%g", options).changed && present) {
      value = shown;
    }
  };
  bound("From:", range.min, 0);
  ImGui::SameLine(0, 18);
  bound("To:", range.max, 100);
}

void calculate_tab(const TabContext& tab, FieldPropertiesForm& state) {
  int mode = calculation_mode(state.calculate);
  (void)ui::kit::radio_button(tab.ui, tr("Value is not calculated"), mode, 0, tab.options());
  (void)ui::kit::radio_button(tab.ui, tr("Value is the"), mode, 1, tab.options());
  if (mode != 2) choose_calculation_mode(state.calculate, mode);
  if (auto* over = std::get_if<forms::FieldsCalculation>(&state.calculate)) {
    ImGui::Indent(24);
    const auto operation =
        static_cast<std::size_t>(std::min<std::uint8_t>(static_cast<std::uint8_t>(over->operation), 4));
    if (const auto chosen = pick(tab, "Operation", tr(kOperations[operation]), kOperations, operation, 160)) {
      over->operation = static_cast<forms::CalcOperation>(*chosen);
    }
    ImGui::SameLine(0, 8);
    ui::kit::label(tab.ui, tr("of the following fields:"));
    {
      const float rows = static_cast<float>(std::max<std::size_t>(state.calculation_candidates.size(), 1));
      const ui::kit::ChildGuard list("calc-fields", ImVec2(0, std::min(110.0F, 26.0F * rows)), false, 0);
      for (const std::string& name : state.calculation_candidates) {
        bool ticked = std::ranges::find(over->names, name) != over->names.end();
        if (ui::kit::check_box(tab.ui, name, ticked, tab.options()).changed) {
          tick_calculation_field(state.calculate, name, ticked);
        }
      }
    }
    ImGui::Unindent(24);
  }
  if (ui::kit::radio_button(tab.ui, tr("Simplified field notation:"), mode, 2, tab.options()).clicked) {
    choose_calculation_mode(state.calculate, 2);
  }
  if (auto* notation = std::get_if<forms::NotationCalculation>(&state.calculate)) {
    ui::kit::TextFieldOptions entry;
    entry.width = 420;
    entry.hint = std::string(tr("Price * Quantity"));
    entry.enabled = tab.enabled;
    (void)ui::kit::multiline_field(tab.ui, tr("Simplified field notation"), notation->text, entry, 2);
    hint(tab, "Field names with + - * / and parentheses; put \\ before spaces in names.");
  }
}

void actions_tab(const TabContext& tab, FieldPropertiesForm& state, std::string& message) {
  ActionDraft& draft = state.action_draft;
  title(tab, "Add an Action");
  const DraftKind& kind = kDraftKinds[std::min<std::size_t>(draft.kind, std::size(kDraftKinds) - 1)];
  {
    const Grid grid("field-action-draft", 110, 8);
    grid.row(tab, "Select Trigger:");
    const std::size_t trigger = std::min<std::size_t>(draft.trigger, 5);
    if (const auto chosen = pick(tab, "Select Trigger:", tr(kTriggers[trigger]), kTriggers, trigger, 220)) {
      draft.trigger = static_cast<std::uint8_t>(*chosen);
    }
    grid.row(tab, "Select Action:");
    std::vector<const char*> entries;
    for (const DraftKind& each : kDraftKinds) entries.push_back(each.entry);
    const std::size_t current = std::min<std::size_t>(draft.kind, entries.size() - 1);
    if (const auto chosen = pick(tab, "Select Action:", tr(kind.entry), entries, current, 220)) {
      draft.kind = static_cast<std::uint8_t>(*chosen);
    }
    grid.row(tab, kDraftKinds[std::min<std::size_t>(draft.kind, entries.size() - 1)].input);
    ui::kit::TextFieldOptions entry;
    entry.width = 340;
    entry.enabled = tab.enabled;
    entry.multiline = draft.kind == 0;
    entry.hint = std::string(tr(kDraftKinds[std::min<std::size_t>(draft.kind, entries.size() - 1)].placeholder));
    // A script is code: it is typed in the monospace face.
    std::optional<ui::kit::FontScope> code;
    if (entry.multiline) code.emplace(tab.ui, ui::shell::kMonospaceFamily, 13);
    (void)ui::kit::text_field(tab.ui, tr("Action value"), draft.text, entry);
  }
  if (ui::kit::button(tab.ui, tr("Add"), tab.options("add-action")).clicked) {
    message = add_draft_action(state).value_or("");
    // A text box still being edited keeps showing its own copy; letting go of it shows the
    // emptied draft.
    if (message.empty()) ImGui::ClearActiveID();
  }
  if (!message.empty()) {
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(tab.palette.text_weak));
    ui::kit::label(tab.ui, message);
  }
  ui::kit::space_between(8);
  title(tab, "Actions");
  std::optional<std::size_t> remove;
  {
    const ui::kit::FrameScope frame(tab.ui, {ui::kit::to_color(tab.palette.panel), 0, 0, 6, 8, 0, {}});
    if (state.actions.empty()) {
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::to_color(tab.palette.text_weak));
      ui::kit::label(tab.ui, tr("No actions"));
    }
    // "Delete" stands at the box's right edge and a long description (a web address, a list of
    // field names) wraps before it instead of running under the button.
    constexpr float kDescriptionStart = 120;
    constexpr float kBoxMargin = 8;
    constexpr float kLeastDescriptionWidth = 120;
    const std::string_view delete_text = tr("Delete");
    const float delete_width = ImGui::CalcTextSize(delete_text.data(), delete_text.data() + delete_text.size()).x +
                               ImGui::GetStyle().FramePadding.x * 2;
    const float rows_left = ImGui::GetCursorScreenPos().x;
    const float delete_x = std::max(rows_left + ImGui::GetContentRegionAvail().x - kBoxMargin - delete_width,
                                    rows_left + kDescriptionStart + kLeastDescriptionWidth);
    for (std::size_t i = 0; i < state.actions.size(); ++i) {
      const ui::kit::IdGuard row(static_cast<int>(i));
      const forms::FieldAction& entry = state.actions[i];
      ImGui::AlignTextToFramePadding();
      ui::kit::label(tab.ui, tr(action_trigger_label(entry.trigger)));
      ImGui::SameLine(kDescriptionStart);
      ImGui::PushTextWrapPos(delete_x - 12 - ImGui::GetWindowPos().x + ImGui::GetScrollX());
      ui::kit::label(tab.ui, forms::describe_field_action(entry.action));
      ImGui::PopTextWrapPos();
      ImGui::SameLine();
      ImGui::SetCursorScreenPos(ImVec2(delete_x, ImGui::GetCursorScreenPos().y));
      if (ui::kit::button(tab.ui, delete_text, tab.options("delete-action" + std::to_string(i))).clicked) remove = i;
    }
  }
  if (remove) state.actions.erase(state.actions.begin() + static_cast<std::ptrdiff_t>(*remove));
}

}  // namespace quirelet::gui::field_dialog
