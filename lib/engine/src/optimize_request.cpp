/*
 * Writes a smaller copy of an open document while leaving the session's own document alone. A
 * request is first built from the session, holding a clone and the save settings, and then run
 * without needing the engine again. The run changes the clone in place in a fixed order: hidden
 * information is removed, the optimiser works, duplicate resources are merged and the result is
 * saved. Progress is reported as stages 0 to 4, and a callback that returns false ends the run as
 * cancelled.
 */
#include "quirelet/engine/optimize_request.hpp"

#include <optional>
#include <string>

#include "hidden_category_names.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/optimize/optimize.hpp"
#include "quirelet/organize/dedupe.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace quirelet::engine {
namespace {

// The answer is checked before the stage's work begins, so a cancellation here skips that work
// entirely. The two zeros mean there is no step count to show.
std::expected<void, EngineError> report_stage(const OptimizeProgressCallback& progress, std::uint64_t stage) {
  if (!progress(OptimizeProgress{stage, 0, 0})) return std::unexpected(EngineError::Cancelled{});
  return {};
}

// The copy loses exactly what the edit that removes hidden information would remove; a list
// that finds nothing to remove ends the run like that edit does, saying which categories were
// empty rather than speaking of redaction marks the request never mentioned.
std::expected<std::vector<std::pair<HiddenInfoCategory, std::uint64_t>>, EngineError> remove_hidden(
    cos::CosDocument& document, const std::vector<HiddenInfoCategory>& hidden) {
  // The document is changed in place, so the caller passes the request's clone.
  auto removed = redact::strip_hidden_information(document, hidden);
  if (!removed && removed.error().kind == redact::RedactError::Kind::NoMarks) {
    return std::unexpected(EngineError::Redact{redact::RedactError::edit(
        edit::EditError::message("the document has nothing to discard in " + hidden_category_names(hidden)))});
  }
  if (!removed) return std::unexpected(EngineError::Redact{removed.error()});
  std::vector<std::pair<HiddenInfoCategory, std::uint64_t>> counts;
  for (const redact::HiddenInfoCount& entry : *removed) counts.emplace_back(entry.category, entry.count);
  return counts;
}

// Pairs each object number with its current generation, since an id needs both. The list is built
// after the optimiser has run, so it reflects the objects as they are then.
std::vector<cos::ObjectId> live_objects(const cos::CosDocument& document) {
  std::vector<cos::ObjectId> ids;
  for (const std::uint32_t number : document.object_numbers()) ids.push_back({number, document.generation_of(number)});
  return ids;
}

}  // namespace

// Image steps become stage 1 with their position, so index 3 of 10 gives {1, 3, 10}; the
// optimiser's other steps share stage 2 without a count.
OptimizeProgress request_stage(const optimize::OptimizeProgress& progress) noexcept {
  if (const auto* step = std::get_if<optimize::ImageStep>(&progress)) return {1, step->index, step->total};
  return {2, 0, 0};
}

// The returned function holds a reference to the callback, so it must not outlive it. run_optimize
// meets this by using it within the one call.
std::function<bool(const optimize::OptimizeProgress&)> optimize_progress_adapter(
    const OptimizeProgressCallback& progress) {
  return [&progress](const optimize::OptimizeProgress& step) { return progress(request_stage(step)); };
}

std::expected<OptimizeRequest, EngineError> optimization_job(const Engine& engine, std::uint64_t document_id,
                                                             const optimize::OptimizeOptions& options,
                                                             const std::vector<HiddenInfoCategory>& hidden) {
  const DocumentSession* session = engine.find(document_id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  // A full rewrite changes the bytes a signature covers, so signed documents are refused before
  // anything is cloned.
  if (session_is_signed(*session)) return std::unexpected(EngineError::SignedDocumentRewrite{});
  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});
  cos::SaveOptions save_options{.modification_date = {}, .file_id_seed = cos::kFileIdSeed, .object_streams = true};
  if (const auto now = engine.current_time())
    save_options.modification_date = cos::format_pdf_date(static_cast<std::int64_t>(*now));
  // The clone is what lets the run discard and merge objects, or stop halfway, without touching
  // the open document.
  return OptimizeRequest{clone_cos_document(*session->document), hidden, std::move(save_options), options};
}

std::expected<OptimizeOutcome, EngineError> run_optimize(OptimizeRequest request,
                                                         const OptimizeProgressCallback& progress) {
  OptimizeOutcome outcome;
  if (auto go_on = report_stage(progress, 0); !go_on) return std::unexpected(go_on.error());
  // An empty list must skip this step: remove_hidden treats finding nothing as an error, which
  // would end a plain optimisation.
  if (!request.hidden.empty()) {
    auto removed = remove_hidden(request.document, request.hidden);
    if (!removed) return std::unexpected(removed.error());
    outcome.removed = std::move(*removed);
  }
  auto report = optimize::optimize_document(request.document, request.options, optimize_progress_adapter(progress));
  if (!report) {
    // A stop asked for through the callback is told apart from a real failure, so it reaches the
    // caller as Cancelled and not as an error message.
    if (report.error().cancelled()) return std::unexpected(EngineError::Cancelled{});
    return std::unexpected(EngineError::Optimize{report.error().message()});
  }
  outcome.report = *report;
  if (auto go_on = report_stage(progress, 3); !go_on) return std::unexpected(go_on.error());
  outcome.merged = organize::dedupe_resources(request.document, live_objects(request.document), false);
  if (auto go_on = report_stage(progress, 4); !go_on) return std::unexpected(go_on.error());
  // The copy is always what the optimiser wrote, even when that is not smaller than the input:
  // the caller reports the sizes as they are.
  auto written = cos::save_document(request.document, request.save_options);
  if (!written) return std::unexpected(EngineError::WriteFailed{written.error().describe()});
  outcome.bytes = base::SharedBytes(std::move(*written));
  return outcome;
}

std::expected<OptimizeOutcome, EngineError> Engine::optimize_document_now(
    std::uint64_t id, const optimize::OptimizeOptions& options, const std::vector<HiddenInfoCategory>& hidden) const {
  auto request = optimization_job(*this, id, options, hidden);
  if (!request) return std::unexpected(request.error());
  try {
    // This callback agrees to each step, so it does not cancel the run; an exception from the run
    // is returned as an Optimize error with its text.
    return run_optimize(std::move(*request), [](const OptimizeProgress&) { return true; });
  } catch (...) {
    return std::unexpected(EngineError::Optimize{base::current_exception_text()});
  }
}

}  // namespace quirelet::engine
