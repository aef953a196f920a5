// The theme palettes and the visuals derived from them.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>

#include "colour_contrast.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "quirelet/ui/theme/theme_style.hpp"

namespace quirelet::ui {
namespace {

// Takes 0xRRGGBB; the casts keep the low byte of each shift, so 0x1B63E0 becomes 0x1B, 0x63, 0xE0.
// With a second argument the colour is translucent: rgb(0, 34) is black at alpha 34.
constexpr Rgba rgb(std::uint32_t value, std::uint8_t alpha = 255) {
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value), alpha};
}

// The member pointer lets one row check the same field in the light and the dark palette. A colour
// added to Palette is covered only once it has a row in the table.
struct ColourCase {
  Rgba Palette::* field;
  Rgba light;
  Rgba dark;
};

TEST(Palette, EveryColourOfBothThemes) {
  const ColourCase cases[] = {
      {&Palette::canvas, rgb(0xE9E9EB), rgb(0x1B1B1E)},         {&Palette::panel, rgb(0xFFFFFF), rgb(0x26262A)},
      {&Palette::surface, rgb(0xFFFFFF), rgb(0x26262A)},        {&Palette::toolbar, rgb(0xF1F1F3), rgb(0x19191C)},
      {&Palette::window, rgb(0xFFFFFF), rgb(0x2E2E33)},         {&Palette::border, rgb(0xDADADE), rgb(0x3C3C43)},
      {&Palette::separator, rgb(0xE8E8EB), rgb(0x333339)},      {&Palette::text, rgb(0x222226), rgb(0xECECEF)},
      {&Palette::text_secondary, rgb(0x5E5E66), rgb(0xAEAEB6)}, {&Palette::text_weak, rgb(0x6B6B73), rgb(0x97979E)},
      {&Palette::icon, rgb(0x44444B), rgb(0xD4D4DA)},           {&Palette::hover, rgb(0xF0F0F3), rgb(0x34343A)},
      {&Palette::pressed, rgb(0xE4E4E9), rgb(0x3E3E45)},        {&Palette::accent_tint, rgb(0xE6EEFD), rgb(0x233A63)},
      {&Palette::accent, rgb(0x1B63E0), rgb(0x4B8BF5)},         {&Palette::link, rgb(0x1755C4), rgb(0x8CB6FA)},
      {&Palette::selection, rgb(0xE3ECFD), rgb(0x243657)},      {&Palette::field, rgb(0xFFFFFF), rgb(0x1E1E22)},
      {&Palette::accent_alt, rgb(0x1B63E0), rgb(0x3D7DEE)},     {&Palette::shadow, rgb(0, 34), rgb(0, 120)},
  };
  const Palette light = light_palette();
  const Palette dark = dark_palette();
  for (const auto& c : cases) {
    EXPECT_EQ(light.*c.field, c.light);
    EXPECT_EQ(dark.*c.field, c.dark);
  }
  EXPECT_EQ(light.corner, 6);
  EXPECT_EQ(dark.corner, 6);
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
  // Compares whole palettes, so this also ties the flag to the right theme: true must give the
  // dark one.
  EXPECT_EQ(palette_for(true), dark);
  EXPECT_EQ(palette_for(false), light);
}

// Drops alpha, so contrast is measured as if the colours were opaque. That holds for the texts and
// fills compared from the palette, which the table above pins at alpha 255.
std::array<std::uint8_t, 3> channels(Rgba c) {
  return {c.r, c.g, c.b};
}

// Texts and the fills the screens draw them on, in both themes: hover texts on the pop-up fill,
// labels, secondary texts and links on every surface, row, field and selection. Disabled texts
// are left out: they are meant to recede.
TEST(Palette, EveryTextStandsOutFromEveryFillItIsDrawnOn) {
  using Colour = Rgba Palette::*;
  // Ten fills against three texts in two themes make 60 ratios, and one weak pair fails the test.
  // A new fill that carries text belongs in this list, or its contrast goes unchecked.
  const Colour fills[] = {&Palette::canvas,    &Palette::panel,      &Palette::surface, &Palette::toolbar,
                          &Palette::window,    &Palette::field,      &Palette::hover,   &Palette::pressed,
                          &Palette::selection, &Palette::accent_tint};
  const std::pair<const char*, Colour> texts[] = {
      {"text", &Palette::text}, {"text_secondary", &Palette::text_secondary}, {"link", &Palette::link}};
  for (const bool dark : {false, true}) {
    // The failure message below names only the text, so the trace adds which theme it came from.
    SCOPED_TRACE(dark ? "dark" : "light");
    const Palette p = palette_for(dark);
    for (const auto& [name, text] : texts) {
      for (const Colour fill : fills) {
        EXPECT_GE(testing::contrast_ratio(channels(p.*text), channels(p.*fill)), testing::kTextContrastFloor) << name;
      }
    }
    const ThemeVisuals v = theme_visuals(dark);
    EXPECT_GE(testing::contrast_ratio(channels(v.text_override), channels(v.window_fill)), testing::kTextContrastFloor)
        << "hover texts";
  }
}

TEST(ThemeVisuals, WidgetStatesFromThePalette) {
  const ThemeVisuals dark = theme_visuals(true);
  // The hovered fill is the dark palette's border colour, 0x3C3C43, and not its hover colour,
  // 0x34343A.
  EXPECT_EQ(dark.hovered.fill, rgb(0x3C3C43));
  EXPECT_EQ(dark.text_override, rgb(0xECECEF));
  // The shadow strengths are the visuals' own: 110 for windows and 90 for pop-ups, where the dark
  // palette's shadow has alpha 120.
  EXPECT_EQ(dark.window_shadow.colour.a, 110);
  EXPECT_EQ(dark.popup_shadow.colour.a, 90);
  EXPECT_EQ(dark.text_gamma, 1.0F);
  const ThemeVisuals light = theme_visuals(false);
  EXPECT_EQ(light.inactive.fill, rgb(0xFFFFFF));
  // A fully transparent fill is still a set value, unlike the fills below that must hold no value
  // at all.
  EXPECT_EQ(light.inactive.weak_fill, (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(light.inactive.outline, (Stroke{0, {0, 0, 0, 0}}));
  EXPECT_EQ(light.noninteractive.outline, (Stroke{1, rgb(0xE8E8EB)}));
  EXPECT_FALSE(light.noninteractive.fill.has_value());
  EXPECT_EQ(light.active.fill, rgb(0xE4E4E9));
  EXPECT_FALSE(light.open.fill.has_value());
  // An open widget has no fill but a weak fill in the light palette's border colour, 0xDADADE.
  EXPECT_EQ(light.open.weak_fill, rgb(0xDADADE));
  EXPECT_EQ(light.window_shadow.colour.a, 38);
  EXPECT_EQ(light.window_shadow.offset_y, 8);
  EXPECT_EQ(light.window_shadow.blur, 28);
  EXPECT_EQ(light.popup_shadow.colour.a, 30);
  EXPECT_EQ(light.text_gamma, 0.75F);
  EXPECT_EQ(light.selection_outline, rgb(0x1B63E0));
  EXPECT_EQ(light.window_corner, 10);
  EXPECT_EQ(light.menu_corner, 8);
  EXPECT_EQ(light.item_spacing.y, 6);
  EXPECT_EQ(light.heading_text_size, 17);
  EXPECT_EQ(light.heading_family, "semibold");
}

// The palette kept with the toolkit's context: light until a theme is installed, then the last
// one installed, at once; a toolkit's hovered and pressed fields take the theme's hovered and
// pressed fills.
TEST(ThemePalette, FollowsTheLastInstalledTheme) {
  // The style read below belongs to the current context. CreateContext makes the new one current
  // only when no other is, so this test relies on none being left over.
  ImGuiContext* context = ImGui::CreateContext();
  EXPECT_EQ(theme_palette(), light_palette());
  // Dark comes first because light is already in force and would prove nothing; the return to
  // light and then dark shows that a later install fully replaces an earlier one.
  const struct {
    bool dark;
    Palette palette;
  } steps[] = {{true, dark_palette()}, {false, light_palette()}, {true, dark_palette()}};
  for (const auto& step : steps) {
    apply_theme(step.dark);
    EXPECT_EQ(theme_palette(), step.palette) << step.dark;
    // The hovered field is expected in the palette's border colour, the same choice the hovered
    // fill of the visuals makes.
    const ImVec4 hovered = ImGui::GetStyle().Colors[ImGuiCol_FrameBgHovered];
    // The style keeps colours as floats from 0 to 1. Converting back rounds to 8-bit channels, so
    // the comparison is exact and needs no tolerance.
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(hovered),
              IM_COL32(step.palette.border.r, step.palette.border.g, step.palette.border.b, 255));
    const ImVec4 pressed = ImGui::GetStyle().Colors[ImGuiCol_FrameBgActive];
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(pressed),
              IM_COL32(step.palette.pressed.r, step.palette.pressed.g, step.palette.pressed.b, 255));
  }
  // Also clears the current context, so a test that creates its own afterwards gets that one as
  // current and starts from the light default.
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace quirelet::ui
