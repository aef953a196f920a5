#pragma once
// The tab strip's sizing rules: long titles are shortened, and when the tabs do not fit the
// widest share what room is left equally, never narrower than a readable minimum.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quirelet::gui {

// Points a tab adds to its title's width (icon, gaps, close mark).
inline constexpr float kTabPadding = 64;
// The width no tab is squeezed below while the strip overflows.
inline constexpr float kTabMinimum = 180;

// The title unchanged up to 28 characters; longer, its first 27 characters and "…".
[[nodiscard]] std::string abbreviate_tab_title(std::string_view title);

// The first characters of `title` followed by "…" that `fits` accepts, keeping the whole title
// when it fits; the lone "…" when nothing else does.
template <typename Fits>
[[nodiscard]] std::string elide_tab_title(std::string_view title, Fits&& fits);

// The common widest width of the tabs when they do not fit at their own widths.
using WidthCap = std::optional<float>;

struct TabStripPlan {
  bool overflows = false;
  // The width the tabs may use once scroll buttons took their room.
  float tab_space = 0;
  WidthCap width_cap;
};

// `widths` are the tabs' natural widths in strip order; `gap` the space between two tabs;
// `scroll_button` the room one scroll button takes with its gap.
[[nodiscard]] TabStripPlan plan_tab_strip(std::span<const float> widths, float tab_space, float gap,
                                          float scroll_button);

// --- implementation of the template ---

std::size_t utf8_length(std::string_view text);
std::string_view utf8_prefix(std::string_view text, std::size_t characters);

template <typename Fits>
std::string elide_tab_title(std::string_view title, Fits&& fits) {
  const std::size_t total = utf8_length(title);
  std::size_t kept = std::min<std::size_t>(total, 64);
  if (kept == total && fits(title)) return std::string(title);
  while (kept > 0) {
    --kept;
    if (kept == 0) break;
    std::string candidate = std::string(utf8_prefix(title, kept)) + "\u2026";
    if (fits(std::string_view(candidate))) return candidate;
  }
  return "\u2026";
}

}  // namespace quirelet::gui
