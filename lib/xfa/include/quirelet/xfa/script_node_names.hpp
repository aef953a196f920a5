#pragma once
// How the script node tree marks a node that has no name of its own.
#include <string_view>

namespace quirelet::xfa {

// An unnamed subform, area or page area carries a placeholder beginning with '#' ("#subform",
// "#area", "#pageArea"); a node may also come with no name at all. Such a node adds no step to
// the SOM paths below it, so lookups by name see through it.
[[nodiscard]] inline bool is_unnamed_script_node(std::string_view name) noexcept {
  return name.empty() || name.front() == '#';
}

}  // namespace quirelet::xfa
