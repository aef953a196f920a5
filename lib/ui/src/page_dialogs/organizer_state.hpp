#pragma once
// What the page organizer keeps: per document its mode flag, thumbnail size, selection, the
// pages being dragged, the one edit and the one page action its controls asked for this frame;
// and, for the whole window, the page clipboard.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "page_dialogs/organizer_logic.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The page actions an organizer control hands to the application, run after the frame's drawing.
// The grid's insert-before and paste-after buttons ask through InsertFromFileAt and Paste too: one
// request slot serves the grid, its bar and the thumbnails.
enum class PageAction : std::uint8_t { InsertFromFile, InsertFromFileAt, Save, Extract, Split, CopyOrCut, Paste };
struct PageActionRequest {
  PageAction kind = PageAction::Save;
  std::uint64_t index = 0;  // InsertFromFileAt
  bool cut = false;         // CopyOrCut
};

struct OrganizerTab {
  // The tab shows its pages as the organizer's grid instead of the reading view.
  bool page_grid = false;
  // The size factor of the grid's page images, and a new one asked for, taken by the next frame.
  float grid_zoom = 1;
  std::optional<float> grid_zoom_request;
  PageSelectionState selection;
  // Present from the start of a page drag until its drop.
  std::optional<std::vector<std::uint64_t>> dragged_pages;
  std::optional<engine::EditOperation> pending_operation;
  std::optional<PageActionRequest> pending_page_action;
  // Where pages chosen in the insert dialog go; set by an insert gap. The tab's own description
  // names it insert_position; the insert command's calls it pending_insertion_point.
  std::optional<std::uint64_t> insert_position;
  // The cells laid out on the last frame.
  std::vector<GridCell> cells;
  // Where the grid stands once its thumbnails changed size; taken by the next frame's grid.
  std::optional<GridScrollTarget> scroll_target;
  // Where files dropped now would go in, while the pointer is over the grid.
  std::optional<std::uint64_t> grid_drop_index;
};

// Copied or cut pages: the source document's bytes at the moment of the copy, so a paste yields
// the pages as they were whatever happened to the source since.
struct PageClipboard {
  std::string source_name;                  // the source document's display name when copied
  std::vector<std::uint64_t> source_pages;  // the copied pages, in the order given
  base::SharedBytes source_bytes;           // the source document's bytes at the time of copying
};

struct OrganizerScreens {
  std::map<std::uint64_t, OrganizerTab> tabs;  // by document id
  std::optional<PageClipboard> page_clipboard;

  [[nodiscard]] OrganizerTab& tab(std::uint64_t document_id) { return tabs[document_id]; }
  [[nodiscard]] const OrganizerTab* find(std::uint64_t document_id) const {
    const auto it = tabs.find(document_id);
    return it == tabs.end() ? nullptr : &it->second;
  }
  [[nodiscard]] OrganizerTab* find(std::uint64_t document_id) {
    const auto it = tabs.find(document_id);
    return it == tabs.end() ? nullptr : &it->second;
  }
};

}  // namespace quirelet::gui
