// The optimizer's commands and its job: "Reduce file size…" starts it with the fixed preset, the
// optimizer dialog with its own options; the copy it makes is offered for saving and the open
// document never changes.
#include <utility>

#include "app/app.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/ui/shell/atomic_file.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

bool App::run_optimize_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  if (id == "optimize.reduce") {
    start_optimize(false, reduce_file_size_preset(), {});
  } else if (id == "optimize.advanced") {
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::Optimize);
  } else if (id == "standards.pdfa") {
    // Every opening starts from the prompt to verify.
    optimize_.pdfa.findings.reset();
    dialogs_.open = ModalDialog::of(ModalDialog::Kind::PdfA);
  } else {
    return false;
  }
  return true;
}

void App::start_optimize(bool named_optimized, const optimize::OptimizeOptions& options,
                         std::vector<redact::HiddenInfoCategory> discard) {
  const auto document = active_document();
  if (!document) return;
  if (optimize_.job) {
    set_status(std::string(ui::tr("Optimization is already running")));
    return;
  }
  auto request = engine::optimization_job(engine_, *document, options, discard);
  if (!request) {
    finish_optimize(*document, named_optimized, std::unexpected(request.error()));
    return;
  }
  auto state = std::make_shared<OptimizeJobState>();
  const std::shared_ptr<ui::shell::UiHandle> handle = handle_;
  if (auto launched = launch_optimize_job(std::move(*request), state, [handle] { handle->request_repaint(); });
      !launched) {
    state->result = std::unexpected(engine::EngineError::Optimize{launched.error()});
  }
  optimize_.job = OptimizeJob{std::move(state), *document, named_optimized};
  poll_optimize();
}

void App::cancel_optimize() {
  if (!optimize_.job) return;
  const std::lock_guard lock(optimize_.job->state->mutex);
  optimize_.job->state->cancel_requested = true;
}

void App::poll_optimize() {
  if (!optimize_.job) return;
  // The card's Cancel button is the chrome's; it asks this job to stop.
  if (chrome_.job_cancel_requested) {
    chrome_.job_cancel_requested = false;
    cancel_optimize();
  }
  std::optional<OptimizeResult> result;
  engine::OptimizeProgress progress;
  bool cancelling = false;
  {
    OptimizeJobState& state = *optimize_.job->state;
    const std::lock_guard lock(state.mutex);
    result = std::exchange(state.result, std::nullopt);
    progress = state.progress;
    cancelling = state.cancel_requested;
  }
  if (!result) {
    chrome_.job_progress =
        JobProgress{cancelling ? std::string(ui::tr("Cancelling\u2026")) : optimize_stage_text(progress),
                    optimize_stage_fraction(progress), !cancelling};
    handle_->request_repaint_after(0.05);
    return;
  }
  const OptimizeJob job = *std::exchange(optimize_.job, std::nullopt);
  chrome_.job_progress.reset();
  chrome_.job_cancel_requested = false;
  if (!*result && std::holds_alternative<engine::EngineError::Cancelled>(result->error().kind())) {
    set_status(std::string(ui::tr("Optimization cancelled")));
    return;
  }
  finish_optimize(job.document, job.named_optimized, std::move(*result));
}

void App::finish_optimize(std::uint64_t document, bool named_optimized, OptimizeResult result) {
  const engine::DocumentSession* session = engine_.find(document);
  // The document was closed meanwhile: nobody is left to save the copy for.
  if (session == nullptr) return;
  if (!result) {
    const std::string reason = result.error().describe();
    set_status(ui::fill_placeholders(ui::tr("Couldn't optimize the file: {e}"), {{"e", reason}}));
    return;
  }
  OptimizedCopy copy;
  copy.detail = named_optimized ? optimize_detail_text(*result) : std::string();
  copy.before = session->file_bytes.size();
  copy.after = result->bytes.size();
  copy.bytes = std::move(result->bytes);
  platform::FileDialogRequest request;
  request.filters = {{"PDF", {"pdf"}}};
  request.file_name = optimized_copy_name(session->display_name, named_optimized ? "optimized" : "reduced");
  request_file_dialog(platform::FileDialogKind::SaveFile, std::move(request), {},
                      [copy = std::move(copy)](App& app, std::vector<std::string> paths) {
                        if (!paths.empty()) app.write_optimized_copy(copy, paths.front());
                      });
}

void App::write_optimized_copy(const OptimizedCopy& copy, const std::string& path) {
  const auto span = copy.bytes.span();
  const std::string_view view = base::text_view(span);
  if (auto written = ui::shell::write_file_atomically(path, view); !written) {
    set_status(ui::fill_placeholders(ui::tr("Couldn't write {path}: {e}"), {{"path", path}, {"e", written.error()}}));
    return;
  }
  set_status(optimized_copy_notice(path, copy.before, copy.after, copy.detail));
}

nlohmann::json App::optimize_report() const {
  const OptimizerDialog& dialog = optimize_.optimizer;
  const auto image_class = [](const optimize::ImageSettings& settings) {
    return nlohmann::json{{"downsample", settings.downsample},
                          {"ppi", settings.ppi},
                          {"above_ppi", settings.above_ppi},
                          {"compression", std::string(compression_label(settings.compression))},
                          {"quality", settings.quality}};
  };
  nlohmann::json discard = nlohmann::json::array();
  for (const redact::HiddenInfoCategory category : dialog.discard) {
    discard.push_back(std::string(redact::hidden_info_category_id(category)));
  }
  nlohmann::json audit = nlohmann::json::array();
  for (const optimize::SpaceAuditRow& row : optimize_.space_audit) {
    audit.push_back({{"category", std::string(optimize::space_category_label(row.category))},
                     {"bytes", row.bytes},
                     {"percent", row.percent}});
  }
  nlohmann::json findings = nullptr;
  if (optimize_.pdfa.findings) {
    findings = nlohmann::json::array();
    for (const preflight::PdfaFinding& finding : *optimize_.pdfa.findings) {
      findings.push_back({{"clause", finding.clause},
                          {"message", finding.message},
                          {"page", finding.page ? nlohmann::json(*finding.page + 1) : nlohmann::json(nullptr)},
                          {"fixable", finding.fixable}});
    }
  }
  const optimize::OptimizeOptions& options = dialog.options;
  return {{"tab", std::string(kOptimizerTabLabels[static_cast<std::size_t>(dialog.tab)])},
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
          {"running", optimize_.job.has_value()},
          {"pdfa", {{"level", pdfa_level_label(optimize_.pdfa.level)}, {"findings", std::move(findings)}}}};
}

}  // namespace quirelet::gui
