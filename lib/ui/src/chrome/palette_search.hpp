#pragma once
// What the command palette lists for a typed query: commands of the command table, tools of the
// tools catalogue and those tool items that have no command row of their own, ranked by where
// the query occurs in their titles.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chrome/chrome_menu_entries.hpp"
#include "quirelet/engine/tool_info.hpp"

namespace quirelet::gui {

inline constexpr std::size_t kPaletteRows = 12;

// What a chosen row asks for: a tool to open in the tools panel, a command to run, or both.
struct PaletteTarget {
  std::optional<std::string> tool_id;
  std::optional<std::string> command_id;
};

struct PaletteResult {
  // Smaller ranks first.
  std::uint64_t rank = 0;
  std::string title;
  std::string label;
  std::string icon;
  std::optional<std::string> tool_id;
  std::optional<std::string> command_id;
  bool enabled = true;
};

// Empty query: a match at 0. Otherwise the byte offset of the first occurrence of the query in
// the lower-cased text, else 100 when the query's characters occur in order, else no match.
// `lowered_query` is already lower case.
[[nodiscard]] std::optional<std::uint64_t> palette_match(std::string_view text, std::string_view lowered_query);

// At most kPaletteRows results in display order for `query` as typed (trimmed and lower-cased
// here), from the command table and the tools of `tools` with their items.
[[nodiscard]] std::vector<PaletteResult> build_palette_results(std::string_view query, const CommandLookup& lookup,
                                                               std::span<const engine::ToolInfo> tools);

}  // namespace quirelet::gui
