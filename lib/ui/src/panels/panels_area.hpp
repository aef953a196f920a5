#pragma once
// The state of the side panels and the find bar: which panel is open, the bookmark editor, and
// per open document the thumbnails, the searched page texts and the search that the panels keep.
// Thumbnails come from a render service of the panels' own over the document's render bytes:
// a service takes one complete list of wanted jobs from one requester, so sharing the page
// view's service would make the two lists cancel each other. The page texts are the tab's own,
// which its canvas asks for while a search is open.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "page_dialogs/organizer_state.hpp"
#include "page_view/page_layout.hpp"
#include "page_view/page_texture.hpp"
#include "panels/attachment_rows.hpp"
#include "panels/bookmark_tree.hpp"
#include "panels/find_state.hpp"
#include "panels/side_panel_kind.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/field_model.hpp"
#include "signing/signature_panel_rules.hpp"

namespace quirelet::gui {

struct Thumbnail {
  std::optional<PageTexture> texture;
  float scale = 0;
  bool failed = false;
};

// A find match as painted on the last frame: its index among the matches and its screen box.
struct PaintedMatch {
  std::size_t index = 0;
  std::uint64_t page = 0;
  ViewRect rect;
};

struct PanelDocument {
  // The document state the thumbnails, texts and fields below were made from.
  std::uint64_t revision = 0;
  const render::RenderService* source = nullptr;
  std::unique_ptr<render::RenderService> service;
  std::map<std::uint64_t, Thumbnail> thumbnails;
  PageTextCache texts;
  std::vector<render::RenderRequest> scheduled;
  std::vector<forms::FormField> fields;
  std::optional<FindState> find;
  std::vector<PaintedMatch> painted_matches;
  // The thumbnails being dragged (the selection itself is the document's, PanelFrame::pages).
  std::optional<std::vector<std::uint64_t>> dragged_pages;
  // The current page the thumbnail list last scrolled to; the list follows the view only when the
  // page changes, so the user may scroll it freely in between.
  std::optional<std::uint64_t> followed_page;
  // Thumbnails drawn on the last frame, first and last page.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> visible_thumbnails;
};

// A request of a panel to show a page, acted on after the panels are drawn.
struct NavigationRequest {
  std::uint64_t page = 0;
  // A bookmark's destination also sets how the page is shown, as a link's does.
  std::optional<render::Destination> destination;
};

struct PanelsArea {
  std::optional<SidePanel> side_panel;
  bool comments_panel_closed = false;
  std::optional<BookmarkPath> selected_bookmark;
  std::optional<BookmarkRenameState> bookmark_rename;
  std::string bookmark_search;
  std::vector<std::string> expanded_signatures;
  std::map<std::uint64_t, PanelDocument> documents;
  // How long the last frames took, from one drawing of the panels to the next, and how much of
  // that the panels' own drawing and job handling took, in milliseconds; kept while the Pages
  // panel is open, for the frame-time measurement of long documents.
  std::vector<float> frame_ms;
  std::vector<float> panel_ms;
  std::optional<std::chrono::steady_clock::time_point> last_frame;
  // The find bar's width on the last frame, to place it by its right edge.
  float find_bar_width = 420;

  // This frame's requests, applied after drawing.
  std::optional<BookmarkAction> bookmark_action;
  std::optional<engine::EditOperation> pending_edit;
  // A thumbnail menu's page action, carried out as the organizer carries out its own, on the
  // panel's selection (or the current page when none is selected).
  std::optional<PageActionRequest> page_action_request;
  std::optional<NavigationRequest> goto_page_request;
  std::optional<std::pair<std::size_t, bool>> layer_change;
  std::optional<AttachmentAction> attachment_action;
  // The Signatures panel's request of the frame, carried out after the panels are drawn.
  std::optional<SignaturePanelAction> signature_action;
  // The find bar's steps of the frame, one per key press or click, in order.
  std::vector<FindStep> find_steps;
  // A choice of the bookmark options menu, for this frame only.
  std::optional<ExpandRequest> expand_request;
  bool find_close = false;
};

}  // namespace quirelet::gui
