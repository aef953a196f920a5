// The Options tab of the field properties dialog: text options and their flag bits, the
// on-state and mark of check boxes and radio buttons, and the items of drop-downs and lists.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "forms/field_dialog_view.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui::field_dialog {
namespace {

using forms::FieldKind;
using ui::tr;

// The position in this table is the number stored in `state.align`, so the order must not change.
constexpr const char* kAlignments[] = {"Left", "Center", "Right"};
// Positions 0 to 5 are likewise the stored `check_style`. A new entry also needs the cap in
// check_options raised.
constexpr const char* kCheckStyles[] = {"Check", "Circle", "Cross", "Diamond", "Square", "Star"};

// The space between two groups of the tab.
void group_gap() {
  ImGui::Dummy(ImVec2(0, 6));
}

// Works on a local tick and writes `flags` only after a click, so drawing the tab leaves the bits
// as they were. `inverted` goes to both helpers, so that reading and writing treat the bit alike.
void flag_checkbox(const TabContext& tab, std::string_view label, std::uint32_t& flags, std::uint32_t bit,
                   bool inverted) {
  bool ticked = flag_ticked(flags, bit, inverted);
  if (ui::kit::check_box(tab.ui, tr(label), ticked, tab.options()).changed)
    set_flag_ticked(flags, bit, inverted, ticked);
}

// The box shows a clamped copy, and `value` changes only when the user edits it. A stored 0 in a
// box for 1 to 500 shows as 1 but stays 0 until then. `enabled` can only narrow the tab's own
// state: a locked tab keeps the box disabled.
void count_field(const TabContext& tab, std::string_view name, std::uint64_t& value, std::uint64_t low,
                 std::uint64_t high, bool enabled) {
  ui::kit::WidgetOptions options = tab.options(std::string(name));
  options.enabled = tab.enabled && enabled;
  std::uint64_t shown = std::clamp(value, low, high);
  ImGui::SetNextItemWidth(90);
  if (ui::kit::number_field(tab.ui, tr(name), shown, low, high, options).changed) value = shown;
}

void text_options(const TabContext& tab, FieldPropertiesForm& state) {
  {
    const Grid grid("field-text-options", 110, 8);
    grid.row(tab, "Alignment:");
    // An alignment outside 0 to 2 is shown as the nearest entry and kept as stored until another
    // is picked.
    const auto align = static_cast<std::size_t>(std::clamp<std::int64_t>(state.align, 0, 2));
    if (const auto chosen = pick(tab, "Alignment:", tr(kAlignments[align]), kAlignments, align, 160)) {
      state.align = static_cast<std::int64_t>(*chosen);
    }
    grid.row(tab, "Default Value:");
    ui::kit::TextFieldOptions entry;
    entry.width = 260;
    entry.enabled = tab.enabled;
    (void)ui::kit::text_field(tab.ui, tr("Default Value:"), state.default_value, entry);
  }
  group_gap();
  (void)ui::kit::check_box(tab.ui, tr("Multi-line"), state.multiline, tab.options());
  group_gap();
  flag_checkbox(tab, "Scroll long text", state.flags, 0x800000, true);
  flag_checkbox(tab, "Allow Rich Text Formatting", state.flags, 0x2000000, false);
  group_gap();
  (void)ui::kit::check_box(tab.ui, tr("Limit of"), state.limit_length, tab.options());
  ImGui::SameLine();
  // This box and the comb box below edit the same `max_length` with different ranges. A length of
  // 2000 reads 2000 here and 500 there, and an edit in either changes both.
  count_field(tab, "Limit of characters", state.max_length, 0, 10000, state.limit_length);
  ImGui::SameLine();
  ui::kit::label(tab.ui, tr("characters"));
  group_gap();
  flag_checkbox(tab, "Password", state.flags, kPasswordFlag, false);
  flag_checkbox(tab, "Field is used for file selection", state.flags, kFileSelectFlag, false);
  flag_checkbox(tab, "Check spelling", state.flags, 0x400000, true);
  group_gap();
  flag_checkbox(tab, "Comb of", state.flags, kCombFlag, false);
  // Runs on every frame, after the flag boxes above and before the comb's count, so the count is
  // drawn from the flags and length this rule leaves.
  apply_comb_rule(state);
  ImGui::SameLine();
  count_field(tab, "Comb of characters", state.max_length, 1, 500, (state.flags & kCombFlag) != 0);
  ImGui::SameLine();
  ui::kit::label(tab.ui, tr("characters"));
}

void check_options(const TabContext& tab, FieldPropertiesForm& state) {
  const bool radio = state.kind == FieldKind::Radio;
  ui::kit::label(tab.ui, ui::fill_placeholders(tr("Export Value: {on}"), {{"on", state.export_value}}));
  group_gap();
  // An empty default means unchecked, even if the export value is empty too. A default naming
  // another value also shows as unticked and is kept until the box is clicked; ticking then
  // replaces it with this button's export value, and unticking clears it.
  bool on = !state.default_value.empty() && state.default_value == state.export_value;
  if (ui::kit::check_box(tab.ui, tr(radio ? "Button is checked by default" : "Check box is checked by default"), on,
                         tab.options())
          .changed) {
    state.default_value = on ? state.export_value : std::string();
  }
  if (state.check_style) {
    group_gap();
    ImGui::AlignTextToFramePadding();
    const std::string_view row = radio ? "Button Style:" : "Check Box Style:";
    ui::kit::label(tab.ui, tr(row));
    ImGui::SameLine(0, 12);
    // The cap keeps the table index in range; a larger stored style shows as the last entry and is
    // not rewritten unless one is picked.
    const std::size_t style = std::min<std::size_t>(*state.check_style, 5);
    if (const auto chosen = pick(tab, row, tr(kCheckStyles[style]), kCheckStyles, style, 160)) {
      state.check_style = static_cast<std::uint8_t>(*chosen);
    }
  }
  if (radio) {
    group_gap();
    // The same bit is labelled "Allow Rich Text Formatting" for text fields, so flag bits have to
    // be read together with the field's kind.
    flag_checkbox(tab, "Buttons with the same name and value are selected in unison", state.flags, 0x2000000, false);
  }
}

// "Up" (not on the first entry) and "Delete" at the right end of one Item List entry; a click
// leaves the entry's index in `raise` or `remove`.
void item_list_row_buttons(const TabContext& tab, const std::string& text, std::size_t index,
                           std::optional<std::size_t>& remove, std::optional<std::size_t>& raise) {
  // The buttons end at the list's right edge however long their translated labels are.
  const float padding = 2 * ImGui::GetStyle().FramePadding.x;
  const std::string_view up = tr("Up");
  const std::string_view erase = tr("Delete");
  float buttons = ImGui::CalcTextSize(erase.data(), erase.data() + erase.size()).x + padding;
  // Must add up exactly what is drawn below: the first entry has no "Up", and 6 is the gap between
  // the two buttons.
  if (index > 0) buttons += ImGui::CalcTextSize(up.data(), up.data() + up.size()).x + padding + 6;
  // With an edge at 400 and buttons 120 wide the row continues at 280. An item text that already
  // reaches further pushes the buttons right instead of being covered.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - buttons));
  if (index > 0 && ui::kit::button(tab.ui, up, tab.options("up" + std::to_string(index))).clicked) raise = index;
  if (index > 0) ImGui::SameLine(0, 6);
  const std::string tip = ui::fill_placeholders(tr("Delete {o}"), {{"o", text}});
  const ui::kit::Response deleted = ui::kit::button(tab.ui, erase, tab.options("delete" + std::to_string(index)));
  ui::kit::hover_text(tab.ui, deleted, tip);
  if (deleted.clicked) remove = index;
}

void choice_options(const TabContext& tab, FieldPropertiesForm& state) {
  ImGui::AlignTextToFramePadding();
  ui::kit::label(tab.ui, tr("Item:"));
  ImGui::SameLine(0, 8);
  ui::kit::TextFieldOptions entry;
  entry.width = 240;
  entry.enabled = tab.enabled;
  (void)ui::kit::text_field(tab.ui, tr("Item:"), state.new_option, entry);
  const bool entered =
      ImGui::IsItemDeactivated() && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                     ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false));
  ImGui::SameLine(0, 8);
  // The button stands first in the condition so that it is drawn even on the frame where Enter was
  // pressed. Only then is the typed item added, and the focus is cleared only if that succeeded.
  if ((ui::kit::button(tab.ui, tr("Add"), tab.options()).clicked || entered) && add_typed_option(state)) {
    // The box still being edited would keep showing its own copy of the added item.
    ImGui::ClearActiveID();
  }
  group_gap();
  section_heading(tab, "Item List");
  std::optional<std::size_t> remove;
  std::optional<std::size_t> raise;
  {
    // Each entry takes 28 in height: three make 84, five or more stay at 140 and scroll, and an
    // empty list keeps the height of one.
    const float height = std::min(140.0F, 28.0F * static_cast<float>(std::max<std::size_t>(state.options.size(), 1)));
    const ui::kit::ChildGuard list("field-items", ImVec2(0, height), false, 0);
    for (std::size_t i = 0; i < state.options.size(); ++i) {
      const ui::kit::IdGuard row(static_cast<int>(i));
      ImGui::AlignTextToFramePadding();
      ui::kit::label(tab.ui, state.options[i]);
      ImGui::SameLine();
      item_list_row_buttons(tab, state.options[i], i, remove, raise);
    }
  }
  // The list is changed only after the loop, since erasing or swapping inside it would shift
  // entries still to be drawn.
  if (remove) {
    state.options.erase(state.options.begin() + static_cast<std::ptrdiff_t>(*remove));
  } else if (raise) {
    // `raise` is at least 1, because the first entry has no "Up" button, so the index before it
    // exists.
    std::swap(state.options[*raise], state.options[*raise - 1]);
  }
  if (state.options.empty()) hint(tab, "Add the choices people pick from.");
  group_gap();
  ImGui::AlignTextToFramePadding();
  ui::kit::label(tab.ui, tr("Default:"));
  ImGui::SameLine(0, 12);
  std::vector<std::string> entries{std::string(tr("(none)"))};
  std::optional<std::size_t> marked;
  // "(none)" takes position 0 and moves each option up by one. With options A, B and C, a default
  // of B marks 2, and picking 3 stores `options[2]`, which is C. Among equal options the first is
  // marked.
  if (state.default_value.empty()) marked = 0;
  for (std::size_t i = 0; i < state.options.size(); ++i) {
    entries.push_back(state.options[i]);
    if (!marked && state.options[i] == state.default_value) marked = i + 1;
  }
  std::size_t picked = 0;
  // A default that is not in the list, for instance after its item was deleted, is still shown on
  // the closed box while no entry is marked.
  const std::string face = state.default_value.empty() ? std::string(tr("(none)")) : state.default_value;
  if (ui::kit::choice_box(tab.ui, tr("Default:"), face, entries, marked, picked, 240, tab.options()).changed) {
    state.default_value = picked == 0 ? std::string() : state.options[picked - 1];
  }
  group_gap();
  flag_checkbox(tab, "Sort items", state.flags, 0x80000, false);
  group_gap();
  // Only drop-downs and lists get here from options_tab, so the other branch means a list.
  if (state.kind == FieldKind::Combo) {
    flag_checkbox(tab, "Allow user to enter custom text", state.flags, 0x40000, false);
    flag_checkbox(tab, "Check spelling", state.flags, 0x400000, true);
  } else {
    flag_checkbox(tab, "Multiple selection", state.flags, 0x200000, false);
  }
  group_gap();
  flag_checkbox(tab, "Commit selected value immediately", state.flags, 0x4000000, false);
}

}  // namespace

// Kinds without a case here leave the tab's body empty.
void options_tab(const TabContext& tab, FieldPropertiesForm& state) {
  switch (state.kind) {
    case FieldKind::Text: text_options(tab, state); return;
    case FieldKind::CheckBox:
    case FieldKind::Radio: check_options(tab, state); return;
    case FieldKind::Combo:
    case FieldKind::List: choice_options(tab, state); return;
    default: return;
  }
}

}  // namespace quirelet::gui::field_dialog
