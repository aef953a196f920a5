// Fuzz target for the page text queries: arbitrary bytes as character texts (invalid UTF-8
// included) and as a typed query, with line ids and word-space flags taken from the input.
// Invariants: matches are non-empty, inside the page, in increasing order and never overlap;
// a word contains its character; a range never gives more rectangles than characters.
//
// Input layout: byte 0 holds the options (bit 0 match case, bit 1 whole word); the rest splits at
// 0x00 into the query and then one piece per character, whose first byte gives the line id (low
// 2 bits) and the word-space flag (bit 2), the remaining bytes its text.
#include "quirelet/render/page_text_queries.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace quirelet::render;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void check_matches(const PageText& page, const std::vector<TextMatch>& matches, bool ordered) {
  std::size_t previous_end = 0;
  for (const TextMatch& m : matches) {
    check(m.start < m.end && m.end <= page.size());
    if (ordered) check(m.start >= previous_end);
    previous_end = m.end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool match_case = (data[0] & 1) != 0;
  const bool whole_word = (data[0] & 2) != 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t cut = rest.find('\0');
  const std::string_view query = rest.substr(0, cut);
  PageText page;
  while (cut != std::string_view::npos && cut + 1 < rest.size()) {
    const std::size_t from = cut + 1;
    cut = rest.find('\0', from);
    const std::string_view piece = rest.substr(from, cut == std::string_view::npos ? cut : cut - from);
    if (piece.empty()) continue;
    const auto info = static_cast<unsigned char>(piece[0]);
    const auto column = static_cast<float>(page.size());
    page.chars.push_back({std::string(piece.substr(1)), column, 0, column + 1, 1});
    page.line_ids.push_back(info & 3U);
    page.space_before.push_back((info & 4U) != 0);
  }

  check_matches(page, page.find(query, match_case, whole_word), true);
  const TextMatcher every_pair = [](std::span<const char32_t> sequence) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t s = 0; s <= sequence.size() + 1; ++s) pairs.emplace_back(s, s + 2);
    return pairs;
  };
  check_matches(page, page.match_with(every_pair), false);
  for (std::size_t i = 0; i <= page.size(); ++i) {
    const auto word = page.word_at(i);
    check(word.has_value() == (i < page.size()));
    if (word) check(word->first <= i && i <= word->last && word->last < page.size());
    check(page.selection_rects(i, page.size() + 1).size() <= page.size() - i);
  }
  (void)selected_text(page, 0, page.size());
  (void)page.nearest_char(0.5F, 0.5F);
  return 0;
}
