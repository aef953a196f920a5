#pragma once
// The drawing pieces of the side panels and the find bar, each given one frame's view of the
// active document. They only draw and leave what the user asked for in the area's request
// slots; PanelsFrameArea applies the slots after drawing.
#include <imgui.h>

#include "app/document_tab.hpp"
#include "comments/comments_panel_state.hpp"
#include "page_dialogs/organizer_logic.hpp"
#include "panels/panels_area.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"
#include "review/a11y_state.hpp"
#include "review/compare_rules.hpp"

namespace quirelet::gui {

struct PanelFrame {
  ui::kit::Ui& ui;
  PanelsArea& area;
  PanelDocument& doc;
  DocumentTab& tab;
  engine::DocumentSession& session;
  // The document's page selection, shared with the page organizer: the pages that printing,
  // exporting and the page commands act on.
  PageSelectionState& pages;
  ui::Palette palette;
  float pixels_per_point = 1;
  // The document's security lets its pages change: thumbnails can be dragged, cut and pasted.
  bool page_edits_allowed = true;
  // A form is being prepared: the Fields panel offers to move fields in their page's tab order.
  bool tab_order = false;
  // The comments panel's state, inputs and results; none draws the plain list.
  CommentsArea* comments = nullptr;
  // The accessibility checker's state; none draws nothing in its panel.
  A11yState* accessibility = nullptr;
  // The comparison's results and the slot for what the Compare panel asks; none shows a hint.
  CompareState* compare = nullptr;
};

// The outline may be changed: the document is loaded, writable, and its security lets its pages
// change (bookmark edits are page edits).
[[nodiscard]] inline bool outline_editable(const PanelFrame& frame) {
  return frame.session.document.has_value() && !frame.session.read_only_reason.has_value() && frame.page_edits_allowed;
}

[[nodiscard]] inline ImU32 colour(ui::Rgba c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// Keeps the panel document in step with the session: a new document state drops thumbnails,
// texts and fields, and starts a new render service over the new bytes.
void sync_panel_document(PanelDocument& doc, const engine::DocumentSession& session);
// Searches the tab's page texts that arrived since the last frame, hands the wanted thumbnail
// jobs to the panels' render service and takes what has finished; true while jobs are outstanding.
bool pump_panel_jobs(PanelFrame& frame, std::vector<render::RenderRequest> thumbnails);

// One rail button: a click opens its panel, or closes it when it is the open one; a dot marks a
// panel with content while it is not open.
void side_panel_rail_button(PanelFrame& frame, const RailEntry& entry);
// The open panel's header and body; returns the thumbnail jobs wanted for the rows on screen.
[[nodiscard]] std::vector<render::RenderRequest> side_panel_host(PanelFrame& frame);
// The body of the open panel under its header, in the host's scroll area.
[[nodiscard]] std::vector<render::RenderRequest> side_panel_contents(PanelFrame& frame, SidePanel panel);
// The page thumbnails; returns the thumbnail jobs wanted for the rows on screen.
[[nodiscard]] std::vector<render::RenderRequest> draw_thumbnails(PanelFrame& frame);
void draw_bookmarks(PanelFrame& frame);
// The bookmarks panel's search row: the filter's text field and the button that empties it.
void bookmark_search_field(ui::kit::Ui& ui, const ui::Palette& palette, std::string& search_text);
void form_fields_panel(PanelFrame& frame);
// The Attachments panel; a button clicked leaves its action in the area.
void draw_attachment_list(PanelFrame& frame);
void draw_search_results(PanelFrame& frame);
// The Signatures panel; a request leaves its action in the area.
void draw_signatures(PanelFrame& frame);
// The floating find bar over the page view's right-top corner: places and frames it, then draws
// the bar inside.
void find_bar(PanelFrame& frame);

// The find bar's row: the query field, how far the search has got, the step buttons, the options
// and the close button. It edits the query, the options and the focus request; a step asked for
// lands in `step` and a close in `close`, for the host to carry out after it.
struct FindBar {
  ui::kit::Ui& ui;
  FindState& find;
  const ui::Palette& palette;
  // Pages whose text was searched (or could not be read), of `page_count`.
  std::uint64_t searched_pages = 0;
  std::uint64_t page_count = 0;
  // The steps asked for in this frame, in order.
  std::vector<FindStep>& steps;
  bool& close;
  // The frame in which Escape already dropped a text selection: that press is not the bar's.
  int selection_escape_frame = -1;

  void draw() const;
};

// The options menu's contents; a changed option clears the searched query, so the search starts over.
void find_options_checkboxes(ui::kit::Ui& ui, std::string& searched_query, bool& case_sensitive, bool& whole_words);

// Opens the document's find state when it is closed (everything empty) and asks for the focus.
void open_find(PanelDocument& doc);
// Searches again, on the frame of the edit, when the query or the options changed since the last
// search (only the page texts already held are searched now, the rest as they arrive). True when
// the search started over.
bool refresh_find(PanelFrame& frame);
// Makes the current match's page the tab's current page.
void scroll_to_current_match(PanelFrame& frame);
void scroll_to_current_match(const PanelDocument& doc, const engine::DocumentSession& session, DocumentTab& tab);

// The muted icon and the label that name an empty panel.
void panel_empty_state(PanelFrame& frame, std::string_view icon, std::string_view message);

}  // namespace quirelet::gui
