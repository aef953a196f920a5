#pragma once
// The edits behind the accessibility checker's automatic fixes: the document language, the
// document title shown in the title bar, and structure tab order on every page.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/a11y/rules.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

// The operation that fixes `rule`, or the text saying why there is none ("give the document
// language (for example en-US)", "\"{rule name}\" has no automatic fix").
[[nodiscard]] std::expected<EditOperation, std::string> accessibility_fix_operation(
    const DocumentSession& session, a11y::AccessibilityRule rule, std::optional<std::string_view> text);

}  // namespace quirelet::engine
