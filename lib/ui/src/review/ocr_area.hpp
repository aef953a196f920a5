#pragma once
// What text recognition keeps in the App: the dialog's choices for the whole run, and the page
// run and the batch run while each is registered (at most one of each kind at a time).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "review/ocr_job.hpp"
#include "review/ocr_rules.hpp"

namespace quirelet::gui {

struct PageRecognitionRun {
  std::shared_ptr<RecognitionProgress> progress;
  std::uint64_t document = 0;
};

struct OcrArea {
  OcrOptions options;
  std::optional<PageRecognitionRun> page_run;
  std::shared_ptr<OcrFilesProgress> file_run;  // null while no batch runs
  // The progress texts last put in the status line, one per kind of run: a text is shown again
  // only when it changes, so a notice given meanwhile (a refused start) stays readable.
  std::string page_progress_shown;
  std::string file_progress_shown;
  // Whether the dialog found the model files on the frame it was last drawn.
  bool models_found = false;
};

}  // namespace quirelet::gui
