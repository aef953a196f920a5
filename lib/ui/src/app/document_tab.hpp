#pragma once
// One tab of the window: the engine document it shows, the page the view treats as current,
// the pages it came from and went back from, and the page view's own state (view settings, page
// images, texts and requests).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "banners/banner_tab_state.hpp"
#include "page_view/view_state.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/ui/shell/input.hpp"

namespace quirelet::engine {
struct DocumentSession;
}

namespace quirelet::gui {

struct OrganizerTab;

// A rectangle an area tool is dragging over a page: the page and where the press was (screen
// points).
struct AreaDrag {
  std::uint64_t page = 0;
  std::array<float, 2> start{};
};

// What a zoom-area or snapshot drag gave: the band on screen, its page, and the band in the page's
// display units (the view's rotation undone).
struct DraggedArea {
  std::array<float, 4> screen{};
  std::uint64_t page = 0;
  std::array<float, 4> on_page{};
};

// The box the signature-box tool drew: its page and the box in PDF user space, y upwards.
struct SignatureBox {
  std::uint64_t page = 0;
  std::array<double, 4> rect{};
};

struct DocumentTab {
  std::uint64_t document_id = 0;
  std::uint64_t current_page = 0;
  // The document's pages as the tab last took them from its session: how many, and the height
  // of each in points. The operations below hold the current page and the histories to them.
  std::uint64_t page_count = 0;
  std::vector<float> page_heights;
  // Pages "Previous view" returns to and "Next view" goes to again, most recent last.
  std::vector<std::uint64_t> back_history;
  std::vector<std::uint64_t> forward_history;
  PageViewState view;
  // A vertical scroll the keys asked for (points) since the last frame, taken by the next one.
  float keyboard_scroll = 0;
  BannerTabState banner;
  // The band of the zoom-area and snapshot tools, and the box of the signature-box tool, while
  // they are dragged.
  std::optional<AreaDrag> area_drag;
  std::optional<AreaDrag> signature_box_drag;
  // What those drags left for the page canvas, until it zooms, copies or starts signing with it.
  std::optional<DraggedArea> area_result;
  std::optional<SignatureBox> signature_box;

  // Follows a change of the document shown (an edit, undo, a reload): the page images drawn
  // before it are stale, and the current page stays within the pages it has now.
  void sync_with_document(const engine::DocumentSession& session);
  // Follows an edit that changed `page` alone (a comment's): only that page's images, text and
  // find hits are dropped, and the tab takes the document's new state as seen.
  void forget_page(std::uint64_t page, const engine::DocumentSession& session);
  // Drops the view's requests for pages past `last` (all of them when there are no pages).
  void drop_requests_past(std::uint64_t last);
  // Takes the number and heights of the pages over from the document's page records.
  void take_pages(std::span<const render::PageInfo> pages);
  // Makes `page` (held to the last page) current, asks the next frame to bring its top into view
  // and shows its number in the page field. Leaving another page notes that page for going back
  // and forgets where going back had been.
  void go_to_page(std::uint64_t page);
  // Goes to the page a typed number or label names, one label per page (empty where a page has
  // none); false when the text names no page.
  bool go_to_typed_page(std::string_view text, std::span<const std::string> page_labels);
  // Goes to the page of a destination and shows it as the destination's view asks: a position
  // (left, top) brought 70 points from the view's left edge at its top, a zoom, or a fit.
  void go_to_destination(const render::Destination& destination, std::span<const render::PageInfo> pages);
  // Makes `page` current without a history entry and scrolls it so the current find hit, when
  // it lies on that page, stands 60 points below the view's top (the page's top otherwise).
  void reveal_find_hit(std::uint64_t page);
  // The same with the place in the page given, a fraction of its height from its top (clamped
  // to 0-1): stepping through hits is not going somewhere, so "Previous view" keeps its pages.
  void reveal_find_hit(std::uint64_t page, float fraction);
  // One step back (or forward) through the pages shown; false when there is nowhere to go.
  bool navigate_history(bool forward);
  // The document view's keys of this frame (document_shortcuts.cpp), each read with the modifiers
  // down at its own press (`presses`); `grid` is the organizer of the tab's document while it
  // covers the view, else null.
  void handle_shortcuts(OrganizerTab* grid, std::span<const ui::shell::KeyPress> presses);
  // Ctrl+A: every page while the organizer's grid (`grid`) is shown, with the current page as the
  // anchor; otherwise every character of the current page's text, when that text is at hand.
  // True when something is selected now (document_shortcuts.cpp).
  bool select_all(OrganizerTab* grid);
  // The next or previous page, or spread in the two-page view.
  void step_page(bool forward);
  // A custom zoom that keeps the page point under `anchor` (screen points) where it is.
  void set_zoom(float zoom, std::array<float, 2> anchor);
  // As set_zoom, anchored at the middle of the page view.
  void set_zoom_centered(float zoom);
  // The next zoom step in or out from the zoom on screen; nothing beyond the last step.
  void step_zoom(bool in);
  // A quarter turn of the view, keeping the current page in view.
  void rotate_view(bool clockwise);
  // The selected text of the page it lies on, as copying gives it; none without a selection on
  // a page whose text is at hand (page_view/text_selection.cpp).
  [[nodiscard]] std::optional<std::string> selected_text() const;
  // The pages that could not be drawn, each with its message, in page order.
  [[nodiscard]] std::vector<std::pair<std::uint64_t, std::string_view>> page_errors_sorted() const;
  // The form field widget selected on the tab's pages, if any (a copy).
  [[nodiscard]] std::optional<FieldWidgetRef> selected_field() const { return view.primary_field; }
  // Searches the pages whose text the tab holds for `search` afresh, in page order; the first hit
  // from the current page on becomes current and is shown.
  void start_search(SearchState search);
  // Zooms and scrolls so that a screen rectangle fills the view.
  void zoom_to_rect(ViewRect area);
};

// Whether `key` went down in this frame with Ctrl (or Command) held at its press
// (document_shortcuts.cpp).
[[nodiscard]] bool pressed_with_ctrl(std::span<const ui::shell::KeyPress> presses, int key);

}  // namespace quirelet::gui
