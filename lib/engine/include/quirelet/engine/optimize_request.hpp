#pragma once
// Making a smaller copy of an open document: a self-contained request (a private copy of the
// document with everything the run needs), then the run in five cancellable stages: removing
// the chosen hidden information, images, cleaning up, merging identical objects and writing the
// copy. The open document never changes.
#include <cstdint>
#include <expected>
#include <functional>
#include <utility>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/optimize/options.hpp"

namespace quirelet::engine {

struct OptimizeRequest {
  cos::CosDocument document;
  std::vector<HiddenInfoCategory> hidden;
  cos::SaveOptions save_options;
  optimize::OptimizeOptions options;
};

// Stages: 0 removing user data, 1 images (`done` of `total`), 2 cleaning up, 3 merging identical
// objects, 4 writing the copy.
struct OptimizeProgress {
  std::uint64_t stage = 0;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  friend bool operator==(const OptimizeProgress&, const OptimizeProgress&) = default;
};
using OptimizeProgressCallback = std::function<bool(const OptimizeProgress&)>;

struct OptimizeOutcome {
  base::SharedBytes bytes;
  // What the hidden-information removal removed, by category.
  std::vector<std::pair<HiddenInfoCategory, std::uint64_t>> removed;
  optimize::OptimizeReport report;
  std::uint64_t merged = 0;
};

// A snapshot of the open document for one run: NoSuchDocument, SignedDocumentRewrite for a
// signed document (the run rewrites the whole file), CannotEdit without an editable document.
[[nodiscard]] std::expected<OptimizeRequest, EngineError> optimization_job(
    const Engine& engine, std::uint64_t document_id, const optimize::OptimizeOptions& options,
    const std::vector<HiddenInfoCategory>& hidden);

// Runs the request; `progress` answers false to cancel (Cancelled), at every stage and before
// each image.
[[nodiscard]] std::expected<OptimizeOutcome, EngineError> run_optimize(OptimizeRequest request,
                                                                       const OptimizeProgressCallback& progress);

// The optimiser's own progress as one of the request's stages (images 1, cleaning up 2).
[[nodiscard]] OptimizeProgress request_stage(const optimize::OptimizeProgress& progress) noexcept;
// The callback the optimizer is given: each of its steps goes to `progress` as the request's
// stage, and the caller's answer is the optimizer's. It refers to `progress`, which must outlive it.
[[nodiscard]] std::function<bool(const optimize::OptimizeProgress&)> optimize_progress_adapter(
    const OptimizeProgressCallback& progress);

}  // namespace quirelet::engine
