#pragma once
// The lists and single entries a new field is linked in by: the page's /Annots, the form's
// /Fields, a group's /Kids and the /Parent, /T and /AP of stored objects.
#include <cstdint>
#include <expected>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms::detail {

// An indirect /Annots array is extended in place; otherwise the page gets an inline array.
[[nodiscard]] std::expected<void, FormError> append_page_annot(cos::CosDocument& doc, cos::ObjectId page,
                                                               std::uint32_t widget);
// /Fields always becomes an inline array of the form dictionary.
void append_acroform_field(cos::CosDocument& doc, cos::ObjectId form, std::uint32_t field);
[[nodiscard]] std::expected<void, FormError> append_field_kid(cos::CosDocument& doc, cos::ObjectId field,
                                                              std::uint32_t kid);
// The one-entry setters of a stored field or widget dictionary (generation 0); each fails with
// NotDictionary before storing anything.
[[nodiscard]] std::expected<void, FormError> set_field_parent(cos::CosDocument& doc, std::uint32_t number,
                                                              cos::ObjectId parent);
[[nodiscard]] std::expected<void, FormError> set_widget_appearance(cos::CosDocument& doc, std::uint32_t number,
                                                                   cos::CosDictionary appearance);
// /T as a literal text string.
[[nodiscard]] std::expected<void, FormError> set_field_name(cos::CosDocument& doc, std::uint32_t number,
                                                            std::string_view name);

// The elements of the array a value stands for (a reference followed); empty for anything else.
[[nodiscard]] cos::CosArray array_elements(const cos::CosDocument& doc, const cos::CosObject* value);

}  // namespace quirelet::forms::detail
