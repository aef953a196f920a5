// The editor laid over the widget of the field being filled: a text field for text fields, a
// list of the choices under combo and list boxes. Enter and a click elsewhere commit, Escape
// drops what was typed, Tab and Shift+Tab commit and move to the next or previous field.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "dialogs/date_picker_calendar.hpp"
#include "forms/form_page_area.hpp"
#include "forms/form_page_commit.hpp"
#include "forms/form_page_logic.hpp"
#include "quirelet/engine/engine_clock.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/multiline_field.hpp"
#include "quirelet/ui/kit/popup_frame.hpp"
#include "quirelet/ui/kit/rows.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr ImGuiWindowFlags kEditorFlags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoNav;

// Named keys go through the key map.
bool pressed(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// Scales the window's text so that its font is `size` points high.
void use_font_size(float size) {
  ImGui::SetWindowFontScale(1);
  const float base = std::max(ImGui::GetFontSize(), 1.0F);
  ImGui::SetWindowFontScale(size / base);
}

// What the option list of a choice field's popup reads and writes while it is drawn.
struct ChoiceListEnvironment {
  // The values ticked so far in a list that takes several.
  std::vector<std::string>& chosen;
  const forms::FormField& field;
  bool multi = false;
  std::optional<engine::EditOperation>& pending;
  bool& done;
};

// One row per option: a tick box when the field takes several values, else a button that sets
// the value at once and closes the popup.
void choice_option_list(const ChoiceListEnvironment& env, ui::kit::Ui& ui) {
  for (std::size_t i = 0; i < env.field.options.size(); ++i) {
    const forms::FieldOption& option = env.field.options[i];
    // An option without a display text shows its export value: an empty row could not be picked.
    const std::string& shown = option.display_text.empty() ? option.export_value : option.display_text;
    ui::kit::WidgetOptions widget_options;
    widget_options.id = "choice-" + std::to_string(i);
    if (env.multi) {
      // Options sharing an export value tick and untick together: unticking drops every copy.
      bool ticked = std::ranges::find(env.chosen, option.export_value) != env.chosen.end();
      if (!ui::kit::check_box(ui, shown, ticked, widget_options).changed) continue;
      if (ticked) {
        env.chosen.push_back(option.export_value);
      } else {
        std::erase(env.chosen, option.export_value);
      }
      continue;
    }
    const bool current = !env.field.values.empty() && env.field.values.front() == option.export_value;
    if (!ui::kit::selectable_label(ui, current, shown, widget_options).clicked) continue;
    // Picking the option already chosen sets it again.
    env.pending = engine::EditOperation::FillField{env.field.name, forms::FieldValue::Choice{{option.export_value}}};
    env.done = true;
  }
}

// Today as the engine tells it, so that its clock override holds for the calendar as well.
CalendarDate calendar_today(const engine::Engine& engine) {
  const engine::LocalDate date = engine::current_local_date(engine);
  return {static_cast<std::int32_t>(date.year), date.month, date.day};
}

// What the day grid needs of the popup besides the month: the editor's text and picture (for
// the day marked as chosen), today, and where a clicked day goes.
struct DatePickerFields {
  const ui::Palette& palette;
  std::string_view text;
  std::string_view picture;
  CalendarDate today;
  std::optional<std::string>& picked;
};

// "‹", the month and year, "›"; an arrow moves the shown month by one, across year ends.
void month_header_row(ui::kit::Ui& ui, std::uint32_t& month, std::int32_t& year) {
  ShownMonth shown{year, month};
  const ui::kit::Response previous = ui::kit::button(ui, "\u2039");
  ui::kit::hover_text(ui, previous, ui::tr("Previous month"));
  if (previous.clicked) shown = previous_month(shown);
  ImGui::SameLine();
  // A template, so that a language can put the year first.
  const std::string title = ui::fill_placeholders(
      ui::tr("{month} {y}"), {{"month", ui::tr(month_name(shown.month))}, {"y", std::to_string(shown.year)}});
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0F, (150 - ImGui::CalcTextSize(title.c_str()).x) / 2));
  ui::kit::label(ui, title);
  ImGui::SameLine(190);
  const ui::kit::Response next = ui::kit::button(ui, "\u203a");
  ui::kit::hover_text(ui, next, ui::tr("Next month"));
  if (next.clicked) shown = next_month(shown);
  month = shown.month;
  year = shown.year;
}

// The heads Su … Sa, then the days in rows of seven, day 1 under the head of weekday `first_day`.
void day_grid(ui::kit::Ui& ui, std::uint32_t first_day, std::uint32_t days, ShownMonth shown,
              DatePickerFields& fields) {
  const std::optional<CalendarDate> marked = selected_date(fields.text, fields.picture);
  constexpr const char* kHeads[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  for (const char* head : kHeads) {
    ImGui::TableNextColumn();
    // The two-letter heads read the same in every language.
    ImGui::TextUnformatted(head);
  }
  for (std::uint32_t blank = 0; blank < first_day; ++blank) ImGui::TableNextColumn();
  const std::string title = std::string(ui::tr(month_name(shown.month))) + " " + std::to_string(shown.year);
  for (std::uint32_t day = 1; day <= days; ++day) {
    ImGui::TableNextColumn();
    const bool is_marked = marked && marked->year == shown.year && marked->month == shown.month && marked->day == day;
    // Named with its month and year, so that the day is told apart from every other number.
    const std::string mark = std::to_string(day);
    const ui::kit::Response cell = ui::kit::mark_button(ui, mark + " " + title, mark, 24, is_marked);
    if (fields.today == CalendarDate{shown.year, shown.month, day}) {
      ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                          ui::kit::color(fields.palette.accent), 4, 0, 1.5F);
    }
    ui::kit::hover_text(
        ui, cell,
        ui::fill_placeholders(ui::tr("{month} {day}, {y}"),
                              {{"month", ui::tr_ctx(ui::current_language(), "calendar date", month_name(shown.month))},
                               {"day", mark},
                               {"y", std::to_string(shown.year)}}));
    if (cell.clicked) fields.picked = picked_day_text(shown, day, fields.picture);
  }
}

// The calendar's body: the header row, then the grid of the month as the header left it, so an
// arrow clicked in this frame already shows in the grid below it.
void date_picker_body(ui::kit::Ui& ui, std::uint32_t& month, std::int32_t& year, std::uint64_t popup_key,
                      DatePickerFields& fields) {
  month_header_row(ui, month, year);
  const ShownMonth shown{year, month};
  const std::uint32_t first = first_weekday(shown);
  const std::uint32_t days = days_in_month(shown);
  const std::string grid = "date-grid-" + std::to_string(popup_key);
  // 4 points between the columns, 2 between the rows.
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(2, 1));
  if (ImGui::BeginTable(grid.c_str(), 7, ImGuiTableFlags_SizingFixedFit)) {
    day_grid(ui, first, days, shown, fields);
    ImGui::EndTable();
  }
}

// The calendar under a date field's editor, at `at` (the editor's left edge, 2 points below it).
// Gives the text of the day clicked in this frame, if any.
std::optional<std::string> date_picker_popup(ui::kit::Ui& ui, const ui::Palette& palette, std::uint64_t document_id,
                                             DatePickerState& state, ImVec2 at, std::string_view text,
                                             std::string_view picture, CalendarDate today) {
  std::optional<std::string> picked;
  const std::string id = "date-picker-" + std::to_string(document_id);
  const ui::kit::AreaScope area(ui, id.c_str(), at, ui::kit::Layer::Foreground);
  const ui::kit::FrameScope frame(ui, ui::kit::popup_frame_style(ui::kit::color(palette.shadow)));
  if (!state.initialised) {
    const ShownMonth start = opening_month(text, picture, today);
    state.shown_year = start.year;
    state.shown_month = start.month;
  }
  DatePickerFields fields{palette, text, picture, today, picked};
  date_picker_body(ui, state.shown_month, state.shown_year, document_id, fields);
  state.initialised = true;
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  state.popup_rect = {min.x, min.y, min.x + size.x, min.y + size.y};
  return picked;
}

// Whether the pointer is on the calendar as it was last drawn.
bool over_date_picker(const DatePickerState& state, ImVec2 pointer) {
  const auto& r = state.popup_rect;
  return state.initialised && pointer.x >= r[0] && pointer.x < r[2] && pointer.y >= r[1] && pointer.y < r[3];
}

}  // namespace

void FormPageArea::draw_field_editor(const PageToolFrame& frame, FormPageDocument& doc) {
  if (!doc.field_edit || doc.preparing) return;
  FieldEntry& entry = *doc.field_edit;
  const forms::FormField* field = field_named(doc.fields, entry.name);
  if (field == nullptr) {
    doc.field_edit.reset();
    return;
  }
  if (entry.widget >= field->widgets.size() || !field->widgets[entry.widget].page) return;
  const DrawnPage* page = frame.drawn(*field->widgets[entry.widget].page);
  if (page == nullptr) return;
  const auto& w = field->widgets[entry.widget].rect;
  const ViewRect r = frame.rect_to_view(
      *page, {static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2]), static_cast<float>(w[3])});
  const ImGuiIO& io = ImGui::GetIO();
  std::optional<bool> tab;
  bool close = false;
  bool commit = false;

  if (field->kind == forms::FieldKind::Text) {
    // A date field offers its calendar under the editor; a picked day is the value at once.
    // Read before the calendar is drawn: a press on one of its buttons makes that button the
    // active item, and the toolkit then reports the calendar as not hovered, so the editor,
    // losing the keys to the press, would take it for a click elsewhere and close.
    bool over_calendar = false;
    if (const auto* date = std::get_if<forms::DateFormat>(&field->format)) {
      over_calendar = over_date_picker(entry.date_picker, io.MousePos);
      const std::optional<std::string> picked =
          date_picker_popup(app_.ui(), app_.palette(), frame.tab.document_id, entry.date_picker, {r.x0, r.y1 + 2},
                            entry.text, date->picture, calendar_today(app_.engine()));
      if (picked) {
        entry.text = *picked;
        commit_field_entry(doc);
        return;
      }
    }
    ImGui::SetNextWindowPos({r.x0, r.y0});
    ImGui::SetNextWindowSize({std::max(r.width(), 8.0F), std::max(r.height(), 8.0F)});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
    // The editor's identity follows the field, the document's revision and the tab's document, so
    // that its cursor and scroll hold while one field of one revision is edited.
    const std::string id = "##form-editor-" + std::to_string(frame.tab.document_id) + "-" +
                           std::to_string(frame.session.revision) + "-" + field->name;
    ImGui::Begin(id.c_str(), nullptr, kEditorFlags);
    use_font_size(field_editor_font_size(*field, entry.widget, page->second.rect.width(), page->second.display.width));
    ui::kit::TextFieldOptions options;
    options.multiline = (field->flags & 0x1000) != 0;
    options.password = (field->flags & 0x2000) != 0;
    options.char_limit = field->max_len ? static_cast<std::size_t>(*field->max_len) : 0;
    options.request_focus = entry.focus_request;
    options.select_all = entry.select_all;
    // A little narrower than the widget, so the text keeps clear of its border.
    options.width = std::max(r.width() - 6, 8.0F);
    entry.focus_request = false;
    const float font = ImGui::GetFontSize();
    const ui::kit::Response response =
        options.multiline
            ? ui::kit::multiline_field(app_.ui(), field->name, entry.text, options, editor_rows(r.height(), font))
            : ui::kit::text_field(app_.ui(), field->name, entry.text, options);
    if (response.has_focus) entry.select_all = false;
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (pressed(ImGuiKey_Escape)) {
      close = true;
    } else if (pressed(ImGuiKey_Tab)) {
      tab = !io.KeyShift;
    } else if (!options.multiline && pressed(ImGuiKey_Enter) && entry.had_focus) {
      commit = true;
    } else if (entry.had_focus && !response.has_focus && !over_calendar) {
      // A press on a check box or radio button lets go of the keys as well, so what was typed is
      // kept before that click is handled, rather than closed unsaved: dropping it would lose it.
      commit = true;
    } else if (!entry.had_focus && !response.has_focus && io.MouseClicked[0] && !over_calendar &&
               !r.contains(io.MousePos.x, io.MousePos.y)) {
      // After a press on the calendar the keys are elsewhere: a click outside both is done.
      commit = true;
    }
    entry.had_focus = response.has_focus;
  } else if (field->kind == forms::FieldKind::Combo || field->kind == forms::FieldKind::List) {
    const bool multi = field->kind == forms::FieldKind::List && (field->flags & forms::kFlagMultiSelect) != 0;
    // The list opens below the field, or above it when the window's bottom would cut it off and
    // there is room above: every choice must be there to click.
    constexpr float kMaxListHeight = 320;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Besides the options: the field's name, and "Done" under a list that takes several choices.
    const std::size_t other_rows = multi ? 2 : 1;
    const float list_height = std::min(
        kMaxListHeight, static_cast<float>(field->options.size() + other_rows) * ImGui::GetFrameHeightWithSpacing() +
                            2 * style.WindowPadding.y);
    const ImGuiViewport& screen = *ImGui::GetMainViewport();
    const float screen_bottom = screen.WorkPos.y + screen.WorkSize.y;
    const bool above = r.y1 + 2 + list_height > screen_bottom && r.y0 - 2 - list_height >= screen.WorkPos.y;
    if (above) {
      ImGui::SetNextWindowPos({r.x0, r.y0 - 2}, ImGuiCond_Always, {0, 1});
    } else {
      ImGui::SetNextWindowPos({r.x0, r.y1 + 2});
    }
    ImGui::SetNextWindowSizeConstraints({std::max(r.width(), 160.0F), 0},
                                        {std::max(r.width(), 160.0F), kMaxListHeight});
    const std::string id = "##form-choices-" + std::to_string(frame.tab.document_id);
    // The list lies over the page as a menu does: on the menus' fill, inside their outline and
    // corners, so that the page never shows through it or runs into its rows.
    {
      const ui::kit::StyleColorGuard fill(ImGuiCol_WindowBg, ImGui::GetColorU32(ImGuiCol_PopupBg));
      const ui::kit::StyleVarGuard outline(ImGuiStyleVar_WindowBorderSize, style.PopupBorderSize);
      const ui::kit::StyleVarGuard corner(ImGuiStyleVar_WindowRounding, style.PopupRounding);
      ImGui::Begin(id.c_str(), nullptr, kEditorFlags | ImGuiWindowFlags_AlwaysAutoResize);
    }
    const ImVec2 list_at = ImGui::GetWindowPos();
    const ImVec2 list_size = ImGui::GetWindowSize();
    ui::kit::AccessNode list_node;
    list_node.id = ImGui::GetID("##choices");
    list_node.role = ui::kit::Role::GenericContainer;
    list_node.label = std::string("field_choices");
    list_node.bounds = ui::kit::Bounds{list_at.x, list_at.y, list_at.x + list_size.x, list_at.y + list_size.y};
    const ui::kit::ContainerScope list_scope(app_.ui(), std::move(list_node));
    const bool opening = entry.focus_request;
    if (opening) ImGui::SetWindowFocus();
    entry.focus_request = false;
    ui::kit::label(app_.ui(), field->name);
    // Only the options scroll: the name (and "Done") stay in view however many there are. The
    // list is as tall as its rows were on the last frame, within what the popup allows.
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    // Each field keeps its own list: another field's scrolling must not carry over.
    const std::string rows_id = "choice-rows-" + entry.name + "-" + std::to_string(entry.widget);
    const ImGuiID rows_height = ImGui::GetID((rows_id + "-height").c_str());
    const float room = kMaxListHeight - static_cast<float>(other_rows) * ImGui::GetFrameHeightWithSpacing() -
                       2 * style.WindowPadding.y;
    const float guess = static_cast<float>(field->options.size()) * ImGui::GetFrameHeightWithSpacing();
    const float list_width = std::max(r.width(), 160.0F) - 2 * style.WindowPadding.x;
    if (!field->options.empty()) {
      ImGui::BeginChild(rows_id.c_str(), {list_width, std::clamp(storage.GetFloat(rows_height, guess), 1.0F, room)});
      if (opening) ImGui::SetScrollY(0);
      std::optional<engine::EditOperation> picked;
      choice_option_list({entry.values, *field, multi, picked, close}, app_.ui());
      // The popup's own slot holds one pick; the document's queue keeps the other fields' fills.
      if (picked) queue_form_edit(doc, std::move(*picked));
      const float used = ImGui::GetCursorPosY() - style.ItemSpacing.y;
      ImGui::EndChild();
      storage.SetFloat(rows_height, used);
    }
    // A single choice is made by its row, so only a list of several choices needs "Done".
    if (multi && ui::kit::button(app_.ui(), ui::tr("Done")).clicked) commit = true;
    // A row being pressed holds the active item, which would otherwise hide the hover.
    const bool over_popup =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    ImGui::End();
    if (pressed(ImGuiKey_Escape)) {
      close = true;
    } else if (pressed(ImGuiKey_Tab)) {
      tab = !io.KeyShift;
    } else if (io.MouseClicked[0] && !over_popup && !r.contains(io.MousePos.x, io.MousePos.y)) {
      commit = true;
    }
  } else {
    close = true;
  }

  if (close) {
    doc.field_edit.reset();
    return;
  }
  if (commit || tab) {
    const FieldWidgetRef current{entry.name, entry.widget};
    FieldEntry committed = entry.clone();
    commit_field_entry(doc);
    if (!tab) return;
    if (const auto next = next_fillable(doc.fields, current, *tab)) {
      const forms::FormField* target = field_named(doc.fields, next->ref.full_name);
      doc.field_edit = FieldEntry::for_field(*target, next->ref.widget);
      // The fill just committed is applied after this frame, so the field list still holds the
      // old value: another widget of the same field (or the same one, alone in the form) opens
      // with what was typed, else leaving it would write the old value back over the new.
      if (next->ref.full_name == current.full_name) {
        doc.field_edit->text = std::move(committed.text);
        doc.field_edit->values = std::move(committed.values);
      }
      frame.tab.view.primary_field = next->ref;
      if (frame.drawn(next->page) == nullptr) {
        frame.tab.go_to_page(next->page);
      }
    }
  }
}

}  // namespace quirelet::gui
