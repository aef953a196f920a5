#include "quirelet/export/block_layout.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "export_numbers.hpp"
#include "quirelet/export/table_detection.hpp"

namespace quirelet::export_ {
namespace {

constexpr double kFirstLevelRatio = 1.6;
constexpr double kSecondLevelRatio = 1.25;
constexpr std::size_t kShortestNonHeading = 200;
constexpr std::size_t kShortestBoldNonHeading = 80;

// A block with its place in the page's reading order: texts keep the order the page's text
// gives them (the text command's order, which knows columns and turned text), and the other
// blocks slot in among them.
struct PlacedBlock {
  double rank = 0;
  ExportBlock block;
};

bool inside(const ExportTextRun& text, const ExportTable& table) noexcept {
  const double x = (text.rect.x0 + text.rect.x1) / 2;
  const double y = (text.rect.y0 + text.rect.y1) / 2;
  return x >= table.x0 && x <= table.x1 && y >= table.y0 && y <= table.y1;
}

// A table stands where the first of its texts stood.
double table_rank(std::span<const ExportTextRun> texts, const std::vector<bool>& used, const ExportTable& table) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (used[i] && inside(texts[i], table)) return static_cast<double>(i);
  }
  return static_cast<double>(texts.size());
}

// A picture comes just before the first text, in reading order, that starts below its top edge.
double image_rank(std::span<const ExportTextRun> texts, const ExportImage& image) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (total_less(texts[i].rect.y1, image.rect.y1)) return static_cast<double>(i) - 0.5;
  }
  return static_cast<double>(texts.size());
}

}  // namespace

double body_font_size(std::span<const ExportPage> pages) {
  std::vector<std::pair<std::int64_t, std::uint64_t>> weights;
  for (const ExportPage& page : pages) {
    for (const ExportTextRun& text : page.runs) {
      const std::int64_t key = round_saturated(2 * text.font_size);
      const auto found = std::ranges::find(weights, key, &std::pair<std::int64_t, std::uint64_t>::first);
      if (found == weights.end()) {
        weights.emplace_back(key, text.text.size());
      } else {
        found->second += text.text.size();
      }
    }
  }
  if (weights.empty()) return 11.0;
  const std::pair<std::int64_t, std::uint64_t>* best = &weights.front();
  for (const auto& entry : weights) {
    if (entry.second >= best->second) best = &entry;
  }
  return static_cast<double>(best->first) * 0.5;
}

std::uint8_t heading_level(const ExportTextRun& text, double body_size) {
  const std::size_t length = text.text.size();
  const double size = text.font_size;
  if (length >= kShortestNonHeading) return 0;
  if (size >= kFirstLevelRatio * body_size) return 1;
  if (size >= kSecondLevelRatio * body_size) return 2;
  if (text.bold && size >= body_size && length < kShortestBoldNonHeading && !text.text.ends_with('.')) return 2;
  return 0;
}

std::vector<ExportBlock> layout_export_blocks(std::span<const ExportPage> pages) {
  const double body_size = body_font_size(pages);
  std::vector<ExportBlock> blocks;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const ExportPage& page = pages[p];
    if (p > 0) blocks.emplace_back(ExportBlockKind::PageBreak{});
    PageTables found = detect_page_tables(page.runs);
    std::vector<PlacedBlock> placed;
    for (std::size_t i = 0; i < page.runs.size(); ++i) {
      if (found.used[i]) continue;
      const ExportTextRun& text = page.runs[i];
      placed.push_back({static_cast<double>(i), ExportBlockKind::Text{&text, heading_level(text, body_size)}});
    }
    for (ExportTable& table : found.tables) {
      const double rank = table_rank(page.runs, found.used, table);
      placed.push_back({rank, ExportBlockKind::Table{std::move(table)}});
    }
    for (const ExportImage& image : page.images)
      placed.push_back({image_rank(page.runs, image), ExportBlockKind::Image{&image}});
    // Stable: of a table and the text it sits before, and of pictures of one place, the order of
    // kinds and of the model stays.
    std::ranges::stable_sort(placed, [](const PlacedBlock& a, const PlacedBlock& b) { return a.rank < b.rank; });
    for (PlacedBlock& block : placed) blocks.push_back(std::move(block.block));
  }
  return blocks;
}

}  // namespace quirelet::export_
