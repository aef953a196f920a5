#pragma once
// The page view of the active tab: its pages laid out and drawn, the render requests of every
// tab, the view toolbar and zoom menu, the view's commands and options, the tool the pointer
// works with on the pages and its dispatch to the areas of on-page tools, and the page view's
// part of the state report.
#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/workspace.hpp"
#include "page_view/page_paint.hpp"
#include "page_view/page_tool.hpp"
#include "page_view/page_wishes.hpp"
#include "page_view/view_stats.hpp"
#include "quirelet/render/render_request.hpp"

namespace quirelet::gui {

class CommentToolsArea;
class CompareArea;
class ContentEditArea;
class FillSignArea;
class FormPageArea;
class HomeArea;
class MeasureArea;
class OrganizerArea;
class PageLinksArea;
class PageContextMenu;
class PanelsArea;
class PlaceArea;
class ScriptsArea;
class SigningArea;

// The areas the page view hands the pointer to, paints the overlays of and reports on.
// The column of view controls at the foot of the side-panel rail, drawn for the active tab once a
// frame from the bottom up: the inputs the rail hands it, and `draw`, the toolbar itself.
struct ViewToolbar {
  ui::kit::Ui& ui;
  DocumentTab& tab;
  // The command the zoom menu chose this frame, none otherwise; run by the caller afterwards.
  std::optional<std::string_view>& out_command;
  // The theme on show: the buttons' look, and the field's `border` and background (`field`), the
  // page count's `text_secondary` and the zoom percentage's muted `text_weak`.
  const ui::Palette& palette;
  std::uint64_t page_count = 0;
  // One label per page in page order, empty for a page without one.
  std::span<const std::string> page_label_texts;
  // The page field's keyboard focus across frames: asked for ("Go to page…"), and held last frame.
  bool& focus_page_field;
  bool& page_field_focused;
  // The zoom menu's contents; the command id it chose, if any.
  std::function<std::optional<std::string_view>()> zoom_menu;

  void draw() const;
};

// How tall the view toolbar drew itself in the area it was drawn in last (points; 0 before it
// was drawn there), for the rail that hosts it to leave it that room.
[[nodiscard]] float view_toolbar_height();

struct PageViewAreas {
  PageLinksArea& links;
  PageContextMenu& menu;
  MeasureArea& measure;
  PlaceArea& place;
  ScriptsArea& scripts;
  FormPageArea& form_page;
  ContentEditArea& content_edit;
  CommentToolsArea& comment_tools;
  FillSignArea& fill_sign;
  SigningArea& signing;
  CompareArea& compare;
  PanelsArea& panels;
  OrganizerArea& organizer;
  // Its settings keep whether the banner highlights the form fields.
  HomeArea& home;
};

// What the page canvas hands the page drawing for one frame: the tab and its document, the
// layout and the page sizes, where the content stands on screen, the scale and its key, the time,
// the page colours, and whether the pointer is held back after a cancelled gesture.
struct PageViewFrame {
  DocumentTab& tab;
  engine::DocumentSession& session;
  const PageLayoutResult& layout;
  std::span<const PageExtent> extents;
  ImVec2 content_origin{};
  float ppp = 1;
  float render_scale = 1;
  std::uint64_t key = 0;
  std::uint32_t max_texture = 4096;
  double now = 0;
  ImU32 shadow = 0;
  ImU32 outline = 0;
  ImU32 placeholder = 0;
  bool held_back = false;
  // The pages were activated without the pointer (an accessibility click on them) this frame.
  bool activated = false;
};

// What the page drawing gives back: the images and tiles it wants, in the order it met them, and
// the pages visible this frame, in layout order.
struct PageViewOutput {
  std::vector<WantedImage> wanted;
  std::vector<std::uint64_t> visible;
};

class PageViewArea {
 public:
  // The view also drains the render services of the tabs not shown, so it sees every tab.
  PageViewArea(Workspace& app, PageViewAreas areas);

  // Draws the active tab's pages in the space left; `frame` is the window's frame number.
  // Without `canvas_input` (a dialog, the close question or the palette is up) the view takes
  // no pointer gesture of its own: no middle-button pan and no wheel paging.
  void page_canvas(ui::shell::Context& context, std::uint64_t frame, bool canvas_input);
  // The banner about the document at the cursor, its buttons' effects carried out.
  void draw_banner(DocumentTab& tab, const engine::DocumentSession& session);
  // A document without pages: the canvas says so in its middle and draws nothing else.
  void draw_no_pages_label(std::uint64_t document);
  // The frame's render step while another screen (the page organizer) stands in for the pages:
  // the thumbnails and previews it asked for of the active tab are drawn, no page image.
  void pump_without_pages(ui::shell::Context& context);
  // Whether the pages were drawn in frame `frame`: the tool rail floats over them only then.
  [[nodiscard]] bool drawn_in(std::uint64_t frame) const noexcept { return drawn_frame_ == frame; }
  // The view toolbar of the active tab; a choice in it runs its command.
  void view_toolbar(DocumentTab& tab, const engine::DocumentSession& session);
  // The page view's commands; false when `command` is not one of them.
  bool run_view_command(const engine::CommandSpec& command);
  // None when `key` is not an option of the page view.
  std::optional<std::expected<void, std::string>> set_view_option(const std::string& key, const std::string& value);
  [[nodiscard]] nlohmann::json page_view_report(const DocumentTab& tab) const;
  // What the tabs and panels hold in images, textures, texts and documents, over all tabs.
  [[nodiscard]] nlohmann::json document_caches_report() const;
  // Zooms the tab's view so that the drawn content of its current page fills the width.
  std::expected<void, std::string> fit_visible_content(std::size_t tab);

  // The tool the pointer works with on the pages, and the id of the command that chose it
  // (reported by the control channel). Choosing the active tool again goes back to Select.
  [[nodiscard]] ActiveTool active_tool() const noexcept { return active_tool_; }
  [[nodiscard]] const std::string& page_tool_command() const noexcept { return page_tool_command_; }
  void set_active_tool(ActiveTool tool, std::string command_id);
  void toggle_active_tool(ActiveTool tool, std::string command_id);
  // Escape on a gesture: the rectangle being dragged is dropped.
  // The pointer's shape after the last frame, for the state report.
  void note_cursor(ui::shell::CursorShape shape) noexcept { shown_cursor_ = shape; }

  // "select", "marquee_zoom", "snapshot" or the id of the command that chose the tool.
  [[nodiscard]] std::string page_tool_name() const;

 private:
  // The body of the page canvas's scroll area; `viewport` is the part of it on screen.
  PageViewOutput PageViewPaint(const ViewRect& viewport, const PageViewFrame& in);
  std::optional<std::string_view> zoom_menu(DocumentTab& tab);
  void pump_render_requests(ui::shell::Context& context);
  void handle_area_drag(DocumentTab& tab, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                        ImDrawList& list);
  // The page canvas acts on what the zoom-area or snapshot drag left in the tab: zooms, or copies
  // the band to the clipboard.
  void take_area_result(DocumentTab& tab);
  // Renders a rectangle of a page (display points from its top-left) as the last snapshot.
  std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string> copy_page_area(const DocumentTab& tab,
                                                                                     std::uint64_t page,
                                                                                     std::array<float, 4> rect);
  // Every area of on-page tools handles the pointer for its own tool family and paints what it
  // shows over the pages (page_tool_dispatch.cpp).
  bool run_page_tool(const PageToolFrame& frame);
  void paint_tool_feedback(const PageToolFrame& frame);
  void paint_page_overlays(const PageToolFrame& frame);

  Workspace& app_;
  PageViewAreas areas_;
  std::vector<DocumentTab>& tabs_;
  std::optional<std::size_t>& active_tab_;
  engine::Engine& engine_;
  ActiveTool active_tool_;
  std::string page_tool_command_;
  std::optional<render::Pixmap> snapshot_;
  float last_pixels_per_point_ = 0;
  ViewStats view_stats_;
  ui::shell::CursorShape shown_cursor_ = ui::shell::CursorShape::Default;
  std::optional<std::chrono::steady_clock::time_point> last_view_frame_;
  std::uint64_t drawn_frame_ = 0;
  bool focus_page_field_ = false;
  bool page_field_focused_ = false;
  // This frame's canvas takes keys and gestures: no dialog, close question or palette over it.
  bool canvas_input_ = false;
};

}  // namespace quirelet::gui
