/*
 * Builds the JSON lists that describe open documents, page labels and sizes, and the text lines,
 * paragraphs and images of a page. The describe functions share one pattern: they walk a span in
 * order, number the items from a start offset, and pass each box through displayed_box, so that
 * rectangles come out in the display coordinates of the page geometry given. An empty span gives
 * an empty array, not null.
 */
#include "quirelet/automation/records/listing_records.hpp"

#include <cmath>

#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/records/document_records.hpp"

namespace quirelet::automation {

Json summarize_open_documents(const std::vector<engine::DocumentSession>& documents) {
  Json summaries = Json::array();
  for (const engine::DocumentSession& document : documents) summaries.push_back(summarize_document(document));
  return summaries;
}

std::vector<std::string> collect_page_label_texts(std::span<const render::PageInfo> pages) {
  std::vector<std::string> labels;
  labels.reserve(pages.size());
  for (const render::PageInfo& page : pages) labels.push_back(page.label);
  return labels;
}

Json collect_page_display_sizes(const engine::DocumentSession& document) {
  Json sizes = Json::array();
  for (const render::PageInfo& page : document.inspection.pages) {
    sizes.push_back(Json::array({json_number(page.width), json_number(page.height)}));
  }
  return sizes;
}

// The box is narrowed from double to float because the geometry works in floats. The conversion
// itself does not round; rounding is left to json_hundredths on the way out, so it happens after
// the transform.
Json displayed_box(const render::PageGeometry& geometry, const std::array<double, 4>& box) {
  Json rect = Json::array();
  const auto shown = geometry.to_display_rect_unrounded(
      {static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]), static_cast<float>(box[3])});
  for (const float x : shown) rect.push_back(json_hundredths(x));
  return rect;
}

namespace {

// Rounds to two decimals: 11.996 becomes 1199.6, then 1200, then 12. Infinity and NaN have no JSON
// number, so they are reported as null.
Json size_value(double size) {
  return std::isfinite(size) ? json_number(std::round(size * 100) / 100) : Json(nullptr);
}

}  // namespace

Json describe_text_lines(std::span<const edit::TextLine> lines, std::uint64_t start,
                         const render::PageGeometry& geometry) {
  Json items = Json::array();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const edit::TextLine& line = lines[i];
    items.push_back(Json{{"font", line.base_font},
                         {"line", start + i + 1},
                         {"rect", displayed_box(geometry, line.bbox)},
                         {"size", size_value(line.size)},
                         {"text", line.text}});
  }
  return items;
}

Json describe_text_paragraphs(std::span<const edit::TextParagraph> paragraphs, std::uint64_t start,
                              const render::PageGeometry& geometry) {
  Json items = Json::array();
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const edit::TextParagraph& paragraph = paragraphs[i];
    Json lines = Json::array();
    // Line indices become one-based numbers without start being added, since start moves the
    // paragraph number only. Index 0 is shown as 1, which is how describe_text_lines numbers its
    // lines when its own start is 0.
    for (const std::size_t index : paragraph.line_indices) lines.push_back(index + 1);
    items.push_back(Json{{"font", paragraph.font_name},
                         {"lines", std::move(lines)},
                         {"paragraph", start + i + 1},
                         {"rect", displayed_box(geometry, paragraph.bbox)},
                         {"size", size_value(paragraph.size)},
                         {"text", paragraph.text}});
  }
  return items;
}

Json describe_page_images(std::span<const edit::ImagePlacement> placements, std::uint64_t start,
                          const render::PageGeometry& geometry) {
  Json items = Json::array();
  for (std::size_t i = 0; i < placements.size(); ++i) {
    const edit::ImagePlacement& placement = placements[i];
    const content::Rect& b = placement.bounds;
    // A placement that is not a Form is reported as an image. The pixels pair is the placement's
    // own width and height, while rect is the area it covers on the displayed page.
    items.push_back(Json{{"image", start + i + 1},
                         {"kind", placement.kind == edit::PlacementKind::Form ? "form" : "image"},
                         {"name", placement.name},
                         {"pixels", Json::array({placement.width, placement.height})},
                         {"rect", displayed_box(geometry, {b.x0, b.y0, b.x1, b.y1})}});
  }
  return items;
}

}  // namespace quirelet::automation
