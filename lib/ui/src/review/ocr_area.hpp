#pragma once
// Text recognition: the Recognize Text dialog, the run over the active document's pages (its words
// come back as one undoable edit) and the batch run that writes searchable copies of picked files.
// It keeps the dialog's choices for the whole run and each run while it is registered (at most one
// of each kind at a time), and reaches the window through its context.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "review/ocr_job.hpp"
#include "review/ocr_rules.hpp"

namespace quirelet::gui {

struct PageRecognitionRun {
  std::shared_ptr<OcrPagesProgress> progress;
  std::uint64_t document = 0;
};

struct OcrState {
  OcrOptions options;
  std::optional<PageRecognitionRun> page_run;
  std::shared_ptr<OcrFilesProgress> file_run;  // null while no batch runs
  // Whether the dialog found the model files on the frame it was last drawn.
  bool models_found = false;
};

class OcrArea {
 public:
  explicit OcrArea(AreaContext& app) : app_(app) {}

  // The "ocr.*" commands; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  void draw_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Recognises the pages the dialog chose on a thread of its own; the words are applied to the
  // document as one undoable edit when the run ends. One page run at a time.
  void start_page_run();
  // Once a frame: the runs' progress in the status line, and their results once they end.
  void poll();
  [[nodiscard]] nlohmann::json report() const;
  // Asks for the folder the searchable copies of `files` go to, then starts the batch run; while
  // a batch runs, "Text recognition is already running" and nothing else.
  void choose_folder(std::vector<PickedFile> files);
  // Recognises `files` on a thread of their own, writing each searchable copy into `folder`.
  void start_file_run(std::vector<PickedFile> files, engine::OcrOptions options, std::filesystem::path folder);

 private:
  // Asks the page run to stop before its next page.
  void cancel_page_run();
  void finish_page_run(const PageRecognitionRun& run, std::vector<engine::OcrPageResult> pages);

  AreaContext& app_;
  OcrState state_;
};

}  // namespace quirelet::gui
