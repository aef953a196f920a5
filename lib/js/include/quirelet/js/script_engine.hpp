#pragma once
// Running one document, button, console or field script on a worker thread of its own.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/js/script_records.hpp"

namespace quirelet::js {

// The pre-check every script text passes before any engine exists: its size and how deeply it
// nests; the refusal text, or nothing.
[[nodiscard]] std::optional<std::string> check_script_source(std::string_view source);
[[nodiscard]] std::string nested_too_deeply_message();

// Runs the document scripts in order and then `source` in one fresh context on the worker
// thread "Quirelet-js", and returns when the worker has ended. Never fails as a call: every
// failure is an outcome with an error text.
[[nodiscard]] ScriptOutcome start_script_engine(std::string_view source, const ScriptEvent& event,
                                                const ScriptDocumentInfo& document, std::span<const ScriptField> fields,
                                                std::span<const std::string> document_scripts,
                                                const ScriptLimits& limits);

}  // namespace quirelet::js
