// The custom stamps: the "Custom" section of the stamps list (one row per stamp, grouped by
// category, a context menu to delete one), the file picker that starts a new one and the Create
// Custom Stamp dialog that names it. The stamps themselves are kept in the settings record.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>

#include "app/picked_files.hpp"
#include "comments/comments_text.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "forms/scripts_area.hpp"
#include "on_page/custom_stamp_rules.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::fill_placeholders;
using ui::tr;

// One menu serves all rows: a row opens it under this id and state_.menu_row remembers which row
// asked.
constexpr std::string_view kStampMenu = "custom_stamp_menu";
constexpr float kRowHeight = 28;
constexpr float kFieldWidth = 200;
constexpr float kColumnGap = 10;

// How far the dialog's fields stand from the start of their row: 10 points after the wider of
// its two labels, in any language.
float field_column() {
  // Both labels are measured on every call, so the Category and Name rows get the same column
  // though each asks for it separately: labels 60 and 40 wide give 70 to both.
  const float category = ImGui::CalcTextSize(std::string(tr("Category:")).c_str()).x;
  const float name = ImGui::CalcTextSize(std::string(tr("Name:")).c_str()).x;
  return std::max(category, name) + kColumnGap;
}

// At most one byte more than a stamp may hold: enough to refuse a larger file without reading it
// whole.
std::expected<base::SharedBytes, std::string> read_stamp_file(const std::string& path) {
  // The extra byte lets begin_pending_stamp tell a file of exactly the limit, which it accepts,
  // from a larger one. Read with the plain limit, a cut-off file would look like one that fits.
  auto bytes = read_file_bytes(path, kMaxCustomStampBytes + 1);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return base::SharedBytes(std::move(*bytes));
}

// The entries of the Category list: every category in use, the typed one marked; a click puts
// it in the field.
void custom_stamp_category_choices(ui::kit::Ui& ui, std::span<const std::string> categories, std::string& category) {
  // Must be the id that the button in custom_stamp_category_row toggles, or the list never opens.
  const ui::kit::PopupScope popup(ui, "category_choice_list");
  if (!popup.open()) return;
  for (const std::string& each : categories) {
    ui::kit::MenuEntryOptions entry;
    entry.selected = each == category;
    if (ui::kit::menu_entry(ui, each, entry).clicked) {
      // An active ImGui text input keeps its own copy of the text and could write it back over the
      // pick, so the field is made inactive before the category changes.
      ImGui::ClearActiveID();
      category = each;
    }
  }
}

// "Category:", its field and, once categories exist, the button that lists them.
void custom_stamp_category_row(ui::kit::Ui& ui, const ui::Palette& palette, std::string& category,
                               std::span<const std::string> categories) {
  ImGui::AlignTextToFramePadding();
  const float start = ImGui::GetCursorPosX();
  ui::kit::label(ui, tr("Category:"));
  // SameLine counts its offset from the window's edge, not from the label, so the row's start is
  // added: a row starting at 16 with a column of 70 puts the field at 86.
  ImGui::SameLine(start + field_column());
  ui::kit::TextFieldOptions category_field;
  category_field.hint = std::string(tr("e.g. My stamps"));
  category_field.width = kFieldWidth;
  (void)ui::kit::text_field(ui, tr("Category:"), category, category_field);
  if (categories.empty()) return;
  ImGui::SameLine();
  const float side = ImGui::GetFrameHeight();
  const ui::kit::Response choices =
      ui::kit::custom_widget(ui, {.id = "category_choices", .size = {24, side}, .label = "Categories"});
  // The button's look is painted by hand in the widget's rectangle, the fill first so that the
  // arrow stays visible on top of it.
  const ImVec2 centre(static_cast<float>(choices.rect.x0 + choices.rect.x1) / 2,
                      static_cast<float>(choices.rect.y0 + choices.rect.y1) / 2);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled({static_cast<float>(choices.rect.x0), static_cast<float>(choices.rect.y0)},
                     {static_cast<float>(choices.rect.x1), static_cast<float>(choices.rect.y1)},
                     ui::kit::color(choices.hovered ? palette.hover : palette.field), 4);
  list.AddTriangleFilled({centre.x - 4, centre.y - 2}, {centre.x + 4, centre.y - 2}, {centre.x, centre.y + 3},
                         ui::kit::color(palette.text));
  if (choices.clicked) ui::kit::toggle_popup("category_choice_list");
  custom_stamp_category_choices(ui, categories, category);
}

}  // namespace

// Draws straight from the settings' own list, so a stamp added or deleted shows without any
// refresh. A click arms the row's stamp and a secondary click opens the shared menu; the deletion
// chosen there waits until the loops are done, because erasing inside them would shift the stamps
// still to be drawn.
void ScriptsArea::custom_stamp_section(const ui::Palette& palette) {
  std::vector<ui::CustomStamp>& stamps = app_.custom_stamps();
  ui::kit::section_heading(app_.ui(), "Custom", palette);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  for (const std::string& category : custom_stamp_categories(stamps)) {
    {
      const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
      ui::kit::label(app_.ui(), category);
    }
    // The whole list is walked once per category so that i stays the stamp's position in it, which
    // arming and deleting both need. Stamps with categories B, A, B are drawn in the order 1, 0,
    // 2.
    for (std::size_t i = 0; i < stamps.size(); ++i) {
      if (stamps[i].category != category) continue;
      // Names may repeat, so the name alone can't tell which row is armed; the data block that
      // arm_custom_stamp took from the stamp is matched as well. The tool is checked too, since
      // chosen_stamp may outlast a switch to another tool.
      const bool armed = app_.active_tool() == ActiveTool{ToolFamily::Stamp, kCustomStampKind} && state_.chosen_stamp &&
                         state_.chosen_stamp->name == stamps[i].name &&
                         state_.chosen_stamp->source.bytes.same_block(stamps[i].data);
      // Built from the index because two stamps may share a name. This is the row's widget id,
      // with underscores; parse_custom_stamp_tool_id does not accept it.
      const std::string id = "custom_stamp_" + std::to_string(i);
      const ui::kit::Response row =
          ui::kit::custom_widget(app_.ui(), {.id = id,
                                             .size = {ImGui::GetContentRegionAvail().x, kRowHeight},
                                             .label = stamps[i].name,
                                             .selected = armed});
      const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
      const ImVec2 max(static_cast<float>(row.rect.x1), static_cast<float>(row.rect.y1));
      list.AddRectFilled(min, max,
                         ui::kit::color(armed         ? palette.selection
                                        : row.hovered ? palette.hover
                                                      : palette.surface),
                         6);
      const ImVec2 text = ImGui::CalcTextSize(stamps[i].name.c_str());
      // Centres the name in the row: between 100 and 128, a text 14 high starts at 107, leaving 7
      // on each side.
      list.AddText({min.x + 8, (min.y + max.y - text.y) / 2}, ui::kit::color(palette.text), stamps[i].name.c_str());
      if (row.clicked) (void)arm_custom_stamp(i);
      if (row.secondary_clicked) {
        // Stored in state_ because the entry may be clicked frames later, when this row is no
        // longer the one under the pointer.
        state_.menu_row = i;
        ui::kit::open_popup_menu(kStampMenu);
      }
    }
  }
  std::optional<std::size_t> to_delete;
  {
    const ui::kit::PopupMenuScope menu(app_.ui(), kStampMenu, "Custom stamp menu");
    if (menu.open() && state_.menu_row && ui::kit::menu_entry(app_.ui(), tr("Delete stamp"), true))
      to_delete = state_.menu_row;
  }
  // Removed after every row is drawn; whatever tool was armed is put down, so that no armed
  // index points at another stamp.
  if (to_delete && *to_delete < stamps.size()) {
    // The stored row may date from an earlier frame, hence the check against the current size.
    // Later stamps move down by one: after stamp 0 of three is deleted, "custom-stamp-1" would
    // name the former stamp 2.
    stamps.erase(stamps.begin() + static_cast<std::ptrdiff_t>(*to_delete));
    state_.menu_row.reset();
    state_.chosen_stamp.reset();
    app_.set_active_tool({}, {});
  }
  ui::kit::space_between(4);
  const ui::kit::Response create = ui::kit::text_pill_button(app_.ui(), tr("Create custom stamp…"), false, palette);
  ui::kit::hover_text(app_.ui(), create, tr("From a PDF page or an image"));
  if (create.clicked) pick_custom_stamp_file();
}

// Sets the two things the row's mark depends on, the chosen stamp and the active tool, so they
// should change together. An index past the end, such as 3 with three stamps, returns false and
// leaves the current tool alone.
bool ScriptsArea::arm_custom_stamp(std::size_t index) {
  if (index >= app_.custom_stamps().size()) return false;
  const ui::CustomStamp& stamp = app_.custom_stamps()[index];
  state_.chosen_stamp = ChosenStamp{stamp.name, engine::StampSource{stamp.file, stamp.data, stamp.page}};
  app_.set_active_tool({ToolFamily::Stamp, kCustomStampKind}, custom_stamp_tool_id(index));
  return true;
}

void ScriptsArea::pick_custom_stamp_file() {
  platform::FileDialogSpec request;
  request.title = std::string(tr("Select a file for the stamp"));
  request.filters = {{std::string(tr("PDF or image")),
                      {"pdf", "png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  // The paths arrive through the callback, which holds this object by pointer, so the area must
  // still exist when the dialog answers.
  app_.request_file_dialog(platform::FileDialogKind::OpenFile, std::move(request), {},
                           [this](App&, std::vector<std::string> paths) { on_stamp_file_picked(paths); });
}

void ScriptsArea::on_stamp_file_picked(const std::vector<std::string>& paths) {
  // An empty list changes nothing, and of several paths only the first is used.
  if (!paths.empty()) add_custom_stamp_from_file(paths.front());
}

// Only a failed read is reported here, with the full path. A file over the limit counts as read
// and is refused by begin_custom_stamp, which gets just the file name to show and to propose a
// stamp name from.
void ScriptsArea::add_custom_stamp_from_file(const std::string& path) {
  auto bytes = read_stamp_file(path);
  if (!bytes) {
    app_.set_status(fill_placeholders(tr("Couldn't read {name}: {e}"), {{"name", path}, {"e", bytes.error()}}));
    return;
  }
  begin_custom_stamp(picked_file_name(path), std::move(*bytes));
}

void ScriptsArea::begin_custom_stamp(std::string file, base::SharedBytes data) {
  auto pending = begin_pending_stamp(std::move(file), std::move(data), app_.custom_stamps());
  // A refusal shows the notice and opens no dialog, leaving the pending record untouched.
  if (!pending) {
    app_.set_status(pending.error());
    return;
  }
  // Filled before the dialog opens, since the dialog draws and edits this very record; whatever a
  // cancelled attempt left in it is replaced.
  state_.pending_custom_stamp = std::move(*pending);
  app_.open_dialog(ModalDialog::of(ModalDialog::Kind::CreateStamp));
}

// Edits the pending record in place, so typed text lasts from frame to frame, but adds no stamp
// itself: it only reports through outcome, and add_pending_custom_stamp does the storing.
void ScriptsArea::draw_create_stamp_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  PendingCustomStamp& pending = state_.pending_custom_stamp;
  const std::vector<std::string> categories = custom_stamp_categories(app_.custom_stamps());
  {
    // The braces end the heading font before field_column measures the labels, which must happen
    // in the font they are drawn with.
    const FontScope heading(app_.ui(), ui::kSemiboldFamily, 18);
    ui::kit::label(app_.ui(), tr("Create Custom Stamp"));
  }
  ui::kit::space_between(8);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
    ui::kit::label(app_.ui(), fill_placeholders(tr("From {file}"), {{"file", pending.file}}));
  }
  ui::kit::space_between(8);
  custom_stamp_category_row(app_.ui(), palette, pending.category, categories);
  // The grid's rows stand 8 points apart.
  ui::kit::space_between(8);
  ImGui::AlignTextToFramePadding();
  const float start = ImGui::GetCursorPosX();
  ui::kit::label(app_.ui(), tr("Name:"));
  ImGui::SameLine(start + field_column());
  ui::kit::TextFieldOptions name_field;
  name_field.width = kFieldWidth;
  (void)ui::kit::text_field(app_.ui(), tr("Name:"), pending.name, name_field);
  ui::kit::space_before_end_row(12);
  const ConfirmAnswer answer =
      ok_cancel_row(app_.ui(), custom_stamp_ready(pending.category, pending.name), width, palette);
  // "OK" sets both flags, while cancelling only closes.
  if (answer.confirmed) outcome.create_stamp = true;
  if (answer.confirmed || answer.cancelled) outcome.close = true;
}

// Expects a record that custom_stamp_ready accepted, as nothing is checked again here. The stamp
// goes to the end of the list, where begin_pending_stamp looks for the newest category.
void ScriptsArea::add_pending_custom_stamp() {
  PendingCustomStamp& pending = state_.pending_custom_stamp;
  app_.custom_stamps().push_back(stamp_from_pending(pending));
  // Cleared only after the stamp is made from it, so the record no longer holds on to the file's
  // bytes. The new stamp is then armed by its last position: index 2 when two were stored before.
  pending = PendingCustomStamp{};
  (void)arm_custom_stamp(app_.custom_stamps().size() - 1);
}

}  // namespace quirelet::gui
