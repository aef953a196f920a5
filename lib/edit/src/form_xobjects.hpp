#pragma once
// Entering the form XObjects a page draws, for the walks that look inside them (the pictures and
// the text a page exports): which form a Do names, its content, resources and matrix, and the
// trail that keeps a walk from running away on forms that draw themselves or each other.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::edit::detail {

struct FormXObjectContent {
  std::optional<cos::ObjectId> id;  // when the XObject entry is a reference
  cos::CosDictionary resources;
  std::vector<std::uint8_t> content;
  content::Matrix matrix;  // the form's space to the space its Do draws in
};

// The form named `name` in `xobjects` (the /XObject of `resources`), when it may be entered: not
// 12 forms deep on `path` (the forms being walked, outermost first), not after 4096 forms entered
// for the page, and not one already on the path. It counts in `entered` from here on. A form without /Resources uses
// the resources it is drawn with; a /Matrix that does not give six numbers counts as the identity.
[[nodiscard]] std::optional<FormXObjectContent> load_form_xobject(
    const cos::CosDocument& document, const cos::CosDictionary& resources, const cos::CosDictionary& xobjects,
    std::string_view name, const content::Matrix& ctm, const std::vector<cos::ObjectId>& path, std::size_t& entered);

// The form's matrix applied first, then the caller's (M × P in PDF order); the fallback when the
// form has no usable matrix.
[[nodiscard]] content::Matrix apply_form_matrix(const std::optional<content::Matrix>& form_matrix,
                                                const content::Matrix& fallback, const content::Matrix& caller);
// A copy of the dictionary of a dictionary or a stream; none for any other object.
[[nodiscard]] std::optional<cos::CosDictionary> dictionary_of_object(const cos::ObjectRef& object);

// The six numbers of an array: elements that are references are fetched, integers and reals
// taken, anything else skipped; none unless exactly six finite numbers remain.
[[nodiscard]] std::optional<content::Matrix> matrix_from_array_object(const cos::CosDocument& document,
                                                                      const cos::CosObject& value);

}  // namespace quirelet::edit::detail
