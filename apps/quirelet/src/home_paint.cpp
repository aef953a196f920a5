/*
 * Measures, shortens and paints text at sizes given in points, and draws a file icon from plain
 * lines. Sizes are taken relative to the body size, so the painting and measuring functions agree
 * on pixels and a line cut by fit_line fits when paint_line draws it at the same size.
 */
#include "home_paint.hpp"

#include <imgui_internal.h>

#include <cfloat>

#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {
namespace {

float scale_of(float size) { return size / kBodySize; }

// The font's height in pixels for a size in points; the base font is the body size.
float pixels_for(float size) { return ImGui::GetCurrentContext()->FontBaseSize * scale_of(size); }

}  // namespace

void sized_label(ui::kit::Ui& ui, std::string_view text, float size, ImU32 tint) {
  const ui::kit::StyleColorGuard text_colour(ImGuiCol_Text, tint);
  ImGui::SetWindowFontScale(scale_of(size));
  (void)ui::kit::label(ui, text);
  // The scale belongs to the window and would otherwise enlarge or shrink the text after this
  // label. It returns to 1, not to whatever the caller had set.
  ImGui::SetWindowFontScale(1);
}

float text_width(std::string_view text, float size) {
  return ImGui::GetFont()->CalcTextSizeA(pixels_for(size), FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

// Drops one character at a time from the end until the rest and an ellipsis fit. If even the
// ellipsis is too wide, the result is empty.
std::string fit_line(std::string_view text, float width, float size) {
  if (text_width(text, size) <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "\u2026";
  std::size_t keep = text.size();
  while (keep > 0) {
    // The cut moves back over UTF-8 continuation bytes to a character's first byte, so a two-byte
    // letter such as C3 A9 goes as a whole.
    --keep;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::string cut(text.substr(0, keep));
    cut += kEllipsis;
    if (text_width(cut, size) <= width) return cut;
  }
  return width >= text_width(kEllipsis, size) ? std::string(kEllipsis) : std::string();
}

void paint_line(ImDrawList* list, std::string_view text, float x, float centre_y, float size, ImU32 tint) {
  ImFont* font = ImGui::GetFont();
  const float pixels = pixels_for(size);
  list->AddText(font, pixels, ImVec2(x, centre_y - pixels / 2), tint, text.data(), text.data() + text.size());
}

// At size 40 the sheet is 30 wide and starts 5 in from the left, with its three lines at 17.2,
// 24.4 and 31.6 from the top.
void paint_file_icon(ImDrawList* list, ImVec2 top_left, float size) {
  const ImU32 red = IM_COL32(224, 62, 62, 255);
  const float w = size * 0.75f;
  const ImVec2 min(top_left.x + (size - w) / 2, top_left.y);
  const ImVec2 max(min.x + w, top_left.y + size);
  list->AddRect(min, max, red, 2, 0, 1.6f);
  for (int i = 1; i <= 3; ++i) {
    const float y = min.y + size * (0.25f + 0.18f * static_cast<float>(i));
    list->AddLine(ImVec2(min.x + w * 0.22f, y), ImVec2(max.x - w * 0.22f, y), red, 1.4f);
  }
}

}  // namespace quirelet::gui
