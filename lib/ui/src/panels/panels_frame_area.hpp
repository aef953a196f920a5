#pragma once
// The side panels' frame and commands: draws the rail, the panel host and the find bar each
// frame over the panels' state, carries out what the panels asked for once they are drawn, and
// runs the commands that open panels and the find bar. The panels of other areas (comments,
// accessibility, compare, signatures, the organizer's page selection) are drawn from those
// areas' state, which they are handed here.
#include <functional>
#include <nlohmann/json.hpp>

#include "app/area_context.hpp"
#include "app/document_tab.hpp"
#include "panels/panels_area.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

class A11yArea;
struct PanelFrame;
class CommentToolsArea;
class CommentsPanelArea;
class CompareArea;
class OrganizerArea;
class SigningArea;

// The areas whose panels the host shows and whose panel requests it hands back after drawing.
struct PanelNeighbours {
  OrganizerArea& organizer;
  CommentsPanelArea& comments;
  CommentToolsArea& comment_tools;
  A11yArea& a11y;
  CompareArea& compare;
  SigningArea& signing;
};

// What the window's routing tells the panels each frame.
struct PanelsFrameInput {
  // Read mode leaves the document alone between the rail and the page: no panel host.
  bool read_mode = false;
  // The active document's form is being prepared.
  bool preparing_form = false;
  // Draws the view toolbar into the foot of the rail.
  std::function<void(DocumentTab&, const engine::DocumentSession&)> view_toolbar;
};

class PanelsFrameArea {
 public:
  PanelsFrameArea(AreaContext& app, PanelsArea& panels, PanelNeighbours neighbours)
      : app_(app), panels_(panels), neighbours_(neighbours) {}

  // Draws the panels of the active tab and times them while the Pages panel is open.
  void draw(ui::kit::Panels& panels, ui::shell::Context& context, const PanelsFrameInput& input);
  // Runs a command of the side panels or the find bar; false when `command` is none of theirs.
  bool run_command(const engine::CommandSpec& command);
  // What ui.state tells about the panels.
  [[nodiscard]] nlohmann::json state() const;
  // Carries out a request of the Bookmarks panel on the active document.
  void apply_bookmark_action(const BookmarkAction& action);

 private:
  void draw_frame(ui::kit::Panels& panels, ui::shell::Context& context, const PanelsFrameInput& input);
  // The rail beside the side panels: a button per panel, then the view toolbar from its foot up.
  void side_panel_rail(ui::kit::Panels& panels, PanelFrame& frame, const PanelsFrameInput& input);
  void run_thumbnail_page_action(const PageActionRequest& request);
  // The Attachments panel's Save and Open in a new tab.
  void act_on_attachment(const AttachmentAction& action);

  AreaContext& app_;
  PanelsArea& panels_;
  PanelNeighbours neighbours_;
  // How tall the view toolbar at the rail's foot drew itself last frame.
  float rail_toolbar_height_ = 0;
};

}  // namespace quirelet::gui
