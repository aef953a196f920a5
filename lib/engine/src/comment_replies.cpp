/*
 * Picks out the comments that answer one named comment and orders them by page, then by position
 * on the page.
 */
#include "quirelet/engine/comment_replies.hpp"

#include <algorithm>
#include <utility>

namespace quirelet::engine {

// Without a name the list must stay empty: two absent optionals compare equal, so the loop would
// otherwise take every comment that is no reply. The pointers refer to the caller's comments and
// last only as long as those do.
std::vector<const render::CommentSummary*> comment_replies_in_order(std::span<const render::CommentSummary> comments,
                                                                    const std::optional<std::string>& name) {
  std::vector<const render::CommentSummary*> replies;
  if (!name) return replies;
  for (const render::CommentSummary& c : comments) {
    if (c.in_reply_to == name) replies.push_back(&c);
  }
  std::ranges::stable_sort(replies, {},
                           [](const render::CommentSummary* c) { return std::pair{c->page_index, c->annot_index}; });
  return replies;
}

}  // namespace quirelet::engine
