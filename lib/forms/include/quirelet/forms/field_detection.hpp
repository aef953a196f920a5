#pragma once
// Suggestions of form fields for flat pages: the boxes and rules a page's own content paints,
// and the places to fill in that they and the page's underscore runs mark, each named after
// the text beside or above it. Nothing here changes a document.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::forms {

using content::Rect;

// In the page's default user space (points, y upwards), in the order painted. A rule is stored
// with y0 == y1.
struct PageLineArt {
  std::vector<Rect> boxes;
  std::vector<Rect> rules;
};

// The rectangles and horizontal lines painted by the page's own Contents (no form XObjects, no
// annotations, no curves). Never fails: an index past the last page gives nothing.
[[nodiscard]] PageLineArt collect_page_rules_and_boxes(const cos::CosDocument& doc, std::uint64_t page_index);

struct PageTextLine {
  std::string text;
  Rect bounds;
};

enum class DetectedFieldKind : std::uint8_t { Text = 0, CheckBox = 1 };

struct DetectedField {
  std::string name;
  Rect rect;
  DetectedFieldKind kind = DetectedFieldKind::Text;
  friend bool operator==(const DetectedField&, const DetectedField&) = default;
};

// The suggestions of one page in reading order, named uniquely against `names_in_use` (the
// document's field names, then the names given to earlier pages).
[[nodiscard]] std::vector<DetectedField> detect_form_fields(std::span<const PageTextLine> lines,
                                                            const PageLineArt& line_art,
                                                            std::span<const Rect> widget_rects,
                                                            std::span<const std::string> names_in_use);

// The name the labels beside a field give it: on the left for text fields (or just above when
// nothing is on the left), on the right for check boxes; empty when none fits.
[[nodiscard]] std::string label_for_field(std::span<const PageTextLine> labels, const Rect& field, bool check_box);

// The words of `text` (letters, digits, "-" and "/"), joined by single spaces, at most 40
// characters.
[[nodiscard]] std::string clean_field_name(std::string_view text);

// Appends the candidate unless it overlaps an existing widget or an accepted candidate by more
// than one point each way.
void push_field_candidate(std::span<const Rect> widget_rects, DetectedFieldKind kind, const Rect& rect,
                          std::string name, std::vector<DetectedField>& accepted);

}  // namespace quirelet::forms
