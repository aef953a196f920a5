// Which permissions an operation needs, what kind of change it makes, whether it runs scripts and
// whether it takes something out of the document.
#include <algorithm>

#include "permission_bits.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/engine/edit_rules.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

using namespace permission_bits;

// In each rule exactly one of the two masks is non-zero, and check_edit_permission tests all_of
// only when it is set. The change text refers to a literal and ends up in the NotPermitted error.
struct PermissionRule {
  std::uint32_t any_of = 0;  // allowed when P has one of these bits
  std::uint32_t all_of = 0;  // allowed when P has all of these bits
  std::string_view change;
};

PermissionRule permission_rule(std::size_t index) {
  switch (index) {
    case edit_index<Op::RotatePages>:
    case edit_index<Op::DeletePages>:
    case edit_index<Op::MovePages>:
    case edit_index<Op::InsertBlankPage>:
    case edit_index<Op::DuplicatePages>:
    case edit_index<Op::ReplacePages>:
    case edit_index<Op::SetPageBoxes>:
    case edit_index<Op::InsertPagesFromFile>:
    case edit_index<Op::AddBookmark>:
    case edit_index<Op::RenameBookmark>:
    case edit_index<Op::DeleteBookmark>:
    case edit_index<Op::MoveBookmark>:
    case edit_index<Op::SetBookmarkDestination>:
    // Either bit is enough, so a document that allows assembly but not modification still accepts
    // these.
    case edit_index<Op::SetPageLabels>: return {kModify | kAssemble, 0, "page changes"};
    case edit_index<Op::FillField>:
    case edit_index<Op::ClearForm>:
    case edit_index<Op::SetButtonImage>:
    case edit_index<Op::RunJavaScript>:
    case edit_index<Op::RunFormScript>: return {kAnnotate | kFillForms, 0, "filling in form fields"};
    case edit_index<Op::ProtectWithPassword>:
    // Asks for every bit of kEverything, so a single missing one refuses the operation unless the
    // caller has full access.
    case edit_index<Op::RemoveSecurity>: return {0, kEverything, "changing security"};
    default: break;
  }
  // Measurements and every comment operation, AddComment to SetCommentIcon, sit side by side.
  if (index >= edit_index<Op::AddMeasurement> && index <= edit_index<Op::SetCommentIcon>) {
    // Relies on the order of the variant. An operation inserted between these two bounds would
    // need only the comment permission, without any warning, unless the switch above lists it.
    return {kAnnotate, 0, "comments"};
  }
  // The fallback for whatever is not listed, so a new operation needs the modify permission until
  // it gets its own case.
  return {kModify, 0, "changes to the document"};
}

}  // namespace

std::expected<void, EngineError> check_edit_permission(const EditOperation& operation,
                                                       const DocumentPermissions& permissions) {
  // Full access skips every rule, the one for changing security included.
  if (permissions.full_access) return {};
  if (const auto* batch = operation.get_if<Op::Batch>()) {
    // A batch is allowed only if each member is, nested batches included. The first refusal is
    // returned, so the error names that member's change. An empty batch passes.
    for (const EditOperation& member : batch->operations) {
      if (auto checked = check_edit_permission(member, permissions); !checked) return checked;
    }
    return {};
  }
  const PermissionRule rule = permission_rule(operation.index());
  const std::uint32_t p = permissions.permissions;
  // With all_of 0, one shared bit suffices: P holding only kAssemble meets kModify | kAssemble.
  // With all_of set, the masked value must equal the whole mask.
  const bool allowed = rule.all_of != 0 ? (p & rule.all_of) == rule.all_of : (p & rule.any_of) != 0;
  if (allowed) return {};
  return std::unexpected(EngineError::NotPermitted{std::string(rule.change)});
}

// True for a new comment that is a file attachment, at any depth of nested batches.
bool edit_adds_embedded_file(const EditOperation& operation) {
  if (const auto* batch = operation.get_if<Op::Batch>())
    return std::ranges::any_of(batch->operations, [](const EditOperation& m) { return edit_adds_embedded_file(m); });
  const auto* added = operation.get_if<Op::AddComment>();
  return added != nullptr && std::holds_alternative<annot::FileAttachment>(added->comment.kind);
}

EditKind edit_kind(const EditOperation& operation) {
  return std::visit(base::Overloaded{
                        [](const Op::AddComment& op) {
                          // An attachment is not counted among comment changes here, although
                          // permission_rule asks only for the comment permission for it.
                          return std::holds_alternative<annot::FileAttachment>(op.comment.kind) ? EditKind::Other
                                                                                                : EditKind::Comments;
                        },
                        [](const Op::Batch& op) {
                          // Needed before front(), which must not be called on an empty list.
                          if (op.operations.empty()) return EditKind::Other;
                          const EditKind first = edit_kind(op.operations.front());
                          const bool same = std::ranges::all_of(
                              op.operations, [first](const EditOperation& m) { return edit_kind(m) == first; });
                          // Filling a field and clearing the form give FormFill together; filling
                          // a field and deleting a comment give Other.
                          return same ? first : EditKind::Other;
                        },
                        [&operation](const auto&) {
                          switch (operation.index()) {
                            case edit_index<Op::AddMeasurement>:
                            case edit_index<Op::AddStamp>:
                            case edit_index<Op::DeleteComment>:
                            case edit_index<Op::EditComment>:
                            case edit_index<Op::ReplyToComment>:
                            case edit_index<Op::SetReviewStatus>:
                            case edit_index<Op::EraseInk>:
                            case edit_index<Op::ReplaceTextComment>:
                            case edit_index<Op::SetCheckmark>:
                            case edit_index<Op::SetCommentLocked>:
                            case edit_index<Op::MoveComment>:
                            case edit_index<Op::ResizeComment>:
                            case edit_index<Op::SetCommentProperties>:
                            case edit_index<Op::SetCommentIcon>: return EditKind::Comments;
                            case edit_index<Op::FillField>:
                            case edit_index<Op::ClearForm>:
                            case edit_index<Op::SetButtonImage>:
                            case edit_index<Op::RunJavaScript>: return EditKind::FormFill;
                            default: return EditKind::Other;
                          }
                        },
                    },
                    operation.kind);
}

bool edit_runs_scripts(const EditOperation& operation) {
  if (const auto* batch = operation.get_if<Op::Batch>()) {
    return std::ranges::any_of(batch->operations, [](const EditOperation& m) { return edit_runs_scripts(m); });
  }
  return operation.get_if<Op::FillField>() != nullptr || operation.get_if<Op::SetFieldScript>() != nullptr ||
         operation.get_if<Op::RunJavaScript>() != nullptr;
}

// Where the payload decides, a lambda looks at it: setting a script removes nothing, but an absent
// script deletes one. The rest are judged by type alone.
bool edit_removes_content(const EditOperation& operation) {
  return std::visit(
      base::Overloaded{
          [](const Op::Batch& op) { return std::ranges::any_of(op.operations, edit_removes_content); },
          // A blank value clears the entry.
          [](const Op::SetInfoEntry& op) { return base::trim_unicode_white_space(op.value).empty(); },
          [](const Op::SetAlternateText& op) { return !op.text.has_value(); },
          [](const Op::SetDocumentJavaScript& op) { return !op.script.has_value(); },
          [](const Op::SetFieldScript& op) { return !op.script.has_value(); },
          [](const Op::ImageOperation& op) { return std::holds_alternative<ImageAction::Delete>(op.action.kind); },
          [&operation](const auto&) {
            // Operations not listed count as removing nothing, so a new one that deletes something
            // has to be added here.
            switch (operation.index()) {
              case edit_index<Op::DeletePages>:
              case edit_index<Op::ReplacePages>:
              case edit_index<Op::DeleteBookmark>:
              case edit_index<Op::DeleteComment>:
              case edit_index<Op::EraseInk>:
              case edit_index<Op::ClearForm>:
              case edit_index<Op::DeleteField>:
              case edit_index<Op::RemovePageStamps>:
              case edit_index<Op::DeleteAddedItem>:
              case edit_index<Op::ApplyRedactions>:
              case edit_index<Op::RemoveRedactionMarks>:
              case edit_index<Op::DeleteLink>:
              case edit_index<Op::RemoveAllLinks>:
              case edit_index<Op::RemoveHiddenInformation>:
              case edit_index<Op::SanitizeDocument>: return true;
              default: return false;
            }
          },
      },
      operation.kind);
}

}  // namespace quirelet::engine
