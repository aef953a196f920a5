#pragma once
// The text search of one document: the query, its options, the matches found so far in the
// pages whose text has arrived, and the current match. The texts come from the render service's
// workers; this record only searches each page text as it is handed in.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quirelet/render/page_text.hpp"

namespace quirelet::gui {

struct FindMatch {
  std::uint64_t page = 0;
  std::uint64_t first = 0;
  std::uint64_t end = 0;  // exclusive
  friend auto operator<=>(const FindMatch&, const FindMatch&) = default;
};

enum class FindStep : std::uint8_t { Previous, Next };

struct FindState {
  std::optional<std::uint64_t> current;
  std::string query;
  std::vector<FindMatch> matches;
  std::string searched_query;
  bool focus_request = false;
  bool case_sensitive = false;
  bool whole_words = false;
  // Set while the search shows in the side panel's Search panel instead of the floating bar.
  bool in_side_panel = false;
};

// The page texts of one document state, filled as the workers deliver them.
struct PageTextCache {
  std::map<std::uint64_t, render::SharedPageText> texts;
  std::set<std::uint64_t> failed;
  [[nodiscard]] std::uint64_t searched() const noexcept { return texts.size() + failed.size(); }
};

// The query without white space at either end; the search runs only when it is not empty.
[[nodiscard]] std::string_view trimmed_query(std::string_view query) noexcept;

// Starts over for the current query: every page already in `cache` is searched again. Returns
// the page to bring into view when a current match was chosen.
std::optional<std::uint64_t> restart_find(FindState& find, const PageTextCache& cache, std::uint64_t current_page);

// Replaces the matches of `page` by those of its text. A current match that is still found stays
// current; otherwise the first match on or after `current_page` (else the first of all) becomes
// current and its page is returned for scrolling.
std::optional<std::uint64_t> search_page_text(FindState& find, std::uint64_t page, const render::PageText& text,
                                              std::uint64_t current_page);

// Moves the current match one step, wrapping around; false with no matches.
bool step_find(FindState& find, FindStep step);

// The bar's status: "", "{c} of {n}{more}", "No matches" or "Searching… {s}/{p}" (translated).
[[nodiscard]] std::string find_status_text(const FindState& find, std::uint64_t searched_pages,
                                           std::uint64_t page_count);

}  // namespace quirelet::gui
