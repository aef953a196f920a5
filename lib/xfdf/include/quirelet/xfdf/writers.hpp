#pragma once
// The form-data writers: each builds the whole file in memory and cannot fail.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::xfdf {

// XFDF: the comments as the annots element, then the field values as nested field elements,
// then the reference to the PDF file.
[[nodiscard]] std::vector<std::uint8_t> XfdfExport(const cos::CosDocument& document, bool include_comments,
                                                   bool include_fields, std::string_view document_name);
// FDF: flat field records in the catalog, one object per comment, a cross-reference table.
[[nodiscard]] std::vector<std::uint8_t> FdfExport(const cos::CosDocument& document, bool include_comments,
                                                  bool include_fields, std::string_view document_name);
// The field values as XML field data (format 2), CSV (3) or tab-separated text (any other).
[[nodiscard]] std::vector<std::uint8_t> FieldValuesExport(const cos::CosDocument& document, std::uint8_t format);
// The XML element name of a full field name.
[[nodiscard]] std::string field_element_name(std::string_view full_name);

}  // namespace quirelet::xfdf
