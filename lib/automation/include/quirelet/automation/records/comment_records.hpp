#pragma once
// What the comment tools share: the session's comment list as the tools see it, a comment
// addressed by id or by page and index, the JSON record of one comment and of one listed comment
// with its review state and replies, the default look of a new comment and the standard stamps.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/json.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::automation {

// The comments of the document named by `doc`, pop-ups left out, in the session's order.
[[nodiscard]] ArgResult<std::vector<render::CommentSummary>> list_document_comments(
    const std::vector<engine::DocumentSession>& documents, const Json& args);

// One comment: its page and its index among the page's annotations, both 0-based.
struct CommentRef {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
};
// The comment named by `id`, else by `page` and `index`.
[[nodiscard]] ArgResult<CommentRef> resolve_comment_ref(const std::vector<engine::DocumentSession>& documents,
                                                        const Json& args);

// The geometry of page `page_index`; a page past the last takes the last page's geometry.
[[nodiscard]] std::optional<render::PageGeometry> comment_page_geometry(const engine::DocumentSession& document,
                                                                        std::uint64_t page_index);

[[nodiscard]] Json describe_comment(const engine::DocumentSession& document, const render::CommentSummary& comment);

// The listed comments, one at a time: each comment that replies to no other (on the filtered page
// only, when a page is given) as its record plus `status`, `marked`, `locked` and `replies`. The
// list is borrowed; it is both the sequence walked and the set searched for replies.
class CommentListIter {
 public:
  CommentListIter(const std::vector<render::CommentSummary>& comments, std::optional<std::uint64_t> page_filter,
                  const engine::DocumentSession& document)
      : comments_(comments), page_filter_(page_filter), document_(document) {}
  // The next record; none at the end of the list.
  [[nodiscard]] std::optional<Json> next();

 private:
  const std::vector<render::CommentSummary>& comments_;
  std::optional<std::uint64_t> page_filter_;
  const engine::DocumentSession& document_;
  std::size_t position_ = 0;
};

// The look a new comment takes: colour, optional fill, opacity and line width.
struct CommentStyle {
  std::optional<Colour> fill;
  Colour colour{};
  double opacity = 1;
  double width = 1;
};
// By the kind's position in annot::NewCommentKind and the byte that follows it (markup style or
// stamp code).
[[nodiscard]] CommentStyle default_comment_style(std::size_t kind, std::uint8_t sub_kind);

// A colour argument: none when absent or null.
[[nodiscard]] ArgResult<std::optional<Colour>> get_colour_arg(const Json& args, std::string_view key);

// The ids of the comments listed before an edit.
[[nodiscard]] std::vector<std::optional<std::string>> collect_comment_ids(
    const std::vector<render::CommentSummary>& comments);
// The comments on `page`, in list order, that are not pop-ups and are not in `earlier`: one with
// an id when no id there equals it, one without when every earlier comment had an id.
[[nodiscard]] std::vector<render::CommentSummary> new_page_comments(
    const std::vector<render::CommentSummary>& comments, std::uint64_t page,
    const std::vector<std::optional<std::string>>& earlier);

// The kind of a stamp comment, as the comments subsystem draws and writes it.
using CommentStamp = annot::TextStampKind;
// The order the comment tool tries stamp names in: dynamic stamps, sign-here stamps, then the
// plain ones.
[[nodiscard]] std::span<const CommentStamp> comment_stamp_search_order();
// The first of `candidates` whose label, lower-cased without spaces, is `wanted` (a name that
// normalize_stamp_name made); dynamic kinds only with `dynamic`, plain ones only without.
[[nodiscard]] std::optional<CommentStamp> find_comment_stamp(std::span<const CommentStamp> candidates,
                                                             std::string_view wanted, bool dynamic);
// Letters lower-cased, spaces, hyphens and underscores dropped.
[[nodiscard]] std::string normalize_stamp_name(std::string_view name);

}  // namespace quirelet::automation
