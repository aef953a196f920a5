/*
 * Holds the optimizer and audit dialogs' decisions as free functions that work only on their
 * arguments. The setting helpers change the caller's record or list in place, while the audit
 * helpers turn rows into finished text for the table.
 */
#include "page_dialogs/optimize_dialog_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quirelet::gui {

optimize::OptimizeOptions reduce_file_size_preset() noexcept {
  return optimize::OptimizeOptions{};
}

std::size_t nearest_quality_level(std::uint8_t quality) noexcept {
  std::size_t best = 0;
  // Above the largest possible distance, 255, so the first level is always taken as a start.
  int best_distance = 256;
  for (std::size_t i = 0; i < kQualityLevels.size(); ++i) {
    // Computed in int so the difference can be negative. A quality of 70 is 10 from both 60 and 80
    // and stays at index 2, "Medium".
    const int distance = std::abs(int(kQualityLevels[i].value) - int(quality));
    // Strictly nearer only: the levels ascend, so a tie keeps the lower one.
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

std::string_view compression_label(optimize::ImageCompression compression) noexcept {
  switch (compression) {
    case optimize::ImageCompression::Jpeg: return "JPEG";
    case optimize::ImageCompression::Zip: return "ZIP";
    case optimize::ImageCompression::Retain: return "Retain existing";
  }
  return "JPEG";
}

void keep_threshold_above_target(optimize::ImageSettings& settings) noexcept {
  if (std::isnan(settings.ppi)) return;
  // Only ever raises the threshold: with a target of 300, 225 becomes 300; with a target of 150 it
  // stays 225.
  settings.above_ppi = std::max(settings.above_ppi, settings.ppi);
}

void set_discarded(std::vector<redact::HiddenInfoCategory>& discard, redact::HiddenInfoCategory category,
                   bool checked) {
  if (checked) {
    // Appends without looking for an earlier entry, so call it only when a box changes; a category
    // added twice would still count as discarded after one removal.
    discard.push_back(category);
  } else if (const auto found = std::ranges::find(discard, category); found != discard.end()) {
    discard.erase(found);
  }
}

bool is_discarded(const std::vector<redact::HiddenInfoCategory>& discard,
                  redact::HiddenInfoCategory category) noexcept {
  return std::ranges::find(discard, category) != discard.end();
}

std::string audit_percent_text(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", percent);
  return text;
}

std::vector<AuditLine> audit_lines(const std::vector<optimize::SpaceAuditRow>& rows) {
  std::vector<AuditLine> lines;
  for (const optimize::SpaceAuditRow& row : rows) {
    if (row.bytes == 0) continue;
    lines.push_back({std::string(optimize::space_category_label(row.category)), std::to_string(row.bytes),
                     audit_percent_text(row.percent)});
  }
  return lines;
}

AuditLine audit_total_line(const std::vector<optimize::SpaceAuditRow>& rows) {
  std::uint64_t total = 0;
  for (const optimize::SpaceAuditRow& row : rows) total += row.bytes;
  // The share is fixed text, not a sum: three equal rows read 33.33% each, which adds up to 99.99.
  // It stands even when there are no rows.
  return {"Total", std::to_string(total), "100.00%"};
}

}  // namespace quirelet::gui
