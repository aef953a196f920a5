// The View menu: the zoom, fit, turn and page-history entries of the active tab, its page
// display, then the window's view commands, the display theme and the side panels.
#include "chrome/view_menu.hpp"

#include <imgui.h>

#include <string>

#include "chrome/chrome_area.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

struct LayoutEntry {
  PageLayout layout;
  const char* label;
  std::string_view command;
};

constexpr LayoutEntry kLayouts[] = {
    {PageLayout::Continuous, "Continuous scrolling", "view.layout.continuous"},
    {PageLayout::Single, "Single page", "view.layout.single"},
    {PageLayout::TwoUp, "Two-page view", "view.layout.two_up"},
};

void heading_label(ui::kit::Ui& ui, std::string_view text, ui::Rgba colour) {
  const ui::kit::StyleColorGuard tint(ImGuiCol_Text, ui::kit::to_color(colour));
  (void)ui::kit::label(ui, text);
}

}  // namespace

ui::kit::Response menu_item(ui::kit::Ui& ui, std::string_view label, std::string_view shortcut, bool enabled) {
  // The view toolbar has buttons of the same names; the menu's own id keeps the two apart.
  ui::kit::MenuEntryOptions options;
  options.enabled = enabled;
  options.shortcut = std::string(shortcut);
  options.id = "view_menu_" + std::string(label);
  return ui::kit::menu_entry(ui, label, options);
}

std::optional<std::string_view> page_display_section(ui::kit::Ui& ui, const DocumentTab& tab, ui::Rgba heading) {
  std::optional<std::string_view> chosen;
  const PageViewState& view = tab.view;
  heading_label(ui, ui::tr("Page display"), heading);
  for (const LayoutEntry& entry : kLayouts) {
    if (ui::kit::selectable_label(ui, view.page_layout == entry.layout, ui::tr(entry.label)).clicked) {
      chosen = entry.command;
    }
  }
  // A copy: the flag changes when the command runs.
  bool cover = view.cover_page;
  ui::kit::WidgetOptions cover_options;
  cover_options.enabled = view.page_layout == PageLayout::TwoUp;
  if (ui::kit::check_box(ui, ui::tr("Show cover page in two-page view"), cover, cover_options).changed) {
    chosen = "view.layout.cover";
  }
  if (chosen) ui::kit::close_menus();
  return chosen;
}

void ChromeArea::ViewMenu(ui::Rgba heading) {
  if (DocumentTab* active = app_.active_tab()) {
    DocumentTab& tab = *active;
    PageViewState& view = tab.view;
    heading_label(app_.ui(), ui::tr("Zoom"), heading);
    if (menu_item(app_.ui(), ui::tr("Actual size"), "\u23181").clicked) tab.set_zoom_centered(1);
    if (menu_item(app_.ui(), ui::tr("Zoom to page level"), "\u23180").clicked) view.fit_mode = FitMode::Page;
    if (menu_item(app_.ui(), ui::tr("Fit to width"), "\u23182").clicked) view.fit_mode = FitMode::Width;
    if (menu_item(app_.ui(), ui::tr("Fit to height"), "").clicked) {
      view.fit_mode = FitMode::Height;
      view.scroll_request = ScrollRequest{tab.current_page, 0};
    }
    if (menu_item(app_.ui(), ui::tr("Fit visible"), "\u23183").clicked) {
      // The command may change the view this menu draws from: nothing more is drawn this frame.
      ui::kit::close_menus();
      run_choice("view.fit_visible");
      return;
    }
    if (menu_item(app_.ui(), ui::tr("Zoom in"), "\u2318+").clicked) tab.step_zoom(true);
    if (menu_item(app_.ui(), ui::tr("Zoom out"), "\u2318\u2212").clicked) tab.step_zoom(false);
    if (menu_item(app_.ui(), ui::tr("Rotate view clockwise"), "\u21e7\u2318+").clicked) tab.rotate_view(true);
    if (menu_item(app_.ui(), ui::tr("Rotate view counterclockwise"), "\u21e7\u2318\u2212").clicked)
      tab.rotate_view(false);
    ui::kit::menu_separator();
    heading_label(app_.ui(), ui::tr("Page navigation"), heading);
    if (menu_item(app_.ui(), ui::tr("Previous view"), "\u2318[", !tab.back_history.empty()).clicked) {
      (void)tab.navigate_history(false);
    }
    if (menu_item(app_.ui(), ui::tr("Next view"), "\u2318]", !tab.forward_history.empty()).clicked) {
      (void)tab.navigate_history(true);
    }
    ui::kit::menu_separator();
    if (const auto command = page_display_section(app_.ui(), tab, heading)) run_choice(*command);
    ui::kit::menu_separator();
  }
  // The group's rows stand as the command table gives them, Fit visible among them even when the
  // zoom section above offers it too.
  command_menu_group("View");
  theme_submenu();
  {
    const ui::kit::SubmenuScope panels(app_.ui(), ui::tr("Side panels"));
    if (panels.open()) side_panel_menu();
  }
}

}  // namespace quirelet::gui
