/*
 * Ranks commands, tools and tool items against a typed query and returns the rows to show.
 * build_palette_results normalises the query once, then sends each candidate through best_of,
 * which tries the translated title, the English one and, where given, the identifier by way of
 * palette_match. Candidates without a score are dropped; the rest are sorted by rank and cut to
 * kPaletteRows. Nothing is kept between calls.
 */
#include "chrome/palette_search.hpp"

#include <algorithm>

#include "commands/catalogue_screens.hpp"
#include "commands/history_labels.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/case_fold.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// Added to an identifier's score: a hit at offset 0 ranks 50, and one with merely scattered
// characters 150, behind a scattered title match at 100.
constexpr std::uint64_t kIdPenalty = 50;

// One pass over the text, advancing through the query at each match: "rpg" is found in "rotate
// page", "gr" is not. A repeated query character needs its own occurrence in the text. Both
// arguments must already be in the same case.
bool in_order(std::string_view text, std::string_view query) {
  std::vector<char32_t> wanted;
  base::for_each_code_point(query, [&wanted](char32_t c) { wanted.push_back(c); });
  std::size_t next = 0;
  base::for_each_code_point(text, [&](char32_t c) {
    if (next < wanted.size() && wanted[next] == c) ++next;
  });
  return next == wanted.size();
}

// The first of the texts that matches; the last one, the identifier, costs kIdPenalty.
std::optional<std::uint64_t> best_of(std::string_view query, std::string_view translated, std::string_view english,
                                     std::optional<std::string_view> id) {
  if (auto score = palette_match(translated, query)) return score;
  if (auto score = palette_match(english, query)) return score;
  if (id) {
    if (auto score = palette_match(*id, query)) return *score + kIdPenalty;
  }
  return std::nullopt;
}

bool ready(const engine::ToolStatus& status) {
  return status.kind == engine::ToolStatus::Kind::Available;
}

}  // namespace

std::optional<std::uint64_t> palette_match(std::string_view text, std::string_view lowered_query) {
  if (lowered_query.empty()) return 0;
  const std::string lowered = ui::lower_case(text);
  if (const std::size_t at = lowered.find(lowered_query); at != std::string::npos) return at;
  if (in_order(lowered, lowered_query)) return 100;
  return std::nullopt;
}

std::vector<PaletteResult> build_palette_results(std::string_view query, const CommandLookup& lookup,
                                                 std::span<const engine::ToolInfo> tools) {
  // A query of nothing but white space becomes empty here, so every candidate matches at 0.
  const std::string wanted = ui::lower_case(base::trim_unicode_white_space(query));
  std::vector<PaletteResult> results;
  const auto commands = engine::command_table();
  for (const engine::CommandSpec& command : commands) {
    const std::string english = lookup.english_title(command);
    // The palette names a command by its translated title; a catalogue's title for the id is the
    // menus' alone.
    std::string title = translate_command_title(english);
    const auto score = best_of(wanted, title, english, command.id);
    if (!score) continue;
    std::string kind =
        command.shortcut ? shortcut_text(command) : std::string(ui::tr(command.group.value_or("Command")));
    results.push_back({*score, std::move(title), std::move(kind), std::string(command.icon), std::nullopt,
                       std::string(command.id), lookup.enabled(command)});
  }
  for (const engine::ToolInfo& tool : tools) {
    const std::string tool_title(ui::tr(tool.title));
    if (const auto score = best_of(wanted, tool_title, tool.title, std::nullopt)) {
      results.push_back({*score, tool_title, std::string(ui::tr("Tool")), std::string(tool.icon), std::string(tool.id),
                         std::nullopt, ready(tool.status)});
    }
    for (const engine::ToolGroup& group : tool.groups) {
      for (const engine::ToolItem& item : group.items) {
        // Items whose command is in the command table were already considered by the first loop;
        // taking them again could list one command twice.
        if (engine::find_command(item.command) != nullptr) continue;
        std::string title(ui::tr(item.label));
        const auto score = best_of(wanted, title, item.label, item.command);
        if (!score) continue;
        // The extra 1 puts an item behind a command or tool that matched at the same offset. The
        // row carries both the tool and the command.
        results.push_back({*score + 1, std::move(title), tool_title, std::string(item.icon), std::string(tool.id),
                           std::string(item.command), catalogue_item_ready(item)});
      }
    }
  }
  // On equal rank enabled rows come first; beyond that the stable sort keeps insertion order,
  // commands before tools.
  std::ranges::stable_sort(results, [](const PaletteResult& a, const PaletteResult& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.enabled && !b.enabled;
  });
  // Cut only after sorting, so that a good match found late still gets a row.
  if (results.size() > kPaletteRows) results.resize(kPaletteRows);
  return results;
}

}  // namespace quirelet::gui
