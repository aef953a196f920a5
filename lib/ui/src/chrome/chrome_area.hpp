#pragma once
// The window's chrome around the pages: the title bar with Home, the document tabs and the theme
// menu, the workspace bar with the main menu and the palette's launcher, the tools panel and the
// command palette, with the commands they carry out themselves (the palette, the theme, full
// screen and read mode). It keeps the chrome's state and reaches the rest of the window through
// its context only; the side panels menu sets the side panels' own state.
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "app/area_context.hpp"
#include "chrome/chrome_menu_entries.hpp"
#include "chrome/chrome_state.hpp"
#include "panels/panels_area.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/kit/containers.hpp"

namespace quirelet::gui {

// One frame's tab strip, as title_bar.cpp draws it.
struct TabStripRow;

class ChromeArea {
 public:
  ChromeArea(AreaContext& app, PanelsArea& panels) : app_(app), panels_(panels) {}

  // The frame loop, the options, the status line and the settings read and set it too.
  [[nodiscard]] ChromeState& state() noexcept { return state_; }
  [[nodiscard]] const ChromeState& state() const noexcept { return state_; }

  // The palette, theme, full screen and read mode commands; false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // The colours of the theme on show.
  [[nodiscard]] ui::Palette palette() const;
  // Follows the desktop's theme when the preference does, and installs a changed one in the toolkit.
  void install_theme(ui::shell::Context& context);
  // Enters `mode` with the tools panel open on the mode's tool, or on the list of all tools.
  void choose_workspace_mode(const WorkspaceModeInfo& mode);
  // Opens the tools panel on the page of tool `tool_id`.
  void show_tools_page(std::string_view tool_id);

  // The window's topmost bar: dragging or double-clicking its empty parts moves, maximises or
  // restores the window; its row is the tab strip (title_bar.cpp).
  void title_bar();
  // The Menu button, the workspace modes, the quick actions and the launcher (workspace_bar.cpp).
  void workspace_bar();
  // The tools panel at the left, unless closed or in read mode (tools_panel.cpp).
  void tools_panel(ui::kit::Panels& panels);
  // The command palette while it is open (command_palette.cpp).
  void draw_command_palette();
  [[nodiscard]] nlohmann::json report() const;

 private:
  // Empty title bar moves the window when dragged and maximises or restores it on a double
  // click; laid under the row so every button and tab takes the pointer where it lies.
  void window_drag_area();
  // Logo, Home, the tabs, Open and the theme, shortcuts and Support buttons, each centred on the row.
  void tab_strip(const ui::Palette& palette);
  void title_bar_actions(const ui::Palette& palette, float row_top);
  // The strip's horizontally scrolling area, `tab_space` wide at most: a pending offset applied,
  // the tabs drawn, and where the strip now stands kept for the next frame's scroll buttons.
  void tab_strip_scroll_area(float tab_space, float content, const ChromeState::TabStripScroll& previous,
                             const ui::Palette& palette, TabStripRow& row);
  // The document tabs in order, then the combine screen's; a click shows the tab's screen.
  void document_tabs(const ui::Palette& palette, TabStripRow& row);
  void workspace_bar_right(const ui::Palette& palette, float top);
  // The groups File, Edit, Pages, View and Help (main_menu.cpp, view_menu.cpp).
  void main_menu(const ui::Palette& palette);
  // The group's commands from the command table, less those the menu has drawn itself.
  void command_menu_group(std::string_view group, std::span<const std::string_view> drawn_already = {});
  // The File group's body: opening, creating, saving, printing, exporting and protecting.
  void file_submenu();
  // The View menu's contents; `heading` colours its section labels.
  void ViewMenu(ui::Rgba heading);
  void theme_menu_entries();
  // The "Display theme" submenu of the View menu, holding the entries above.
  void theme_submenu();
  // The tools panel's list of catalogue tools, and an open tool's sections of commands; a chosen
  // command comes back to be run after the panel is drawn (tools_panel.cpp).
  void all_tools_list(const ui::Palette& palette);
  [[nodiscard]] std::optional<std::string> tool_command_list(const engine::ToolInfo& tool, const ui::Palette& palette);
  // The side panels in their order; the one shown is marked, a click shows the one chosen.
  void side_panel_menu();
  // Runs a command chosen in the chrome through the dispatcher, noted for the state report.
  void run_choice(std::string_view id);
  // As run_choice, and a tool item without a command row says when it comes.
  void invoke_command(std::string_view id);
  // How the menus and the palette title and gate the commands' rows.
  [[nodiscard]] CommandLookup command_lookup() const;

  AreaContext& app_;
  PanelsArea& panels_;
  ChromeState state_;
};

}  // namespace quirelet::gui
