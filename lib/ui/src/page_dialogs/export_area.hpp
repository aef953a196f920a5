#pragma once
// What the export dialogs keep for the whole run: their shared settings and the progress of the
// folder export started last, which the status line follows until its final notice is shown.
#include <memory>

#include "page_dialogs/export_job.hpp"
#include "page_dialogs/export_rules.hpp"

namespace quirelet::gui {

struct ExportArea {
  ExportSettings settings;
  std::shared_ptr<ExportProgress> progress;
};

}  // namespace quirelet::gui
