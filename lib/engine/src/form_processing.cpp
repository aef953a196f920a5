// Bringing an XFA form up to date while it is opened: a dynamic form that this program has not
// laid out yet is laid out into real pages on a copy of the document, values another viewer left
// in the form's XFA data are taken over, and a laid-out form runs its opening scripts on a copy;
// a changed copy replaces the open's state once it has been saved and read again. Nothing here
// makes the open fail.
#include <span>

#include "form_processing_steps.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/forms/field_authoring.hpp"
#include "quirelet/xfa/layout_driver.hpp"
#include "quirelet/xfa/overrides.hpp"
#include "xfa_script_glue.hpp"

namespace quirelet::engine {

cos::SaveOptions FormProcessing::save_options() const {
  // As every save of the engine: a copy written in full packs its objects into object streams.
  return cos::SaveOptions{.modification_date = modification_date, .object_streams = true};
}

void take_reopened_copy(FormProcessing& forms, ReopenedCopy reopened) {
  // The warnings shown so far were about this same document; the new inspection adds its own.
  std::vector<std::string> warnings = std::move(forms.state.inspection.warnings);
  add_unique_messages(warnings, reopened.inspection.warnings);
  reopened.inspection.warnings = std::move(warnings);
  forms.state = OpenState{std::move(reopened.inspection), std::move(reopened.document), std::move(reopened.bytes)};
}

namespace {

// Every field of the laid-out copy gets its widget appearance, so other viewers show the values.
std::expected<void, std::string> build_field_appearances(cos::CosDocument& copy) {
  for (const forms::FormField& field : forms::collect_fields(copy)) {
    if (auto built = forms::build_widget_appearance(copy, field.name); !built) {
      return std::unexpected(field.name + ": " + built.error().describe());
    }
  }
  return {};
}

using LaidOut = ReopenedWithNotices<xfa::XfaLayoutRecord>;

std::expected<LaidOut, std::string> lay_out_copy(const cos::CosDocument& document, const FormProcessing& forms) {
  cos::CosDocument copy = clone_cos_document(document);
  auto record = xfa::XfaLayoutForm(copy);
  if (!record) return std::unexpected(record.error().fmt());
  if (auto built = build_field_appearances(copy); !built) return std::unexpected(std::move(built.error()));
  return reopen_with_notices(copy, forms.save_options(), forms.view_password, forms.given_password,
                             forms.state.inspection.warnings, std::move(*record));
}

void lay_out_dynamic_form(FormProcessing& forms, const cos::CosDocument& document) {
  std::expected<LaidOut, std::string> laid_out = std::unexpected(std::string());
  try {
    laid_out = lay_out_copy(document, forms);
  } catch (...) {
    laid_out = std::unexpected(layout_panic_error(base::current_exception_text()));
  }
  if (!laid_out) {
    forms.state.inspection.warnings.push_back("This dynamic XFA form could not be laid out: " + laid_out.error());
    return;
  }
  forms.state.inspection.warnings = std::move(laid_out->notices);
  take_reopened_copy(forms, std::move(laid_out->copy));
  forms.xfa_layout = std::move(laid_out->record);
}

std::expected<ScriptChangeCounts, std::string> run_scripts_on_copy(cos::CosDocument& copy,
                                                                   const xfa::XfaTemplate& xfa_template,
                                                                   FormScriptContext& context) {
  try {
    return run_opening_scripts(copy, xfa_template, context);
  } catch (...) {
    return std::unexpected("its scripts failed unexpectedly (" + base::current_exception_text() + ")");
  }
}

// The initialize, docReady and calculate scripts of a laid-out form, run on a copy that becomes
// the open's state when they changed it.
void run_opening_form_scripts(FormProcessing& forms) {
  const auto* document = std::get_if<cos::CosDocument>(&forms.state.document);
  if (!forms.xfa_layout || document == nullptr) return;
  auto xfa_template = xfa::read_xfa_template(*document);
  if (!xfa_template || !xfa::template_has_scripts(*xfa_template)) return;
  auto shared = std::make_shared<const xfa::XfaTemplate>(std::move(*xfa_template));
  forms.script_state = shared;
  if (forms.javascript_off) return;

  cos::CosDocument copy = clone_cos_document(*document);
  FormScriptContext context{forms.script_outcome, forms.state.inspection.pages.size(), std::nullopt, false};
  auto counts = run_scripts_on_copy(copy, *shared, context);
  forms.script_abandoned = context.ran_too_long;
  if (!counts) {
    forms.script_outcome.notices.push_back("The form's scripts could not run: " + counts.error());
    return;
  }
  if (copy.changes().size() == document->changes().size()) return;
  auto reopened = reopen_from_saved_copy(copy, forms.save_options(), forms.view_password, forms.given_password);
  if (!reopened) {
    forms.script_outcome.notices.push_back("The form's scripts could not be applied: " + reopened.error());
    return;
  }
  take_reopened_copy(forms, std::move(*reopened));
  if (counts->values != 0 || counts->rows != 0 || counts->objects != 0) {
    forms.state.inspection.warnings.push_back("This form's scripts changed it on opening (" +
                                              xfa::xfa_change_summary(counts->values, counts->rows, counts->objects) +
                                              "); saving keeps those changes");
  }
}

}  // namespace

void process_forms_on_open(FormProcessing& forms) {
  if (!forms.state.inspection.xfa) return;
  const auto* document = std::get_if<cos::CosDocument>(&forms.state.document);
  if (document == nullptr) return;
  std::optional<xfa::XfaLayoutRecord> record;
  try {
    record = xfa::read_xfa_layout_record(*document);
  } catch (...) {
    record.reset();
  }
  if (*forms.state.inspection.xfa && !record) {
    lay_out_dynamic_form(forms, *document);
  } else {
    forms.xfa_layout = std::move(record);
    take_over_xfa_data(forms, *document);
  }
  run_opening_form_scripts(forms);
}

}  // namespace quirelet::engine
