#pragma once
// What changed between the words of an old and a new document, and the plain-text report of it.
// Words are compared by their exact text only: page, position, font and the white space between
// words play no part. Works on plain word lists; reading documents is the engine's job.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::compare {

// A box in PDF user space of its page (y grows upwards, so y1 is the top).
struct WordBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const WordBox&, const WordBox&) = default;
};

// One word of a document, in reading order.
struct DocumentWord {
  std::string text;
  std::uint64_t page = 0;  // zero-based
  WordBox box;
};

enum class DiffOp : std::uint8_t { Equal, Delete, Insert };

enum class ChangeKind : std::uint8_t { Inserted, Deleted, Replaced };

// One document's part of a change.
struct ChangeSide {
  // This side has no words but its document has: `anchor` is the box of the word that follows
  // the change (or of the last word when the change is at the end).
  bool anchored = false;
  WordBox anchor;
  std::string text;                       // the side's words joined with single spaces
  std::vector<WordBox> rects;             // the side's words merged line by line, never across pages
  std::vector<std::uint64_t> rect_pages;  // the page each of `rects` lies on
  std::uint64_t page = 0;                 // of the first word, else of the anchor, else 0
};

struct TextChange {
  ChangeSide old_side;
  ChangeSide new_side;
  ChangeKind kind = ChangeKind::Replaced;
};

struct TextComparison {
  std::vector<TextChange> changes;  // in document order
  std::uint64_t old_word_count = 0;
  std::uint64_t new_word_count = 0;
};

// "Inserted", "Deleted" or "Replaced".
[[nodiscard]] std::string_view change_kind_name(ChangeKind kind) noexcept;

[[nodiscard]] TextComparison compare_documents(std::span<const DocumentWord> old_words,
                                               std::span<const DocumentWord> new_words);

[[nodiscard]] std::string compare_report(const TextComparison& comparison, std::string_view old_name,
                                         std::string_view new_name);

// The 64-bit value words are compared by: SipHash-1-3 with zero keys over the text and 0xFF.
[[nodiscard]] std::uint64_t token_hash(std::string_view text) noexcept;

// Appends the edit script turning `old_hashes` into `new_hashes`. `depth` counts the levels of
// splitting at unique words; callers start at 0.
void diff_token_hashes(std::span<const std::uint64_t> old_hashes, std::span<const std::uint64_t> new_hashes,
                       std::vector<DiffOp>& out, std::uint64_t depth);

[[nodiscard]] ChangeSide build_change_side(std::span<const DocumentWord> words, const DocumentWord* anchor);

}  // namespace quirelet::compare
