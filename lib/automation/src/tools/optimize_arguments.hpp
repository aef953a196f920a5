#pragma once
// The optimiser's choices as doc_optimize reads them from its arguments.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/optimize/options.hpp"

namespace quirelet::automation {

// The `color` and `gray` image settings (checked and clamped) and the discard and clean-up
// switches, over the optimiser's defaults; an unknown compression word is refused.
[[nodiscard]] ArgResult<optimize::OptimizeOptions> read_optimize_options(const Json& args);

}  // namespace quirelet::automation
