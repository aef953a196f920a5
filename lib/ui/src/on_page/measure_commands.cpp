// The measuring commands: each shows the measuring page of the tools panel; the distance,
// perimeter, area and calibration ones also arm the measuring tool afresh, and the export writes
// the document's measurements as CSV where the save dialog says.
#include "app/app.hpp"
#include "on_page/measure_state.hpp"
#include "quirelet/measure/csv.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

bool App::run_measure_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (!id.starts_with("measure.")) return false;
  chrome_.tools_panel_open = true;
  chrome_.tools_panel_tool = std::string("measure");
  if (const auto kind = measure_tool_of_command(id); kind && active_tab()) {
    choose_measure_tool(*kind);
  } else if (id == "measure.export") {
    export_measurements();
  }
  return true;
}

void App::choose_measure_tool(MeasureToolKind kind) {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return;
  MeasureState& state = measure_.of(tab->document_id);
  state.reset();
  state.last_kind = kind;
  set_page_tool({ToolFamily::Measure, static_cast<std::uint8_t>(kind)}, std::string(measure_tool_command(kind)));
}

void App::export_measurements() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return;
  const engine::DocumentSession* session = engine_.find(tab->document_id);
  if (session == nullptr) {
    set_status("no such document");
    return;
  }
  if (!session->document) {
    set_status("the document can't be read");
    return;
  }
  const measure::MeasurementList list = measure::list_measurements(*session->document);
  std::string csv = measure::export_measurements_csv(list.measurements);
  if (!list.skipped.empty()) {
    const std::string n = std::to_string(list.skipped.size());
    set_status(
        ui::fill_placeholders(ui::tr("{n} measurements use an unsupported format and are left out."), {{"n", n}}));
  }
  platform::FileDialogRequest request;
  request.title = std::string(ui::tr("Export measurements as CSV"));
  request.filters = {{"CSV", {"csv"}}};
  request.file_name = "measurements.csv";
  request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                      [csv = std::move(csv)](App& app, std::vector<std::string> paths) {
                        app.save_measurements_file(csv, paths.front());
                      });
}

void App::save_measurements_file(std::string_view csv, const std::string& path) {
  if (auto written = ui::shell::write_file_atomically(path, csv); !written) {
    set_status(written.error());
    return;
  }
  set_status(std::string(ui::tr("Saved measurements.")));
}

nlohmann::json App::measure_report() const {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return nullptr;
  const auto found = measure_.by_document.find(tab->document_id);
  if (found == measure_.by_document.end()) return nullptr;
  const MeasureState& state = found->second;
  nlohmann::json points = nlohmann::json::array();
  for (const measure::Point& p : state.points) points.push_back({p.x, p.y});
  nlohmann::json pointer = nullptr;
  if (state.pointer) {
    pointer = {{"page", state.pointer->page + 1},
               {"point", {state.pointer->point.x, state.pointer->point.y}},
               {"snap", state.pointer->snap ? nlohmann::json(std::string(measure::snap_kind_name(*state.pointer->snap)))
                                            : nlohmann::json(nullptr)}};
  }
  return {{"page", state.page ? nlohmann::json(*state.page + 1) : nlohmann::json(nullptr)},
          {"points", std::move(points)},
          {"pointer", std::move(pointer)},
          {"live", state.live ? nlohmann::json(state.live->label) : nlohmann::json(nullptr)},
          {"notice", state.notice ? nlohmann::json(*state.notice) : nlohmann::json(nullptr)},
          {"page_distance", state.page_distance},
          {"real_distance", state.real_distance},
          {"unit", state.unit},
          {"snap_to_drawing", state.snap_to_drawing}};
}

}  // namespace quirelet::gui
