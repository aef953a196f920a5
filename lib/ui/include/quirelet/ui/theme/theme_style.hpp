#pragma once
// Installs a theme into the toolkit: its colours, corner radii and spacings for every widget
// the toolkit draws itself (buttons, menus, fields, popups, scroll bars).
namespace quirelet::ui {

void apply_theme_style(bool dark);

}  // namespace quirelet::ui
