/*
 * Decodes UTF-8 text into an owned UTF-32 string, one element per code point.
 */
#include "unicode_text.hpp"

#include "quirelet/base/utf.hpp"

namespace quirelet::engine {

std::u32string code_points(std::string_view text) {
  std::u32string out;
  base::for_each_code_point(text, [&out](char32_t c) { out.push_back(c); });
  return out;
}

}  // namespace quirelet::engine
