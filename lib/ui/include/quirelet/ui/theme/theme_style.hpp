#pragma once
// Installs a theme into the toolkit: its colours, corner radii and spacings for every widget
// the toolkit draws itself (buttons, menus, fields, popups, scroll bars), and keeps its palette
// with the toolkit's current context for the screens that draw their own shapes.
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui {

// The shortest a scroll bar's thumb gets, in points, however long the content.
inline constexpr float kScrollThumbMinLength = 28.0F;

void apply_theme(bool dark);

// The palette the last `apply_theme` stored in the current toolkit context; the light palette
// before any was stored.
[[nodiscard]] Palette theme_palette();

}  // namespace quirelet::ui
