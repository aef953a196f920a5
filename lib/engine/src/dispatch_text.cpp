// Editing the text already on a page: a line's text is replaced in place by the edit library.
// Paragraph editing and moving page images are not part of this build and answer so.
#include "dispatch_families.hpp"
#include "quirelet/edit/replace_text.hpp"

namespace quirelet::engine::dispatch {

Result text_and_images(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  if (const auto* op = operation.get_if<EditOperation::ReplaceText>()) {
    const auto replaced = edit::replace_text_run(document, op->page, op->run, op->text);
    if (!replaced) return std::unexpected(EngineError::Edit{{replaced.error().describe()}});
    return {};
  }
  return std::unexpected(not_available<EngineError::Edit>("editing page text and images"));
}

}  // namespace quirelet::engine::dispatch
