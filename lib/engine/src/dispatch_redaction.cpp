// Applying and removing redaction marks. The dispatcher hands over the working copy, so a
// redaction that fails part way leaves the open document exactly as it was.
#include "dispatch_families.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/redact/marks.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

EngineError redact_error(const redact::RedactError& error) {
  return EngineError::Redact{{error.describe()}};
}

}  // namespace

Result redaction(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  if (const auto* apply = operation.get_if<Op::ApplyRedactions>()) {
    if (auto done = redact::apply_redactions(document, apply->pages); !done)
      return std::unexpected(redact_error(done.error()));
    return {};
  }
  if (operation.get_if<Op::RemoveRedactionMarks>() != nullptr) {
    if (auto done = redact::remove_redaction_marks(document); !done)
      return std::unexpected(redact_error(done.error()));
    return {};
  }
  return std::unexpected(not_available<EngineError::Redact>("removing hidden information"));
}

}  // namespace quirelet::engine::dispatch
