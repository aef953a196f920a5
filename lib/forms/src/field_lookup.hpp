#pragma once
// The field an authoring operation works on, found by its full name, the action entries the
// authoring operations write, and the form's calculation order.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms::detail {

// The first field listed whose full name equals `name` byte for byte; none when there is none.
[[nodiscard]] const FormField* find_named_field(std::span<const FormField> fields, std::string_view name) noexcept;
// The same read afresh from the document; NoSuchField when no field has that name.
[[nodiscard]] std::expected<FormField, FormError> named_field(const cos::CosDocument& doc, std::string_view name);

// << /S /JavaScript /JS (script) >> with the script's bytes as they are.
[[nodiscard]] cos::CosObject javascript_action(std::string_view script);
// One text string per text, in order.
[[nodiscard]] cos::CosArray text_list_to_pdf_strings(std::span<const std::string> texts);

// Every element of `items` that is a reference to exactly `id` (number and generation) taken
// out; the others keep their order.
void remove_reference_from_list(cos::CosArray& items, cos::ObjectId id);
// `items` with every reference to exactly `from` pointing at `to` instead.
[[nodiscard]] cos::CosArray replace_reference_in_list(cos::CosArray items, cos::ObjectId from, cos::ObjectId to);

// Copies of the values stored under /AA and /CO of a dictionary; none when it has no such entry.
[[nodiscard]] std::optional<cos::CosObject> lookup_aa_entry(const cos::CosDictionary& dict);
[[nodiscard]] std::optional<cos::CosObject> lookup_co_entry(const cos::CosDictionary& dict);
// The shared object a value stands for: the object a Reference names, else the value itself.
[[nodiscard]] cos::ObjectRef object_into_handle(const cos::CosDocument& doc, const cos::CosObject& value);
// A copy of the dictionary of a Dictionary or a Stream; none for any other object.
[[nodiscard]] std::optional<cos::CosDictionary> dictionary_of_handle(const cos::ObjectRef& handle);

// /CO of the interactive form dictionary; an empty order removes it.
void set_calculation_order(cos::CosDictionary& acroform, cos::CosArray order);
// Takes the field out of the form's calculation order (/CO) and, when `calculated`, appends it
// at the end; an order left empty is removed. Adds the interactive form when there is none.
[[nodiscard]] std::expected<void, FormError> keep_calculation_order(cos::CosDocument& doc, cos::ObjectId field,
                                                                    bool calculated);

}  // namespace quirelet::forms::detail
