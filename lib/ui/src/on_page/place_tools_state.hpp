#pragma once
// What the placing tools (stamps, links, crop) keep between frames: the drags in progress, the
// link selection and its last click, the requests for the link dialog and the edit that waits to
// be applied after the page view's frame.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "on_page/place_geometry.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The kind of the one crop tool and the one link tool in their families; a stamp's kind is its
// standard stamp index.
inline constexpr std::uint8_t kCropKind = 0;
inline constexpr std::uint8_t kLinkKind = 0;

// A drag that belongs to the page where it started; `start` in screen points.
struct PageDrag {
  std::uint64_t page = 0;
  std::array<float, 2> start{};
};

struct LinkRef {
  std::uint64_t page = 0;
  std::uint64_t index = 0;  // position in the page's /Annots, as the link list reports it
  friend bool operator==(const LinkRef&, const LinkRef&) = default;
};

struct PlaceToolsState {
  // The stamp the stamps list arms (and the stamp command arms again).
  std::uint8_t stamp = 0;
  std::optional<PageDrag> crop_drag;
  std::optional<PageDrag> link_drag;
  std::optional<LinkRef> selected_link;
  // Each tab keeps its own link selection: the document the one above belongs to, and the
  // selections of the other documents, until their tabs are shown again.
  std::optional<std::uint64_t> selection_document;
  std::map<std::uint64_t, LinkRef> other_selections;
  std::optional<LinkClick> last_click;
  // A link just drawn (page and rectangle in user space), and an existing link whose properties
  // were asked for: both open the link dialog after the frame.
  std::optional<std::pair<std::uint64_t, engine::PdfRect>> new_link;
  std::optional<LinkRef> properties_request;
  // One edit from the pointer, applied after the page view is drawn; a later one replaces it.
  std::optional<engine::EditOperation> pending;
  // The document's links, read again when the document or its revision changes.
  std::vector<annot::LinkInfo> links;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> links_of;  // document id, revision
};

}  // namespace quirelet::gui
