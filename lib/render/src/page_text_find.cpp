// Searching a page's text. Both searches run over a search sequence built afresh on every call:
// one entry per code point of the characters' texts, with a single U+0020 standing for a word
// space or a line change, each entry remembering the character it came from. Compatibility
// forms are folded to what a user types, both in the page's text and in the query, so "defined"
// finds "de\uFB01ned": the two letters of the ligature both belong to its one character, and a
// match takes the ligature's whole box, as it takes any character's.
#include <cstdint>

#include "page_text_unicode.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::render {
namespace {

enum class Case : std::uint8_t { AsIs, Lower };

constexpr char32_t kSpace = U' ';
constexpr char32_t kSmallSigma = U'\u03C3';
constexpr char32_t kSmallFinalSigma = U'\u03C2';

struct SearchSequence {
  std::u32string code_points;
  std::vector<std::size_t> owners;  // character index of each code point

  void push(char32_t code_point, std::size_t owner) {
    code_points.push_back(code_point);
    owners.push_back(owner);
  }
};

// The text of `text` folded, as typed (AsIs) or lower-cased. Lower-casing a capital sigma depends
// on its neighbours, so a page's "ΟΔΟΣ", lowered one character at a time, ends in σ while the same
// word typed as a query ends in ς; folding both forms to σ lets the one find the other.
void code_points_of(std::string_view text, Case mode, std::u32string& out, std::u32string& folded) {
  if (mode == Case::AsIs) {
    fold_compatibility_into(text, out);
    return;
  }
  fold_compatibility_into(text, folded);
  lower_case_into(folded, out);
  for (char32_t& c : out) {
    if (c == kSmallFinalSigma) c = kSmallSigma;
  }
}

SearchSequence build_sequence(const PageText& text, Case mode) {
  SearchSequence sequence;
  sequence.code_points.reserve(text.size() + text.size() / 4);
  sequence.owners.reserve(text.size() + text.size() / 4);
  std::u32string scratch;
  std::u32string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool separated = i > 0 && (text.space_before[i] || text.line_ids[i] != text.line_ids[i - 1]);
    // Never at the start and never twice in a row, so a line change reads as one space.
    if (separated && !sequence.code_points.empty() && sequence.code_points.back() != kSpace) {
      sequence.push(kSpace, i);
    }
    code_points_of(text.chars[i].text, mode, scratch, folded);
    for (const char32_t c : scratch) sequence.push(is_white_space(c) ? kSpace : c, i);
  }
  return sequence;
}

// The query as typed, lower-cased unless the case must match, its words joined by one space.
std::u32string normalise_query(std::string_view query, Case mode) {
  std::u32string code_points;
  std::u32string folded;
  code_points_of(query, mode, code_points, folded);
  std::u32string normalised;
  bool in_gap = false;
  for (const char32_t c : code_points) {
    if (is_white_space(c)) {
      in_gap = true;
      continue;
    }
    if (in_gap && !normalised.empty()) normalised.push_back(kSpace);
    in_gap = false;
    normalised.push_back(c);
  }
  return normalised;
}

// True when the entry before [p, p + m) or the one after it is a letter or a digit.
bool inside_word(std::u32string_view haystack, std::size_t p, std::size_t m) noexcept {
  return (p > 0 && is_alphanumeric(haystack[p - 1])) || (p + m < haystack.size() && is_alphanumeric(haystack[p + m]));
}

}  // namespace

std::vector<TextMatch> PageText::find(std::string_view query, bool match_case, bool whole_word) const {
  const PageText& text = *this;
  const Case mode = match_case ? Case::AsIs : Case::Lower;
  const std::u32string needle = normalise_query(query, mode);
  std::vector<TextMatch> matches;
  if (needle.empty()) return matches;
  const SearchSequence sequence = build_sequence(text, mode);
  const std::u32string_view haystack = sequence.code_points;
  const std::size_t m = needle.size();
  const std::size_t n = haystack.size();
  std::size_t p = 0;
  while (p + m <= n) {
    // A word touching a letter or digit is passed over by one entry, just like a mismatch; the
    // cheap comparison goes first so that property lookups happen only where the text matches.
    if (haystack.substr(p, m) != needle || (whole_word && inside_word(haystack, p, m))) {
      ++p;
      continue;
    }
    const TextMatch match{sequence.owners[p], sequence.owners[p + m - 1] + 1};
    // Matches cover whole characters, so two matches inside one ligature ('f' in "ff") would name
    // the same characters twice; the later one is dropped to keep matches apart.
    if (matches.empty() || match.start >= matches.back().end) matches.push_back(match);
    p += m;
  }
  return matches;
}

std::vector<TextMatch> PageText::match_with(const TextMatcher& matcher) const {
  const PageText& text = *this;
  const SearchSequence sequence = build_sequence(text, Case::AsIs);
  std::vector<TextMatch> matches;
  if (!matcher) return matches;
  const std::size_t n = sequence.code_points.size();
  for (const auto& [s, e] : matcher(std::span<const char32_t>(sequence.code_points))) {
    if (s < e && e <= n) matches.push_back({sequence.owners[s], sequence.owners[e - 1] + 1});
  }
  return matches;
}

}  // namespace quirelet::render
