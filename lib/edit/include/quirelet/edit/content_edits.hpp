#pragma once
// Page content as one text: the decoded streams joined so that parsed operations keep byte
// ranges into it, and byte-range edits of that text split back into one buffer per stream, so
// every byte outside an edit stays as it was.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::edit {

struct JoinedLines {
  std::vector<std::uint8_t> text;   // each piece followed by one line feed
  std::vector<std::uint64_t> ends;  // per piece, the length up to and including its line feed
};

struct LineEdit {
  std::uint64_t start = 0;
  std::uint64_t end = 0;                  // exclusive
  std::vector<std::uint8_t> replacement;  // empty: the range is deleted
};

[[nodiscard]] JoinedLines join_lines_with_offsets(std::span<const std::vector<std::uint8_t>> pieces);

// One buffer per piece, without the joining line feeds. Edits are meant to be ascending and
// disjoint; ones that are not are clipped. A replacement lands whole in the piece its edit
// starts in.
[[nodiscard]] std::vector<std::vector<std::uint8_t>> apply_line_edits(const JoinedLines& joined,
                                                                      std::vector<LineEdit> edits);

// The text without any occurrence of `c`.
[[nodiscard]] std::string strip_ascii_char(std::string_view text, char c);

}  // namespace quirelet::edit
