/*
 * Defines the light and dark colour sets and derives the toolkit visuals from them. theme_visuals
 * takes its surface, text and widget colours from the chosen palette, and sets shadow strength and
 * text gamma by the dark flag itself.
 */
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::ui {
namespace {

// Takes 0xRRGGBB; each cast keeps the low eight bits, so 0x1B63E0 gives 0x1B, 0x63 and 0xE0.
constexpr Rgba hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb),
          alpha};
}

constexpr Rgba kTransparent{0, 0, 0, 0};

}  // namespace

// The values are positional and must follow the field order of Palette; swapping two colours still
// compiles. Keep both palettes in the same order.
Palette light_palette() noexcept {
  return {hex(0xE9E9EB), hex(0xFFFFFF), hex(0xFFFFFF), hex(0xF1F1F3), hex(0xFFFFFF), hex(0xDADADE),     hex(0xE8E8EB),
          hex(0x222226), hex(0x5E5E66), hex(0x6B6B73), hex(0x44444B), hex(0xF0F0F3), hex(0xE4E4E9),     hex(0xE6EEFD),
          hex(0x1B63E0), hex(0x1755C4), hex(0xE3ECFD), hex(0xFFFFFF), hex(0x1B63E0), hex(0x000000, 34), 6,
          false};
}

Palette dark_palette() noexcept {
  return {hex(0x1B1B1E), hex(0x26262A), hex(0x26262A), hex(0x19191C), hex(0x2E2E33), hex(0x3C3C43),      hex(0x333339),
          hex(0xECECEF), hex(0xAEAEB6), hex(0x97979E), hex(0xD4D4DA), hex(0x34343A), hex(0x3E3E45),      hex(0x233A63),
          hex(0x4B8BF5), hex(0x8CB6FA), hex(0x243657), hex(0x1E1E22), hex(0x3D7DEE), hex(0x000000, 120), 6,
          true};
}

Palette palette_for(bool dark) noexcept {
  return dark ? dark_palette() : light_palette();
}

ThemeVisuals theme_visuals(bool dark) {
  const Palette p = palette_for(dark);
  ThemeVisuals v;
  v.dark = dark;
  v.text_override = p.text;
  v.panel_fill = p.panel;
  v.window_fill = p.window;
  v.window_outline = p.border;
  // Only the opacity of the black differs by theme, 110 against 38 out of 255.
  v.window_shadow = {0, 8, 28, 0, hex(0x000000, dark ? 110 : 38)};
  v.popup_shadow = {0, 4, 16, 0, hex(0x000000, dark ? 90 : 30)};
  v.faint_background = p.hover;
  v.input_background = p.field;
  v.selection_background = p.selection;
  v.selection_outline = p.accent;
  v.link = p.link;
  constexpr Stroke kNoOutline{0, kTransparent};
  // nullopt leaves an entry unset, unlike kTransparent, which is a colour of its own.
  v.noninteractive = {std::nullopt, std::nullopt, Stroke{1, p.separator}, p.text, 6};
  v.inactive = {p.field, kTransparent, kNoOutline, p.text, 6};
  v.hovered = {p.border, p.border, kNoOutline, p.text, 6};
  v.active = {p.pressed, p.pressed, std::nullopt, p.text, 6};
  v.open = {std::nullopt, p.border, std::nullopt, p.text, 6};
  v.text_gamma = dark ? 1.0F : 0.75F;
  return v;
}

}  // namespace quirelet::ui
