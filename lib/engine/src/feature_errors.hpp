#pragma once
// Feature failures as the engine reports them: each takes the feature's own message and puts it
// in the engine failure that says which kind of step failed.
#include "quirelet/a11y/accessibility_error.hpp"
#include "quirelet/cos/error.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

// A PDF/A conversion that failed in the object layer.
[[nodiscard]] EngineError script_error_from_cos(const cos::CosError& error);
// Encryption that could not be set up.
[[nodiscard]] EngineError security_error_from_cos(const cos::CosError& error);
// "the document has no tags", "object {n} is not a figure", or the object layer's message.
[[nodiscard]] EngineError accessibility_error_text(const a11y::AccessibilityError& error);

}  // namespace quirelet::engine
