/*
 * Counts and cuts UTF-8 text by character, and plans tab widths. plan_tab_strip first settles
 * whether the strip must scroll, since that shrinks the space, and then seeks a common cap for the
 * widest tabs.
 */
#include "chrome/tab_strip_layout.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quirelet::gui {

std::size_t utf8_length(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string_view utf8_prefix(std::string_view text, std::size_t characters) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // Cuts at the lead byte of the first character past the limit, so no multi-byte character is
    // split.
    if (seen++ == characters) return text.substr(0, i);
  }
  return text;
}

std::string abbreviate_tab_title(std::string_view title) {
  if (utf8_length(title) <= 28) return std::string(title);
  return std::string(utf8_prefix(title, 27)) + "\u2026";
}

TabStripPlan plan_tab_strip(std::span<const float> widths, float tab_space, float gap, float scroll_button) {
  TabStripPlan plan;
  plan.tab_space = tab_space;
  const std::size_t n = widths.size();
  if (n == 0) return plan;
  const float gaps = gap * static_cast<float>(n - 1);
  float minimum = gaps;
  for (const float w : widths) minimum += std::min(w, kTabMinimum);
  if (minimum > tab_space) {
    plan.overflows = true;
    plan.tab_space = std::max(0.0F, tab_space - 2 * scroll_button);
  }
  float room = plan.tab_space - gaps;
  if (std::accumulate(widths.begin(), widths.end(), 0.0F) <= room) return plan;
  std::vector<float> sorted(widths.begin(), widths.end());
  std::ranges::sort(sorted);
  std::size_t k = n;
  // Narrowest first: a tab below the equal share keeps its width and leaves the rest to the
  // others. Widths 100, 300 and 400 in a room of 600 give shares of 200, then 250, so the cap is
  // 250.
  for (const float w : sorted) {
    const float share = room / static_cast<float>(k);
    if (w > share) {
      plan.width_cap = std::max(share, kTabMinimum);
      return plan;
    }
    room -= w;
    --k;
  }
  return plan;
}

}  // namespace quirelet::gui
