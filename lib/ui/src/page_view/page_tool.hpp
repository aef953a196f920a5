#pragma once
// The tools that work on the pages with the pointer. The page view hands every frame's pointer
// over the pages to the area that owns the active tool; each area owns one family of tools and
// numbers the kinds inside it itself (the comment tools, the Fill & Sign items, the field kinds...).
#include <imgui.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "page_view/page_paint.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {
struct DocumentSession;
}

namespace quirelet::gui {

struct DocumentTab;
struct PageViewState;

enum class ToolFamily : std::uint8_t {
  Select = 0,    // text selection, links and the page menu
  ViewArea,      // marquee zoom (kind 0) and snapshot (kind 1)
  Comment,       // the comment tools
  Stamp,         // placing stamps
  FillSign,      // Fill & Sign items, signatures and initials
  SignatureBox,  // the rectangle of a new digital signature
  Link,          // selecting and drawing links
  Measure,       // distance, perimeter and area
  Crop,          // the crop rectangle
  Redact,        // redaction marks from areas and text
  FormLayout,    // selecting, moving and adding form fields
  AddedItems,    // text boxes and images the program adds
  EditContent,   // the page's own paragraphs and images
  Hand,          // moving the pages with the primary button
};

// The kinds of the view's own area tools.
inline constexpr std::uint8_t kMarqueeZoomKind = 0;
inline constexpr std::uint8_t kSnapshotKind = 1;

struct ActiveTool {
  ToolFamily family = ToolFamily::Select;
  std::uint8_t kind = 0;
  friend bool operator==(const ActiveTool&, const ActiveTool&) = default;
};

// One drawn page: its index and where it is on screen.
using DrawnPage = std::pair<std::uint64_t, PagePlacement>;

// What the page view holds while it draws or hit-tests one page: the page, where it is drawn,
// and the tab's page list (whose entry for the page gives its geometry). `page` must index
// `pages`: the callers check it before they make the context.
struct PageOverlayContext {
  std::uint64_t page = 0;
  PagePlacement placement;
  std::span<const render::PageInfo> pages;
};

// A screen point of the page in the page's PDF user space, through the view's and the page's
// rotations and the page box; the inverse of `pdf_point_to_view`.
[[nodiscard]] std::array<double, 2> view_point_to_pdf(const PageOverlayContext& context, float x, float y);
// A point of the page's PDF user space on screen.
[[nodiscard]] ImVec2 pdf_point_to_view(const PageOverlayContext& context, double x, double y);
// A screen rectangle as a rectangle of the page's user space, corners ordered.
[[nodiscard]] std::array<double, 4> screen_rect_to_pdf_rect(const PageOverlayContext& context, const ViewRect& rect);

// What a tool sees of one frame of the page view. Tools act only through the session's edit
// dispatcher (`App::apply_edit`) and the tab's own state.
struct PageToolFrame {
  DocumentTab& tab;
  const engine::DocumentSession& session;
  std::span<const DrawnPage> pages;
  ImDrawList& list;
  double now = 0;
  // True while the pointer is over the page area's own layer (no menu or pop-up over it).
  bool hovered = false;
  // The pages were activated without the pointer (an accessibility click on them) this frame: a
  // tool that places an item with a click places it where the pointer rests.
  bool activated = false;

  // The drawn page under a screen point, or null.
  [[nodiscard]] const DrawnPage* page_at(float x, float y) const;
  // The drawn page with this index, or null when it is not drawn this frame.
  [[nodiscard]] const DrawnPage* drawn(std::uint64_t page) const;
  [[nodiscard]] const render::PageInfo& info(std::uint64_t page) const;
  [[nodiscard]] PageOverlayContext overlay(const DrawnPage& page) const;
  [[nodiscard]] std::array<double, 2> to_page(const DrawnPage& page, float x, float y) const;
  [[nodiscard]] ImVec2 to_view(const DrawnPage& page, double x, double y) const;
  [[nodiscard]] ViewRect rect_to_view(const DrawnPage& page, const render::Rect4& rect) const;
  [[nodiscard]] std::array<double, 4> view_rect_to_page(const DrawnPage& page, const ViewRect& rect) const;
};

// The keys that act on what a tool has selected on the pages: Delete and Backspace remove it,
// Escape lets go of it. A text field, a menu or a dialog that has the keyboard keeps them.
enum class SelectionKey : std::uint8_t { None, Delete, Deselect };
// This frame's key for the selection on the pages; `dialog_open` while a modal dialog is up.
[[nodiscard]] SelectionKey selection_key_of_frame(bool dialog_open);
// A tool on the pages acted on this frame's key; the handlers after it see the key taken.
void take_page_key(PageViewState& view);
[[nodiscard]] bool page_key_taken(const PageViewState& view);

}  // namespace quirelet::gui
