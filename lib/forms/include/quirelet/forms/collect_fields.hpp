#pragma once
// Reading the interactive form: the field tree walked into one record per terminal field, in
// document order, with each widget's page and place in the tab order.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/field_readers.hpp"

namespace quirelet::forms {

// What a node of the field tree hands down to its kids.
struct InheritedFieldAttrs {
  std::string parent_name;
  std::optional<std::string> field_type;  // raw name bytes
  std::optional<std::uint32_t> flags;
  std::optional<cos::CosObject> value;
  std::optional<cos::CosObject> default_value;
  std::optional<std::string> default_appearance;
  std::optional<std::int64_t> quadding;
  std::optional<std::uint64_t> max_len;
};

// Nodes deeper than this are not read.
inline constexpr std::uint64_t kMaxFieldDepth = 64;

// Appends the terminal fields under one node, depth first; never changes the document.
void read_field(const cos::CosDocument& doc, cos::ObjectId node, const InheritedFieldAttrs& inherited,
                const AnnotationPageMap& pages, std::set<cos::ObjectId>& visited, std::vector<FormField>& out,
                std::uint64_t depth);
// The texts of a /V or /DV value.
[[nodiscard]] std::vector<std::string> field_value_texts(const cos::CosDocument& doc,
                                                         const std::optional<cos::CosObject>& value);
// Every terminal field of the document: those /Fields reaches, then those whose widgets pages
// carry outside it (not listed); empty without an interactive form. Never fails.
[[nodiscard]] std::vector<FormField> collect_fields(const cos::CosDocument& doc);

}  // namespace quirelet::forms
