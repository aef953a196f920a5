#pragma once
// What editing a page's own content keeps between frames for the active document: the pages'
// paragraphs and images as of a document revision, the selected image, the gesture in progress,
// the open paragraph editor and the one edit waiting to be applied after the frame.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "on_page/added_items_logic.hpp"
#include "on_page/content_edit_logic.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// A page's paragraphs and images, listed once per document revision.
struct PageContentLists {
  std::optional<std::uint64_t> revision;
  std::vector<edit::TextParagraph> paragraphs;
  std::vector<edit::ImagePlacement> images;
};

// What a press on a page grabbed. ImageChoose: a press on an image not chosen yet, which a click
// (a release without a drag) chooses and a drag leaves alone.
enum class ContentGrab : std::uint8_t { ImageMove = 0, ImageResize = 1, Paragraph = 2, ImageChoose = 3 };

struct ContentGesture {
  ContentGrab grab = ContentGrab::ImageMove;
  std::uint64_t page = 0;
  std::size_t index = 0;
  std::array<float, 2> press{};
  std::array<float, 2> anchor{};  // the corner a resize keeps
  BoxHit part = BoxHit::Body;
  bool dragging = false;
};

struct ImageSelection {
  std::uint64_t page = 0;
  std::size_t index = 0;
};

// What the image menu asks of a picture on the page: a new picture from a file, or the picture
// saved to a file. The menu only leaves it; the canvas takes it after the menu is drawn.
struct ImageFileRequest {
  enum class Kind : std::uint8_t { Replace = 0, Save = 1 };
  Kind kind = Kind::Replace;
  std::uint64_t page = 0;
  std::size_t image_index = 0;
};

struct ContentEditing {
  std::uint64_t document_id = 0;
  std::map<std::uint64_t, PageContentLists> pages;
  std::optional<ImageSelection> selected_image;
  std::optional<ContentGesture> gesture;
  std::optional<ParagraphEdit> paragraph_edit;
  // Where the paragraph editor goes this frame (none while its page is not drawn), its font in
  // pixels and how far it may grow to the right.
  std::optional<ViewRect> editor_box;
  float editor_font_pixels = 12;
  float editor_max_width = 0;
  bool editor_had_focus = false;
  // The boxes drawn in the last frame, for the control channel.
  struct Shown {
    std::uint64_t page = 0;
    std::size_t index = 0;
    ViewRect rect;
  };
  std::vector<Shown> shown_images;
  std::vector<Shown> shown_paragraphs;
  std::optional<engine::EditOperation> pending;
  // A secondary click on an image asks for its menu; the menu acts on the image it opened for.
  bool image_menu_request = false;
  std::optional<ImageSelection> image_menu_target;
  std::optional<ImageFileRequest> image_file_request;

  // The document's added items as of a revision, the one selected (page, position on the page),
  // a press or drag on one, and the text box being typed with where it shows this frame.
  std::optional<std::uint64_t> items_revision;
  std::vector<edit::AddedItem> items;
  std::optional<std::pair<std::uint64_t, std::size_t>> selected_item;
  // The new text box's item once its addition is applied: it comes selected.
  std::optional<std::pair<std::uint64_t, std::size_t>> select_once_added;
  struct ItemGesture {
    std::uint64_t page = 0;
    std::size_t position = 0;
    std::optional<ItemHandle> handle;
    std::array<float, 2> press{};
    bool dragging = false;
    // With Add Text, a corner handle reaches beyond the item: pressed there, a drag resizes the
    // item, while a plain click is one on the empty page and opens a new box at the press.
    bool click_opens_box = false;
    // Pressed on the empty page with Add Text: only a click opens a box there, a drag does nothing.
    bool on_item = true;
  };
  std::optional<ItemGesture> item_gesture;
  std::optional<TextBoxEdit> text_box;
  // Filled by asking, also while the state is only read.
  mutable UnencodableCache unencodable_cache;
  std::optional<ViewRect> text_box_screen;
  // The right edge the box may reach on screen: the nearer of its page's and the pages' view's.
  float text_box_right_edge = 0;
  float text_box_font_pixels = 12;
  bool text_box_had_focus = false;
  // Counts the boxes opened: each is a field of its own to the toolkit, which would otherwise
  // keep the last box's typing for the next while that field still had the keys.
  int text_box_opening = 0;
  // The same for the paragraphs opened for typing.
  int paragraph_opening = 0;
  std::vector<Shown> shown_items;

  // The document revision the open editors, menu and gestures were opened at. Another change
  // (an undo, an edit from elsewhere) may have renumbered what they point at: they are dropped.
  std::uint64_t seen_revision = 0;
  void follow_revision(std::uint64_t revision) {
    if (revision == seen_revision) return;
    seen_revision = revision;
    paragraph_edit.reset();
    image_menu_target.reset();
    image_file_request.reset();
    gesture.reset();
    item_gesture.reset();
    if (text_box && text_box->existing) text_box.reset();
  }

  // Forgets everything of another document.
  void follow_document(std::uint64_t id) {
    if (id == document_id) return;
    const int opening = text_box_opening;
    const int paragraph = paragraph_opening;
    *this = ContentEditing{};
    document_id = id;
    text_box_opening = opening;
    paragraph_opening = paragraph;
  }
};

}  // namespace quirelet::gui
