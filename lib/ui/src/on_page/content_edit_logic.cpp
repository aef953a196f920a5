/*
 * Turns pointer positions and typed text into results without keeping any state: each function
 * works from its arguments alone. For a drag, a hit test names the part or the anchor corner, the
 * matching preview function gives the new rectangle, and for a paragraph the boxes before and
 * after become a change record. Hit tests and previews work in view coordinates, while
 * paragraph_drag_changes expects page coordinates, so the caller converts in between. For typing,
 * open_paragraph_edit stores the starting state twice, and paragraph_edit_operation later compares
 * the two copies to find what changed.
 */
#include "on_page/content_edit_logic.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::gui {
namespace {

// Serves three purposes in hit_test_boxes: the slack above and below a box, the reach outside a
// side edge, and the upper limit of the reach inside it.
constexpr float kEdgeOutside = 6;
constexpr float kCornerReach = 8;
constexpr float kMinScale = 0.05F;
constexpr float kMinGripGap = 12;

// Only A to Z change; other bytes, including those of UTF-8 sequences, pass through, and the
// result does not depend on the locale.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Matches substrings anywhere in the name. The word lists are lower case, so the name must have
// gone through lowered first.
bool contains_any(std::string_view name, std::initializer_list<std::string_view> words) {
  return std::ranges::any_of(words, [&](std::string_view w) { return name.find(w) != std::string_view::npos; });
}

fonts::FontFamilyClass family_class(StandardFamily family) {
  switch (family) {
    case StandardFamily::Times: return fonts::FontFamilyClass::Serif;
    case StandardFamily::Courier: return fonts::FontFamilyClass::Monospace;
    case StandardFamily::Helvetica: break;
  }
  return fonts::FontFamilyClass::Sans;
}

}  // namespace

std::optional<ParagraphHit> hit_test_boxes(std::span<const ViewRect> boxes, float x, float y, bool with_edges) {
  // The index is tested before it is decremented, so the unsigned counter runs from size - 1 down
  // to 0 and an empty span skips the loop.
  for (std::size_t i = boxes.size(); i-- > 0;) {
    const ViewRect& b = boxes[i];
    // Edges are tested before the body of the same box, and both before the next box, so the outer
    // grip zone of a box on top wins over the body of one beneath it.
    if (with_edges && y >= b.y0 - kEdgeOutside && y <= b.y1 + kEdgeOutside) {
      // The quarter limit leaves at least the middle half of a narrow box as Body: a width of 12
      // gives grips reaching 3 inwards, and from a width of 24 they stay at 6.
      const float inside = std::min(b.width() * 0.25F, kEdgeOutside);
      const float dl = x - b.x0;
      const float dr = b.x1 - x;
      const bool left = dl >= -kEdgeOutside && dl <= inside;
      const bool right = dr >= -kEdgeOutside && dr <= inside;
      if (left && right) return ParagraphHit{dl > dr ? BoxHit::RightEdge : BoxHit::LeftEdge, i};
      if (left) return ParagraphHit{BoxHit::LeftEdge, i};
      if (right) return ParagraphHit{BoxHit::RightEdge, i};
    }
    if (b.contains(x, y)) return ParagraphHit{BoxHit::Body, i};
  }
  return std::nullopt;
}

std::optional<std::size_t> image_hit_test(std::span<const ViewRect> rects, float x, float y) {
  for (std::size_t i = rects.size(); i-- > 0;) {
    if (rects[i].contains(x, y)) return i;
  }
  return std::nullopt;
}

std::optional<CornerGrab> image_corner_hit(const ViewRect& rect, float x, float y) {
  // The order matters: opposite corners have indices that add up to 3 (0 with 3, 1 with 2), which
  // is how the anchor is found below.
  const std::array<std::array<float, 2>, 4> corners{
      {{rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x0, rect.y1}, {rect.x1, rect.y1}}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (std::hypot(x - corners[i][0], y - corners[i][1]) < kCornerReach) return CornerGrab{i, corners[3 - i]};
  }
  return std::nullopt;
}

ViewRect image_resize_preview(const ViewRect& rect, std::array<float, 2> anchor, std::array<float, 2> pointer) {
  // The floor of 1 keeps the divisions below defined for a rectangle with no width or height.
  const float w = std::max(rect.width(), 1.0F);
  const float h = std::max(rect.height(), 1.0F);
  // Example: a 100 by 50 image anchored at (0, 0) with the pointer at (150, 60) has ratios 1.5 and
  // 1.2, so it becomes 150 by 75.
  const float ratio = std::max({std::abs(pointer[0] - anchor[0]) / w, std::abs(pointer[1] - anchor[1]) / h, kMinScale});
  const float width = ratio * w;
  const float height = ratio * h;
  // Pulling the pointer past the anchor flips the image to the other side; a pointer level with
  // the anchor counts as right or below.
  const float left = pointer[0] < anchor[0] ? anchor[0] - width : anchor[0];
  const float top = pointer[1] < anchor[1] ? anchor[1] - height : anchor[1];
  return {left, top, left + width, top + height};
}

ViewRect paragraph_drag_preview(const ViewRect& box, BoxHit part, float dx, float dy) {
  ViewRect out = box;
  switch (part) {
    case BoxHit::Body: return {box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
    // Example: with edges at 100 and 200, a dx of 95 would give 195, but the left edge stops at
    // 188.
    case BoxHit::LeftEdge: out.x0 = std::min(box.x0 + dx, box.x1 - kMinGripGap); break;
    case BoxHit::RightEdge: out.x1 = std::max(box.x1 + dx, box.x0 + kMinGripGap); break;
  }
  return out;
}

std::optional<edit::ParagraphChanges> paragraph_drag_changes(BoxHit part, const std::array<double, 4>& before,
                                                             const std::array<double, 4>& after,
                                                             double paragraph_width) {
  if (before == after) return std::nullopt;
  edit::ParagraphChanges changes;
  const double dx = after[0] - before[0];
  if (part == BoxHit::Body) {
    changes.move_by = std::pair{dx, after[1] - before[1]};
    return changes;
  }
  // Moving the right edge leaves dx at 0, so only the width changes; moving the left edge needs a
  // shift as well, or the right side would move instead.
  if (dx != 0) changes.move_by = std::pair{dx, 0.0};
  // Only the growth is taken from the boxes, so margins around the text cancel out. Example: a box
  // from 100 to 300 dragged to start at 90 grows by 10, and a paragraph width of 196 becomes 206.
  const double grown = (after[2] - after[0]) - (before[2] - before[0]);
  changes.width = paragraph_width + grown;
  return changes;
}

TextFormat text_format_from_paragraph(const edit::TextParagraph& paragraph) {
  const std::string name = lowered(paragraph.font_name);
  TextFormat format;
  // The order of the tests decides names that match several lists: "DejaVuSansMono" must count as
  // monospace before "sans" is seen, and "SansSerif" as sans before "serif" is. A name matching
  // none keeps the family TextFormat starts with.
  if (contains_any(name, {"courier", "mono", "consolas", "menlo", "monaco", "lucida console"})) {
    format.family = StandardFamily::Courier;
  } else if (contains_any(name, {"sans"})) {
    format.family = StandardFamily::Helvetica;
  } else if (contains_any(name, {"times", "serif", "roman", "cambria", "georgia", "palatino", "garamond"})) {
    format.family = StandardFamily::Times;
  }
  format.bold = paragraph.bold || contains_any(name, {"bold", "black", "heavy", "semibold", "demi"});
  format.italic = paragraph.italic || contains_any(name, {"italic", "oblique", "slanted"});
  // Example: 11.96 becomes 119.6, then 120, then 12.0.
  format.size = std::round(paragraph.size * 10) / 10;
  format.color = paragraph.color;
  return format;
}

std::vector<edit::TextParagraph> clone_paragraph_list(std::span<const edit::TextParagraph> list) {
  return {list.begin(), list.end()};
}

std::vector<edit::ImagePlacement> clone_image_placement_list(std::span<const edit::ImagePlacement> list) {
  return {list.begin(), list.end()};
}

ParagraphEdit open_paragraph_edit(const edit::TextParagraph& paragraph, std::uint64_t page, std::uint64_t index) {
  ParagraphEdit edit;
  edit.page = page;
  edit.paragraph = index;
  edit.initial_text = paragraph.text;
  edit.text = paragraph.text;
  edit.initial_format = text_format_from_paragraph(paragraph);
  edit.format = edit.initial_format;
  const auto& b = paragraph.bbox;
  edit.bounds = {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                 static_cast<float>(b[3])};
  edit.fixed_width = paragraph.line_indices.size() >= 2;
  return edit;
}

std::optional<engine::EditOperation> paragraph_edit_operation(const ParagraphEdit& edit) {
  const TextFormat& now = edit.format;
  const TextFormat& was = edit.initial_format;
  const ParagraphAttributes& set = edit.attributes;
  const ParagraphAttributes& had = edit.initial_attributes;
  // The engine's record cannot leave out the underline and the alignment: the paragraph's own
  // values stand for "kept", so a later change of size alone does not drop a chosen alignment,
  // and a change back to the engine's defaults still counts as a change.
  edit::ParagraphChanges unchanged;
  unchanged.underline = had.underline;
  // The cast carries over the number only, so both alignment types must number their values alike.
  unchanged.align = static_cast<edit::ParagraphAlign>(was.align);
  edit::ParagraphChanges changes = unchanged;
  // Each attribute goes into the record only when it differs from the paragraph's own.
  const auto take = [](auto& slot, const auto& value, bool differs) {
    if (differs) slot = value;
  };
  take(changes.size, now.size, now.size != was.size);
  take(changes.color, now.color, now.color != was.color);
  take(changes.font, edit::FontChoice{family_class(now.family), now.bold, now.italic},
       now.bold != was.bold || now.italic != was.italic || now.family != was.family);
  // A line spacing of 0 means the paragraph's own, so going back to 0 writes nothing.
  take(changes.line_spacing, set.line_spacing, set.line_spacing != had.line_spacing && set.line_spacing > 0);
  take(changes.char_spacing, set.char_spacing, set.char_spacing != had.char_spacing);
  take(changes.horizontal_scale, set.horizontal_scale, set.horizontal_scale != had.horizontal_scale);
  take(changes.align, static_cast<edit::ParagraphAlign>(now.align), now.align != was.align);
  take(changes.underline, set.underline, set.underline != had.underline);
  // The text is not part of the change record and needs its own comparison.
  if (changes.eq(unchanged) && edit.text == edit.initial_text) return std::nullopt;
  engine::EditOperation::EditParagraph op;
  op.edit = std::move(changes);
  op.text = edit.text;
  op.page = edit.page;
  op.paragraph = edit.paragraph;
  return engine::EditOperation(std::move(op));
}

float paragraph_editor_font_pixels(double font_size, float box_width, double paragraph_width) {
  // The box is the paragraph grown by 2 on each side; the zoom is that of the paragraph itself.
  // The box's width over the paragraph's would count those fixed margins as magnification: the
  // quotient is then not the page's zoom at all, and the narrower the paragraph, the larger the
  // editor's text against the same text on the page beneath it (a 20-point-wide one some 15 %),
  // so the user would read a size change that the edit does not make.
  const double zoom = std::max(static_cast<double>(box_width - 4) / std::max(paragraph_width, 1.0), 0.01);
  return static_cast<float>(std::clamp(font_size * zoom, 8.0, 72.0));
}

float paragraph_editor_max_width(const ViewRect& editor, bool fixed_width, float right_edge) {
  if (fixed_width) return editor.width();
  // Example: an editor starting at 100 with the right edge at 500 may reach a width of 394. Close
  // to the edge it keeps its present width instead of shrinking.
  return std::max(editor.width(), right_edge - 6 - editor.x0);
}

}  // namespace quirelet::gui
