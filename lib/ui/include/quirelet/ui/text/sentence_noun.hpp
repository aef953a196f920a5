#pragma once
// A tool's name as it stands inside a sentence of the interface.
#include <string>
#include <string_view>

namespace quirelet::ui {

// A translated noun as it stands inside a sentence: in lower case unless the interface speaks
// German, whose nouns keep their capital.
[[nodiscard]] std::string noun_in_sentence(std::string_view text);

}  // namespace quirelet::ui
