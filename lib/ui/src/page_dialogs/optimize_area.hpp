#pragma once
// What the optimizer, space audit and PDF/A dialogs keep for the whole run, and the running size
// optimisation, held by one member of the App.
#include <optional>
#include <vector>

#include "page_dialogs/optimize_dialog_rules.hpp"
#include "page_dialogs/optimize_job.hpp"
#include "review/pdfa_dialog_rules.hpp"

namespace quirelet::gui {

struct OptimizeArea {
  OptimizerDialog optimizer;
  // The rows of the last space audit, replaced by each audit.
  std::vector<optimize::SpaceAuditRow> space_audit;
  // The audit was opened on its own (from the tools panel), so its OK closes it rather than
  // returning to an optimizer the user never opened.
  bool space_audit_alone = false;
  PdfAState pdfa;
  // Present from the start of an optimisation until its result is taken.
  std::optional<OptimizeJob> job;
};

}  // namespace quirelet::gui
