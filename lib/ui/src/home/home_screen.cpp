// The home screen. Clicks found while a list is drawn are held as requests of that frame and
// carried out after the list.
#include "home/home_screen.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>

#include "comments/comments_text.hpp"
#include "home/home_folder_picker.hpp"
#include "home/home_folders.hpp"
#include "home/home_labels.hpp"
#include "home/home_paint.hpp"
#include "home/home_recent.hpp"
#include "home/home_web_pages.hpp"
#include "home/tool_accent.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::kMediumFamily;
using ui::kSemiboldFamily;
using ui::tr;

constexpr std::string_view kRecommendedTools[] = {"organize", "comment", "form", "edit", "protect"};
constexpr std::size_t kFolderRowsShown = 8;
// PDF files are marked in the lists by a red file icon, whatever the theme.
constexpr ui::Rgba kFileRed{224, 62, 62, 255};

std::string text(std::string_view english) {
  return std::string(tr(english));
}

// Starts the next item on this line when `width` more points fit, else on a new line.
void flow(bool first, float width, float spacing) {
  if (first) return;
  const float right = ImGui::GetItemRectMax().x + spacing + width;
  if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine(0, spacing);
}

// Up to two lines of `text` wrapped to `width`, the rest cut with "…"; true when cut.
bool two_lines(std::string_view text, float width, float size, std::string& first, std::string& second) {
  std::size_t end = 0;
  std::size_t fits = 0;
  while (end != std::string_view::npos) {
    end = text.find(' ', end == 0 ? 0 : end + 1);
    const std::string_view part = text.substr(0, end);
    if (text_width(part, size) > width) break;
    fits = end == std::string_view::npos ? text.size() : end;
  }
  first = std::string(text.substr(0, fits));
  const std::string_view rest = fits < text.size() ? text.substr(fits + 1) : std::string_view();
  second = fit_line(rest, width, size);
  return second.size() != rest.size();
}

struct HomeColours {
  ImU32 card_fill, card_border, text, muted, subtle, icon, row_hover, small_hover, tile_open, tile_border, use_now,
      accent;
};

HomeColours home_colours(const ui::Palette& p) {
  return {colour(p.window),    colour(p.border),    colour(p.text),  colour(p.text_secondary),
          colour(p.text_weak), colour(p.icon),      colour(p.hover), colour(p.pressed),
          colour(p.toolbar),   colour(p.separator), colour(p.link),  colour(p.accent)};
}

// A card spanning the column: a filled, outlined frame whose content is at least as wide as the
// space it was given.
class Card {
 public:
  Card(ui::kit::Ui& ui, const HomeColours& c, float margin)
      : frame_(ui, {c.card_fill, c.card_border, 1, 12, margin, 0, {}}) {
    // The width holder takes no line of its own: the content starts at the margin, not one item
    // spacing under it.
    const ImVec2 start = ImGui::GetCursorPos();
    ImGui::Dummy(ImVec2(std::max(0.0f, ImGui::GetContentRegionAvail().x - margin), 0));
    ImGui::SetCursorPos(start);
  }

 private:
  ui::kit::FrameScope frame_;
};

// Places the next item so that one of `width` points ends at the right edge of the row.
void at_right_end(float width) {
  ImGui::SameLine(std::max(0.0f, ImGui::GetWindowContentRegionMax().x - width));
}

// The logo beside the card's title and its line about the website.
void support_heading(ui::kit::Ui& ui, const HomeColours& c) {
  (void)ui::kit::app_logo(ui, 28);
  ImGui::SameLine(0, 10);
  const ui::kit::GroupGuard support_title_block;
  sized_label(ui, tr("Vellumor support"), 15, c.text, kSemiboldFamily);
  sized_label(ui, tr("Help, news and new releases of Vellumor are on its website."), kBodySize, c.muted);
}

// The help links as pill buttons in a row that wraps; a click leaves its command in `chosen`.
void help_links_row(ui::kit::Ui& ui, const ui::Palette& palette, std::optional<std::string_view>& chosen) {
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
  bool first = true;
  for (const HelpLink& link : help_links()) {
    const std::string label = text(first ? std::string_view("Get support") : link.label);
    flow(first, text_width(label, kBodySize) + 48, 8);
    const ui::kit::Response clicked = ui::kit::pill_button(ui, link.icon, label, first, palette);
    ui::kit::hover_text(ui, clicked, link.address);
    if (clicked.clicked) chosen = link.id;
    first = false;
  }
}

void support_card(AreaContext& context, const HomeColours& c) {
  ui::kit::Ui& ui = context.ui();
  support_heading(ui, c);
  ui::kit::space_between(8);
  std::optional<std::string_view> chosen;
  help_links_row(ui, context.palette(), chosen);
  if (chosen) (void)context.run_command(*chosen);
}

void recommended_tool_tiles(AreaContext& context, const HomeColours& c) {
  ui::kit::Ui& ui = context.ui();
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(14, 14));
  ImDrawList* list = ImGui::GetWindowDrawList();
  bool first = true;
  std::optional<std::string_view> chosen;
  for (const std::string_view id : kRecommendedTools) {
    const engine::ToolInfo* tool = engine::find_tool(id);
    if (tool == nullptr) continue;
    const std::string title = text(tool->title);
    std::string description;
    if (!tool->groups.empty()) {
      const auto& items = tool->groups.front().items;
      for (std::size_t i = 0; i < items.size() && i < 3; ++i) {
        if (i > 0) description += " \u00B7 ";
        description += tr(items[i].label);
      }
    }
    flow(first, 190, 14);
    first = false;
    const ui::kit::Response tile = ui::kit::area_button(ui, "tile." + std::string(id), title, ImVec2(190, 104));
    const ImVec2 min(static_cast<float>(tile.rect.x0), static_cast<float>(tile.rect.y0));
    const ImVec2 max(min.x + 190, min.y + 104);
    list->AddRectFilled(min, max, tile.hovered ? c.row_hover : c.card_fill, 10);
    list->AddRect(min, max, c.tile_border, 10, 0, 1);
    ui::kit::paint_icon(ui, ImVec2(min.x + 14, min.y + 14), ImVec2(min.x + 36, min.y + 36), tool->icon, 21,
                        tool_accent(*tool));
    std::string shown_title;
    {
      const FontScope semibold(ui, kSemiboldFamily, 13.5f);
      shown_title = fit_line(title, 132, 13.5f);
      paint_line(list, shown_title, min.x + 44, min.y + 25, 13.5f, c.text);
    }
    std::string line1;
    std::string line2;
    const bool cut = two_lines(description, 162, 11.5f, line1, line2);
    paint_line(list, line1, min.x + 14, min.y + 46 + 7, 11.5f, c.muted);
    paint_line(list, line2, min.x + 14, min.y + 46 + 21, 11.5f, c.muted);
    {
      const FontScope medium(ui, kMediumFamily, 12);
      paint_line(list, tr("Use now"), min.x + 14, max.y - 14, 12, c.use_now);
    }
    if (cut || shown_title != title) ui::kit::hover_text(ui, tile, title + "\n" + description);
    if (tile.clicked) chosen = id;
  }
  // The tile opens the tool's page of the tools panel, as the tool's own command does.
  if (chosen) context.show_tools_page(*chosen);
  flow(first, 170, 14);
  const std::string open_label = text("Open file");
  const ui::kit::Response open = ui::kit::area_button(ui, "tile.open_file", open_label, ImVec2(170, 104));
  const ImVec2 min(static_cast<float>(open.rect.x0), static_cast<float>(open.rect.y0));
  const ImVec2 max(min.x + 170, min.y + 104);
  list->AddRectFilled(min, max, open.hovered ? c.row_hover : c.tile_open, 10);
  list->AddRect(min, max, c.tile_border, 10, 0, 1);
  {
    const FontScope semibold(ui, kSemiboldFamily, 13);
    paint_line(list, open_label, min.x + 85 - text_width(open_label, 13) / 2, min.y + 52 + 22, 13, c.text);
  }
  ui::kit::paint_icon(ui, ImVec2(min.x + 71, min.y + 22), ImVec2(min.x + 99, min.y + 50), "folder-open", 26,
                      context.palette().icon);
  if (open.clicked) (void)context.run_command("file.open");
}

void recommended_tools_card(AreaContext& context, const HomeColours& c) {
  sized_label(context.ui(), tr("Recommended tools"), 15, c.text, kSemiboldFamily);
  ui::kit::space_between(10);
  recommended_tool_tiles(context, c);
}

// The requests of one pass of the Folders section, carried out after every folder is drawn.
struct FolderRequests {
  bool pin = false;
  std::optional<std::string> unpin;
  std::optional<std::string> toggle;
  std::optional<std::string> open;
};

// A row whose items are centred on its height, the flat button's: each item is moved down
// from the row's top by half of what it lacks.
class CentredRow {
 public:
  CentredRow() : top_(ImGui::GetCursorScreenPos().y) {}
  void centre(float item_height) const {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top_ + (kHeight - item_height) / 2));
  }

 private:
  static constexpr float kHeight = 30;
  float top_;
};

bool pin_folder_button(AreaContext& context, const CentredRow& row) {
  const std::string label = text("Pin a folder…");
  at_right_end(ui::kit::icon_label_button_width(context.ui(), label));
  row.centre(30);
  return ui::kit::icon_label_button(context.ui(), "folder-plus", label, context.palette()).clicked;
}

void folders_header(AreaContext& context, const HomeColours& c, bool& pin) {
  const CentredRow row;
  row.centre(17);
  sized_label(context.ui(), tr("Folders"), 17, c.text, kSemiboldFamily);
  pin = pin_folder_button(context, row);
}

void folder_location_line(ui::kit::Ui& ui, const HomeColours& c, const std::string& folder, float width,
                          const CentredRow& row) {
  // The user's home folder is HOME on the systems this window runs on (USERPROFILE is Windows').
  const char* home_folder = std::getenv("HOME");
  const std::string location = folder_location_label(
      folder, home_folder != nullptr ? std::optional<std::string_view>(home_folder) : std::nullopt);
  row.centre(12);
  sized_label(ui, fit_line(location, width, 12), 12, c.subtle);
  ui::kit::Response location_label;
  location_label.hovered = ImGui::IsItemHovered();
  ui::kit::hover_text(ui, location_label, folder);
}

void unpin_button(AreaContext& context, const std::string& name, const std::string& folder, const CentredRow& row,
                  FolderRequests& requests) {
  const std::string unpin = text("Unpin");
  at_right_end(ui::kit::icon_label_button_width(context.ui(), unpin));
  row.centre(30);
  const std::string unpin_name = ui::fill_placeholders(tr("Unpin {folder}"), {{"folder", name}});
  if (ui::kit::icon_label_button(context.ui(), "x", unpin, context.palette(), unpin_name).clicked) {
    requests.unpin = folder;
  }
}

void folder_header(AreaContext& context, const HomeColours& c, const std::string& folder, FolderRequests& requests) {
  ui::kit::Ui& ui = context.ui();
  const ui::Palette palette = context.palette();
  const std::string name = folder_display_name(folder);
  const CentredRow row;
  row.centre(22);
  const ImVec2 icon_at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(22, 22));
  ui::kit::paint_icon(ui, icon_at, ImVec2(icon_at.x + 22, icon_at.y + 22), "folder", 20, palette.icon);
  ImGui::SameLine();
  row.centre(14);
  sized_label(ui, name, 14, c.text, kSemiboldFamily);
  ui::kit::Response name_label;
  name_label.hovered = ImGui::IsItemHovered();
  ui::kit::hover_text(ui, name_label, folder);
  ImGui::SameLine(0, 4);
  folder_location_line(ui, c, folder, std::max(0.0f, ImGui::GetContentRegionAvail().x - 110), row);
  unpin_button(context, name, folder, row, requests);
}

void folder_rows(AreaContext& context, const HomeColours& c, const FolderScan& scan, std::size_t shown,
                 FolderRequests& requests) {
  ui::kit::Ui& ui = context.ui();
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < shown; ++i) {
    const FolderPdf& file = scan.files[i];
    const float w = ImGui::GetContentRegionAvail().x;
    const ui::kit::Response row = ui::kit::area_button(ui, "pdf:" + file.path, file.name, ImVec2(w, 38));
    const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
    if (row.hovered) list->AddRectFilled(min, ImVec2(min.x + w, min.y + 38), c.row_hover, 8);
    ui::kit::paint_icon(ui, ImVec2(min.x + 32, min.y + 9), ImVec2(min.x + 52, min.y + 29), "file-text", 18, kFileRed);
    const std::string size = file_size_label(file.size);
    const std::string details = file.modified ? relative_time_label(*file.modified) + "  \u00B7  " + size : size;
    const float details_left = min.x + w - 12 - text_width(details, 12);
    paint_line(list, details, details_left, min.y + 19, 12, c.muted);
    {
      const FontScope medium(ui, kMediumFamily, 13);
      paint_line(list, fit_line(display_order(file.name), std::max(0.0f, details_left - 16 - (min.x + 62)), 13),
                 min.x + 62, min.y + 19, 13, c.text);
    }
    ui::kit::hover_text(ui, row, file.path);
    if (row.clicked) requests.open = file.path;
  }
}

void folder_footer(ui::kit::Ui& ui, const HomeColours& c, const FolderScan& scan, bool expanded, std::size_t shown,
                   FolderRequests& requests) {
  const std::size_t count = scan.files.size();
  const std::size_t hidden = count - shown;
  // The link starts 30 points in, not 30 and the usual gap between items.
  ImGui::Dummy(ImVec2(30, 0));
  ImGui::SameLine(0, 0);
  const std::string link =
      expanded ? text("Show less") : ui::fill_placeholders(tr("Show {n} more"), {{"n", std::to_string(hidden)}});
  if ((hidden > 0 || count > kFolderRowsShown) && text_link(ui, link, c.use_now)) requests.toggle = scan.path;
  if (expanded && scan.total > count) {
    ImGui::SameLine();
    sized_label(ui,
                ui::fill_placeholders(tr("The newest {n} of {total} PDFs"),
                                      {{"n", std::to_string(count)}, {"total", std::to_string(scan.total)}}),
                kBodySize, c.subtle);
  }
}

// A line under a folder's header in place of its files: why there are none to show.
void folder_note(ui::kit::Ui& ui, ImU32 colour, std::string_view text) {
  ui::kit::space_between(2);
  sized_label(ui, text, kBodySize, colour);
}

void folders_section(AreaContext& context, HomeState& home, const HomeColours& c, double now) {
  ui::kit::Ui& ui = context.ui();
  home.folders.refresh_folder_scans(now, home.settings.pinned_folders, context.ui_handle());
  FolderRequests requests;
  folders_header(context, c, requests.pin);
  ui::kit::space_between(4);
  if (home.settings.pinned_folders.empty()) {
    sized_label(ui,
                tr("Pin a folder to list its newest PDFs here, such as where your scanner or a synced cloud drive "
                   "saves them."),
                kBodySize, c.muted);
  }
  for (const std::string& folder : home.settings.pinned_folders) {
    const ui::kit::IdGuard scope(folder.c_str());
    ui::kit::space_between(6);
    folder_header(context, c, folder, requests);
    const FolderScan* scan = home.folders.find(folder);
    if (scan == nullptr) {
      folder_note(ui, c.muted, tr("Looking for PDFs…"));
    } else if (scan->unavailable) {
      folder_note(
          ui, c.muted,
          tr("This folder isn't available right now. It may have moved, or its drive or cloud sync is offline."));
    } else if (scan->files.empty()) {
      folder_note(ui, c.muted, tr("No PDFs in this folder yet"));
    } else {
      const bool expanded = std::ranges::find(home.expanded_folders, folder) != home.expanded_folders.end();
      const std::size_t count = scan->files.size();
      const std::size_t shown = expanded ? count : std::min(count, kFolderRowsShown);
      folder_rows(context, c, *scan, shown, requests);
      if (count > shown || (expanded && (count >= 9 || scan->total > count))) {
        folder_footer(ui, c, *scan, expanded, shown, requests);
      }
    }
  }
  if (requests.pin) pick_folder_to_pin(context, home);
  if (requests.unpin) unpin_folder(home, *requests.unpin);
  if (requests.toggle) {
    if (std::ranges::find(home.expanded_folders, *requests.toggle) != home.expanded_folders.end()) {
      std::erase(home.expanded_folders, *requests.toggle);
    } else {
      home.expanded_folders.push_back(*requests.toggle);
    }
  }
  if (requests.open) open_or_focus(context, *requests.open);
}

void clear_recent_button(ui::kit::Ui& ui, const ui::Palette& palette, bool& clear, const CentredRow& row) {
  const std::string label = text("Clear");
  at_right_end(ui::kit::icon_label_button_width(ui, label));
  row.centre(30);
  const ui::kit::Response button = ui::kit::icon_label_button(ui, "trash-2", label, palette, tr("Clear Recent Files"));
  ui::kit::hover_text(ui, button, tr("Clear Recent Files"));
  clear = button.clicked;
}

// "Recent", with the button that clears the list at the row's end while there is one.
void recent_header(ui::kit::Ui& ui, const HomeColours& c, const ui::Palette& palette,
                   const std::vector<ui::RecentFile>& recent, bool& clear) {
  // As in the Folders header, the title is centred on the button beside it; alone, it keeps the top.
  const CentredRow row;
  if (!recent.empty()) row.centre(17);
  sized_label(ui, tr("Recent"), 17, c.text, kSemiboldFamily);
  if (!recent.empty()) clear_recent_button(ui, palette, clear, row);
}

void recent_section(AreaContext& context, HomeState& home, const HomeColours& c) {
  ui::kit::Ui& ui = context.ui();
  const ui::Palette palette = context.palette();
  std::vector<ui::RecentFile>& recent = home.settings.recent;
  std::optional<std::string> open;
  std::optional<std::string> remove;
  bool clear = false;
  {
    // The space under the header is the 8 points given here alone: the item spacing would add
    // itself on both sides of it.
    const ui::kit::StyleVarGuard tight(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    recent_header(ui, c, palette, recent, clear);
    ImGui::Dummy(ImVec2(0, 8));
  }
  if (recent.empty()) {
    sized_label(ui, tr("Files you open in Vellumor appear here. Drop a PDF anywhere to open it."), kBodySize, c.muted);
  }
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < recent.size(); ++i) {
    const ui::RecentFile& file = recent[i];
    const ui::kit::IdGuard scope(static_cast<int>(i));
    const float w = ImGui::GetContentRegionAvail().x;
    const ui::kit::Response row =
        ui::kit::area_button(ui, "recent:" + file.path, file.name, ImVec2(w, 46), {true, true});
    const ImVec2 min(static_cast<float>(row.rect.x0), static_cast<float>(row.rect.y0));
    // Held down, the remove button is the active item and the row no longer counts as hovered;
    // the pointer is still over the row, and a row that dropped its button then would lose the
    // press before its release.
    const bool pointer_on_row = row.hovered || (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
                                                GImGui->HoveredWindow == ImGui::GetCurrentWindow());
    const ImVec2 after = ImGui::GetCursorScreenPos();
    bool over_remove = false;
    if (pointer_on_row) {
      list->AddRectFilled(min, ImVec2(min.x + w, min.y + 46), c.row_hover, 8);
      ImGui::SetCursorScreenPos(ImVec2(min.x + w - 26 - 14, min.y + 23 - 14));
      const std::string name = ui::fill_placeholders(tr("Remove {name} from Recent"), {{"name", file.name}});
      const ui::kit::Response x = ui::kit::area_button(ui, "remove:" + file.path, name, ImVec2(28, 28));
      over_remove = x.hovered;
      const ImVec2 xmin(static_cast<float>(x.rect.x0), static_cast<float>(x.rect.y0));
      if (x.hovered) list->AddRectFilled(xmin, ImVec2(xmin.x + 28, xmin.y + 28), c.small_hover, 6);
      ui::kit::paint_icon(ui, xmin, ImVec2(xmin.x + 28, xmin.y + 28), "x", 16, palette.icon);
      ui::kit::hover_text(ui, x, tr("Remove from Recent"));
      if (x.clicked) remove = file.path;
      ImGui::SetCursorScreenPos(after);
    }
    ui::kit::paint_icon(ui, ImVec2(min.x + 10, min.y + 11), ImVec2(min.x + 34, min.y + 35), "file-text", 22, kFileRed);
    // One word for every count: the list is read at a glance, not as a sentence.
    const std::string details =
        std::to_string(file.pages) + " " + text("pages") + "  \u00B7  " + file_size_label(file.size);
    const float details_left = min.x + w - 48 - text_width(details, 12);
    paint_line(list, details, details_left, min.y + 23, 12, c.muted);
    const float width = std::max(0.0f, details_left - 16 - (min.x + 46));
    {
      const FontScope medium(ui, kMediumFamily, 13.5f);
      paint_line(list, fit_line(display_order(file.name), width, 13.5f), min.x + 46, min.y + 15, 13.5f, c.text);
    }
    paint_line(list, fit_line(display_order(file.path), width, 11), min.x + 46, min.y + 32, 11, c.subtle);
    if (!over_remove) ui::kit::hover_text(ui, row, file.path);
    if (row.clicked && !remove) open = file.path;
  }
  if (open) open_or_focus(context, *open);
  if (remove) remove_recent_file(recent, *remove);
  if (clear) (void)context.run_command("file.clear_recent");
}

}  // namespace

void open_or_focus(AreaContext& context, const std::string& path) {
  // The window's open path already looks for a tab holding the file first, byte for byte.
  (void)context.open_path(path);
}

void unpin_folder(HomeState& home, const std::string& folder) {
  std::erase(home.settings.pinned_folders, folder);
  home.folders.forget(folder);
  std::erase(home.expanded_folders, folder);
}

// The layout step has wrapped the screen in its scrolling frame already.
void HomeScreen(AreaContext& context, HomeState& home, const ui::Palette& palette, double now) {
  const HomeColours c = home_colours(palette);
  const ui::kit::StyleColorGuard text_colour(ImGuiCol_Text, c.text);
  ui::kit::Ui& ui = context.ui();
  sized_label(ui, tr("Welcome to Vellumor"), 24, c.text, kSemiboldFamily);
  sized_label(ui, tr("Read, edit, sign and automate PDF documents on your own computer."), 14, c.muted);
  ui::kit::space_between(14);
  {
    const Card card(ui, c, 14);
    support_card(context, c);
  }
  ui::kit::space_between(22);
  {
    const Card card(ui, c, 18);
    recommended_tools_card(context, c);
  }
  ui::kit::space_between(26);
  folders_section(context, home, c, now);
  ui::kit::space_between(26);
  recent_section(context, home, c);
  ui::kit::space_between(20);
  ui::kit::section_heading(ui, "Privacy", context.palette());
  sized_label(ui,
              tr("Vellumor runs on this computer. Your documents are not sent anywhere unless you connect a service "
                 "yourself."),
              kBodySize, c.muted);
}

void home_screen_body(AreaContext& context, HomeState& home, const ui::Palette& palette, double now) {
  HomeScreen(context, home, palette, now);
}

}  // namespace quirelet::gui
