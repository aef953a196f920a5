/*
 * Draws the chrome's icon buttons and document tabs, each call laying out, painting and reading
 * the clicks of one widget for the current frame. A tab's title is abbreviated, cut further when
 * the tab has a width cap, and put in visual order before it is measured and painted. The tab's
 * own area is claimed first and the close mark's is laid over it, then the two responses are
 * settled so that one click does one thing. No state is kept here between frames.
 */
#include "chrome/chrome_widgets.hpp"

#include <imgui.h>

#include <cmath>

#include "chrome/tab_strip_layout.hpp"
#include "home/home_labels.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::kit::color;

// Passes the end of the view, which need not be null-terminated. The result holds for the font and
// size current at the call, so measure under the face that will paint the text.
float text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

void paint_text(ImDrawList* list, ImVec2 at, ImU32 colour, std::string_view text) {
  list->AddText(at, colour, text.data(), text.data() + text.size());
}

// Whether `candidate`, in visual order, is no wider than `room` in the tab face: joined Arabic and
// reordered right-to-left runs differ in width from the stored text.
bool title_fits(std::string_view candidate, float room) {
  return text_width(display_order(candidate)) <= room;
}

}  // namespace

ui::kit::Response glyph_button(ui::kit::Ui& ui, const ui::Palette& palette, const GlyphButton& button) {
  return ui::kit::icon_button(ui, button.hover, button.icon, button.size, button.selected, palette,
                              {.enabled = button.enabled, .id = std::string(button.id)});
}

// Takes the same steps as document_tab without a cap. Keep the two in step, or the width given
// here will differ from the tab drawn.
float tab_width(std::string_view title) {
  return text_width(display_order(abbreviate_tab_title(title))) + kTabPadding;
}

TabClicks document_tab(ui::kit::Ui& ui, const ui::Palette& palette, std::string_view id, const TabView& view) {
  std::string kept = abbreviate_tab_title(view.title);
  if (view.width_cap) {
    // A cap narrower than the padding leaves no room rather than a negative one.
    const float room = std::max(0.0F, *view.width_cap - kTabPadding);
    kept = elide_tab_title(kept, [room](std::string_view candidate) { return title_fits(candidate, room); });
  }
  const std::string shown = display_order(kept);
  float width = text_width(shown) + kTabPadding;
  // Even the shortest cut title may be wider than the room, so the cap is applied again to the box
  // itself.
  if (view.width_cap) width = std::min(width, *view.width_cap);
  // The accessible name's suffix stays English in every language, as the tab's rules ask: what
  // automation reads of a tab does not change with the interface language.
  const std::string name = view.title + (view.unsaved ? " (edited)" : "");
  TabClicks out;
  // Must stay the last item until the overlap call below, which acts on the item submitted just
  // before it.
  out.tab = ui::kit::custom_widget(ui, {.id = id, .size = {width, 30}, .label = name, .selected = view.active});
  // The close mark drawn over the tab takes the pointer where it lies.
  ImGui::SetItemAllowOverlap();
  const ImVec2 min(static_cast<float>(out.tab.rect.x0), static_cast<float>(out.tab.rect.y0));
  const ImVec2 max(static_cast<float>(out.tab.rect.x1), static_cast<float>(out.tab.rect.y1));
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (view.active) {
    list->AddRectFilled(min, max, color(palette.surface), 7, ImDrawFlags_RoundCornersTop);
  } else if (out.tab.hovered) {
    list->AddRectFilled(min, max, color(palette.hover), 7, ImDrawFlags_RoundCornersTop);
  }
  const ui::Rgba title_ink = view.active ? palette.text : palette.text_secondary;
  const ui::Rgba mark = view.active ? palette.accent : palette.text_secondary;
  // Centres the 16-point icon box: in a tab from y 0 to 30 it runs from 7 to 23.
  const float icon_top = (min.y + max.y) / 2 - 8;
  ui::kit::paint_icon(ui, ImVec2(min.x + 6, icon_top), ImVec2(min.x + 22, icon_top + 16), view.icon, 15, mark);
  const float text_h = ImGui::GetFontSize();
  paint_text(list, ImVec2(min.x + 28, (min.y + max.y - text_h) / 2), color(title_ink), shown);

  // The mark is 20 points wide, so a centre 16 points in leaves 6 points free at the tab's right
  // edge.
  const ImVec2 centre(max.x - 16, (min.y + max.y) / 2);
  // Derived from the tab's id, so the marks of different tabs stay distinct as long as the tab ids
  // do.
  const std::string close_id = std::string(id) + "_close";
  const std::string close_name = ui::fill_placeholders(ui::tr("Close {name}"), {{"name", view.title}});
  const ui::kit::Response close = ui::kit::custom_widget(
      ui, {.id = close_id, .size = {20, 20}, .label = close_name, .at = ImVec2(centre.x - 10, centre.y - 10)});
  if (close.hovered) {
    list->AddRectFilled(ImVec2(centre.x - 10, centre.y - 10), ImVec2(centre.x + 10, centre.y + 10),
                        color(palette.pressed), 4);
  }
  // The pointer over the mark may not count as over the tab, so both are asked; otherwise the
  // cross could vanish just as the pointer reaches it.
  const bool hovered = out.tab.hovered || close.hovered;
  // An unsaved tab shows the dot, even when active, until the pointer is on it and the cross takes
  // its place. A saved tab shows the cross when active or hovered, and nothing otherwise.
  if (view.unsaved && !hovered) {
    list->AddCircleFilled(centre, 4, color(title_ink));
  } else if (view.active || hovered) {
    ui::kit::paint_icon(ui, ImVec2(centre.x - 10, centre.y - 10), ImVec2(centre.x + 10, centre.y + 10), "x", 13,
                        palette.text_secondary);
  }
  out.close = close.clicked;
  // A click on the close mark is not a click on the tab.
  if (out.close || close.hovered) out.tab.clicked = false;
  // The tip starts from the full title, not the shortened one. Title and details are reordered
  // separately, and the unsaved wording then wraps both, so its suffix follows the details when
  // there are any.
  std::string tip = display_order(view.title);
  if (view.details) tip += "\n" + display_order(*view.details);
  if (view.unsaved) tip = ui::fill_placeholders(ui::tr("{name} \u2014 unsaved changes"), {{"name", tip}});
  ui::kit::hover_text(ui, out.tab, tip);
  return out;
}

}  // namespace quirelet::gui
