#pragma once
// The dispatcher's hand-off to each feature subsystem: one function per subsystem takes every
// operation that subsystem owns.
#include <expected>
#include <string_view>

#include "quirelet/engine/edit_dispatcher.hpp"

namespace quirelet::engine::dispatch {

using Result = std::expected<void, EngineError>;

Result page_organisation(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result bookmarks(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result measurements(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result comments(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result stamps_as_comments(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result form_fields(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result form_scripts(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result javascript(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result accessibility(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result pdfa_conversion(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result text_and_images(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result text_recognition(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result page_stamps(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result added_items(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result redaction(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result links(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result form_data(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result flattening(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result document_info(cos::CosDocument& document, const EditOperation& operation, EditContext& context);
Result protection(cos::CosDocument& document, const EditOperation& operation, EditContext& context);

// An operation handed to a family that does not own it. The dispatcher routes each operation to
// its own family, so this shows a routing fault, which must not read as a missing feature.
template <class Variant>
[[nodiscard]] EngineError not_owned(std::string_view family) {
  std::string text = std::string(family) + " was handed an operation it does not carry out";
  if constexpr (std::is_same_v<Variant, EngineError::Edit>)
    return Variant{edit::EditError::message(std::move(text))};
  else
    return Variant{std::move(text)};
}

}  // namespace quirelet::engine::dispatch
