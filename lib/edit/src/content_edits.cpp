/*
 * Joins the pieces of a page's content into one text, so that edits can use offsets across all of
 * them, and then splits the edited text back into the same number of pieces. The `ends` offsets
 * written by the join are what the split relies on.
 */
#include "quirelet/edit/content_edits.hpp"

#include <algorithm>

namespace quirelet::edit {

JoinedLines join_lines_with_offsets(std::span<const std::vector<std::uint8_t>> pieces) {
  JoinedLines joined;
  for (const auto& piece : pieces) {
    joined.text.insert(joined.text.end(), piece.begin(), piece.end());
    // The newline keeps the last token of a piece apart from the first of the next. "ab" and "c"
    // become "ab\nc\n" with ends 3 and 5.
    joined.text.push_back('\n');
    joined.ends.push_back(joined.text.size());
  }
  return joined;
}

std::vector<std::vector<std::uint8_t>> apply_line_edits(const JoinedLines& joined, std::vector<LineEdit> edits) {
  const std::uint64_t length = joined.text.size();
  const std::size_t n = joined.ends.size();
  std::vector<std::vector<std::uint8_t>> buffers(n);
  const auto piece_start = [&](std::size_t i) { return i == 0 ? std::uint64_t{0} : joined.ends[i - 1]; };
  const auto piece_end = [&](std::size_t i) {
    // Steps back over the added newline, so it doesn't reach the output.
    const std::uint64_t f = joined.ends[i] == 0 ? 0 : joined.ends[i] - 1;
    return std::max(f, piece_start(i));
  };
  const auto copy = [&](std::uint64_t a, std::uint64_t b) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t from = std::max(piece_start(i), a);
      const std::uint64_t to = std::min(piece_end(i), b);
      if (from < to)
        buffers[i].insert(buffers[i].end(), joined.text.begin() + static_cast<std::ptrdiff_t>(from),
                          joined.text.begin() + static_cast<std::ptrdiff_t>(to));
    }
  };
  std::uint64_t cursor = 0;
  for (LineEdit& edit : edits) {
    // Edits must come sorted by start; one that begins inside the previous edit is moved up to the
    // cursor.
    const std::uint64_t s = std::max(std::min(edit.start, length), cursor);
    copy(cursor, s);
    if (!edit.replacement.empty() && n > 0) {
      // A replacement goes to the piece holding its start, or to the last piece when it starts at
      // the end.
      std::size_t k = n - 1;
      for (std::size_t i = 0; i < n; ++i) {
        if (s < joined.ends[i]) {
          k = i;
          break;
        }
      }
      buffers[k].insert(buffers[k].end(), edit.replacement.begin(), edit.replacement.end());
    }
    cursor = std::max(std::min(edit.end, length), s);
  }
  copy(cursor, length);
  return buffers;
}

std::string strip_ascii_char(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != c) out.push_back(ch);
  }
  return out;
}

}  // namespace quirelet::edit
