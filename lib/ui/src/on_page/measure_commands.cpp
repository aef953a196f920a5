// The measuring commands: each shows the measuring page of the tools panel; the distance,
// perimeter, area and calibration ones also arm the measuring tool afresh, and the export writes
// the document's measurements as CSV where the save dialog says.
#include "on_page/measure_area.hpp"
#include "on_page/measure_state.hpp"
#include "quirelet/measure/csv.hpp"
#include "quirelet/measure/records.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

bool MeasureArea::run_measure_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (!id.starts_with("measure.")) return false;
  app_.show_tools_page("measure");
  if (const auto kind = measure_tool_of_command(id); kind && app_.active_tab()) {
    choose_tool(*kind);
  } else if (id == "measure.export") {
    export_measurements_to_file();
  }
  return true;
}

void MeasureArea::choose_tool(MeasureTool kind) {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  MeasureState& state = states_.of(tab->document_id);
  state.reset();
  state.last_kind = kind;
  app_.set_active_tool({ToolFamily::Measure, static_cast<std::uint8_t>(kind)}, std::string(measure_tool_command(kind)));
}

void MeasureArea::export_measurements_to_file() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const engine::DocumentSession* session = app_.engine().find(tab->document_id);
  if (session == nullptr) {
    app_.set_status("no such document");
    return;
  }
  if (!session->document) {
    app_.set_status("the document can't be read");
    return;
  }
  const measure::MeasurementList list = measure::list_measurements(*session->document);
  std::string csv = measure::export_measurements_csv(list.measurements);
  if (!list.skipped.empty()) {
    const std::string n = std::to_string(list.skipped.size());
    app_.set_status(
        ui::fill_placeholders(ui::tr("{n} measurements use an unsupported format and are left out."), {{"n", n}}));
  }
  platform::FileDialogSpec request;
  request.title = std::string(ui::tr("Export measurements as CSV"));
  request.filters = {{"CSV", {"csv"}}};
  request.file_name = "measurements.csv";
  app_.request_file_dialog(
      platform::FileDialogKind::SaveFile, std::move(request), {},
      [this, csv = std::move(csv)](App&, std::vector<std::string> paths) { export_measurements_answer(csv, paths); });
}

void MeasureArea::export_measurements_answer(std::string_view csv, std::span<const std::string> paths) {
  // Cancelled, or an answer without a path: nothing is written.
  if (paths.empty() || paths.front().empty()) return;
  save_measurements_file(csv, paths.front());
}

void MeasureArea::save_measurements_file(std::string_view csv, const std::string& path) {
  if (auto written = ui::shell::write_file_atomically(path, csv); !written) {
    // The error alone and as the file system gave it: the user chose the path a moment ago, and
    // a catalogue entry that happened to match the error's words must not reword it.
    app_.show_error(written.error());
    return;
  }
  // Translated once, by the status notice itself.
  app_.set_status("Saved measurements.");
}

nlohmann::json MeasureArea::report() const {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return nullptr;
  const auto found = states_.by_document.find(tab->document_id);
  if (found == states_.by_document.end()) return nullptr;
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
          {"selected", state.selected
                           ? nlohmann::json({{"page", state.selected->page + 1}, {"index", state.selected->index}})
                           : nlohmann::json(nullptr)},
          {"page_distance", state.page_distance},
          {"real_distance", state.real_distance},
          {"unit", state.unit},
          {"snap_to_drawing", state.snap_to_drawing}};
}

}  // namespace quirelet::gui
