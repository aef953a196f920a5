#include "character_grid.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

#include "quirelet/base/utf.hpp"

namespace quirelet::export_ {
namespace {

// Texts shorter than this tell too little of their face's widths to be measured.
constexpr std::size_t kShortestMeasured = 4;
constexpr std::size_t kFewestMeasured = 3;
// A monospaced text's width per character: its run of several blanks reads as one blank, which
// only widens it, so the narrowest measure is the face's advance and most texts come within
// this much of it.
constexpr double kAdvanceSlack = 1.04;
constexpr double kMostOffGrid = 0.2;  // of a character, for a column start on the grid

struct Measure {
  double advance = 0;
  bool letters = false;
};

std::optional<Measure> measure(const ExportTextRun& text) {
  const std::string_view trimmed = base::trim_unicode_white_space(text.text);
  std::size_t count = 0;
  bool letters = false;
  base::for_each_code_point(trimmed, [&](char32_t c) {
    ++count;
    letters = letters || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
  });
  const double width = text.rect.x1 - text.rect.x0;
  if (count < kShortestMeasured || !(width > 0) || !std::isfinite(width)) return std::nullopt;
  return Measure{width / static_cast<double>(count), letters};
}

}  // namespace

bool on_one_character_grid(std::span<const ExportTextRun* const> texts, std::span<const double> columns) {
  std::vector<double> advances;
  std::size_t with_letters = 0;
  for (const ExportTextRun* text : texts) {
    const auto found = measure(*text);
    if (!found) continue;
    advances.push_back(found->advance);
    with_letters += found->letters ? 1 : 0;
  }
  // Figures share one width in most proportional faces too: a table of numbers is no listing.
  if (advances.size() < kFewestMeasured || 2 * with_letters < advances.size()) return false;
  const double advance = std::ranges::min(advances);
  const auto even = std::ranges::count_if(advances, [&](double a) { return a <= advance * kAdvanceSlack; });
  if (3 * static_cast<std::size_t>(even) < 2 * advances.size() || columns.empty()) return false;
  return std::ranges::all_of(columns, [&](double column) {
    const double characters = (column - columns.front()) / advance;
    return std::abs(characters - std::round(characters)) <= kMostOffGrid;
  });
}

}  // namespace quirelet::export_
