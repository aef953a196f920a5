#pragma once
// Arabic letters in the forms they take inside a word. The toolkit draws one glyph per character
// and knows nothing of joining, so interface texts carry the joined forms themselves.
#include <string>
#include <string_view>

namespace quirelet::ui {

// Whether the text holds a character of the Arabic blocks (U+0600–U+06FF, U+0750–U+077F,
// U+08A0–U+08FF).
[[nodiscard]] bool has_arabic_letters(std::string_view text);

// The text, still in logical order, with every Arabic letter replaced by its presentation form
// for its place in the word (isolated, initial, medial or final) and each lam followed by alef
// written as one ligature; vowel signs stay the combining marks they are. A text without Arabic
// letters comes back byte for byte.
[[nodiscard]] std::string shape_arabic_letters(std::string_view text);

}  // namespace quirelet::ui
