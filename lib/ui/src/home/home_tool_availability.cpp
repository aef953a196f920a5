/*
 * Answers a command id with a status-line sentence by walking the engine's tool catalogue, tools,
 * then groups, then items, and setting the translated state of the matching item into a translated
 * frame.
 */
#include "home/home_tool_availability.hpp"

#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// When the first catalogue item that runs `id` becomes usable, as the notice says it.
std::string availability(std::string_view id) {
  for (const engine::ToolInfo& tool : engine::tool_infos()) {
    for (const engine::ToolGroup& group : tool.groups) {
      for (const engine::ToolItem& item : group.items) {
        // The first match decides; a later item with the same id and another status is never
        // looked at.
        if (item.command != id) continue;
        switch (item.status.kind) {
          case engine::ToolStatus::Kind::Available: return std::string(ui::tr("is available"));
          case engine::ToolStatus::Kind::Planned:
            // A planned item without a milestone fills {m} with nothing rather than failing.
            return ui::fill_placeholders(ui::tr("ships in milestone {m}"), {{"m", item.status.milestone.value_or("")}});
          case engine::ToolStatus::Kind::Optional: return std::string(ui::tr("needs an AI provider (off by default)"));
        }
      }
    }
  }
  return std::string(ui::tr("is not available yet"));
}

}  // namespace

std::string catalogue_availability_notice(std::string_view id) {
  const std::string when = availability(id);
  return ui::fill_placeholders(ui::tr("`{command}` {when}"), {{"command", id}, {"when", when}});
}

}  // namespace quirelet::gui
