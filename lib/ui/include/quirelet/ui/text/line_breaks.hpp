#pragma once
// Where a text's lines break when it wraps at a width. Chinese and Japanese text has no spaces
// between words: a line may break between any two of its characters, except before the marks
// that never start a line (the long vowel mark, small kana, closing brackets and punctuation)
// and after those that never end one (opening brackets). Latin words stay whole and break at
// spaces, as before.
#include <functional>
#include <string_view>
#include <vector>

namespace quirelet::ui {

// Whether `text` holds a character of a script written without spaces between words.
[[nodiscard]] bool has_unspaced_script(std::string_view text) noexcept;

// The lines of `text` within `width`, as `measure` gives a piece's width: greedy, breaking at
// the last opportunity that fits, at every line feed, and inside a piece wider than a whole
// line. Spaces where a line breaks belong to neither line.
[[nodiscard]] std::vector<std::string_view> wrap_lines(std::string_view text, float width,
                                                       const std::function<float(std::string_view)>& measure);

}  // namespace quirelet::ui
