#pragma once
// Where a document keeps its JavaScript: the document-level scripts of the catalog's name tree
// and the event scripts of fields.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms {

struct DocumentScript {
  std::string name;
  std::string source;
  friend bool operator==(const DocumentScript&, const DocumentScript&) = default;
};

// The document-level scripts sorted by name, then source; whatever cannot be read is left out.
[[nodiscard]] std::vector<DocumentScript> list_document_scripts(const cos::CosDocument& doc);
// Adds or replaces the script of that name, or deletes every script of it when `source` is absent.
[[nodiscard]] std::expected<void, FormError> set_document_javascript(cos::CosDocument& doc, std::string_view name,
                                                                     const std::optional<std::string>& source);
// Sets, replaces or removes the script of one field event: "format", "keystroke", "validate",
// "calculate" (the field's additional actions) or "mouse_up" (the action of each widget).
[[nodiscard]] std::expected<void, FormError> set_field_script(cos::CosDocument& doc, std::string_view field,
                                                              std::string_view event,
                                                              const std::optional<std::string>& script);

}  // namespace quirelet::forms
