#pragma once
// Lines of a stamp text and the check that the standard fonts can draw every character.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/edit/edit_error.hpp"

namespace quirelet::edit::detail {

// Split at line feeds, a carriage return right before one going with it; no empty line after
// a final line feed, empty lines in the middle kept.
[[nodiscard]] std::vector<std::string> stamp_lines(std::string_view text);

// The undrawable-character error for the first character of the lines that is neither a tab
// nor has a WinAnsi code.
[[nodiscard]] std::optional<EditError> check_drawable(std::string_view text);

}  // namespace quirelet::edit::detail
