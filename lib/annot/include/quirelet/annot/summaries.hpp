#pragma once
// The read side of comments: every comment of a document listed for the panels, and the
// editable properties of one comment. Neither fails; unusable input is skipped.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

struct CommentSummary {
  std::string kind;
  std::vector<std::array<float, 8>> quads;
  std::optional<std::string> author;
  std::optional<std::string> contents;
  std::optional<std::string> modified;
  std::optional<std::string> name;
  std::optional<std::string> reply_to;
  std::optional<std::string> state;
  std::optional<std::string> intent;
  std::optional<std::array<float, 3>> color;
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  std::array<float, 4> rect{};
  bool locked = false;
};

struct CommentProperties {
  std::optional<std::array<double, 3>> color;
  std::optional<double> border_width;
  std::string kind;
  std::string author;
  std::string subject;
  std::optional<std::string> modified;
  std::optional<std::vector<LineEnding>> line_endings;
  double opacity = 1;
  bool can_restyle = false;
  bool locked = false;
  std::optional<NoteIcon> note_icon;
};

// Every comment of every page, sorted by page and then by top edge, highest first.
[[nodiscard]] std::vector<CommentSummary> collect_comment_summaries(const cos::CosDocument& doc);
// The properties of the comment at (page, comment), or none.
[[nodiscard]] std::optional<CommentProperties> read_comment_properties(const cos::CosDocument& doc, std::size_t page,
                                                                       std::size_t comment);
// False for the annotation kinds that are not comments (links, widgets, pop-ups, ...).
[[nodiscard]] bool is_comment_subtype(std::string_view subtype) noexcept;
// The numbers of an array entry (references followed), each item that is no number as 0.
[[nodiscard]] std::vector<float> read_float_array(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                  std::string_view key);
// A String or Name entry as text, NUL and white space trimmed; none when empty.
[[nodiscard]] std::optional<std::string> read_text_entry(const cos::CosDocument& doc, const cos::CosDictionary& dict,
                                                         std::string_view key);
// /Contents as text, NULs trimmed and white space trimmed at the end only: a comment may begin with
// spaces on purpose (an indented line), and a comment edited from its listed text must keep them.
// None when empty.
[[nodiscard]] std::optional<std::string> read_contents_entry(const cos::CosDocument& doc,
                                                             const cos::CosDictionary& dict);
// The sticky-note icon of /Name; Note when missing or unknown.
[[nodiscard]] NoteIcon note_icon_of(const cos::CosDictionary& dict);

}  // namespace quirelet::annot
