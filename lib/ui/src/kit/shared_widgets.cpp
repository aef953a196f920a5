/*
 * Draws icon and text buttons, labels, section headings and the logo. A button measures its label
 * in the font it will be painted with, passes the size and an id to area_button or custom_widget,
 * and paints into the rectangle of the Response that comes back. Headings and the logo reserve
 * their space through the toolkit directly and add their own node to the registry. The toolkit's
 * current font is shared state: width helpers push the same family and size as their buttons, so
 * the two agree for one label while the same font is available to both.
 */
#include "quirelet/ui/kit/shared_widgets.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/base/embedded_bytes.hpp"
#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/shell/svg_textures.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "widget_items.hpp"

// The name must match the one app_logo hands to QUIRELET_EMBEDDED_BYTES.
QUIRELET_EMBEDDED_FILE(quirelet_ui_logo_png)

namespace quirelet::ui::kit {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

// The family's font at `size` while it lives; until the window has baked it (the next frame)
// the current font stands in, so that nothing waits on the font.
class FamilyFont {
 public:
  FamilyFont(Ui& ui, std::string_view family, float size) {
    // Without a font nothing is pushed, and pushed_ stays false so that the destructor leaves the
    // toolkit's font stack as it was.
    if (ImFont* font = ui.context().font(family, size)) {
      ImGui::PushFont(font);
      pushed_ = true;
    }
  }
  ~FamilyFont() {
    if (pushed_) ImGui::PopFont();
  }
  FamilyFont(const FamilyFont&) = delete;
  FamilyFont& operator=(const FamilyFont&) = delete;

 private:
  bool pushed_ = false;
};

// Width in the current font without wrapping: FLT_MAX puts the wrap limit out of reach, and false
// makes a "##" in the text count as visible characters.
float line_width(std::string_view text) {
  if (text.empty()) return 0;
  return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, FLT_MAX).x;
}

ImVec2 top_left(const Response& r) {
  return {static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0)};
}

ImVec2 bottom_right(const Response& r) {
  return {static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y1)};
}

// An off button is painted at the toolkit's disabled alpha, as the standard buttons are.
Rgba faded(Rgba colour, bool enabled) {
  return enabled ? colour : scaled(colour, ImGui::GetStyle().DisabledAlpha);
}

// Where a button with an icon before its label puts its parts, from its top-left corner.
struct IconLabelGeometry {
  float font_size;
  float extra_width;
  float height;
  ImVec2 icon_at;
  float icon_square;
  float icon_size;
  float label_x;
};

// A flat button with a label 50 wide is 50 + 38 = 88 wide: the text runs from 30 to 80 and 8 stay
// free on the right.
const IconLabelGeometry kFlat{13, 38, 30, {6, 6}, 18, 17, 30};
const IconLabelGeometry kPill{12.5F, 46, 30, {12, 7}, 16, 15, 34};
const IconLabelGeometry kMenuEntry{13, 38, 30, {7, 7}, 16, 15, 30};

constexpr float kTextPillFont = 12.5F;
constexpr float kTextPillExtra = 26;

// How it is filled and inked; a border of width 0 is none.
struct IconLabelLook {
  // Without a value nothing is filled; under the pointer hover_fill replaces fill rather than
  // being laid over it.
  std::optional<Rgba> fill;
  std::optional<Rgba> hover_fill;
  Rgba ink;
  Rgba icon_tint;
  float border_width;
  Rgba border;
  float radius;
};

void paint_background(ImDrawList* list, ImVec2 min, ImVec2 max, const IconLabelLook& look, bool hovered, bool enabled) {
  const std::optional<Rgba>& fill = hovered ? look.hover_fill : look.fill;
  if (fill) list->AddRectFilled(min, max, color(faded(*fill, enabled)), look.radius);
  if (look.border_width > 0) {
    // Drawn inside the edge: the stroke's middle runs half its width in from the rectangle.
    const float inset = look.border_width / 2;
    // The corner radius shrinks with the inset so that the stroke runs parallel to the fill's
    // edge: radius 15 with a border of 1.2 is stroked at 14.4.
    list->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
                  color(faded(look.border, enabled)), look.radius - inset, 0, look.border_width);
  }
}

// Common body of the pill, flat and menu buttons. The font guard has to outlive the painting,
// because the width, the vertical centring and AddText all read the current font.
Response icon_before_label(Ui& ui, std::string_view icon, std::string_view label, std::string_view name,
                           const IconLabelGeometry& at, const IconLabelLook& look, const WidgetOptions& options) {
  const FamilyFont font(ui, kMediumFamily, at.font_size);
  const ImVec2 size(line_width(label) + at.extra_width, at.height);
  // Label and name "Open" without an id give "Open##Open", so two buttons alike in both need
  // different options.id to get different strings here.
  const std::string toolkit = std::string(label) + "##" + (options.id.empty() ? std::string(name) : options.id);
  Response r = area_button(ui, toolkit, name, size, {.enabled = options.enabled});
  // An off button still senses the pointer, so that it can say why it is off.
  r.hovered = item_hovered_in_its_window(ImGuiHoveredFlags_AllowWhenDisabled | ImGuiHoveredFlags_AllowWhenOverlapped);
  const ImVec2 min = top_left(r);
  const ImVec2 max = bottom_right(r);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Hovering changes the fill of an enabled button only, while r.hovered still reaches the caller
  // for a disabled one.
  paint_background(list, min, max, look, r.hovered && options.enabled, options.enabled);
  const ImVec2 square(min.x + at.icon_at.x, min.y + at.icon_at.y);
  paint_icon(ui, square, ImVec2(square.x + at.icon_square, square.y + at.icon_square), icon, at.icon_size,
             faded(look.icon_tint, options.enabled));
  list->AddText(ImVec2(min.x + at.label_x, (min.y + max.y - ImGui::GetFontSize()) / 2),
                color(faded(look.ink, options.enabled)), label.data(), label.data() + label.size());
  return r;
}

IconLabelLook flat_look(const Palette& palette) {
  return {std::nullopt, palette.hover, palette.text, palette.icon, 0, {}, 6};
}

// The pill's fills: the accent family when primary or selected, the control fill with an outline
// otherwise. `window` is the palette's control colour.
IconLabelLook pill_look(const Palette& palette, bool strong) {
  if (strong) return {palette.accent, palette.link, kWhite, kWhite, 0, {}, 0};
  return {palette.window, palette.hover, palette.text, palette.text, 1.2F, palette.text_secondary, 0};
}

}  // namespace

Response pill_button(Ui& ui, std::string_view icon, std::string_view label, bool primary, const Palette& palette,
                     const WidgetOptions& options) {
  IconLabelLook look = pill_look(palette, primary);
  // Half the height of 30, which rounds the ends into half circles.
  look.radius = 15;
  return icon_before_label(ui, icon, label, label, kPill, look, options);
}

// Lets a caller lay out a row before drawing it. While the font is still missing, both this and
// the button measure in the current font, so the width can change once it arrives.
float pill_button_width(Ui& ui, std::string_view label) {
  const FamilyFont font(ui, kMediumFamily, kPill.font_size);
  return line_width(label) + kPill.extra_width;
}

Response text_pill_button(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                          const WidgetOptions& options, float radius) {
  const FamilyFont font(ui, kMediumFamily, kTextPillFont);
  const std::string id = std::string(label) + "##pill" + options.id;
  const Response r = custom_widget(ui, {.id = id,
                                        .size = {line_width(label) + kTextPillExtra, 28},
                                        .label = label,
                                        .enabled = options.enabled,
                                        .selected = selected});
  IconLabelLook look = pill_look(palette, selected);
  look.radius = radius;
  const ImVec2 min = top_left(r);
  const ImVec2 max = bottom_right(r);
  ImDrawList* list = ImGui::GetWindowDrawList();
  paint_background(list, min, max, look, r.hovered, options.enabled);
  list->AddText(ImVec2((min.x + max.x - line_width(label)) / 2, (min.y + max.y - ImGui::GetFontSize()) / 2),
                color(faded(look.ink, options.enabled)), label.data(), label.data() + label.size());
  return r;
}

float text_pill_button_width(Ui& ui, std::string_view label) {
  const FamilyFont font(ui, kMediumFamily, kTextPillFont);
  return line_width(label) + kTextPillExtra;
}

Response dialog_button(Ui& ui, std::string_view label, bool primary, const Palette& palette,
                       const WidgetOptions& options) {
  // `primary` goes in as the pill's `selected`, so it picks the accent fill and is passed on to
  // custom_widget as the selected state too.
  Response r = text_pill_button(ui, label, primary, palette, options);
  // A disabled button is drawn but never counts as clicked.
  r.clicked = r.clicked && options.enabled;
  return r;
}

Response choice_button(Ui& ui, std::string_view label, bool selected, const Palette& palette,
                       const WidgetOptions& options) {
  // The weight depends on the selection, so the measured width can too: a button may change size
  // when chosen, moving what is laid out after it.
  const FamilyFont font(ui, selected ? kSemiboldFamily : kMediumFamily, 13.5F);
  const std::string id = std::string(label) + "##choice" + options.id;
  const Response r = custom_widget(ui, {.id = id,
                                        .size = {line_width(label) + 22, 48},
                                        .label = label,
                                        .enabled = options.enabled,
                                        .selected = selected});
  const ImVec2 min = top_left(r);
  const ImVec2 max = bottom_right(r);
  ImDrawList* list = ImGui::GetWindowDrawList();
  // The hover patch covers the middle 30 of the 48 height, clear of the underline's place at the
  // bottom; a selected button has the underline and gets no patch.
  if (r.hovered && !selected) {
    list->AddRectFilled(ImVec2(min.x + 2, min.y + 9), ImVec2(max.x - 2, max.y - 9), color(palette.hover), 6);
  }
  const Rgba ink = selected ? palette.text : palette.text_secondary;
  list->AddText(ImVec2((min.x + max.x - line_width(label)) / 2, (min.y + max.y - ImGui::GetFontSize()) / 2),
                color(faded(ink, options.enabled)), label.data(), label.data() + label.size());
  // Inset by 11, half of the 22 added to the width, the underline is as long as the label: for a
  // label of 60 in a button of 82 it runs from 11 to 71.
  if (selected) list->AddRectFilled(ImVec2(min.x + 11, max.y - 3), ImVec2(max.x - 11, max.y), color(palette.text), 1);
  return r;
}

Response icon_label_button(Ui& ui, std::string_view icon, std::string_view label, const Palette& palette,
                           std::string_view name) {
  return icon_before_label(ui, icon, label, name.empty() ? label : name, kFlat, flat_look(palette), {});
}

Response icon_label_button(Ui& ui, std::string_view icon, std::string_view label, const Palette& palette,
                           const WidgetOptions& options) {
  return icon_before_label(ui, icon, label, label, kFlat, flat_look(palette), options);
}

Response icon_menu_button(Ui& ui, std::string_view icon, std::string_view label, const Palette& palette) {
  IconLabelLook look = flat_look(palette);
  // The icon reads as part of the entry's text, in whatever colour the menu gives its text.
  const ImVec4 text = ImGui::GetStyleColorVec4(ImGuiCol_Text);
  // Clamping comes before the cast, since a value above 1 would not fit in eight bits; 0.5 becomes
  // 127.5 and rounds to 128.
  const auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255)); };
  look.icon_tint = {channel(text.x), channel(text.y), channel(text.z), channel(text.w)};
  return icon_before_label(ui, icon, label, label, kMenuEntry, look, {});
}

float icon_label_button_width(Ui& ui, std::string_view label) {
  const FamilyFont font(ui, kMediumFamily, kFlat.font_size);
  return line_width(label) + kFlat.extra_width;
}

Response small_label(Ui& ui, std::string_view text, Rgba colour) {
  // Both themes give their small text one size.
  const FamilyFont font(ui, shell::kProportionalFamily, theme_visuals(false).small_text_size);
  const StyleColorGuard ink(ImGuiCol_Text, color(colour));
  return label(ui, text);
}

Response boxed_label(Ui& ui, std::string_view text, ImVec2 size, const BoxedLabelLook& look) {
  const FamilyFont font(ui, look.family, look.font_size);
  // By default the id follows the text, so a text that changes from frame to frame needs look.id
  // to keep one id.
  const std::string id = std::string(look.id.empty() ? text : look.id) + "##boxed";
  const Response r = custom_widget(ui, {.id = id,
                                        .size = size,
                                        .role = look.clickable ? Role::Button : Role::Label,
                                        .label = text,
                                        .clickable = look.clickable});
  const ImVec2 min = top_left(r);
  const ImVec2 max = bottom_right(r);
  ImGui::GetWindowDrawList()->AddText(
      ImVec2((min.x + max.x - line_width(text)) / 2, (min.y + max.y - ImGui::GetFontSize()) / 2), color(look.colour),
      text.data(), text.data() + text.size());
  return r;
}

void section_heading(Ui& ui, std::string_view heading, const Palette& palette) {
  ImGui::Dummy(ImVec2(0, 10));
  const std::string_view text = tr(heading);
  const FamilyFont font(ui, kSemiboldFamily, 10.5F);
  // The toolkit has no letter spacing: each character is drawn 0.6 points after the last one.
  constexpr float kSpacing = 0.6F;
  std::vector<std::pair<const char*, const char*>> characters;
  float width = 0;
  // First pass: split the text into characters and add up the width, which ItemSize needs before
  // anything is painted.
  for (const char* at = text.data(); at < text.data() + text.size();) {
    unsigned int code = 0;
    const int length = ImTextCharFromUtf8(&code, at, text.data() + text.size());
    // At least one byte is skipped even if the decoder reports none, or the loop would never end.
    const char* next = at + (length > 0 ? length : 1);
    characters.emplace_back(at, next);
    width += ImGui::CalcTextSize(at, next).x + kSpacing;
    at = next;
  }
  // No gap follows the last character: three of width 7 take 3 * 7.6 - 0.6 = 22.2. Without
  // characters the width stays 0.
  if (!characters.empty()) width -= kSpacing;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(width, ImGui::GetTextLineHeight());
  ImGui::ItemSize(size);
  // Taken from the untranslated heading, so the id survives a change of language.
  const ImGuiID id = ImGui::GetID(std::string(heading).c_str());
  ImGui::ItemAdd(ImRect(min, ImVec2(min.x + size.x, min.y + size.y)), id);
  ImDrawList* list = ImGui::GetWindowDrawList();
  float x = min.x;
  for (const auto& [from, to] : characters) {
    list->AddText(ImVec2(x, min.y), color(palette.text_weak), from, to);
    // The same step as in the measuring pass, so the painted text ends where the reserved
    // rectangle does.
    x += ImGui::CalcTextSize(from, to).x + kSpacing;
  }
  ui.registry().add(node_for(item_response(id), Role::Label, text, true, false));
  ImGui::Dummy(ImVec2(0, 2));
}

namespace {

// The texture is kept with the window's other textures under this URI, which nothing else uses.
constexpr std::string_view kLogoUri = "bytes://vellumor/logo.png";
// Also the error value of logo_picture, which app_logo shows as text in the picture's place.
constexpr std::string_view kProductName = "Vellumor";

}  // namespace

std::expected<shell::Image, std::string_view> logo_picture(std::span<const std::uint8_t> png) {
  std::expected<shell::Image, std::string> decoded = shell::decode_png(png);
  if (!decoded || decoded->width <= 0 || decoded->height <= 0) return std::unexpected(kProductName);
  return std::move(*decoded);
}

// Decodes the picture when no texture is kept yet; after that the texture is found by its URI. On
// failure the result is a plain label's Response, made without regard to `size`.
Response app_logo(Ui& ui, float size) {
  ImTextureID texture = shell::kept_texture(kLogoUri);
  if (!texture) {
    const std::expected<shell::Image, std::string_view> picture =
        logo_picture(QUIRELET_EMBEDDED_BYTES(quirelet_ui_logo_png));
    // Nothing is kept, so the next frame tries again.
    if (!picture) return label(ui, picture.error());
    texture = shell::keep_texture(kLogoUri, *picture);
  }
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + size, min.y + size);
  ImGui::ItemSize(ImVec2(size, size));
  // A fixed string: two logos in one id scope would share this id.
  const ImGuiID id = ImGui::GetID("##vellumor_logo");
  ImGui::ItemAdd(ImRect(min, max), id);
  // The picture is square: fitted to the square it fills it, untinted.
  ImGui::GetWindowDrawList()->AddImage(texture, min, max);
  const Response r = item_response(id);
  ui.registry().add(node_for(r, Role::Image, "Vellumor logo", true, false));
  return r;
}

}  // namespace quirelet::ui::kit
