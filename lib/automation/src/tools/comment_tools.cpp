// comment_list: the comments of a document with their review state and replies.
#include "handlers.hpp"
#include "quirelet/automation/records/comment_records.hpp"

namespace quirelet::automation {

// Resolves the document, then reads the page filter, then collects the comments, so a wrong `page`
// is reported before any comment is listed.
ToolResult handle_comment_list(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  std::optional<std::uint64_t> page_filter;
  if (const Json* page = find_arg(args, "page")) {
    const auto number = json_int(*page);
    if (!number) return std::unexpected(ToolError::invalid_argument("page must be an integer"));
    // Callers count pages from 1, the filter from 0, so page 3 becomes 2. Raising the number to at
    // least 1 before subtracting makes 0 and -5 mean the first page; without it the cast would
    // turn a negative number into a huge one.
    page_filter = static_cast<std::uint64_t>(std::max<std::int64_t>(*number, 1) - 1);
  }
  const auto comments = list_document_comments(session.engine.sessions, args);
  if (!comments) return std::unexpected(comments.error());
  Json listed = Json::array();
  CommentListIter items(*comments, page_filter, **document);
  while (auto item = items.next()) listed.push_back(std::move(*item));
  // Taken before `listed` is moved into the answer, since its size can't be relied on afterwards.
  // It counts the comments listed, which with a page filter can be fewer than the document holds.
  const std::size_t count = listed.size();
  return ToolOutputs{Json{{"comments", std::move(listed)}, {"count", count}}};
}

std::span<const HandlerRow> comment_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"comment_list", handle_comment_list},
      {"comment_add", handle_comment_add},
  };
  return kRows;
}

}  // namespace quirelet::automation
