// The keys of the document view (`DocumentTab::handle_shortcuts`), looked at once a frame for the
// active tab after the command shortcuts: turning the view, zoom steps and fits, going back and
// forward through the pages shown, the first and last page, page steps, scrolling and leaving a
// text selection. Nothing is done while a text field has the keyboard. While the page organizer
// covers the view the zoom keys size its page images and the rest of the keys are the organizer's.
// Ctrl+A's selection (`DocumentTab::select_all`) is here too.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "app/document_tab.hpp"
#include "page_dialogs/organizer_state.hpp"

namespace quirelet::gui {
namespace {

// One line of an arrow key; a page key moves the view's height less one such line.
constexpr float kArrowScroll = 40;

using ui::shell::KeyPress;

// Ctrl (or Command) and Shift as a chord asks for them.
enum class Held : std::uint8_t { Any, Ctrl, CtrlShift, CtrlNoShift, NoCtrl };

bool holds(const ui::shell::Modifiers& m, Held held) {
  const bool ctrl = m.ctrl || m.command;
  switch (held) {
    case Held::Any: return true;
    case Held::Ctrl: return ctrl;
    case Held::CtrlShift: return ctrl && m.shift;
    case Held::CtrlNoShift: return ctrl && !m.shift;
    case Held::NoCtrl: return !ctrl;
  }
  return false;
}

// Whether `key` went down in this frame with `held`, read from the press itself: a quick chord
// may let Shift go within the frame that sees its key, and the frame's modifiers would then turn
// Ctrl+Shift+Plus into Ctrl+Plus.
bool pressed(std::span<const KeyPress> presses, int key, Held held = Held::Any) {
  return std::ranges::any_of(presses, [&](const KeyPress& p) { return p.key == key && holds(p.modifiers, held); });
}

// Plus is typed as Shift+Equals on most keyboards, so the keypad's plus counts as Equals.
bool plus_pressed(std::span<const KeyPress> presses, Held held) {
  return pressed(presses, GLFW_KEY_EQUAL, held) || pressed(presses, GLFW_KEY_KP_ADD, held);
}

bool minus_pressed(std::span<const KeyPress> presses, Held held) {
  return pressed(presses, GLFW_KEY_MINUS, held) || pressed(presses, GLFW_KEY_KP_SUBTRACT, held);
}

bool zero_pressed(std::span<const KeyPress> presses) {
  return pressed(presses, GLFW_KEY_0, Held::Ctrl) || pressed(presses, GLFW_KEY_KP_0, Held::Ctrl);
}

// Zoom in, out and back to the page size of the organizer's page images; a later key of the
// same frame wins. Ctrl+Shift+Plus and Ctrl+Shift+Minus turn the view and so size nothing.
void size_grid(OrganizerTab& grid, std::span<const KeyPress> presses) {
  if (plus_pressed(presses, Held::CtrlNoShift)) grid.grid_zoom_request = grid.grid_zoom * 1.25F;
  if (minus_pressed(presses, Held::CtrlNoShift)) grid.grid_zoom_request = grid.grid_zoom / 1.25F;
  if (zero_pressed(presses)) grid.grid_zoom_request = 1.0F;
}

// Alt held with Ctrl leaves the zoom keys as they are, and so does Shift, except that
// Ctrl+Shift+Plus and Ctrl+Shift+Minus turn the view and so zoom nothing.
void zoom_keys(DocumentTab& tab, std::span<const KeyPress> presses) {
  PageViewState& view = tab.view;
  if (plus_pressed(presses, Held::CtrlNoShift)) tab.step_zoom(true);
  if (minus_pressed(presses, Held::CtrlNoShift)) tab.step_zoom(false);
  if (zero_pressed(presses)) {
    view.fit_mode = FitMode::Page;
    view.scroll_request = ScrollRequest{tab.current_page, 0};
  }
}

// 100 % and fit width are the reading view's: pressed over the organizer, they set the view the
// pages come back to.
void fit_keys(DocumentTab& tab, std::span<const KeyPress> presses) {
  PageViewState& view = tab.view;
  if (pressed(presses, GLFW_KEY_1, Held::Ctrl)) tab.set_zoom_centered(1);
  if (pressed(presses, GLFW_KEY_2, Held::Ctrl)) {
    view.fit_mode = FitMode::Width;
    view.scroll_request = ScrollRequest{tab.current_page, 0};
  }
}

// A line or a screen up or down, for the keys pressed without Ctrl (with it they only turn
// pages). One page at a time, a line past the page's edge turns to the next page, or to the
// bottom of the previous one.
void scroll_keys(DocumentTab& tab, std::span<const KeyPress> presses) {
  PageViewState& view = tab.view;
  const float screen = std::max(view.viewport_size[1] - kArrowScroll, kArrowScroll);
  const bool single = view.page_layout == PageLayout::Single;
  const std::pair<int, float> keys[] = {{GLFW_KEY_DOWN, kArrowScroll},
                                        {GLFW_KEY_UP, -kArrowScroll},
                                        {GLFW_KEY_PAGE_DOWN, screen},
                                        {GLFW_KEY_PAGE_UP, -screen}};
  for (const auto& [key, amount] : keys) {
    if (!pressed(presses, key, Held::NoCtrl)) continue;
    if (!single) {
      tab.keyboard_scroll += amount;
      continue;
    }
    // The page keys already turned the page.
    if (key == GLFW_KEY_PAGE_DOWN || key == GLFW_KEY_PAGE_UP) continue;
    const bool edges_known = !view.scroll_request && view.page_edges && view.page_edges->page == tab.current_page;
    if (edges_known && key == GLFW_KEY_DOWN && view.page_edges->bottom_visible) {
      tab.step_page(true);
      view.page_edges.reset();
    } else if (edges_known && key == GLFW_KEY_UP && view.page_edges->top_visible) {
      const std::uint64_t before = tab.current_page;
      tab.step_page(false);
      if (tab.current_page != before) view.scroll_request = ScrollRequest{tab.current_page, 1};
      view.page_edges.reset();
    } else {
      tab.keyboard_scroll += amount;
    }
  }
}

}  // namespace

bool DocumentTab::select_all(OrganizerTab* grid) {
  if (grid != nullptr) {
    grid->selection.selected_pages.clear();
    for (std::uint64_t page = 0; page < page_count; ++page) grid->selection.selected_pages.insert(page);
    grid->selection.selection_anchor = page_count > 0 ? std::optional<std::uint64_t>(current_page) : std::nullopt;
    return page_count > 0;
  }
  const auto text = view.page_texts.find(current_page);
  if (text == view.page_texts.end() || !text->second || text->second->empty()) return false;
  view.text_selection = TextSelection{current_page, 0, text->second->size() - 1};
  return true;
}

bool pressed_with_ctrl(std::span<const ui::shell::KeyPress> presses, int key) {
  return pressed(presses, key, Held::Ctrl);
}

void DocumentTab::handle_shortcuts(OrganizerTab* grid, std::span<const ui::shell::KeyPress> presses) {
  DocumentTab& tab = *this;
  const ImGuiIO& io = ImGui::GetIO();
  if (io.WantTextInput || page_count == 0) return;
  PageViewState& view = tab.view;
  // The shifted keys come first: Ctrl+Shift+Plus turns the view and never zooms.
  if (plus_pressed(presses, Held::CtrlShift)) tab.rotate_view(true);
  if (minus_pressed(presses, Held::CtrlShift)) tab.rotate_view(false);
  if (grid != nullptr) {
    size_grid(*grid, presses);
  } else {
    zoom_keys(tab, presses);
  }
  fit_keys(tab, presses);
  // The organizer takes only the zoom in, out and reset keys for its cells; history, Escape,
  // Home/End and the page keys move through the document as they do on the page view.
  if (pressed(presses, GLFW_KEY_LEFT_BRACKET, Held::Ctrl)) (void)tab.navigate_history(false);
  if (pressed(presses, GLFW_KEY_RIGHT_BRACKET, Held::Ctrl)) (void)tab.navigate_history(true);
  // Escape lets go of the selection first; only a press with nothing selected closes the find bar.
  if (pressed(presses, GLFW_KEY_ESCAPE) && view.text_selection) {
    view.text_selection.reset();
    view.selection_escape_frame = ImGui::GetFrameCount();
  }
  if (pressed(presses, GLFW_KEY_HOME)) tab.go_to_page(0);
  if (pressed(presses, GLFW_KEY_END)) tab.go_to_page(tab.page_count - 1);
  // One page a press in the single-page view; in the others only with Ctrl, as without it they
  // scroll a screen.
  const Held page_key = view.page_layout == PageLayout::Single ? Held::Any : Held::Ctrl;
  if (pressed(presses, GLFW_KEY_RIGHT) || pressed(presses, GLFW_KEY_PAGE_DOWN, page_key)) tab.step_page(true);
  if (pressed(presses, GLFW_KEY_LEFT)) {
    tab.step_page(false);
  } else if (pressed(presses, GLFW_KEY_PAGE_UP, page_key)) {
    tab.step_page(false);
  }
  scroll_keys(tab, presses);
}

}  // namespace quirelet::gui
