/*
 * Turns the engine's failures into readable texts. EngineError and SourceOpenError hold one of
 * several alternatives, and describe visits the one held: some have fixed wording, some put a
 * stored reason into a sentence, and those that wrap another module's error pass on its own text.
 * The functions at the end build such failures, or bare message texts, from page numbers,
 * exception messages and other modules' errors. The members of the wrapper template are defined
 * here too.
 */
#include "quirelet/engine/engine_error.hpp"

#include "feature_errors.hpp"
#include "quirelet/base/overloaded.hpp"

namespace quirelet::engine {

// The members are defined in this source file, so other files can't instantiate them and rely on
// the explicit instantiations below.
template <class Error>
SubsystemError<Error>::SubsystemError(Error held) : error(std::move(held)) {}
template <class Error>
SubsystemError<Error>::SubsystemError(const SubsystemError& other) = default;
// noexcept lets containers such as std::vector move these errors when they grow instead of copying
// them.
template <class Error>
SubsystemError<Error>::SubsystemError(SubsystemError&& other) noexcept = default;
template <class Error>
SubsystemError<Error>& SubsystemError<Error>::operator=(const SubsystemError& other) = default;
template <class Error>
SubsystemError<Error>& SubsystemError<Error>::operator=(SubsystemError&& other) noexcept = default;
template <class Error>
SubsystemError<Error>::~SubsystemError() = default;

// Each line emits the members for one error type. A further type wrapped in SubsystemError needs
// its own line here, or its users fail to link.
template struct SubsystemError<organize::OrganizeError>;
template struct SubsystemError<organize::OutlineError>;
template struct SubsystemError<annot::AnnotError>;
template struct SubsystemError<measure::MeasureError>;
template struct SubsystemError<forms::FormError>;
template struct SubsystemError<redact::RedactError>;
template struct SubsystemError<edit::EditError>;

// The texts are clauses meant to follow a file name and a colon. The lambdas that return a literal
// state std::string because std::visit needs the same return type from every alternative. There is
// no catch-all, so a new alternative doesn't compile until it is given a text.
std::string SourceOpenError::describe() const {
  return std::visit(
      base::Overloaded{
          [](const PasswordProtected&) -> std::string { return "it is password-protected"; },
          [](const WrongPassword&) -> std::string { return "the password is wrong"; },
          [](const CopyingNotAllowed&) -> std::string { return "its security settings don't allow copying pages"; },
          [](const Other& other) { return other.text; },
      },
      kind_);
}

// Without a context the text stands alone, with no leading colon.
std::string OpenError::describe() const {
  return context.empty() ? text : context + ": " + text;
}

// The reason is flattened to text here, so its kind can't be recovered later. With the name
// "a.pdf" and a wrong password, describe gives "couldn't use a.pdf: the password is wrong".
EngineError EngineError::could_not_use(const std::string& name, const SourceOpenError& reason) {
  return CouldNotUse{name + ": " + reason.describe()};
}

// Form-data failures get a file name in front only when one was stored: merge_form_data_to_csv
// stores it, while the import operation leaves it empty.
std::string EngineError::describe() const {
  return std::visit(
      base::Overloaded{
          [](const NoSuchDocument&) -> std::string { return "no such document"; },
          [](const CannotEdit& e) { return "this document can't be edited: " + e.reason; },
          [](const NotPermitted& e) {
            return "the document's security settings don't allow " + e.change +
                   "; open it with the owner password to make this change";
          },
          [](const Organize& e) { return e.error.describe(); },
          [](const Outline& e) { return e.error.describe(); },
          [](const Annot& e) { return e.error.describe(); },
          [](const Measure& e) { return e.error.describe(); },
          [](const Forms& e) { return e.error.describe(); },
          [](const Redact& e) { return e.error.describe(); },
          [](const FormData& e) { return e.file.empty() ? e.error.message() : e.file + ": " + e.error.message(); },
          [](const Edit& e) { return e.error.describe(); },
          [](const Security& e) { return e.text; },
          [](const Print& e) { return e.text; },
          [](const Accessibility& e) { return e.text; },
          [](const Open& e) { return e.error.describe(); },
          [](const WriteFailed& e) { return "the edited document could not be written: " + e.cause; },
          [](const ReopenFailed& e) { return "the edited document could not be reopened: " + e.cause; },
          [](const CouldNotUse& e) { return "couldn't use " + e.what; },
          [](const NothingToUndo&) -> std::string { return "nothing to undo"; },
          [](const NothingToRedo&) -> std::string { return "nothing to redo"; },
          [](const Sign& e) { return e.text; },
          [](const Optimize& e) { return e.text; },
          [](const Cancelled&) -> std::string { return "cancelled"; },
          [](const SignedDocumentChange& e) {
            return e.operation +
                   " isn't possible in a signed document: it would rewrite the file and invalidate the signatures";
          },
          [](const SignedDocumentRewrite&) -> std::string {
            return "this document is signed: rewriting it would invalidate its signatures (save it incrementally "
                   "instead)";
          },
          [](const Script& e) { return e.text; },
      },
      kind_);
}

// Both arguments count from 0 and the message counts from 1: page 0 and image 2 give "page 1 has
// no image 3".
EngineError missing_page_image_error(std::uint64_t page, std::uint64_t image) {
  return EngineError::Edit{
      edit::EditError::message("page " + std::to_string(page + 1) + " has no image " + std::to_string(image + 1))};
}

EngineError not_laid_out_xfa_error() {
  return EngineError::Script{{"this is not a laid-out XFA form, or JavaScript is off"}};
}

std::string xfa_write_panic_error(const std::string& message) {
  return "writing the XFA data failed unexpectedly (" + message + ")";
}

// Completes the warning begun in lay_out_dynamic_form, "This dynamic XFA form could not be laid
// out: ", which is why the text says "it" and doesn't name the form.
std::string layout_panic_error(const std::string& message) {
  return "laying it out failed unexpectedly (" + message + ")";
}

std::string form_scripts_panic_notice(const std::string& message) {
  return "the form's scripts failed unexpectedly (" + message + ")";
}

// Only the text of the object layer's error is kept, and EngineError::describe returns it
// unchanged.
EngineError script_error_from_cos(const cos::CosError& error) {
  return EngineError::Script{error.describe()};
}

// Gives the same text as script_error_from_cos would for the same error; just the alternative
// differs, so the caller picks the function by the step that failed.
EngineError security_error_from_cos(const cos::CosError& error) {
  return EngineError::Security{error.describe()};
}

EngineError accessibility_error_text(const a11y::AccessibilityError& error) {
  return EngineError::Accessibility{error.describe()};
}

}  // namespace quirelet::engine
