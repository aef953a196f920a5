#pragma once
// The column of tool buttons floating over the top-left corner of the pages: Select, the hand,
// the three comment groups with their menus, Fill & Sign with its menu and, while a comment tool
// is chosen, that tool's quick properties. It reaches the window through its context and the two
// areas whose tools it shows only.
#include <cstddef>
#include <optional>

#include "app/area_context.hpp"
#include "comments/comment_tools_area.hpp"
#include "signing/fill_sign_area.hpp"

namespace quirelet::gui {

class ToolRail {
 public:
  // The rail shows the quick properties of `comment_tools` and the saved signatures of `fill_sign`.
  ToolRail(AreaContext& app, CommentToolsArea& comment_tools, FillSignArea& fill_sign)
      : app_(app), comment_tools_(comment_tools), fill_sign_(fill_sign) {}

  // Draws the rail over the tab's pages as they were laid out this frame.
  void draw(const DocumentTab& tab);

 private:
  void comment_tool_menu(std::size_t group, const ui::Palette& palette);
  void fill_sign_menu(std::optional<FillSignTool> active, const ui::Palette& palette);

  AreaContext& app_;
  CommentToolsArea& comment_tools_;
  FillSignArea& fill_sign_;
};

}  // namespace quirelet::gui
