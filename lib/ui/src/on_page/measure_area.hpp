#pragma once
// Measuring on the pages: the measuring commands, the tool that places vertices, the overlays it
// paints, the measuring page of the tools panel and the CSV export. It keeps one measuring state
// per open document and reaches the rest of the window through its context only.
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "app/area_context.hpp"
#include "on_page/measure_state.hpp"
#include "page_view/page_tool.hpp"

namespace quirelet::gui {

class MeasureArea {
 public:
  explicit MeasureArea(AreaContext& app) : app_(app) {}

  // The "measure.*" commands; false when the id is not one of them.
  bool run_measure_command(const engine::CommandSpec& command);
  // Arms the measuring tool with `kind` afresh on the active tab.
  void choose_tool(MeasureTool kind);
  // Asks where to save the active document's measurements as CSV and writes them there.
  void export_measurements_to_file();
  // The pointer on the pages while the measuring tool is chosen.
  bool run_tool(const PageToolFrame& frame);
  void paint_overlays(const PageToolFrame& frame);
  // The measuring page of the tools panel.
  void measure_panel();
  [[nodiscard]] nlohmann::json report() const;

 private:
  // The save dialog's answer: the CSV built when the export was chosen goes to the first path.
  void export_measurements_answer(std::string_view csv, std::span<const std::string> paths);
  // Named by the routine that specifies the writer; the panel's and the chrome's lists call it
  // save_measurements_csv.
  void save_measurements_file(std::string_view csv, const std::string& path);
  void finish(const engine::DocumentSession& session, MeasureState& state, MeasureTool kind);
  // The document is loaded and lets comments be added.
  [[nodiscard]] bool allowed(const engine::DocumentSession& session) const;

  AreaContext& app_;
  MeasureStates states_;
};

}  // namespace quirelet::gui
