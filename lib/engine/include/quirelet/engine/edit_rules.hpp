#pragma once
// What the engine reads from an operation before applying it: the history label, whether an
// encrypted document's permissions allow it, what kind of change it makes, whether it runs
// form or document scripts and whether it takes something out.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// How much has to be rebuilt when a state of the history becomes current again.
enum class EditKind : std::uint8_t { Other = 0, Comments = 1, FormFill = 2 };

// The two facts of an encrypted document that decide what may change: its P value and whether
// it was opened with the owner password.
struct DocumentPermissions {
  std::uint32_t permissions = 0;
  bool full_access = false;
};

// The short English phrase naming the change, for the undo history and failure messages.
[[nodiscard]] std::string edit_operation_label(const EditOperation& operation);
// `one` for a count of exactly 1, otherwise `many`. Both forms are written out so that the
// window's catalogues can translate each.
[[nodiscard]] std::string pluralize_label(std::string_view one, std::string_view many, std::uint64_t count);
// The lower-case noun of a comment kind for "Add {noun}" labels.
[[nodiscard]] std::string_view new_comment_noun(const annot::NewCommentKind& kind);

// NotPermitted naming the refused change, or nothing when the permissions allow the operation.
[[nodiscard]] std::expected<void, EngineError> check_edit_permission(const EditOperation& operation,
                                                                     const DocumentPermissions& permissions);
[[nodiscard]] EditKind edit_kind(const EditOperation& operation);
// True for operations that store a new embedded file (a file attachment comment), also inside
// batches at any depth.
[[nodiscard]] bool edit_adds_embedded_file(const EditOperation& operation);
// True for operations that run form or document scripts (FillField, SetFieldScript,
// RunJavaScript), also inside batches at any depth.
[[nodiscard]] bool edit_runs_scripts(const EditOperation& operation);
// True for operations that take pages or content out of the document (deleting pages, comments,
// fields, links, bookmarks, scripts or images, clearing a form or an information entry, redacting,
// removing hidden information), also inside batches at any depth. The dispatcher marks the
// document with `mark_content_removed` after applying one.
[[nodiscard]] bool edit_removes_content(const EditOperation& operation);

}  // namespace quirelet::engine
