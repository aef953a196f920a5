// The view toolbar: zoom steps, the page display and zoom menu, view rotation, the fit toggle,
// page buttons and the page field that takes a page number or a page label.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "chrome/view_menu.hpp"
#include "page_view/page_navigation.hpp"
#include "page_view/page_view_area.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr const char* kZoomMenu = "zoom_menu";
// Short translations still leave the menu room for its longest English entries.
constexpr float kZoomMenuMinWidth = 220;
constexpr float kToolbarSpacing = 2;
constexpr float kPageGroupGap = 6;
constexpr float kPageFieldWidth = 34;
constexpr float kPageFieldMargin = 2;
constexpr float kPageFieldRadius = 5;

// Stacks items from the bottom of the area the cursor stands in upward, each centred across it,
// so the controls stand at the foot of the rail however tall the window is.
class UpwardColumn {
 public:
  UpwardColumn()
      : left_(ImGui::GetCursorScreenPos().x),
        width_(ImGui::GetContentRegionAvail().x),
        bottom_(ImGui::GetCursorScreenPos().y + ImGui::GetContentRegionAvail().y) {}

  // Puts the cursor where the next item of `size` goes; the one after stands above it.
  void place(ImVec2 size) {
    bottom_ -= size.y;
    ImGui::SetCursorScreenPos({left_ + std::max(width_ - size.x, 0.0F) / 2, bottom_});
    bottom_ -= kToolbarSpacing;
  }
  void skip(float height) { bottom_ -= height; }
  // The height from the area's foot to the top of the last item placed.
  [[nodiscard]] float used() const { return foot_ - bottom_ - kToolbarSpacing; }

 private:
  float left_;
  float width_;
  float bottom_;
  float foot_ = bottom_;
};

// Where the toolbar notes, in the area it is drawn in, how tall it drew itself.
ImGuiID toolbar_height_key() {
  return ImGui::GetID("view_toolbar_height");
}

const char* layout_label(PageLayout layout) {
  switch (layout) {
    case PageLayout::Continuous: return "Continuous scrolling";
    case PageLayout::TwoUp: return "Two-page view";
    case PageLayout::Single: return "Single page";
  }
  return "Continuous scrolling";
}

const char* layout_icon(PageLayout layout) {
  switch (layout) {
    case PageLayout::Continuous: return "arrow-up-down";
    case PageLayout::TwoUp: return "columns-2";
    case PageLayout::Single: return "file-text";
  }
  return "arrow-up-down";
}

}  // namespace

std::optional<std::string_view> PageViewArea::zoom_menu(DocumentTab& tab) {
  std::optional<std::string_view> chosen;
  PageViewState& view = tab.view;
  const auto entry = [&](std::string_view label, bool selected = false) {
    return ui::kit::selectable_label(app_.ui(), selected, ui::tr(label)).clicked;
  };
  if (entry("Fit to width scrolling")) chosen = "view.fit_width_scrolling";
  if (entry("Fit one full page")) chosen = "view.fit_one_page";
  ImGui::Separator();
  if (entry("Actual size")) {
    tab.set_zoom_centered(1);
    ImGui::CloseCurrentPopup();
  }
  if (entry("Zoom to page level")) {
    view.fit_mode = FitMode::Page;
    view.scroll_request = ScrollRequest{tab.current_page, 0};
    ImGui::CloseCurrentPopup();
  }
  if (entry("Fit visible")) chosen = "view.fit_visible";
  ImGui::Separator();
  if (const auto layout = page_display_section(app_.ui(), tab, app_.palette().text_weak)) chosen = layout;
  ImGui::Separator();
  if (entry("Read mode")) chosen = "view.read_mode";
  if (entry("Full screen mode")) chosen = "view.full_screen";
  if (chosen) ImGui::CloseCurrentPopup();
  return chosen;
}

void PageViewArea::view_toolbar(DocumentTab& tab, const engine::DocumentSession& session) {
  std::vector<std::string> page_label_texts;
  page_label_texts.reserve(session.inspection.pages.size());
  for (const auto& page : session.inspection.pages) page_label_texts.push_back(page.label);
  std::optional<std::string_view> out_command;
  const ui::Palette palette = app_.palette();
  ViewToolbar{.ui = app_.ui(),
              .tab = tab,
              .out_command = out_command,
              .palette = palette,
              .page_count = page_label_texts.size(),
              .page_label_texts = page_label_texts,
              .focus_page_field = focus_page_field_,
              .page_field_focused = page_field_focused_,
              .zoom_menu = [this, &tab] { return zoom_menu(tab); }}
      .draw();
  if (out_command) (void)app_.run_command(*out_command);
}

void ViewToolbar::draw() const {
  PageViewState& view = tab.view;
  const std::uint64_t count = page_count;
  out_command.reset();
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(2, kToolbarSpacing));
  UpwardColumn column;
  // `hover` is English, or already translated when it was filled in.
  const auto icon_button = [&](std::string_view icon, float size, std::string_view hover) {
    column.place({size, size});
    return ui::kit::icon_button(ui, hover, icon, size, false, palette);
  };
  const auto button = [&](std::string_view icon, float size, std::string_view hover) {
    return icon_button(icon, size, ui::tr(hover)).clicked;
  };
  const auto text = [&](const std::string& shown, float size, ui::Rgba colour) {
    const ui::kit::FontScope face(ui, ui::shell::kProportionalFamily, size);
    column.place(ImGui::CalcTextSize(shown.c_str()));
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(colour));
    ui::kit::label(ui, shown);
  };
  const ui::kit::ContainerScope group(ui, [&] {
    ui::kit::AccessNode node;
    node.id = ImGui::GetID("view_toolbar");
    node.role = ui::kit::Role::GenericContainer;
    node.label = std::string(ui::tr("View toolbar"));
    return node;
  }());
  // From the foot of the rail upward.
  if (button("zoom-out", 32, "Zoom out (\u2318\u2212)")) tab.step_zoom(false);
  if (button("zoom-in", 32, "Zoom in (\u2318+)")) tab.step_zoom(true);
  const std::string display_hover =
      ui::fill_placeholders(ui::tr("Page display: {layout}"), {{"layout", ui::tr(layout_label(view.page_layout))}});
  const ui::kit::Response display = icon_button(layout_icon(view.page_layout), 32, display_hover);
  if (display.clicked) ImGui::OpenPopup(kZoomMenu);
  {
    // The menu spaces its entries as every menu does, not as tightly as the toolbar's buttons.
    const ui::kit::StyleVarGuard rows(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    const ui::kit::PopupScope menu(ui, kZoomMenu, kZoomMenuMinWidth);
    if (menu.open()) out_command = zoom_menu();
  }
  if (button("rotate-cw", 32, "Rotate view clockwise (\u21e7\u2318+)")) {
    tab.rotate_view(true);
  }
  if (button(view.fit_mode == FitMode::Width ? "maximize" : "maximize-2", 32, "Toggle fit page / fit width")) {
    view.fit_mode = view.fit_mode == FitMode::Width ? FitMode::Page : FitMode::Width;
    view.scroll_request = ScrollRequest{tab.current_page, 0};
  }
  text(std::to_string(static_cast<long long>(std::nearbyint(view.zoom * 100))) + "%", 10.5F, palette.text_weak);
  column.skip(kPageGroupGap);
  if (button("chevron-down", 30, "Next page")) tab.step_page(true);
  if (button("chevron-up", 30, "Previous page")) tab.step_page(false);
  text(std::to_string(count), 11, palette.text_secondary);
  {
    // The page field keeps what is typed while it has the keyboard; Enter goes there.
    const ui::kit::FontScope face(ui, ui::kMediumFamily, 12);
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_FramePadding, ImVec2(kPageFieldMargin, 4));
    ui::kit::TextFieldOptions field;
    field.width = kPageFieldWidth;
    field.request_focus = std::exchange(focus_page_field, false);
    // Taking the field, by "Go to page…" or a click, selects its number so that typing replaces it.
    field.select_all = true;
    column.place({kPageFieldWidth, ImGui::GetFrameHeight()});
    ui::kit::Response typed;
    {
      // The frame gives the field its look; the field inside paints nothing of its own.
      ui::kit::FrameStyle look;
      look.fill = ui::kit::color(palette.field);
      look.stroke = ui::kit::color(palette.border);
      look.stroke_width = 1;
      look.radius = kPageFieldRadius;
      const ui::kit::FrameScope frame(ui, look);
      const ui::kit::StyleColorGuard clear(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
      const ui::kit::StyleVarGuard no_border(ImGuiStyleVar_FrameBorderSize, 0.0F);
      typed = ui::kit::text_field(ui, ui::tr("Current page"), view.page_field, field);
    }
    ui::kit::hover_text(ui, typed,
                        ui::tr("Current page \u2014 type a page number or label (such as iv) and press Enter"));
    // Enter ends the field's editing in the frame it is pressed: losing the keyboard then counts.
    const bool left_field = page_field_focused && !typed.has_focus;
    if ((left_field || typed.has_focus) && ImGui::IsKeyPressed(GLFW_KEY_ENTER, false)) {
      (void)tab.go_to_typed_page(view.page_field, page_label_texts);
      view.page_field = std::to_string(tab.current_page + 1);
      ImGui::SetWindowFocus(nullptr);
    }
    page_field_focused = typed.has_focus;
  }
  ImGui::GetStateStorage()->SetFloat(toolbar_height_key(), column.used());
}

float view_toolbar_height() {
  return ImGui::GetStateStorage()->GetFloat(toolbar_height_key(), 0);
}

}  // namespace quirelet::gui
