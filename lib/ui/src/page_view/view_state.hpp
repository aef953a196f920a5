#pragma once
// Everything the page view of one tab keeps between frames: the view (zoom, fit, layout,
// rotation, scroll requests), the page images, tiles and page texts received from the render
// service, the requests handed to it, and the text selection.
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "page_view/page_layout.hpp"
#include "page_view/page_texture.hpp"
#include "page_view/page_wishes.hpp"
#include "page_view/wheel_flip.hpp"
#include "panels/target_flash.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::render {
class RenderService;
}

namespace quirelet::gui {

// How much image memory a tab holds: its thumbnails, whole pages and tiles, by count and by
// bytes, and how much drawing it still waits for.
struct RasterMemoryStats {
  std::uint64_t thumbnail_count = 0;
  std::uint64_t thumbnail_bytes = 0;
  std::uint64_t page_count = 0;
  std::uint64_t page_bytes = 0;
  std::uint64_t tile_count = 0;
  std::uint64_t tile_bytes = 0;
  std::uint64_t thumbnail_demand = 0;
  std::uint64_t pending_requests = 0;
  std::uint64_t preview_count = 0;
  std::uint64_t preview_bytes = 0;
};

// Four bytes a pixel; a size past the counter's range gives its largest value, and so do sums.
[[nodiscard]] std::uint64_t raster_bytes(std::uint32_t width, std::uint32_t height);

// The zoom as a whole percentage, halves away from zero, worked out in the zoom's own single
// precision: 0.285 gives 29, where the widened value would give 28. None when not finite.
[[nodiscard]] std::optional<double> zoom_percent(float zoom);

struct PageImage {
  PageTexture texture;
  std::uint64_t zoom_key = 0;
};

// A middle-button drag that moves the content.
struct MiddlePanState {
  bool active = false;
  std::array<float, 2> last{};
  // Set in every frame in which the panning button is pressed, held or released and while a
  // pan lasts: the pages then take no input of their own.
  bool middle_button_pan = false;
};

// Characters of one page from `anchor` to `focus` (either order), indices into its page text.
struct TextSelection {
  std::uint64_t page = 0;
  std::size_t anchor = 0;
  std::size_t focus = 0;
};

// A find hit: characters [start, end) of a page's text.
struct SearchHit {
  std::uint64_t page = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};

// The find bar's search as the view sees it: the hits follow the query on every page whose
// text is cached.
struct SearchState {
  bool open = false;
  std::string query;
  bool match_case = false;
  bool whole_word = false;
};

// Whether the last frame showed the top and the bottom edge of a page.
struct PageEdges {
  std::uint64_t page = 0;
  bool top_visible = false;
  bool bottom_visible = false;
};

// One widget of a form field: the field's full name and the widget's index among its widgets.
struct FieldWidgetRef {
  std::string full_name;
  std::size_t widget = 0;
  friend bool operator==(const FieldWidgetRef&, const FieldWidgetRef&) = default;
};

struct PageViewState {
  float zoom = 1;
  FitMode fit_mode = FitMode::Width;
  PageLayout page_layout = PageLayout::Continuous;
  bool cover_page = false;
  std::uint16_t view_rotation = 0;
  std::array<float, 2> viewport_size{800, 600};
  ViewRect viewport_rect{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  std::optional<ScrollRequest> scroll_request;
  // A point of a page to bring to a place of the viewport: a zoom change keeps the point it was
  // anchored at, fitting the visible content brings the content's corner near the top left.
  std::optional<ScrollTarget> scroll_target;
  std::optional<DestinationTarget> destination_request;
  // The rectangle flashed on a page after going to a search hit, bookmark, field or comment.
  std::optional<TargetFlash> highlight;
  bool scroll_initialised = false;
  std::uint64_t shown_page = 0;
  // The pages drawn in the last frame, on screen, in layout order.
  std::vector<LaidOutPage> page_rects;
  // The visible pages of the last frame: where each was and whether its image or every tile it
  // needs at this zoom was there.
  struct VisiblePage {
    std::uint64_t page = 0;
    ViewRect rect;
    bool complete = false;
  };
  std::vector<VisiblePage> visible_page_rects;
  // The same pages as the canvas places its own widgets on them (a comment being typed, a Fill &
  // Sign text): where each was, its display size (at least a point a side) and the view's turn.
  struct VisiblePageFrame {
    std::uint64_t page = 0;
    ViewRect rect;
    PageExtent display;
    std::uint16_t rotation = 0;
  };
  std::vector<VisiblePageFrame> visible_page_frames;
  float scroll_y = 0;
  float scroll_max_y = 0;
  // In single-page layout only: the last frame stood at the shown page's top (within 15 points)
  // or at its bottom; absent in the other layouts.
  std::optional<bool> at_page_top;
  std::optional<bool> at_page_bottom;
  // A list of the tab's pages scrolls by itself this frame (a page dragged near its edge).
  bool auto_scrolling = false;
  // One page at a time: the edges of the current page in the last frame, so that a line key
  // past an edge turns the page.
  std::optional<PageEdges> page_edges;

  std::map<std::uint64_t, PageImage> page_images;
  std::unordered_map<TileKey, PageTexture, TileKeyHash> tiles;
  // Thumbnails other views asked for this frame (page, on screen), at most 256, and those held.
  std::unordered_map<std::uint64_t, bool> thumbnail_demand;
  // How many pages that demand named when the requests were last planned: the map itself is
  // emptied then, to be filled again by the next frame.
  std::uint64_t thumbnail_demand_taken = 0;
  std::map<std::uint64_t, PageImage> thumbnails;
  // Thumbnails to render again: the document changed since they were drawn.
  std::unordered_set<std::uint64_t> stale_thumbnails;
  // Pages drawn at the size the organizer's grid shows them, asked for frame by frame: a frame
  // that asks for none lets them all go.
  std::map<std::uint64_t, PageImage> grid_previews;
  // The grid's pages on screen this frame without a sharp thumbnail: their previews are kept.
  std::vector<std::uint64_t> visible_without_sharp_thumbnail;
  // The previews the grid asks to have drawn this frame, one a page, for pages whose preview is
  // missing, stale or of the wrong width.
  std::vector<render::RenderRequest> preview_wishes;
  std::map<std::uint64_t, std::string> render_errors;
  std::map<std::uint64_t, double> render_wait_since;
  std::unordered_map<std::uint64_t, render::SharedPageText> page_texts;
  std::unordered_set<std::uint64_t> failed_texts;
  std::vector<render::RenderRequest> wanted_requests;
  std::vector<std::uint64_t> visible_pages;
  std::vector<render::RenderRequest> scheduled_requests;
  // The document state the caches were filled from; a change makes every image stale.
  std::uint64_t seen_revision = 0;
  const render::RenderService* seen_service = nullptr;

  // The view toolbar's page field: the current page's number, or what the user typed there.
  std::string page_field = "1";
  // The page the field was last set to follow as the view scrolled: a number typed and left
  // without Enter stays until the current page changes.
  std::uint64_t page_field_page = 0;
  MiddlePanState pan_state;
  WheelFlipState wheel_flip;
  // The comment a secondary click picked (page, annotation index) and where on which page it
  // was (display points).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> selected_comment;
  std::optional<std::pair<std::uint64_t, std::array<float, 2>>> context_target;
  // A click of the attach-file tool: the page and the point in its user space where the new
  // attachment goes. The canvas takes it once the page view is done with the pointer.
  struct AttachmentRequest {
    std::uint64_t page = 0;
    std::array<double, 2> point{};
  };
  std::optional<AttachmentRequest> attachment_request;
  // The form field widget the page works on: the primary selection while fields are laid out,
  // the field being filled otherwise. The field properties open for it.
  std::optional<FieldWidgetRef> primary_field;
  std::optional<TextSelection> text_selection;
  // The frame whose Escape let go of the text selection: that press closes nothing else.
  int selection_escape_frame = -1;
  // The frame whose Delete, Backspace, Escape or Enter a tool on the pages acted on: the selected
  // comment, whatever tool is in hand, leaves that press alone, or one key would do two things.
  int page_key_frame = -1;
  SearchState search;
  std::vector<SearchHit> search_hits;
  std::optional<std::size_t> current_hit;
  // Clicks counted for double and triple clicks on text.
  std::uint32_t click_count = 0;
  double last_click_time = -1;
  std::array<float, 2> last_click_at{};
  // A primary press on a page that may become a selection drag.
  std::optional<std::array<float, 2>> press_origin;
  bool selecting = false;
  // The pointer gesture on the pages in progress: the button (0 primary, 2 middle) held since
  // a press on the page area; none between gestures.
  std::optional<int> canvas_gesture;
  // Escape cancelled the gesture: the pointer does nothing on the pages until its buttons are
  // up again, so that the rest of the drag and its release are no gesture of their own.
  bool gesture_cancelled = false;

  // A view's wish for the thumbnail of `page` in this frame.
  void request_thumbnail(std::uint64_t page, bool visible, std::uint64_t page_count);
  // The organizer grid shows `page` on screen without a sharp thumbnail in this frame.
  void show_without_sharp_thumbnail(std::uint64_t page);
  // The organizer grid's wish for `page` drawn at `scale` pixels per point in this frame (the
  // page is then also shown without a sharp thumbnail); the texture of the page's grid preview
  // drawn last, at whatever scale, or null.
  [[nodiscard]] void* request_preview(std::uint64_t page, float scale);
  // Marks every image stale and forgets what was asked: the document changed.
  void invalidate_page_images();
  // The same for one page whose content changed while the others stayed as they were: its
  // images go stale, its text, its selection and its find hits go, the other pages keep theirs.
  void forget_page(std::uint64_t page);
  // Gives up every texture and request (the tab is no longer shown).
  void release_textures();
  [[nodiscard]] RasterMemoryStats raster_memory() const;
};

// Takes the tile `key` out of `tiles`: its texture, which the caller lets go, or none.
[[nodiscard]] std::optional<PageTexture> page_image_cache_remove(
    std::unordered_map<TileKey, PageTexture, TileKeyHash>& tiles, const TileKey& key);

}  // namespace quirelet::gui
