// Form-field operations, carried out by the forms library. Filling runs the field's scripts
// through the edit's script host when scripts are on, else with the runner that leaves script
// events alone so that only the built-in number and date helpers act.
#include <string>

#include "dispatch_families.hpp"
#include "overloaded.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/forms/fill.hpp"
#include "quirelet/forms/form_updates.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

template <class T>
Result mapped(std::expected<T, forms::FormError> result) {
  if (!result) return std::unexpected(EngineError::Forms{{result.error().describe()}});
  return {};
}

Result tab_order(cos::CosDocument& document, const Op::SetTabOrder& op) {
  if (op.order > static_cast<std::uint8_t>(forms::TabOrder::Unspecified)) {
    return std::unexpected(EngineError::Forms{{"there is no tab order " + std::to_string(op.order)}});
  }
  return mapped(forms::set_tab_order(document, op.pages, static_cast<forms::TabOrder>(op.order)));
}

}  // namespace

Result form_fields(cos::CosDocument& document, const EditOperation& operation, EditContext& context) {
  forms::NoScriptRunner no_script;
  forms::FormScriptRunner& runner = context.script_runner != nullptr ? *context.script_runner : no_script;
  return std::visit(Overloaded{
                        [&](const Op::FillField& op) {
                          return mapped(forms::set_field_value_by_name(document, op.name, op.value, runner));
                        },
                        [&](const Op::ClearForm& op) { return mapped(forms::reset_form_fields(document, op.names)); },
                        [&](const Op::SetTabOrder& op) { return tab_order(document, op); },
                        [&](const Op::SetPageTabOrder& op) {
                          return mapped(forms::move_field_in_tab_order(document, op.name, op.flag != 0));
                        },
                        [&](const Op::AddField& op) {
                          return mapped(forms::add_field(document, op.page,
                                                         {op.rect.x0, op.rect.y0, op.rect.x1, op.rect.y1}, op.spec,
                                                         op.name));
                        },
                        [&](const Op::DeleteField& op) { return mapped(forms::delete_field(document, op.name)); },
                        // Restyling and copying fields are not part of the forms library yet.
                        [](const auto&) -> Result {
                          return std::unexpected(not_available<EngineError::Forms>("preparing form fields"));
                        },
                    },
                    operation.kind);
}

}  // namespace quirelet::engine::dispatch
