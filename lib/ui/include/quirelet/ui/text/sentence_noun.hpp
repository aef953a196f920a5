#pragma once
// A tool's name as it stands inside a sentence of the interface.
#include <string>
#include <string_view>

namespace quirelet::ui {

// The translated noun, in lower case unless the interface speaks German, whose nouns keep their
// capital inside a sentence.
[[nodiscard]] std::string tool_noun_for_sentence(std::string_view noun);

}  // namespace quirelet::ui
