#pragma once
// Which page texts a tab lets go of, so that scrolling through a long document does not keep
// every page's text for as long as the tab is open.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::gui {

// Texts kept at most while no search is open, nearest to the current page first.
inline constexpr std::size_t kKeptPageTexts = 64;

struct TextKeeping {
  std::span<const std::uint64_t> cached;  // pages whose text the tab holds
  std::span<const std::uint64_t> shown;   // pages on screen
  std::uint64_t current_page = 0;
  std::optional<std::uint64_t> selection_page;
  // A search draws its hits from every page's text, so it keeps them all.
  bool searching = false;
};

// The cached pages whose text goes: beyond the nearest kKeptPageTexts, except the pages on
// screen and the page holding the text selection; none while a search is open.
[[nodiscard]] std::vector<std::uint64_t> page_texts_to_release(const TextKeeping& keeping);

}  // namespace quirelet::gui
