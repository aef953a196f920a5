// The combine screen: the toolbar, the table of files with sortable columns, selectable and
// draggable rows and a page-range field each, the summary and the Combine button, and the
// unlock popup. Controls only choose the frame's one request; it is carried out after drawing.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <array>
#include <variant>

#include "combine/combine_area.hpp"
#include "combine/combine_header.hpp"
#include "combine/combine_status.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/tile.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr ImU32 kRed = IM_COL32(215, 55, 63, 255);
constexpr ImU32 kOrange = IM_COL32(230, 134, 25, 255);
constexpr float kRowHeight = 30;
// Name, pages, size, modified, warnings; the columns stand in the user's order.
constexpr float kColumnWidth[] = {300, 80, 100, 160, 220};
constexpr float kRangeX = 860;
constexpr float kRangeWidth = 140;

struct Click {
  std::size_t position;
  bool extend;
  bool toggle;
};
struct Step {
  CursorStep direction;
  bool extend;
};
struct MoveRow {
  std::size_t from;
  std::size_t to;
};
enum class Simple : std::uint8_t { AddFiles, MoveUp, MoveDown, Remove, Unlock, Undo, Redo, Combine, Close, SelectAll };
using Request = std::variant<std::monostate, Click, Step, MoveRow, Simple, CombineHeaderAction>;

ui::kit::WidgetOptions enabled_if(bool enabled, std::string id = {}) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  options.id = std::move(id);
  return options;
}

bool any_locked(const CombineList& list, bool selected_only) {
  for (const CombineEntry& e : list.entries()) {
    if (e.lock != CombineLock::None && (!selected_only || list.selection().contains(e.id))) return true;
  }
  return false;
}

// What removing the selected files takes away: one by its name, several by their number.
std::string remove_hover(const CombineList& list) {
  const std::size_t count = list.selection().size();
  if (count != 1) return ui::fill_placeholders(ui::tr("Remove {n} files"), {{"n", std::to_string(count)}});
  for (const CombineEntry& e : list.entries()) {
    if (list.selection().contains(e.id)) return ui::fill_placeholders(ui::tr("Remove {name}"), {{"name", e.name}});
  }
  return {};
}

// "Add files…", the six list actions as icon buttons that tell why they are off, and "Close".
void draw_toolbar(ui::kit::Ui& ui, const ui::Palette& palette, const CombineList& list, Request& request) {
  if (ui::kit::button(ui, ui::tr("Add files\u2026"), enabled_if(true, "combine_add")).clicked)
    request = Simple::AddFiles;
  const bool selected = !list.selection().empty();
  const std::string_view pick_first = ui::tr("Select a file first");
  struct Action {
    bool enabled;
    std::string_view icon;
    std::string hover;
    std::string_view disabled_hover;
    Simple action;
  };
  const Action actions[] = {
      {selected, "chevron-up", std::string(ui::tr("Move up")), pick_first, Simple::MoveUp},
      {selected, "chevron-down", std::string(ui::tr("Move down")), pick_first, Simple::MoveDown},
      {selected, "trash-2", selected ? remove_hover(list) : std::string(ui::tr("Remove")), pick_first, Simple::Remove},
      {any_locked(list, false), "lock-open", std::string(ui::tr("Unlock\u2026")),
       ui::tr("Select a password-protected file first"), Simple::Unlock},
      {list.can_undo(), "undo-2", std::string(ui::tr("Undo")), ui::tr("Nothing to undo"), Simple::Undo},
      {list.can_redo(), "redo-2", std::string(ui::tr("Redo")), ui::tr("Nothing to redo"), Simple::Redo},
  };
  for (const Action& a : actions) {
    ImGui::SameLine(0, 4);
    if (ui::kit::toolbar_icon_button(ui, a.enabled, a.icon, a.hover, a.disabled_hover, palette).clicked)
      request = a.action;
  }
  ImGui::SameLine(0, 4);
  if (ui::kit::button(ui, ui::tr("Close"), enabled_if(true, "combine_close")).clicked) request = Simple::Close;
}

std::string warnings_text(const CombineEntry& entry) {
  std::string text;
  for (const std::string& w : entry.warnings) text += (text.empty() ? "" : "; ") + w;
  return text;
}

// Where each column starts, left of the window's origin, in the order `columns` gives.
std::array<float, 5> column_starts(const CombineColumnOrder& columns) {
  std::array<float, 5> starts{};
  float x = 0;
  for (const CombineColumn column : columns) {
    starts[static_cast<std::size_t>(column)] = x;
    x += kColumnWidth[static_cast<std::size_t>(column)];
  }
  return starts;
}

void draw_table(ui::kit::Ui& ui, const ui::Palette& palette, CombineList& list, const CombineColumnOrder& columns,
                std::optional<std::size_t>& dragged, Request& request) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const std::array<float, 5> starts = column_starts(columns);
  std::optional<CombineHeaderAction> header;
  for (const CombineColumn column : columns) {
    const auto index = static_cast<std::size_t>(column);
    const float x = origin.x + starts[index];
    combine_header_cell(ui, {x, origin.y, x + kColumnWidth[index] - 4, origin.y + kRowHeight}, palette, column,
                        list.sort(), header);
  }
  if (header) request = *header;
  ImGui::SetCursorScreenPos(ImVec2(origin.x + kRangeX, origin.y));
  ui::kit::label(ui, "Page range");
  const float top = origin.y + kRowHeight + 4;
  const float width = ImGui::GetContentRegionAvail().x;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImGuiIO& io = ImGui::GetIO();
  std::vector<std::size_t> hovered_rows;
  for (std::size_t i = 0; i < list.entries().size(); ++i) {
    CombineEntry& entry = list.entries()[i];
    const float y = top + static_cast<float>(i) * kRowHeight;
    const bool selected = list.selection().contains(entry.id);
    ui::kit::TileOptions options;
    options.selected = selected;
    const auto row = ui::kit::tile(ui, "row" + std::to_string(entry.id), entry.name,
                                   {origin.x, y, origin.x + kRangeX - 8, y + kRowHeight}, options);
    // The rows follow the window's own colours: striped, the selection in the header colour.
    if (selected) {
      draw.AddRectFilled(ImVec2(origin.x, y), ImVec2(origin.x + width, y + kRowHeight),
                         ImGui::GetColorU32(ImGuiCol_Header), 4);
    } else if (i % 2 == 1) {
      draw.AddRectFilled(ImVec2(origin.x, y), ImVec2(origin.x + width, y + kRowHeight),
                         ImGui::GetColorU32(ImGuiCol_TableRowBgAlt));
    }
    if (row.clicked) request = Click{i, io.KeyShift, io.KeyCtrl || io.KeySuper};
    if (row.dragged && !dragged) dragged = i;
    if (io.MousePos.y >= y && io.MousePos.y < y + kRowHeight && io.MousePos.x >= origin.x) {
      hovered_rows.push_back(i);
    }
    const float text_y = y + (kRowHeight - ImGui::GetTextLineHeight()) / 2;
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    const std::string cells[] = {entry.name, std::to_string(entry.page_count), format_file_size(entry.document.size()),
                                 entry.modified ? format_utc_minutes(*entry.modified) : std::string("\u2014"),
                                 entry.problem ? *entry.problem : warnings_text(entry)};
    for (std::size_t c = 0; c < 5; ++c) {
      const ImU32 ink = c == 4 ? (entry.problem ? kRed : kOrange) : text;
      const ImVec4 clip(origin.x + starts[c], y, origin.x + starts[c] + kColumnWidth[c] - 8, y + kRowHeight);
      draw.AddText(nullptr, 0, ImVec2(clip.x + 4, text_y), ink, cells[c].c_str(), nullptr, 0, &clip);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x + kRangeX, y + 3));
    ui::kit::TextFieldOptions field;
    field.hint = "All pages";
    field.width = kRangeWidth;
    const auto pages = ui::kit::text_field(ui, "Pages of " + entry.name, entry.pages_text, field);
    if (ImGui::IsItemActivated()) list.begin_edit();
    if (pages.changed) list.end_edit();
  }
  ImGui::SetCursorScreenPos(ImVec2(origin.x, top + static_cast<float>(list.entries().size()) * kRowHeight + 8));
  if (dragged && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    if (!hovered_rows.empty() && hovered_rows.front() != *dragged) request = MoveRow{*dragged, hovered_rows.front()};
    dragged.reset();
  }
}

}  // namespace

bool CombineArea::shown() const {
  return screen_.open && screen_.active && app_.active_tab() == nullptr;
}

bool CombineArea::draw_screen(ui::kit::Panels& panels) {
  if (screen_.open && app_.active_tab() != nullptr) screen_.active = false;
  if (!shown()) return false;
  CombineList& list = screen_.list;
  list.prune_selection();
  Request request;
  const std::optional<std::string> blocker = combine_blocker(list);
  {
    const auto central = panels.central("combine");
    ui::kit::label(app_.ui(), "Combine files");
    draw_toolbar(app_.ui(), app_.palette(), list, request);
    ImGui::SameLine(0, 12);
    draw_open_documents_menu();
    ImGui::Dummy(ImVec2(0, 6));
    if (list.entries().empty()) {
      ui::kit::label(app_.ui(), "Add the PDF files to combine; they are joined in the order of this list.");
    } else {
      draw_table(app_.ui(), app_.palette(), list, screen_.columns, screen_.dragged_row, request);
      ui::kit::label(app_.ui(), combine_summary(list));
      std::size_t attention = 0;
      for (const CombineEntry& e : list.entries()) attention += e.attention_rank() == 0 ? 1 : 0;
      if (attention > 0) {
        const ui::kit::StyleColorGuard red(ImGuiCol_Text, kRed);
        ui::kit::label(app_.ui(), attention == 1 ? std::string("1 file needs attention")
                                                 : std::to_string(attention) + " files need attention");
      }
    }
    const auto combine = ui::kit::button(app_.ui(), "Combine", enabled_if(!blocker));
    if (blocker) ui::kit::hover_text(app_.ui(), combine, *blocker);
    if (combine.clicked && !blocker) request = Simple::Combine;
    const ImGuiIO& io = ImGui::GetIO();
    // Keys while no field takes them: Delete removes, the arrows move the cursor (Shift extends),
    // Ctrl+A selects every row.
    if (!io.WantTextInput && !screen_.unlock) {
      if (ImGui::IsKeyPressed(GLFW_KEY_DELETE, false)) request = Simple::Remove;
      if (ImGui::IsKeyPressed(GLFW_KEY_DOWN)) request = Step{CursorStep::Down, io.KeyShift};
      if (ImGui::IsKeyPressed(GLFW_KEY_UP)) request = Step{CursorStep::Up, io.KeyShift};
      if ((io.KeyCtrl || io.KeySuper) && ImGui::IsKeyPressed(GLFW_KEY_A, false)) request = Simple::SelectAll;
    }
  }
  draw_unlock_popup();
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, CombineHeaderAction>) {
          apply_header_action(r);
        } else if constexpr (std::is_same_v<R, Click>) {
          list.select_row(r.position, r.extend, r.toggle);
        } else if constexpr (std::is_same_v<R, Step>) {
          list.move_cursor(r.direction, r.extend);
        } else if constexpr (std::is_same_v<R, MoveRow>) {
          list.move_rows(r.from, r.to);
        } else if constexpr (std::is_same_v<R, Simple>) {
          switch (r) {
            case Simple::AddFiles: pick_files_to_add(); break;
            case Simple::MoveUp: list.move_selected_up(); break;
            case Simple::MoveDown: list.move_selected_down(); break;
            case Simple::Remove: list.remove_selected(); break;
            case Simple::Unlock: open_unlock_popup(); break;
            case Simple::Undo: (void)list.undo(); break;
            case Simple::Redo: (void)list.redo(); break;
            case Simple::Combine: start_combining(); break;
            case Simple::Close: screen_.reset(); break;
            case Simple::SelectAll: list.select_all(); break;
          }
        }
      },
      request);
  return true;
}

void CombineArea::apply_header_action(const CombineHeaderAction& action) {
  std::visit(
      [this](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, HeaderMove>) {
          screen_.columns = moved_columns(screen_.columns, a);
        } else if constexpr (std::is_same_v<A, HeaderSort>) {
          screen_.list.sort_by_header(a.column);
        } else {
          screen_.columns = kDefaultColumnOrder;
        }
      },
      action);
}

void CombineArea::draw_open_documents_menu() {
  const std::vector<std::uint64_t> documents = app_.tab_documents();
  std::vector<std::size_t> tabs;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (app_.engine().find(documents[i]) != nullptr) tabs.push_back(i);
  }
  const auto pill = ui::kit::button(app_.ui(), "Add open documents", enabled_if(!tabs.empty()));
  if (tabs.empty()) ui::kit::hover_text(app_.ui(), pill, "No documents are open");
  if (pill.clicked && !tabs.empty()) ui::kit::open_popup_menu("open_documents_menu");
  const ui::kit::PopupMenuScope menu(app_.ui(), "open_documents_menu", "Open documents");
  if (!menu.open()) return;
  if (tabs.size() >= 2 && ui::kit::menu_entry(app_.ui(), "All open documents")) add_open_documents(tabs);
  for (const std::size_t tab : tabs) {
    const engine::DocumentSession* session = app_.engine().find(documents[tab]);
    const ui::kit::IdGuard id(static_cast<int>(tab));
    if (ui::kit::menu_entry(app_.ui(), session->display_name)) add_open_documents({tab});
  }
}

void CombineArea::draw_unlock_popup() {
  if (!screen_.unlock) return;
  UnlockRequest& unlock = *screen_.unlock;
  bool open = true;
  bool submit = false;
  {
    const ui::kit::ModalScope modal(app_.ui(), "unlock_files", "Unlock files", open);
    const std::string what = unlock.ids.size() == 1 && screen_.list.find(unlock.ids.front()) != nullptr
                                 ? screen_.list.find(unlock.ids.front())->name
                                 : std::to_string(unlock.ids.size()) + " files";
    ui::kit::label(app_.ui(), "Enter the password for " + what);
    ui::kit::TextFieldOptions field;
    field.password = true;
    field.request_focus = !unlock.focus_done;
    unlock.focus_done = true;
    ui::kit::text_field(app_.ui(), "Password", unlock.password, field);
    if (unlock.error) {
      const ui::kit::StyleColorGuard red(ImGuiCol_Text, kRed);
      ui::kit::label(app_.ui(), *unlock.error);
    }
    submit = ui::kit::button(app_.ui(), "Unlock", enabled_if(!unlock.password.empty())).clicked;
    ImGui::SameLine();
    if (ui::kit::button(app_.ui(), "Cancel").clicked) open = false;
  }
  if (!open) {
    screen_.unlock.reset();
    return;
  }
  if (submit) unlock_rows();
}

}  // namespace quirelet::gui
