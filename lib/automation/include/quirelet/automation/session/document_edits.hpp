#pragma once
// The ways a tool changes the set of documents: a file's bytes opened with every unexpected
// failure of the open contained, one edit applied to an open document as a single undo step, and
// a PDF built in memory opened as a new, unsaved document.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "quirelet/automation/json.hpp"
#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/automation/session/tool_session.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::automation {

// The engine's whole document open for a tool: an open that ends abnormally comes back as
// Unreadable "reading it failed unexpectedly (…)" instead of ending the tool call.
[[nodiscard]] std::expected<std::uint64_t, engine::DocumentLoadError> open_in_engine_guarded(
    engine::Engine& engine, std::string display_name, std::optional<std::filesystem::path> path,
    base::SharedBytes bytes, std::optional<std::string> password);

// Applies `operation` to the document named by `doc` and answers that document's summary; an
// engine refusal comes back as Failed with its text and leaves the document as it was.
[[nodiscard]] std::expected<Json, ToolError> apply_document_edit(ToolSession& session, const Json& args,
                                                                 const engine::EditOperation& operation);

// Opens `bytes` as a new document without path or password and marks it as having unsaved
// changes; the open failure comes back unchanged.
[[nodiscard]] std::expected<std::uint64_t, engine::DocumentLoadError> open_created_document(engine::Engine& engine,
                                                                                            std::string name,
                                                                                            base::SharedBytes bytes);

}  // namespace quirelet::automation
