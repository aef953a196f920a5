#pragma once
// Flattening: the visible appearance of annotations becomes part of the page (each appearance
// stream drawn as a form XObject from one marked content stream on top), and the annotations,
// their popups and replies, and form fields left without widgets are taken out.
#include <cstdint>
#include <expected>
#include <optional>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"

namespace quirelet::edit {

// Which annotations a flattening takes.
struct FlattenMode {
  struct Kinds {
    bool comments = true;
    bool form_fields = true;
  };
  // Only what the Fill & Sign tools placed: text, marks and signatures.
  struct FillAndSign {};

  FlattenMode(Kinds kinds) : value(kinds) {}                // NOLINT(google-explicit-constructor)
  FlattenMode(FillAndSign fill_sign) : value(fill_sign) {}  // NOLINT(google-explicit-constructor)

  std::variant<Kinds, FillAndSign> value;
};

// Returns how many appearances were drawn.
[[nodiscard]] std::expected<std::uint64_t, EditError> flatten_page_annotations(cos::CosDocument& document,
                                                                               const std::vector<std::uint64_t>& pages,
                                                                               FlattenMode mode);

// The entry's value (followed once) as a list of numbers when it is an array of numbers only.
[[nodiscard]] std::optional<std::vector<double>> resolve_number_array(const cos::CosDocument& document,
                                                                      const cos::CosObject* value);

}  // namespace quirelet::edit
