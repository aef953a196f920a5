#pragma once
// The export dialogs of page images, page text and placed images, the folder export job they
// start and the status line that follows it, and the single-file exports to Word, HTML and RTF.
// It reaches the rest of the window through its context only.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_dialogs/export_job.hpp"
#include "page_dialogs/export_rules.hpp"
#include "quirelet/engine/document_export.hpp"

namespace quirelet::gui {

class App;

class ExportArea {
 public:
  explicit ExportArea(AreaContext& app) : app_(app) {}

  // The "export.*" commands; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  void draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Asks for a folder and hands the export of the dialog's pages to the job.
  void start_folder_export(ExportKind kind);
  // Runs the export of `request` into `folder_path` here and now, or on the thread
  // "Quirelet-export"; the status line follows the export started last.
  void start_export(ExportRequest request, std::filesystem::path folder_path, bool run_now);
  // Shows the running export's progress, then its final notice once.
  void poll();
  [[nodiscard]] nlohmann::json report() const;

 private:
  // Builds the Word, HTML or RTF file at once, then asks where to write it.
  void export_to_format(engine::ExportFormat format);
  void write_export_file(const base::SharedBytes& bytes, const std::string& path);

  AreaContext& app_;
  ExportSettings settings_;
  std::shared_ptr<ExportProgress> current_export_progress_;
};

// The folder question's answer: the export runs on its own thread into the first picked folder.
void export_folder_chosen(App& app, ExportRequest request, const std::vector<std::string>& picked);

}  // namespace quirelet::gui
