// Applying and removing redaction marks, removing hidden information and sanitizing. The
// dispatcher hands over the working copy, so a redaction or removal that fails part way leaves
// the open document exactly as it was; what was removed is not reported from here.
#include "dispatch_families.hpp"
#include "hidden_category_names.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/redact/hidden_info.hpp"
#include "quirelet/redact/marks.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

EngineError redact_error(const redact::RedactError& error) {
  return EngineError::Redact{error};
}

}  // namespace

Result redaction(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  if (const auto* apply = operation.get_if<Op::ApplyRedactions>()) {
    if (auto done = redact::apply_redactions(document, apply->pages); !done)
      return std::unexpected(redact_error(done.error()));
    return {};
  }
  if (operation.get_if<Op::RemoveRedactionMarks>() != nullptr) {
    if (auto done = redact::remove_redaction_marks(document); !done) return std::unexpected(redact_error(done.error()));
    return {};
  }
  if (const auto* strip = operation.get_if<Op::RemoveHiddenInformation>()) {
    auto done = redact::strip_hidden_information(document, strip->categories);
    // Finding nothing to remove is the redaction library's "no marks" outcome; the user asked
    // about hidden information, not redaction marks, so the message names what was empty.
    if (!done && done.error().kind == redact::RedactError::Kind::NoMarks) {
      return std::unexpected(EngineError::Redact{redact::RedactError::edit(edit::EditError::message(
          "the document has nothing to remove in " + hidden_category_names(strip->categories)))});
    }
    if (!done) return std::unexpected(redact_error(done.error()));
    return {};
  }
  if (auto done = redact::sanitize_document(document); !done) return std::unexpected(redact_error(done.error()));
  return {};
}

}  // namespace quirelet::engine::dispatch
