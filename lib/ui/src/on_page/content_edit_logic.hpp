#pragma once
// The decisions of editing a page's own content and the items the program added, without
// drawing: which box or corner the pointer is on, the rectangle a drag shows, the font that
// stands in for a paragraph's own, and the edit an ended gesture or a closed editor makes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "page_view/page_layout.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/edit/edit_paragraph.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// Which part of a paragraph box the pointer is on.
enum class BoxHit : std::uint8_t { Body = 0, LeftEdge = 1, RightEdge = 2 };

struct ParagraphHit {
  BoxHit part = BoxHit::Body;
  std::size_t index = 0;
  friend bool operator==(const ParagraphHit&, const ParagraphHit&) = default;
};

// Boxes are tried from the last (drawn on top) to the first. With edges, a box whose height
// grown by 6 points holds `y` offers a zone at each vertical edge from 6 points outside to
// min(width / 4, 6) inside; the nearer edge wins when both hold the point.
[[nodiscard]] std::optional<ParagraphHit> hit_test_boxes(std::span<const ViewRect> boxes, float x, float y,
                                                         bool with_edges);

// The last rectangle that holds the point (edges included).
[[nodiscard]] std::optional<std::size_t> image_hit_test(std::span<const ViewRect> rects, float x, float y);

// The corner of a selected image a press grabs (top-left, top-right, bottom-left, bottom-right,
// the first closer than 8 points) and the opposite corner that stays put.
struct CornerGrab {
  std::size_t corner = 0;
  std::array<float, 2> anchor{};
};
[[nodiscard]] std::optional<CornerGrab> image_corner_hit(const ViewRect& rect, float x, float y);

// The image resized about `anchor` towards `pointer`, keeping its proportions: the larger of
// the two axis ratios, at least 0.05, on the side of the anchor where the pointer is.
[[nodiscard]] ViewRect image_resize_preview(const ViewRect& rect, std::array<float, 2> anchor,
                                            std::array<float, 2> pointer);

// A paragraph box dragged by `dx`, `dy`: moved as a whole, or one side edge moved, never
// closer than 12 points to the other.
[[nodiscard]] ViewRect paragraph_drag_preview(const ViewRect& box, BoxHit part, float dx, float dy);

// The change a paragraph drag makes, from the box before and after in page space and the
// paragraph's own width; none when the box did not change.
[[nodiscard]] std::optional<edit::ParagraphChanges> paragraph_drag_changes(BoxHit part,
                                                                           const std::array<double, 4>& before,
                                                                           const std::array<double, 4>& after,
                                                                           double paragraph_width);

using StandardFamily = edit::StandardFamily;
// The look of text the program writes, one record for the Format text panel, the added text
// boxes and the paragraph being edited: text, box, size, colour, bold, italic, family and
// alignment. A paragraph's look holds no text and no box; those stay with the paragraph.
using TextFormat = edit::AddedItemKind::Text;
// The standard face that stands in for a paragraph's font, and its size to one decimal place.
[[nodiscard]] TextFormat text_format_from_paragraph(const edit::TextParagraph& paragraph);

// What a paragraph is set with besides its look, by the Format text panel's paragraph rows.
struct ParagraphAttributes {
  bool underline = false;
  double line_spacing = 0;        // a factor of the normal line distance; 0: the paragraph's own
  double char_spacing = 0;        // points
  double horizontal_scale = 100;  // percent
};

// Element-wise copies of a page's listed paragraphs or images: each frame works on its own copy,
// so nothing it does can reach the lists kept for the document's revision.
[[nodiscard]] std::vector<edit::TextParagraph> clone_paragraph_list(std::span<const edit::TextParagraph> list);
[[nodiscard]] std::vector<edit::ImagePlacement> clone_image_placement_list(std::span<const edit::ImagePlacement> list);

// The paragraph being edited in place: what it was and what it is now.
struct ParagraphEdit {
  std::uint64_t page = 0;
  std::uint64_t paragraph = 0;
  std::string initial_text;
  std::string text;
  TextFormat initial_format;
  TextFormat format;
  ParagraphAttributes initial_attributes;
  ParagraphAttributes attributes;
  render::Rect4 bounds{};  // page space
  // A paragraph of several lines keeps its width; a single line grows to the right as it is typed.
  bool fixed_width = false;
  bool focus_request = true;

  // After a successful apply: what the document holds is now what the editor shows.
  void mark_applied() {
    initial_text = text;
    initial_format = format;
    initial_attributes = attributes;
  }
};

[[nodiscard]] ParagraphEdit open_paragraph_edit(const edit::TextParagraph& paragraph, std::uint64_t page,
                                                std::uint64_t index);

// The edit a committed paragraph editor makes: none when neither the text nor any attribute
// changed.
[[nodiscard]] std::optional<engine::EditOperation> paragraph_edit_operation(const ParagraphEdit& edit);

// The editor's font in pixels: the paragraph's size at the zoom of its box (grown by 2 on each
// side, so 4 narrower inside) over the paragraph's width (at least 0.01), 8 to 72.
[[nodiscard]] float paragraph_editor_font_pixels(double font_size, float box_width, double paragraph_width);

// How wide the editor may grow: its own width when it keeps the paragraph's width, otherwise up
// to `right_edge` (the nearer of the page's and the view's right edges) less 6 points.
[[nodiscard]] float paragraph_editor_max_width(const ViewRect& editor, bool fixed_width, float right_edge);

}  // namespace quirelet::gui
