#pragma once
// The light and dark themes as plain data: the named colours screens draw with, and the
// visual settings the toolkit layer derives from them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::ui {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend constexpr bool operator==(Rgba, Rgba) = default;
};

struct Palette {
  Rgba canvas;
  Rgba panel;
  Rgba surface;
  Rgba toolbar;
  Rgba window;
  Rgba border;
  Rgba separator;
  Rgba text;
  Rgba text_secondary;
  Rgba text_weak;
  Rgba icon;
  Rgba hover;
  Rgba pressed;
  Rgba accent_tint;
  Rgba accent;
  Rgba link;
  Rgba selection;
  Rgba field;
  Rgba accent_alt;
  Rgba shadow;
  std::uint8_t corner = 6;
  bool dark = false;
  friend constexpr bool operator==(const Palette&, const Palette&) = default;
};

// The built-in palettes; the light one is what a context without a stored palette reads.
[[nodiscard]] Palette light_palette() noexcept;
[[nodiscard]] Palette dark_palette() noexcept;
[[nodiscard]] Palette palette_for(bool dark) noexcept;

struct Shadow {
  float offset_x = 0;
  float offset_y = 0;
  float blur = 0;
  float spread = 0;
  Rgba colour;
};

struct Stroke {
  float width = 0;
  Rgba colour{0, 0, 0, 0};
  friend constexpr bool operator==(Stroke, Stroke) = default;
};

// One widget state's look; a field left empty keeps the toolkit's default for the theme.
// "No outline" is a stroke of width 0, transparent.
struct WidgetLook {
  std::optional<Rgba> fill;
  std::optional<Rgba> weak_fill;
  std::optional<Stroke> outline;
  Rgba foreground;
  float corner = 6;
};

struct Spacing {
  float x = 0;
  float y = 0;
};

// Everything the theme sets beyond the palette, for the toolkit layer to install.
struct ThemeVisuals {
  bool dark = false;
  Rgba text_override;
  Rgba panel_fill;
  Rgba window_fill;
  float window_outline_width = 1;
  Rgba window_outline;
  float window_corner = 10;
  float menu_corner = 8;
  Shadow window_shadow;
  Shadow popup_shadow;
  Rgba faint_background;
  Rgba input_background;
  Rgba selection_background;
  float selection_outline_width = 1;
  Rgba selection_outline;
  Rgba link;
  WidgetLook noninteractive;
  WidgetLook inactive;
  WidgetLook hovered;
  WidgetLook active;
  WidgetLook open;
  // Glyph coverage to alpha: the light theme draws text with gamma 0.75, dark keeps 1.
  float text_gamma = 1;
  Spacing item_spacing{8, 6};
  Spacing button_padding{10, 5};
  float scroll_bar_width = 8;
  float tooltip_delay_seconds = 0.35F;
  float small_text_size = 11;
  float body_text_size = 13;
  float button_text_size = 13;
  float heading_text_size = 17;
  std::string_view heading_family = kSemiboldFamily;
};

// The visuals of the light or the dark theme, from the palette of the same theme.
[[nodiscard]] ThemeVisuals theme_visuals(bool dark);

}  // namespace quirelet::ui
