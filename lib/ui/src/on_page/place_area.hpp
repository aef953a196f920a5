#pragma once
// Stamps, links and crop on the page: the commands that choose the tools, the pointer while one
// of them is chosen, the outlines and bands they paint, the stamps list of the tools panel and
// the edit or link dialog the pointer asked for, carried out after the page view's frame. It
// reaches the rest of the window through its context, and the link and page boxes dialogs
// through the area that owns them.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "on_page/place_tools_state.hpp"
#include "page_view/page_tool.hpp"
#include "quirelet/annot/links.hpp"

namespace quirelet::gui {

class PlaceArea {
 public:
  PlaceArea(AreaContext& app, DocumentDialogsArea& dialogs) : app_(app), dialogs_(dialogs) {}

  // The stamp, link and crop commands; false when the id is not one of them.
  bool run_command(const engine::CommandSpec& command);
  // Arms the stamp tool with standard stamp `index`, as the stamps list does.
  void arm_stamp(std::uint8_t index);
  // The pointer for the stamp, crop and link tools; false for other families.
  bool run_tool(const PageToolFrame& frame);
  // Forgets the crop or link rectangle being dragged: the gesture was cancelled.
  void cancel_gestures() {
    state_.crop_drag.reset();
    state_.link_drag.reset();
  }
  // Whether a link is selected: Escape then lets go of it before it puts the link tool down.
  [[nodiscard]] bool holds_selection() const { return state_.selected_link.has_value(); }
  // The crop band, drawn with the tools' own feedback.
  void paint_crop_band(const PageToolFrame& frame);
  // The link tool's outlines of the links and of the new link being drawn, over the comment and
  // added-item outlines.
  void paint_link_outlines(const PageToolFrame& frame);
  // After the page view: applies the tools' pending edit and shows the link dialog.
  void draw();
  // The standard stamps of the tools panel's stamp page.
  void stamp_list(const ui::Palette& palette);
  // The active document's links, read once per revision.
  const std::vector<annot::LinkInfo>& links(const engine::DocumentSession& session);
  [[nodiscard]] nlohmann::json report() const;

 private:
  void run_stamp_tool(const PageToolFrame& frame);
  void run_crop_tool(const PageToolFrame& frame);
  void run_link_tool(const PageToolFrame& frame);
  std::vector<std::pair<std::uint64_t, ViewRect>> link_boxes(const PageToolFrame& frame, const DrawnPage& page);
  [[nodiscard]] bool permitted(engine::CommandEnablement kind) const;

  AreaContext& app_;
  DocumentDialogsArea& dialogs_;
  PlaceToolsState state_;
};

}  // namespace quirelet::gui
