// The saved signature and initials entries of the Fill & Sign tools: a button that adds one while
// nothing is saved, else a preview that places it, with change and remove beside it.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "signing/fill_sign_area.hpp"

namespace quirelet::gui {
namespace {

// The strokes fitted and centred in `inner`, y turned over.
void paint_drawn_preview(ImDrawList& list, const std::vector<ui::SignatureStroke>& strokes, ImVec2 min, ImVec2 max) {
  // Starting from inverted infinities, the first finite point sets all four bounds. Points with a
  // coordinate that is not finite are skipped here, since one infinite value would stretch the
  // bounds without limit.
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& stroke : strokes) {
    for (const auto& p : stroke) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
      x0 = std::min(x0, p[0]);
      x1 = std::max(x1, p[0]);
      y0 = std::min(y0, p[1]);
      y1 = std::max(y1, p[1]);
    }
  }
  // With no finite point, x0 is still +infinity and x1 -infinity, so there is nothing to scale or
  // draw.
  if (x0 > x1) return;
  // One scale serves both axes, so the drawing keeps its proportions. Strokes spanning 0.8 x 0.2
  // in an area of 156 x 36 give min(195, 180) = 180 and are drawn 144 x 36. The floor of 0.01
  // avoids a division by zero for a flat stroke or a single dot.
  const float s = std::min((max.x - min.x) / std::max(x1 - x0, 0.01F), (max.y - min.y) / std::max(y1 - y0, 0.01F));
  const ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
  const float cx = (x0 + x1) / 2;
  const float cy = (y0 + y1) / 2;
  for (const auto& stroke : strokes) {
    std::vector<ImVec2> points;
    for (const auto& p : stroke) {
      // The same points are left out as in the bounds; their neighbours are then joined directly.
      // Pad y grows upwards and screen y downwards, hence cy - y but x - cx.
      if (std::isfinite(p[0]) && std::isfinite(p[1]))
        points.push_back({centre.x + s * (p[0] - cx), centre.y + s * (cy - p[1])});
    }
    list.AddPolyline(points.data(), static_cast<int>(points.size()), IM_COL32_BLACK, 0, 1.5F);
  }
}

// A texture of `width` x `height` pixels fitted and centred in the area.
void paint_fitted(ImDrawList& list, void* texture, float width, float height, ImVec2 min, ImVec2 max) {
  // A saved value without a texture arrives here as null and paints nothing; the size test keeps
  // the divisions below valid.
  if (texture == nullptr || width <= 0 || height <= 0) return;
  // The tighter side decides: 400 x 100 pixels in 156 x 36 scale by min(0.39, 0.36) and are drawn
  // 144 x 36.
  const float s = std::min((max.x - min.x) / width, (max.y - min.y) / height);
  const ImVec2 centre((min.x + max.x) / 2, (min.y + max.y) / 2);
  list.AddImage(texture, {centre.x - width * s / 2, centre.y - height * s / 2},
                {centre.x + width * s / 2, centre.y + height * s / 2});
}

}  // namespace

// Draws the signature entry, then the initials entry, and returns the command id of the one
// clicked in this frame, or none. Nothing is run here: the ids are those that run_command takes.
std::optional<std::string> FillSignArea::fill_sign_tools_menu(const ui::Palette& palette) {
  // The entries keep one width whether the menu or the tool panel holds them.
  ImGui::Dummy(ImVec2(std::clamp(ImGui::GetContentRegionAvail().x, 240.0F, 248.0F), 0));
  std::optional<std::string> chosen;
  for (const bool initials : {false, true}) {
    const auto& saved = initials ? app_.settings().initials : app_.settings().signature;
    if (saved) {
      saved_signature_row(initials, chosen, palette);
      continue;
    }
    const std::string what(ui::tr(initials ? "initials" : "signature"));
    const std::string label = ui::fill_placeholders(ui::tr("Add {what}"), {{"what", what}});
    // The button is drawn whether or not something is chosen already; `!chosen` only keeps a later
    // click from replacing an earlier one.
    if (ui::kit::icon_label_button(app_.ui(), "plus", label, palette).clicked && !chosen) {
      chosen = initials ? "sign.fill.initials" : "sign.fill.signature";
    }
  }
  return chosen;
}

void FillSignArea::saved_signature_row(bool initials, std::optional<std::string>& chosen, const ui::Palette& palette) {
  const auto& saved = initials ? app_.settings().initials : app_.settings().signature;
  if (!saved) return;
  // The untranslated word builds the widget ids, so they stay the same when the interface language
  // changes; only `what` is translated.
  const std::string_view word = initials ? "initials" : "signature";
  const std::string what(ui::tr(word));
  // The change and remove buttons keep their room beside the preview.
  constexpr float kButton = 26;
  // Two buttons of 26 take 52 of the 68, which leaves 16 for the gaps. The preview does not get
  // narrower than 140.
  const float width = std::max(ImGui::GetContentRegionAvail().x - 68, 140.0F);
  const std::string id = "saved_" + std::string(word);
  const ui::kit::Response area =
      ui::kit::area_button(app_.ui(), id, ui::fill_placeholders(ui::tr("Use {what}"), {{"what", what}}), {width, 52});
  ui::kit::hover_text(app_.ui(), area, ui::fill_placeholders(ui::tr("Place saved {what}"), {{"what", what}}));
  if (area.clicked && !chosen) chosen = initials ? "sign.fill.initials" : "sign.fill.signature";
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(area.rect.x0), static_cast<float>(area.rect.y0));
  const ImVec2 max(static_cast<float>(area.rect.x1), static_cast<float>(area.rect.y1));
  // The area button has already taken the room and the click; the preview is painted over its
  // rectangle. The ground is white whatever the palette, because drawn strokes are painted black.
  list.AddRectFilled(min, max, IM_COL32_WHITE, 4);
  list.AddRect(min, max, ui::kit::color(area.hovered ? palette.accent : palette.border), 4);
  const ImVec2 inner_min(min.x + 8, min.y + 8);
  const ImVec2 inner_max(max.x - 8, max.y - 8);
  // Signature and initials have a slot each, so showing both rows does not rebuild the textures
  // from frame to frame.
  SignaturePreview& slot = initials ? state_.initials_preview : state_.signature_preview;
  if (const auto* drawn = std::get_if<ui::SignatureMarkKind::Drawn>(&*saved)) {
    paint_drawn_preview(list, drawn->strokes, inner_min, inner_max);
  } else if (const auto* image = std::get_if<ui::SignatureMarkKind::Image>(&*saved)) {
    paint_fitted(list, signature_image_texture(slot, *saved), static_cast<float>(image->image.width),
                 static_cast<float>(image->image.height), inner_min, inner_max);
  } else {
    // The typed picture is fitted by the ratio 480 x 104: an inner area of 156 x 36 scales it by
    // 0.325 to 156 x 33.8.
    paint_fitted(list, signature_image_texture(slot, *saved), 480, 104, inner_min, inner_max);
  }
  // `hover` is a translated pattern that still holds {what}. The suffix gives the two buttons of a
  // row ids of their own, and the first click of the frame wins here too.
  const auto side_button = [&](std::string_view icon, std::string_view hover, std::string_view suffix,
                               std::string_view command) {
    ImGui::SameLine();
    const std::string text = ui::fill_placeholders(hover, {{"what", what}});
    const ui::kit::Response pressed =
        ui::kit::icon_button(app_.ui(), text, icon, kButton, false, palette, {.id = id + std::string(suffix)});
    if (pressed.clicked && !chosen) chosen = std::string(command);
  };
  side_button("pencil", ui::tr("Change {what}"), "_change",
              initials ? "sign.fill.initials.change" : "sign.fill.signature.change");
  side_button("x", ui::tr("Remove saved {what}"), "_remove",
              initials ? "sign.fill.initials.remove" : "sign.fill.signature.remove");
}

}  // namespace quirelet::gui
