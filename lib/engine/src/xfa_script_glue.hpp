#pragma once
// The engine's three ways into the XFA form-script runner: the opening scripts of a laid-out
// form, the field events after an edit filled fields, and one named script of a form object.
#include <expected>
#include <string>
#include <string_view>

#include "quirelet/engine/edit_dispatcher.hpp"
#include "quirelet/engine/form_scripts.hpp"

namespace quirelet::engine {

// "initialize" and "docReady" scripts in list order, then the calculation pass.
[[nodiscard]] std::expected<ScriptChangeCounts, std::string> run_opening_scripts(cos::CosDocument& document,
                                                                                 const xfa::XfaTemplate& xfa_template,
                                                                                 FormScriptContext& context);
// The change, exit and validate scripts of every field the operation filled, then the
// calculation pass; nothing runs when it neither filled fields nor cleared the form. Problems
// become notices.
void run_form_events_after_edit(cos::CosDocument& document, const EditOperation& operation,
                                const xfa::XfaTemplate& xfa_template, FormScriptContext& context);
// The scripts of one object for one trigger, then the calculation pass.
[[nodiscard]] std::expected<void, std::string> run_form_script(cos::CosDocument& document,
                                                               const xfa::XfaTemplate& xfa_template,
                                                               std::string_view som_path, std::string_view trigger,
                                                               FormScriptContext& context);

// Runs the edit's form events with the context's script state, carrying the datasets object
// and the ran-too-long flag back into the context; a crash of the scripts becomes a notice.
// Only writing the fields' values into the XFA data before the scripts run can fail the edit.
[[nodiscard]] std::expected<void, EngineError> run_edit_form_events(cos::CosDocument& document,
                                                                    const EditOperation& operation,
                                                                    EditContext& context);

}  // namespace quirelet::engine
