#pragma once
// One optimizer run over a loaded document, in place: placements, the image stage, then the
// document passes the options switch on. Progress goes to the caller's callable, which can
// cancel before each image and once more before the passes.
#include <expected>
#include <functional>

#include "quirelet/cos/document.hpp"
#include "quirelet/optimize/options.hpp"

namespace quirelet::optimize {

[[nodiscard]] std::expected<OptimizeReport, OptimizeError> optimize_document(
    cos::CosDocument& document, const OptimizeOptions& options,
    const std::function<bool(const OptimizeProgress&)>& progress);

}  // namespace quirelet::optimize
