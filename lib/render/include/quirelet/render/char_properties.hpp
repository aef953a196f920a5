#pragma once
// Unicode character properties other libraries share with the page text queries.

namespace quirelet::render {

// Alphabetic, or a number of category Nd, Nl or No: what ends a word for a whole-word search.
[[nodiscard]] bool is_alphanumeric(char32_t code_point) noexcept;

}  // namespace quirelet::render
