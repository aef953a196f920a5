#pragma once
// The one rule for a comment's contents that every reader of comments shares, so that the
// comment list, the summaries and the document's inspection agree on what a comment says.
#include <optional>
#include <string>

namespace quirelet::base {

// A comment's contents as readers show it: the White_Space at the end dropped (an indented first
// line keeps its indent), and nothing when no text is left or there was none.
[[nodiscard]] std::optional<std::string> comment_contents_text(const std::optional<std::string>& text);

}  // namespace quirelet::base
