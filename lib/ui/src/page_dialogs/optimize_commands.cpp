// The optimizer's commands and its job: "Reduce file size…" starts it with the fixed preset, the
// optimizer dialog with its own options; the copy it makes is offered for saving and the open
// document never changes.
#include <utility>

#include "app/save_preset.hpp"
#include "page_dialogs/optimize_area.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/shell/job_pace.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

// Returning false leaves the id to other handlers; true means only that a dialog was asked for,
// not that a job started.
bool OptimizeArea::run_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "optimize.advanced") {
    app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Optimize));
  } else if (id == "standards.pdfa") {
    pdfa_.open();
  } else {
    return false;
  }
  return true;
}

void OptimizeArea::reduce_file_size() {
  start_optimize(false, reduce_file_size_preset(), {});
}

// Pending edits are flushed before the running check, so they are committed even when a second job
// is then refused. A flush that fails ends the start here without a status text from this method.
void OptimizeArea::start_optimize(bool named_optimized, const optimize::OptimizeOptions& options,
                                  std::vector<redact::HiddenInfoCategory> discard) {
  // What was typed but not yet committed goes into the copy too.
  if (app_.active_tab() == nullptr || !app_.flush_pending_edits()) return;
  // Fetched again because the flush may change the tabs; the pointer tested above is not reused.
  // From here on only the document id is kept, which stays usable if the tab goes away.
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const std::uint64_t document = tab->document_id;
  if (job_) {
    app_.set_status(std::string(ui::tr("Optimization is already running")));
    return;
  }
  auto request = engine::optimization_job(app_.engine(), document, options, discard);
  if (!request) {
    // No job exists yet, so the error goes straight to the place where a finished job's failure is
    // reported, and job_ stays empty.
    finish_optimize(document, named_optimized, std::unexpected(request.error()));
    return;
  }
  auto state = std::make_shared<OptimizeJobState>();
  state->pace = ui::shell::job_pace_from_environment();
  // The wake function captures this handle and not the area, so the job's thread needs no pointer
  // to the area to ask for a repaint.
  const std::shared_ptr<ui::shell::UiHandle> handle = app_.ui_handle();
  if (auto launched = launch_optimize_job(std::move(*request), state, [handle] { handle->request_repaint(); });
      !launched) {
    // A failed launch is stored as if the job had ended with an error, so poll() below reports it
    // by the usual path and clears job_.
    state->result = std::unexpected(engine::EngineError::Optimize{launched.error()});
  }
  // Must be set before poll(), which returns at once without a job. The immediate call shows the
  // progress card without waiting for the next frame.
  job_ = OptimizeJob{std::move(state), document, named_optimized};
  poll();
}

void OptimizeArea::start_from_dialog() {
  start_optimize(true, optimizer_.optimize_options, optimizer_.optimize_discard);
}

// Only raises a flag under the job's lock. job_ stays set until the result arrives, so a new start
// is still refused while the old job winds down.
void OptimizeArea::cancel_optimize() {
  if (!job_) return;
  const std::lock_guard lock(job_->state->mutex);
  job_->state->cancel_requested = true;
}

// Called on each frame: either refreshes the progress card or, once, takes the result and ends the
// job.
void OptimizeArea::poll() {
  if (!job_) return;
  std::optional<OptimizeResult> result;
  engine::OptimizeProgress progress;
  bool cancelling = false;
  {
    OptimizeJobState& state = *job_->state;
    const std::lock_guard lock(state.mutex);
    // Everything is copied out in this short block, so the lock is free before any window work.
    // The exchange empties the slot, which lets a result be taken only once.
    result = std::exchange(state.result, std::nullopt);
    progress = state.progress;
    cancelling = state.cancel_requested;
  }
  if (!result) {
    // The last field turns false once cancelling has been asked for, in step with the changed
    // text.
    app_.show_job_progress(
        JobProgress{cancelling ? std::string(ui::tr("Cancelling\u2026")) : optimize_stage_text(progress),
                    optimize_stage_fraction(progress), !cancelling});
    // Asks for another frame in 0.05 seconds, about 20 a second, so the card moves on even without
    // user input.
    app_.ui_handle()->request_repaint_after(0.05);
    return;
  }
  // Cleared before the result is handled, so another optimisation can start while the save
  // question is still open.
  const OptimizeJob job = *std::exchange(job_, std::nullopt);
  app_.show_job_progress(std::nullopt);
  (void)app_.take_job_cancel_request();
  // Decided by the result and not by the flag: a job that completes before it notices the request
  // still has its copy offered for saving.
  if (!*result && std::holds_alternative<engine::EngineError::Cancelled>(result->error().kind())) {
    app_.set_status(std::string(ui::tr("Optimization cancelled")));
    return;
  }
  finish_optimize(job.document, job.named_optimized, std::move(*result));
}

// Looks the document up by id, since the active tab may be another one by the time the job ends.
void OptimizeArea::finish_optimize(std::uint64_t document, bool named_optimized, OptimizeResult result) {
  const engine::DocumentSession* session = app_.engine().find(document);
  // The document was closed meanwhile: nobody is left to save the copy for.
  if (session == nullptr) return;
  if (!result) {
    const std::string reason = result.error().describe();
    app_.set_status(ui::fill_placeholders(ui::tr("Couldn't optimize the file: {e}"), {{"e", reason}}));
    return;
  }
  OptimizedCopy copy;
  // A reduce run tells the sizes only, never what it changed.
  copy.detail = named_optimized ? optimize_detail_text(*result) : std::string();
  copy.before = session->file_bytes.size();
  // Size and detail are read before the next line moves the bytes out of the result.
  copy.after = result->bytes.size();
  copy.bytes = std::move(result->bytes);
  // A preset path that answers the question skips the dialog. The lambda only borrows the copy, so
  // it is still whole for the dialog below when no preset answers.
  if (save_answered_by_preset(app_.preset_path(), [&](const std::string& path) {
        write_optimized_copy(copy, path);
        return true;
      })) {
    return;
  }
  platform::FileDialogSpec request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = optimized_copy_name(session->display_name, named_optimized ? "optimized" : "reduced");
  // The handler owns the copy, bytes included, until the question is answered. It also holds this
  // area, which must therefore outlive the open question.
  app_.request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                           [this, copy = std::move(copy)](App&, std::vector<std::string> paths) {
                             save_optimized_copy_answer(copy, paths);
                           });
}

void OptimizeArea::save_optimized_copy_answer(const OptimizedCopy& copy, const std::vector<std::string>& picked) {
  // A cancelled save question keeps nothing: the copy is dropped with the handler.
  if (picked.empty() || picked.front().empty()) return;
  write_optimized_copy(copy, picked.front());
}

// Both the preset and the dialog end here, and the status line tells success or failure. After a
// failed write the copy is not kept for another try.
void OptimizeArea::write_optimized_copy(const OptimizedCopy& copy, const std::string& path) {
  const auto span = copy.bytes.span();
  const std::string_view view = base::text_view(span);
  if (auto written = ui::shell::write_file_atomically(path, view); !written) {
    app_.set_status(
        ui::fill_placeholders(ui::tr("Couldn't write {path}: {e}"), {{"path", path}, {"e", written.error()}}));
    return;
  }
  app_.set_status(optimized_copy_notice(path, copy.before, copy.after, copy.detail));
}

// Gives the dialog's present settings, not those a running job was started with, because the job
// received its options at launch.
nlohmann::json OptimizeArea::report() const {
  const OptimizerDialog& dialog = optimizer_;
  const auto image_class = [](const optimize::ImageSettings& settings) {
    return nlohmann::json{{"downsample", settings.downsample},
                          {"ppi", settings.ppi},
                          {"above_ppi", settings.above_ppi},
                          {"compression", std::string(compression_label(settings.compression))},
                          {"quality", settings.quality}};
  };
  nlohmann::json discard = nlohmann::json::array();
  // The list keeps the order in which the categories were checked.
  for (const redact::HiddenInfoCategory category : dialog.optimize_discard) {
    discard.push_back(std::string(redact::hidden_info_category_id(category)));
  }
  nlohmann::json audit = nlohmann::json::array();
  // Rows without bytes are included here, although audit_lines leaves them out of the table.
  for (const optimize::SpaceAuditRow& row : space_audit_) {
    audit.push_back({{"category", std::string(optimize::space_category_label(row.category))},
                     {"bytes", row.bytes},
                     {"percent", row.percent}});
  }
  const optimize::OptimizeOptions& options = dialog.optimize_options;
  // The tab's enum value is the index into the labels, so DiscardUserData, 2, reads "Discard User
  // Data"; the two orders must stay the same.
  return {{"tab", std::string(kOptimizerTabLabels[static_cast<std::size_t>(dialog.optimizer_tab)])},
          {"color", image_class(options.color)},
          {"gray", image_class(options.gray)},
          {"discard_thumbnails", options.discard_thumbnails},
          {"discard_alternate_images", options.discard_alternate_images},
          {"discard_tags", options.discard_tags},
          {"discard_print_settings", options.discard_print_settings},
          {"flate_unencoded", options.flate_unencoded},
          {"remove_invalid_links", options.remove_invalid_links},
          {"remove_unreferenced_dests", options.remove_unreferenced_dests},
          {"discard", std::move(discard)},
          {"space_audit", std::move(audit)},
          {"running", job_.has_value()},
          {"pdfa", pdfa_.report()}};
}

}  // namespace quirelet::gui
