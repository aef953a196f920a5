// XFA form scripts run on request: the scripts of one form object for one trigger, with what
// they change landing in the edit's copy of the document.
#include "dispatch_families.hpp"
#include "xfa_script_glue.hpp"

namespace quirelet::engine::dispatch {

Result form_scripts(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  const auto* run = operation.get_if<EditOperation::RunFormScript>();
  if (run == nullptr) return std::unexpected(EngineError::Script{{"not a form-script operation"}});
  if (!context.script_state) {
    return std::unexpected(not_laid_out_xfa_error());
  }
  PendingScriptEffects local;
  PendingScriptEffects& effects = context.script_effects != nullptr ? *context.script_effects : local;
  FormScriptContext scripts{effects, context.page_count, std::nullopt, false};
  if (context.xfa_state) {
    scripts.datasets = cos::ObjectId{context.xfa_state->first, static_cast<std::uint16_t>(context.xfa_state->second)};
  }
  auto ran = run_form_script(document, *context.script_state, run->target, run->script, scripts);
  if (scripts.datasets) {
    context.xfa_state = std::pair{scripts.datasets->number, std::uint32_t{scripts.datasets->generation}};
  }
  context.timed_out = context.timed_out || scripts.ran_too_long;
  if (!ran) return std::unexpected(EngineError::Script{{ran.error()}});
  return {};
}

}  // namespace quirelet::engine::dispatch
