/*
 * Cuts trailing Unicode white space from an optional text, and gives nothing when it is absent or
 * blank throughout.
 */
#include "quirelet/base/comment_text.hpp"

#include "quirelet/base/utf.hpp"

namespace quirelet::base {

std::optional<std::string> comment_contents_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view kept = trim_unicode_white_space_end(*text);
  if (kept.empty()) return std::nullopt;
  return std::string(kept);
}

}  // namespace quirelet::base
