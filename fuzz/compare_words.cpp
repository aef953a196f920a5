// The word comparison on arbitrary word lists. After a mode byte, every byte is one word and the
// first 0xFF splits the old document's words from the new one's; the mode's low bits choose how
// many distinct words there are (few gives long runs of repeats, many gives unique anchors), and
// its top bit lays words out on short lines so rects merge and break. The edit script must turn
// the old list into the new one, and the changes must account for every differing word.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/compare/text_comparison.hpp"

namespace {

using namespace quirelet;

// Keeps the Myers middles and the anchoring levels well under a second per input.
constexpr std::size_t kMaxInput = 8192;

std::vector<compare::DocumentWord> words_of(const std::uint8_t* data, std::size_t size, unsigned alphabet,
                                            bool short_lines) {
  std::vector<compare::DocumentWord> words;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned value = data[i] % alphabet;
    const double x = short_lines ? static_cast<double>(i % 5) * 12 : static_cast<double>(i) * 12;
    const double y = short_lines ? 700.0 - static_cast<double>(i / 5) * 14 : 700.0;
    words.push_back({std::string(1 + value % 3, static_cast<char>('a' + value % 26)) + std::to_string(value),
                     i / 200,
                     {x, y, x + 10, y + 10}});
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const unsigned alphabets[] = {2, 5, 16, 256};
  const unsigned alphabet = alphabets[data[0] & 3];
  const bool short_lines = (data[0] & 0x80) != 0;
  const std::uint8_t* rest = data + 1;
  const std::size_t rest_size = size - 1;
  const std::size_t split = static_cast<std::size_t>(std::find(rest, rest + rest_size, 0xFF) - rest);
  const auto old_words = words_of(rest, split, alphabet, short_lines);
  const auto new_words = split < rest_size ? words_of(rest + split + 1, rest_size - split - 1, alphabet, short_lines)
                                           : std::vector<compare::DocumentWord>{};

  std::vector<std::uint64_t> a, b;
  for (const auto& w : old_words) a.push_back(compare::token_hash(w.text));
  for (const auto& w : new_words) b.push_back(compare::token_hash(w.text));
  std::vector<compare::DiffOp> script;
  compare::diff_token_hashes(a, b, script, 0);
  std::size_t i = 0, j = 0;
  for (const compare::DiffOp op : script) {
    if (op == compare::DiffOp::Equal) {
      if (i >= a.size() || j >= b.size() || a[i] != b[j]) __builtin_trap();
      ++i;
      ++j;
    } else if (op == compare::DiffOp::Delete) {
      if (++i > a.size()) __builtin_trap();
    } else if (++j > b.size()) {
      __builtin_trap();
    }
  }
  if (i != a.size() || j != b.size()) __builtin_trap();

  const compare::TextComparison comparison = compare::compare_documents(old_words, new_words);
  if (comparison.old_word_count != old_words.size() || comparison.new_word_count != new_words.size()) __builtin_trap();
  if ((a == b) != comparison.changes.empty()) __builtin_trap();
  for (const compare::TextChange& change : comparison.changes) {
    const bool old_empty = change.old_side.text.empty();
    const bool new_empty = change.new_side.text.empty();
    if (old_empty && new_empty) __builtin_trap();
    if (old_empty != change.old_side.rects.empty() || new_empty != change.new_side.rects.empty()) __builtin_trap();
  }
  const std::string report = compare::compare_report(comparison, "old", "new");
  if (!report.starts_with("Compare Report\n")) __builtin_trap();
  return 0;
}
