#pragma once
// The optimizer and space audit dialogs and the running size optimisation: "Reduce file size…"
// and the optimizer's OK start a job on a copy of the active document, whose result is offered
// for saving. It reaches the rest of the window through its context only.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/area_context.hpp"
#include "dialogs/dialog_state.hpp"
#include "page_dialogs/optimize_dialog_rules.hpp"
#include "page_dialogs/optimize_job.hpp"
#include "review/pdfa_area.hpp"

namespace quirelet::gui {

class OptimizeArea {
 public:
  // `pdfa` is the PDF/A dialog the standards command opens and the report shows.
  OptimizeArea(AreaContext& app, PdfAArea& pdfa) : app_(app), pdfa_(pdfa) {}

  // "optimize.advanced" and "standards.pdfa"; false for other ids.
  bool run_command(const engine::CommandSpec& command);
  // Optimizes a copy of the active document on a thread of its own and offers to save it as
  // "{name} (optimized).pdf" (`named_optimized`) or "{name} (reduced).pdf"; one job at a time.
  void start_optimize(bool named_optimized, const optimize::OptimizeOptions& options,
                      std::vector<redact::HiddenInfoCategory> discard);
  // "Reduce file size…": the job with the fixed preset, named "(reduced)", nothing discarded.
  void reduce_file_size();
  // The optimizer dialog's OK: the job starts with the dialog's options.
  void start_from_dialog();
  // Asks the running optimisation to stop at its next stage; nothing when none runs.
  void cancel_optimize();
  // Takes the job's progress or result once a frame and keeps the progress card up to date.
  void poll();
  [[nodiscard]] bool job_running() const noexcept { return job_.has_value(); }
  void draw_optimize_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  void draw_audit_space_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width);
  // Audits the active document's space into the audit's rows (empty without a loaded
  // document).
  void take_space_audit();
  [[nodiscard]] nlohmann::json report() const;

 private:
  void draw_optimizer_tab(const ui::Palette& palette);
  void finish_optimize(std::uint64_t document, bool named_optimized, OptimizeResult result);
  void write_optimized_copy(const OptimizedCopy& copy, const std::string& path);
  // The save question's answer: the copy is written to the first picked path.
  void save_optimized_copy_answer(const OptimizedCopy& copy, const std::vector<std::string>& picked);

  AreaContext& app_;
  PdfAArea& pdfa_;
  OptimizerDialog optimizer_;
  // The rows of the last space audit, replaced by each audit.
  std::vector<optimize::SpaceAuditRow> space_audit_;
  // Present from the start of an optimisation until its result is taken.
  std::optional<OptimizeJob> job_;
};

}  // namespace quirelet::gui
