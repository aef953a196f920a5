#pragma once
// Installs a theme into the toolkit: its colours, corner radii and spacings for every widget
// the toolkit draws itself (buttons, menus, fields, popups, scroll bars).
namespace quirelet::ui {

// The shortest a scroll bar's thumb gets, in points, however long the content.
inline constexpr float kScrollThumbMinLength = 28.0F;

void apply_theme_style(bool dark);

}  // namespace quirelet::ui
