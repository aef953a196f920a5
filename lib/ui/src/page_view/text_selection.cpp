/*
 * Turns mouse input into a text selection held in the view state, and paints and copies it from
 * there. handle_text_pointer runs once per frame: it counts quick clicks, starts a drag from the
 * remembered press point, moves the focus and ends the drag on release. A selection lies on one
 * page and stores two inclusive character indices, anchor and focus, in either order; readers sort
 * them and add one to get a half-open range.
 */
#include "page_view/text_selection.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/document_tab.hpp"
#include "panels/find_highlights.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::gui {
namespace {

// Gives null both for a page with no entry and for an entry that holds no text. The pointer is
// borrowed from the view's map and must not outlive the entry.
const render::PageText* text_of(const PageViewState& view, std::uint64_t page) {
  const auto found = view.page_texts.find(page);
  return found == view.page_texts.end() || !found->second ? nullptr : found->second.get();
}

// The range is half-open: end is one past the last character filled.
void fill_ranges(ImDrawList& list, const render::PageText& text, const PagePlacement& placement, std::size_t start,
                 std::size_t end, float grow, float radius, ImU32 colour) {
  for (const render::TextRect& box : text.selection_rects(start, end)) {
    const ViewRect r = display_rect_on_screen(placement, box);
    list.AddRectFilled({r.x0 - grow, r.y0 - grow}, {r.x1 + grow, r.y1 + grow}, colour, radius);
  }
}

// True when the text is nothing but white space: the gap between two words.
bool blank(std::string_view text) {
  // Stays false for an empty string, which therefore counts as blank.
  bool visible = false;
  base::for_each_code_point(text, [&](char32_t c) { visible = visible || !base::is_unicode_white_space(c); });
  return !visible;
}

// Works on the characters' own boxes, edges included, so the space between two boxes is not over
// text.
bool over_text(const render::PageText& text, std::array<float, 2> p) {
  return std::ranges::any_of(text.chars, [&](const render::TextChar& c) {
    return p[0] >= c.x0 && p[0] <= c.x1 && p[1] >= c.y0 && p[1] <= c.y1;
  });
}

}  // namespace

std::optional<TextSelection> select_by_clicks(const render::PageText& text, std::uint64_t page, std::size_t index,
                                              std::uint32_t count) {
  // The index check also turns away a page without characters, so the size() - 1 below cannot
  // wrap.
  if (index >= text.size() || count < 2) return std::nullopt;
  if (count == 2) {
    // Between two words no word is found; the selection is left as it was.
    if (blank(text.chars[index].text)) return std::nullopt;
    const auto word = text.word_at(index);
    if (!word) return std::nullopt;
    return TextSelection{page, word->first, word->last};
  }
  // Widens from the clicked character while neighbours share its line id. With ids 0 0 1 1 1 2 and
  // index 3, the selection runs from 2 to 4.
  if (count == 3) {
    std::size_t first = index;
    std::size_t last = index;
    while (first > 0 && text.line_ids[first - 1] == text.line_ids[index]) --first;
    while (last + 1 < text.size() && text.line_ids[last + 1] == text.line_ids[index]) ++last;
    return TextSelection{page, first, last};
  }
  return TextSelection{page, 0, text.size() - 1};
}

bool point_over_text(const render::PageText& text, std::array<float, 2> point) {
  return over_text(text, point);
}

std::optional<std::string> selection_text(const PageViewState& view) {
  if (!view.text_selection) return std::nullopt;
  const render::PageText* text = text_of(view, view.text_selection->page);
  if (text == nullptr) return std::nullopt;
  // A drag backwards leaves the focus before the anchor: anchor 9 and focus 4 read as characters 4
  // to 9, passed on as 4 and 10.
  const std::size_t first = std::min(view.text_selection->anchor, view.text_selection->focus);
  const std::size_t last = std::max(view.text_selection->anchor, view.text_selection->focus);
  return render::selected_text(*text, first, last + 1);
}

// A member of the tab, kept beside the selection it reads.
std::optional<std::string> DocumentTab::selected_text() const {
  return selection_text(view);
}

void paint_text_marks(ImDrawList& list, const PageViewState& view, std::uint64_t page, const PagePlacement& placement) {
  const render::PageText* text = text_of(view, page);
  if (text == nullptr) return;
  if (view.search.open) {
    for (std::size_t i = 0; i < view.search_hits.size(); ++i) {
      const SearchHit& hit = view.search_hits[i];
      if (hit.page != page) continue;
      // current_hit indexes the hits of all pages, so i has to count the skipped ones too.
      const bool current = view.current_hit == i;
      // A hit's end is already exclusive, unlike the selection's last index below.
      fill_ranges(list, *text, placement, hit.start, hit.end, 1, 2, current ? kCurrentMatchFill : kMatchFill);
    }
  }
  if (view.text_selection && view.text_selection->page == page) {
    const std::size_t first = std::min(view.text_selection->anchor, view.text_selection->focus);
    const std::size_t last = std::max(view.text_selection->anchor, view.text_selection->focus);
    fill_ranges(list, *text, placement, first, last + 1, 0, 1, IM_COL32(58, 124, 240, 70));
  }
}

void handle_text_pointer(PageViewState& view, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                         double now, ClickRuns runs) {
  const ImGuiIO& io = ImGui::GetIO();
  // Comes before the hover test, because a button released outside the window would otherwise
  // leave a press behind for a later drag to start from.
  if (!view.selecting && view.press_origin && !io.MouseDown[0]) view.press_origin.reset();
  // A drag under way goes on outside the window.
  if (!ImGui::IsWindowHovered() && !view.selecting) return;
  const ImVec2 mouse = io.MousePos;
  // Returns a pointer into the caller's span, or null between pages.
  const auto page_at = [&](float x, float y) -> const std::pair<std::uint64_t, PagePlacement>* {
    for (const auto& entry : pages) {
      if (entry.second.rect.contains(x, y)) return &entry;
    }
    return nullptr;
  };
  const auto* hovered = page_at(mouse.x, mouse.y);
  const render::PageText* hovered_text = hovered != nullptr ? text_of(view, hovered->first) : nullptr;
  const auto nearest = [&](const std::pair<std::uint64_t, PagePlacement>& entry, const render::PageText& text, float x,
                           float y) {
    const auto p = screen_to_display(entry.second, x, y);
    return text.nearest_char(p[0], p[1]);
  };
  if (hovered_text != nullptr && over_text(*hovered_text, screen_to_display(hovered->second, mouse.x, mouse.y))) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  }
  if (io.MouseClicked[0] && hovered != nullptr) {
    const float dx = mouse.x - view.last_click_at[0];
    const float dy = mouse.y - view.last_click_at[1];
    // Time and distance are measured from the previous click, not from the first of the run.
    const bool quick = now - view.last_click_time <= io.MouseDoubleClickTime &&
                       dx * dx + dy * dy <= io.MouseDoubleClickMaxDist * io.MouseDoubleClickMaxDist;
    // A run at the largest count starts again at 1 instead of wrapping to 0.
    view.click_count = quick && view.click_count < std::numeric_limits<std::uint32_t>::max() ? view.click_count + 1 : 1;
    view.last_click_time = now;
    view.last_click_at = {mouse.x, mouse.y};
    view.press_origin = std::array<float, 2>{mouse.x, mouse.y};
    const bool as_single = view.click_count >= 3 && runs == ClickRuns::AsSingleClicks;
    // A double click off the text enters neither branch, so the selection stays as it was.
    if (view.click_count >= 2 && !as_single && hovered_text != nullptr &&
        over_text(*hovered_text, screen_to_display(hovered->second, mouse.x, mouse.y))) {
      if (const auto c = nearest(*hovered, *hovered_text, mouse.x, mouse.y)) {
        if (auto chosen = select_by_clicks(*hovered_text, hovered->first, *c, view.click_count))
          view.text_selection = chosen;
      }
      // Forgetting the press keeps a slight movement with the button still down from starting a
      // drag that replaces the chosen word.
      view.press_origin.reset();
    } else if (view.click_count == 1 || as_single) {
      // Shift moves the focus and leaves the anchor, but only on the page that holds the
      // selection; any other single click clears it.
      const bool extend =
          io.KeyShift && view.text_selection && view.text_selection->page == hovered->first && hovered_text;
      if (extend) {
        if (const auto c = nearest(*hovered, *hovered_text, mouse.x, mouse.y)) view.text_selection->focus = *c;
      } else {
        view.text_selection.reset();
      }
    }
  }
  if (view.press_origin && !view.selecting && ImGui::IsMouseDragging(0)) {
    // The anchor comes from where the button went down, not from where the pointer is once the
    // movement counts as a drag.
    const auto* pressed = page_at((*view.press_origin)[0], (*view.press_origin)[1]);
    const render::PageText* text = pressed != nullptr ? text_of(view, pressed->first) : nullptr;
    // Set even where the page has no text: the drag then selects nothing, and is not started anew
    // each frame.
    view.selecting = true;
    view.text_selection.reset();
    if (text != nullptr) {
      if (const auto c = nearest(*pressed, *text, (*view.press_origin)[0], (*view.press_origin)[1])) {
        view.text_selection = TextSelection{pressed->first, *c, *c};
      }
    }
  }
  if (view.selecting && view.text_selection) {
    // The focus is looked up on the anchor's page wherever the pointer is, so a drag onto another
    // page does not spread the selection there.
    const auto entry = std::ranges::find_if(pages, [&](const auto& e) { return e.first == view.text_selection->page; });
    const render::PageText* text = text_of(view, view.text_selection->page);
    if (entry != pages.end() && text != nullptr) {
      if (const auto c = nearest(*entry, *text, mouse.x, mouse.y)) view.text_selection->focus = *c;
    }
  }
  // Follows the focus update, so the position at release still counts.
  if (!io.MouseDown[0]) {
    view.selecting = false;
    view.press_origin.reset();
  }
  // A text field taking input keeps Ctrl+C for itself; the false argument ignores key repeat, so
  // holding the keys copies once.
  if (view.text_selection && io.KeyCtrl && !io.WantTextInput && ImGui::IsKeyPressed(GLFW_KEY_C, false)) {
    if (const auto copied = selection_text(view)) ImGui::SetClipboardText(copied->c_str());
  }
}

}  // namespace quirelet::gui
