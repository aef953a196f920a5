// Document and field JavaScript: storing scripts, and applying what a script the user ran
// changed. Field scripts that follow run through the edit's script host.
#include "dispatch_families.hpp"
#include "quirelet/base/overloaded.hpp"
#include "quirelet/forms/form_updates.hpp"
#include "quirelet/forms/script_storage.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

// Takes the result by reference, so the named result in the SetFieldScript branch can be passed
// without a move.
Result mapped(const std::expected<void, forms::FormError>& result) {
  if (!result) return std::unexpected(EngineError::Forms{result.error()});
  return {};
}

}  // namespace

Result javascript(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  // Stands in when the edit has no script host. It is declared here because the runner reference
  // may point to it throughout the visit.
  forms::NoScriptRunner no_script;
  forms::FormScriptRunner& runner = context.script_runner != nullptr ? *context.script_runner : no_script;
  return std::visit(
      base::Overloaded{
          [&](const Op::SetDocumentJavaScript& op) {
            // The script is only handed over for storing; this call gets no runner.
            return mapped(forms::set_document_javascript(document, op.name, op.script));
          },
          [&](const Op::SetFieldScript& op) -> Result {
            // The script is stored first so that the recalculation after it already works with the
            // new one. An error in either step makes the whole operation fail, and after a failed
            // store nothing is recalculated.
            if (auto set = forms::set_field_script(document, op.field, op.event, op.script); !set) return mapped(set);
            if (auto recalculated = forms::recalculate_fields(document, runner); !recalculated)
              return std::unexpected(EngineError::Forms{recalculated.error()});
            return {};
          },
          [&](const Op::RunJavaScript& op) { return mapped(forms::run_script_changes(document, op.actions, runner)); },
          [](const auto&) -> Result { return std::unexpected(EngineError::Script{{"not a JavaScript operation"}}); },
      },
      operation.kind);
}

}  // namespace quirelet::engine::dispatch
