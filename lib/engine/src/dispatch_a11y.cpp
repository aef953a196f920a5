// The figure edits of the accessibility library. The operations carry the figure's object number;
// the generation is the one the document holds for it now.
#include "dispatch_families.hpp"
#include "feature_errors.hpp"
#include "quirelet/a11y/alt.hpp"
#include "quirelet/a11y/decorative.hpp"

namespace quirelet::engine::dispatch {
namespace {

using Op = EditOperation;

Result mapped(std::expected<void, a11y::AccessibilityError> result) {
  if (!result) return std::unexpected(accessibility_error_text(result.error()));
  return {};
}

cos::ObjectId figure_id(const cos::CosDocument& document, std::uint32_t number) {
  return {number, document.generation_of(number)};
}

}  // namespace

Result accessibility(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  if (const auto* alt = operation.get_if<Op::SetAlternateText>()) {
    std::optional<std::string_view> text;
    if (alt->text) text = *alt->text;
    return mapped(a11y::set_alternate_text(document, figure_id(document, alt->element), text));
  }
  if (const auto* decorative = operation.get_if<Op::MarkFigureDecorative>())
    return mapped(a11y::mark_figure_decorative(document, figure_id(document, decorative->element)));
  return std::unexpected(not_owned<EngineError::Accessibility>("the figure edits"));
}

}  // namespace quirelet::engine::dispatch
