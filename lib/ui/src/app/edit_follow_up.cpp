// What the active tab shows selected after an edit went through: the selection follows the pages
// an edit moved or added, so the next step acts on them and not on the pages now at their old places.
#include <algorithm>
#include <variant>

#include "app/workspace.hpp"
#include "comments/comment_tool_logic.hpp"
#include "page_dialogs/organizer_area.hpp"

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

// The last top-level comment of `page`: the one an AddComment just put at the end of its list.
std::optional<std::pair<std::uint64_t, std::uint64_t>> newest_top_level_comment(const engine::DocumentSession& session,
                                                                                std::uint64_t page) {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> newest;
  for (const render::CommentSummary& comment : session.inspection.annotations) {
    if (comment.page_index != page || comment.in_reply_to) continue;
    if (!newest || comment.annot_index > newest->second) newest = std::pair{page, comment.annot_index};
  }
  return newest;
}

PageSet page_range(std::uint64_t start, std::uint64_t count) {
  PageSet pages;
  for (std::uint64_t p = start; p < start + count; ++p) pages.insert(p);
  return pages;
}

}  // namespace

void Workspace::follow_applied_edit(const engine::EditOperation& operation) {
  DocumentTab* tab = active_tab();
  const engine::DocumentSession* session = tab != nullptr ? state_.engine.find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  const std::uint64_t count = session->inspection.pages.size();
  OrganizerArea& organizer = areas().organizer;
  if (std::holds_alternative<Op::DeletePages>(operation.kind)) {
    organizer.set_selection(tab->document_id, {});
  } else if (const auto* moved = std::get_if<Op::MovePages>(&operation.kind)) {
    const auto n = static_cast<std::uint64_t>(PageSet(moved->pages.begin(), moved->pages.end()).size());
    const std::uint64_t start = std::min(moved->target, count - std::min(n, count));
    organizer.set_selection(tab->document_id, page_range(start, std::min(n, count)));
  } else if (const auto* blank = std::get_if<Op::InsertBlankPage>(&operation.kind)) {
    if (count > 0) organizer.set_selection(tab->document_id, {std::min(blank->index, count - 1)});
  } else if (const auto* added = std::get_if<Op::AddComment>(&operation.kind)) {
    // A drawing made with the Draw tool selects nothing: the pen goes on drawing.
    const PageTool tool = page_tool();
    const bool drawing = std::holds_alternative<annot::Drawing>(added->comment.kind) &&
                         tool.family == ToolFamily::Comment &&
                         tool.kind == static_cast<std::uint8_t>(CommentTool::Draw);
    tab->view.selected_comment = drawing ? std::nullopt : newest_top_level_comment(*session, added->comment.page);
  } else if (std::holds_alternative<Op::DeleteComment>(operation.kind)) {
    tab->view.selected_comment.reset();
  }
}

}  // namespace quirelet::gui
