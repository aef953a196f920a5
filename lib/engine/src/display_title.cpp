/*
 * Picks the name to show for an open document: its own title when the document asks for that and
 * the title is not a leftover placeholder, otherwise the session's display name.
 */
#include "quirelet/engine/display_title.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "quirelet/base/utf.hpp"
#include "quirelet/organize/initial_view.hpp"

namespace quirelet::engine {
namespace {

// Titles that browsers and converters leave behind when the document had none of its own.
bool placeholder_title(std::string_view title) {
  std::string lower(title);
  // Lowercasing lets "Untitled" and "ABOUT:blank" match. The unsigned char parameter is needed
  // because std::tolower is undefined for negative values, which bytes above 127 can be as plain
  // char.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "untitled") return true;
  bool spaced = false;
  base::for_each_code_point(lower, [&](char32_t c) { spaced = spaced || base::is_unicode_white_space(c); });
  // White space marks a title somebody wrote: "data:text/html" is a placeholder, but "Data: a
  // short history" is kept.
  if (spaced) return false;
  constexpr std::array<std::string_view, 3> schemes = {"about:", "blob:", "data:"};
  return std::ranges::any_of(schemes, [&](std::string_view scheme) { return lower.starts_with(scheme); });
}

}  // namespace

std::string display_title(const DocumentSession& session) {
  if (session.document && session.inspection.title && organize::display_doc_title_flag(*session.document)) {
    const std::string_view trimmed = base::trim_unicode_white_space(*session.inspection.title);
    if (!placeholder_title(trimmed)) return std::string(trimmed);
  }
  return session.display_name;
}

}  // namespace quirelet::engine
