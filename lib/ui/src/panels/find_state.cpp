/*
 * Keeps the matches sorted by page and position, whatever order the page texts arrive in. A
 * restart copies the typed query into searched_query and runs every cached page through
 * search_page_text, which also takes single pages. The current match is an index into the sorted
 * list, so a change to the list has to settle it again; stepping and the status text both read
 * that index.
 */
#include "panels/find_state.hpp"

#include <algorithm>

#include "quirelet/base/utf.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// The first match on or after `page`, else the first match.
std::uint64_t first_from(const std::vector<FindMatch>& matches, std::uint64_t page) {
  const auto at = std::ranges::find_if(matches, [&](const FindMatch& m) { return m.page >= page; });
  return at == matches.end() ? 0 : static_cast<std::uint64_t>(at - matches.begin());
}

}  // namespace

std::string_view trimmed_query(std::string_view query) noexcept {
  return base::trim_unicode_white_space(query);
}

std::optional<std::uint64_t> restart_find(FindState& find, const PageTextCache& cache, std::uint64_t current_page) {
  find.searched_query = find.query;
  find.matches.clear();
  find.current.reset();
  std::optional<std::uint64_t> scroll;
  for (const auto& [page, text] : cache.texts) {
    if (text) {
      if (auto to = search_page_text(find, page, *text, current_page)) scroll = to;
    }
  }
  return find.current ? scroll : std::nullopt;
}

std::optional<std::uint64_t> search_page_text(FindState& find, std::uint64_t page, const render::PageText& text,
                                              std::uint64_t current_page) {
  if (trimmed_query(find.searched_query).empty()) return std::nullopt;
  std::optional<FindMatch> kept;
  // Held by value, because the erase and sort below shift indices: if page 2 gains two matches, a
  // current match at index 3 on page 7 moves to 5.
  if (find.current && *find.current < find.matches.size()) kept = find.matches[*find.current];
  // Dropping the page's old matches first lets the same page be handed in again without
  // duplicates.
  std::erase_if(find.matches, [&](const FindMatch& m) { return m.page == page; });
  for (const render::TextMatch& m : text.find(find.searched_query, find.case_sensitive, find.whole_words)) {
    find.matches.push_back({page, m.start, m.end});
  }
  std::ranges::sort(find.matches);
  if (kept) {
    // The binary search needs the sort above, and it may land on the next greater match, hence the
    // equality test.
    if (const auto at = std::ranges::lower_bound(find.matches, *kept); at != find.matches.end() && *at == *kept) {
      find.current = static_cast<std::uint64_t>(at - find.matches.begin());
      return std::nullopt;
    }
  }
  if (find.matches.empty()) {
    find.current.reset();
    return std::nullopt;
  }
  // The list is not empty here, so the fallback index 0 is valid.
  find.current = first_from(find.matches, current_page);
  return find.matches[*find.current].page;
}

bool step_find(FindState& find, FindStep step) {
  const auto n = static_cast<std::uint64_t>(find.matches.size());
  if (n == 0) return false;
  // The remainder pulls an index left beyond the end back into range.
  const std::uint64_t c = find.current.value_or(0) % n;
  // Adding n before subtracting keeps the unsigned value from going below zero: with n = 3 and c =
  // 0, Previous gives 2.
  find.current = step == FindStep::Next ? (c + 1) % n : (c + n - 1) % n;
  return true;
}

std::string find_status_text(const FindState& find, std::uint64_t searched_pages, std::uint64_t page_count) {
  if (trimmed_query(find.query).empty()) return {};
  if (!find.matches.empty()) {
    // Shown counting from 1, with 0 for no current match; a plus follows the total while pages
    // remain unsearched, as in "2 of 7+".
    const std::string c = std::to_string(find.current ? *find.current + 1 : 0);
    const std::string n = std::to_string(find.matches.size());
    return ui::fill_placeholders(ui::tr("{c} of {n}{more}"),
                                 {{"c", c}, {"n", n}, {"more", searched_pages < page_count ? "+" : ""}});
  }
  if (searched_pages >= page_count) return std::string(ui::tr("No matches"));
  return ui::fill_placeholders(ui::tr("Searching… {s}/{p}"),
                               {{"s", std::to_string(searched_pages)}, {"p", std::to_string(page_count)}});
}

}  // namespace quirelet::gui
