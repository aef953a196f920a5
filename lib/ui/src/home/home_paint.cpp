#include "home/home_paint.hpp"

#include <imgui_internal.h>

#include <cfloat>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"

namespace quirelet::gui {
namespace {

float scale_of(float size) {
  return size / kBodySize;
}

// The font's height in pixels for a size in points; the base font is the body size.
float pixels_for(float size) {
  return ImGui::GetCurrentContext()->FontBaseSize * scale_of(size);
}

}  // namespace

bool text_link(ui::kit::Ui& ui, std::string_view text, ImU32 tint) {
  const float width = text_width(text, kBodySize);
  const float height = ImGui::GetTextLineHeight();
  const ui::kit::Response link = ui::kit::area_button(ui, "link:" + std::string(text), text, ImVec2(width, height));
  const ImVec2 min(static_cast<float>(link.rect.x0), static_cast<float>(link.rect.y0));
  ImDrawList* list = ImGui::GetWindowDrawList();
  paint_line(list, text, min.x, min.y + height / 2, kBodySize, tint);
  if (link.hovered) {
    list->AddLine(ImVec2(min.x, min.y + height), ImVec2(min.x + width, min.y + height), tint, 1);
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  return link.clicked;
}

void sized_label(ui::kit::Ui& ui, std::string_view text, float size, ImU32 tint, std::string_view family) {
  const ui::kit::StyleColorGuard text_colour(ImGuiCol_Text, tint);
  // A size of its own is drawn from a font baked at that size: the body font scaled up is
  // blurry. Until the window has baked it (the next frame) the body font stands in, scaled.
  const bool body_font = size == kBodySize && family == ui::shell::kProportionalFamily;
  ImFont* font = body_font ? nullptr : ui.context().font(family, size);
  if (font != nullptr) {
    ImGui::PushFont(font);
    (void)ui::kit::label(ui, text);
    ImGui::PopFont();
    return;
  }
  ImGui::SetWindowFontScale(scale_of(size));
  (void)ui::kit::label(ui, text);
  ImGui::SetWindowFontScale(1);
}

float text_width(std::string_view text, float size) {
  // An empty view may have no data at all, which the toolkit would read up to a NUL.
  if (text.empty()) return 0;
  return ImGui::GetFont()->CalcTextSizeA(pixels_for(size), FLT_MAX, 0, text.data(), text.data() + text.size()).x;
}

std::string fit_line(std::string_view text, float width, float size) {
  if (text_width(text, size) <= width) return std::string(text);
  constexpr std::string_view kEllipsis = "\u2026";
  // Character starts, so that a cut never splits one; the longest prefix that fits is found by
  // halving, as long paths would make a character-by-character search slow on every frame.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  const auto cut_at = [&](std::size_t count) {
    std::string cut(text.substr(0, count < starts.size() ? starts[count] : text.size()));
    return cut += kEllipsis;
  };
  std::size_t low = 0;  // characters known to fit with the ellipsis
  std::size_t high = starts.size();
  if (text_width(cut_at(0), size) > width) return {};
  while (low + 1 < high) {
    const std::size_t middle = (low + high) / 2;
    if (text_width(cut_at(middle), size) <= width) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return cut_at(low);
}

void paint_line(ImDrawList* list, std::string_view text, float x, float centre_y, float size, ImU32 tint) {
  if (text.empty()) return;
  ImFont* font = ImGui::GetFont();
  const float pixels = pixels_for(size);
  list->AddText(font, pixels, ImVec2(x, centre_y - pixels / 2), tint, text.data(), text.data() + text.size());
}

}  // namespace quirelet::gui
