// Every icon the window names in its tables is one the icon table holds: a misspelt name would
// not fail anywhere, it would quietly show the fallback square.
#include <gtest/gtest.h>

#include "panels/side_panel_kind.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/tool_info.hpp"
#include "quirelet/ui/kit/icons.hpp"

namespace quirelet::gui {
namespace {

TEST(IconNames, TablesOfTheWindowNameOnlyIconsTheTableHolds) {
  const ui::kit::IconTable table = ui::kit::icon_table();
  std::size_t checked = 0;
  const auto expect_known = [&](std::string_view icon, std::string_view where) {
    EXPECT_TRUE(table.contains(icon)) << where << ": " << icon;
    ++checked;
  };
  for (const engine::CommandSpec& row : engine::command_table()) expect_known(row.icon, row.id);
  for (const engine::ToolInfo& tool : engine::tool_infos()) {
    expect_known(tool.icon, tool.id);
    for (const engine::ToolGroup& group : tool.groups) {
      for (const engine::ToolItem& item : group.items) expect_known(item.icon, item.command);
    }
  }
  for (const RailEntry& entry : rail_entries()) expect_known(entry.icon, entry.hover);
  EXPECT_GT(checked, 200u);
}

}  // namespace
}  // namespace quirelet::gui
