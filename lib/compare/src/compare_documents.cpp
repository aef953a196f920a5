// Words to hashes, hashes to an edit script, and each run of non-equal steps to one change.
#include <algorithm>
#include <cmath>

#include "quirelet/compare/text_comparison.hpp"

namespace quirelet::compare {
namespace {

// Position n of the result belongs to word n, so steps of the edit script can be counted straight
// back into word positions.
std::vector<std::uint64_t> hashes_of(std::span<const DocumentWord> words) {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(words.size());
  for (const DocumentWord& word : words) hashes.push_back(token_hash(word.text));
  return hashes;
}

// The word after a change, else the last word, else none.
const DocumentWord* anchor_word(std::span<const DocumentWord> words, std::size_t next) {
  // `next` may equal the word count when a change ends the document; the last word then stands in,
  // and an empty document has no anchor.
  if (words.empty()) return nullptr;
  return next < words.size() ? &words[next] : &words.back();
}

// Same line, close enough to the right, and not starting left of the rect.
bool joins(const WordBox& rect, const WordBox& word) {
  // Both limits scale with the word's own height. At height 10 the bottoms must differ by less
  // than 5 and the gap must be under 20. The floors keep flat boxes joinable: height 0 still
  // allows 0.5 and 8. A NaN height makes the comparisons false, so such a word starts a new rect.
  const double height = word.y1 - word.y0;
  return std::max(height, 1.0) * 0.5 > std::abs(rect.y0 - word.y0) && std::max(height, 4.0) * 2 > word.x0 - rect.x1 &&
         word.x0 >= rect.x0 - 1.0;
}

}  // namespace

std::string_view change_kind_name(ChangeKind kind) noexcept {
  switch (kind) {
    case ChangeKind::Inserted: return "Inserted";
    case ChangeKind::Deleted: return "Deleted";
    case ChangeKind::Replaced: return "Replaced";
  }
  // Reached only by a value outside the three enumerators.
  return "Replaced";
}

ChangeSide build_change_side(std::span<const DocumentWord> words, const DocumentWord* anchor) {
  ChangeSide side;
  if (words.empty()) {
    if (anchor != nullptr) {
      side.anchored = true;
      side.anchor = anchor->box;
      side.page = anchor->page;
    }
    return side;
  }
  side.page = words.front().page;
  for (const DocumentWord& word : words) {
    // The first word is told by its address, not by `text` being empty, so a leading empty word
    // still gets its separator.
    if (&word != &words.front()) side.text += ' ';
    side.text += word.text;
    // A line on the next page may stand where this one stands; it is another line all the same.
    if (!side.rects.empty() && side.rect_pages.back() == word.page && joins(side.rects.back(), word.box)) {
      // fmin and fmax take the other value when one is NaN.
      WordBox& rect = side.rects.back();
      // The right side is built in full before it is assigned, so all four values read the rect as
      // it was.
      rect = {std::fmin(rect.x0, word.box.x0), std::fmin(rect.y0, word.box.y0), std::fmax(rect.x1, word.box.x1),
              std::fmax(rect.y1, word.box.y1)};
    } else {
      side.rects.push_back(word.box);
      side.rect_pages.push_back(word.page);
    }
  }
  return side;
}

TextComparison compare_documents(std::span<const DocumentWord> old_words, std::span<const DocumentWord> new_words) {
  const std::vector<std::uint64_t> old_hashes = hashes_of(old_words);
  const std::vector<std::uint64_t> new_hashes = hashes_of(new_words);
  std::vector<DiffOp> script;
  // A step takes at most one word from each list, so the script is at least as long as the longer
  // one.
  script.reserve(std::max(old_words.size(), new_words.size()));
  diff_token_hashes(old_hashes, new_hashes, script, 0);

  TextComparison comparison;
  comparison.old_word_count = old_words.size();
  comparison.new_word_count = new_words.size();
  // `i` and `j` count the old and new words consumed before `step`: Equal moves both, Delete only
  // `i`, Insert only `j`.
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t step = 0;
  while (step < script.size()) {
    if (script[step] == DiffOp::Equal) {
      ++step;
      ++i;
      ++j;
      continue;
    }
    const std::size_t old_first = i;
    const std::size_t new_first = j;
    // Deletions and insertions up to the next Equal form one change, whatever their order. For a b
    // c against a x c the script =-+= gives the runs b and x, one Replaced; a b against b a gives
    // -=+, which the Equal splits into two changes.
    for (; step < script.size() && script[step] != DiffOp::Equal; ++step) {
      if (script[step] == DiffOp::Delete) {
        ++i;
      } else {
        ++j;
      }
    }
    const auto old_run = old_words.subspan(old_first, i - old_first);
    const auto new_run = new_words.subspan(new_first, j - new_first);
    TextChange change;
    // `i` and `j` are past the run here, so they index the word that follows it. The anchor
    // matters only for a side whose run is empty.
    change.old_side = build_change_side(old_run, anchor_word(old_words, i));
    change.new_side = build_change_side(new_run, anchor_word(new_words, j));
    // The run holds at least one step, so the two sides are never both empty.
    change.kind = old_run.empty() ? ChangeKind::Inserted : new_run.empty() ? ChangeKind::Deleted : ChangeKind::Replaced;
    comparison.changes.push_back(std::move(change));
  }
  return comparison;
}

std::string compare_report(const TextComparison& comparison, std::string_view old_name, std::string_view new_name) {
  // Indexed by the numeric value of ChangeKind: 0 inserted, 1 deleted, 2 replaced. Reordering the
  // enumerators would swap the totals below.
  std::size_t counts[3] = {0, 0, 0};
  for (const TextChange& change : comparison.changes) ++counts[static_cast<std::size_t>(change.kind)];
  std::string report = "Compare Report\n\nOld file: ";
  report.append(old_name).append("\nNew file: ").append(new_name).append("\n\n");
  report += std::to_string(comparison.changes.size()) + " changes: " + std::to_string(counts[2]) + " replaced, " +
            std::to_string(counts[0]) + " inserted, " + std::to_string(counts[1]) + " deleted.\n";
  if (comparison.changes.empty()) report += "\nThe documents' text is identical.\n";
  std::size_t number = 0;
  for (const TextChange& change : comparison.changes) {
    report += "\n" + std::to_string(++number) + ". ";
    report.append(change_kind_name(change.kind));
    // Pages are stored from zero and printed from one; a side without words or anchor has page 0
    // and prints as page 1.
    report += " (old page " + std::to_string(change.old_side.page + 1) + ", new page " +
              std::to_string(change.new_side.page + 1) + ")\n";
    if (!change.old_side.text.empty()) report.append("   Old: ").append(change.old_side.text).append("\n");
    if (!change.new_side.text.empty()) report.append("   New: ").append(change.new_side.text).append("\n");
  }
  return report;
}

}  // namespace quirelet::compare
