/*
 * Turns key presses into changes on one tab. The Ctrl+Shift pair is tested before Ctrl alone, then
 * come the keys that work with or without modifiers. Nothing is drawn or scrolled here: page steps
 * go through the tab's go_to_page, zoom steps through set_zoom, and turns and fits leave a scroll
 * request in the view's state.
 */
#include "document_shortcuts.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>

#include "page_navigation.hpp"

namespace quirelet::gui {
namespace {

// Key repeat is off, so holding a key down counts as one press.
bool pressed(int key) {
  return ImGui::IsKeyPressed(static_cast<ImGuiKey>(key), false);
}

// Plus is typed as Shift+Equals on most keyboards, so the keypad's plus counts as Equals.
bool plus_pressed() {
  return pressed(GLFW_KEY_EQUAL) || pressed(GLFW_KEY_KP_ADD);
}

bool minus_pressed() {
  return pressed(GLFW_KEY_MINUS) || pressed(GLFW_KEY_KP_SUBTRACT);
}

std::array<float, 2> centre(const ViewRect& r) {
  return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// A turn back is passed as 270 rather than -90, which keeps the sum non-negative for the
// remainder: 90 + 270 = 360 gives 0. The scroll request brings back the current page, since
// turning changes the layout around it.
void turn_view(DocumentTab& tab, int degrees) {
  PageViewState& view = tab.view;
  view.view_rotation = static_cast<std::uint16_t>((view.view_rotation + degrees) % 360);
  view.scroll_request = ScrollRequest{tab.current_page, 0};
}

void step_page(DocumentTab& tab, bool forward, std::uint64_t page_count) {
  const PageViewState& view = tab.view;
  // Going forward needs no bound here because go_to_page clamps to the last page; going back is
  // guarded so that no target before page 0 is asked for.
  if (forward) {
    tab.go_to_page(next_page_target(view.page_layout, view.cover_page, tab.current_page), page_count);
  } else if (tab.current_page > 0) {
    tab.go_to_page(previous_page_target(view.page_layout, view.cover_page, tab.current_page), page_count);
  }
}

}  // namespace

void handle_document_shortcuts(DocumentTab& tab, std::uint64_t page_count) {
  const ImGuiIO& io = ImGui::GetIO();
  // Besides having nothing to show, a page count of 0 would make page_count - 1 wrap around for
  // the End key.
  if (io.WantTextInput || page_count == 0) return;
  PageViewState& view = tab.view;
  const bool ctrl = io.KeyCtrl;
  if (ctrl && io.KeyShift) {
    // The shifted keys come first: Ctrl+Shift+Plus turns the view and never zooms.
    if (plus_pressed()) turn_view(tab, 90);
    if (minus_pressed()) turn_view(tab, 270);
  } else if (ctrl) {
    if (plus_pressed()) {
      // An empty zoom_step result leaves zoom and fit mode untouched.
      if (const auto step = zoom_step(view.zoom, true)) tab.set_zoom(*step, centre(view.canvas_rect));
    }
    if (minus_pressed()) {
      if (const auto step = zoom_step(view.zoom, false)) tab.set_zoom(*step, centre(view.canvas_rect));
    }
    if (pressed(GLFW_KEY_0) || pressed(GLFW_KEY_KP_0)) {
      view.fit_mode = FitMode::Page;
      view.scroll_request = ScrollRequest{tab.current_page, 0};
    }
    if (pressed(GLFW_KEY_1)) tab.set_zoom(1, centre(view.canvas_rect));
    if (pressed(GLFW_KEY_2)) {
      view.fit_mode = FitMode::Width;
      view.scroll_request = ScrollRequest{tab.current_page, 0};
    }
  }
  if (pressed(GLFW_KEY_ESCAPE)) view.selection.reset();
  if (pressed(GLFW_KEY_HOME)) tab.go_to_page(0, page_count);
  if (pressed(GLFW_KEY_END)) tab.go_to_page(page_count - 1, page_count);
  // Outside the single-page layout, Page Up and Page Down step pages only with Ctrl held.
  const bool single = view.page_layout == PageLayout::Single;
  if (pressed(GLFW_KEY_RIGHT) || (pressed(GLFW_KEY_PAGE_DOWN) && (single || ctrl))) {
    step_page(tab, true, page_count);
  } else if (pressed(GLFW_KEY_LEFT) || (pressed(GLFW_KEY_PAGE_UP) && (single || ctrl))) {
    step_page(tab, false, page_count);
  }
}

}  // namespace quirelet::gui
