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

Json collect_page_label_texts(const engine::DocumentSession& document) {
  Json labels = Json::array();
  for (const render::PageInfo& page : document.inspection.pages) labels.push_back(page.label);
  return labels;
}

Json collect_page_display_sizes(const engine::DocumentSession& document) {
  Json sizes = Json::array();
  for (const render::PageInfo& page : document.inspection.pages) {
    sizes.push_back(Json::array({json_number(page.width), json_number(page.height)}));
  }
  return sizes;
}

Json displayed_box(const std::optional<render::PageGeometry>& geometry, const std::array<double, 4>& box) {
  Json rect = Json::array();
  if (!geometry) return rect;
  const auto shown = geometry->to_display_rect(
      {static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]), static_cast<float>(box[3])});
  for (const float x : shown) rect.push_back(json_hundredths(x));
  return rect;
}

}  // namespace quirelet::automation
