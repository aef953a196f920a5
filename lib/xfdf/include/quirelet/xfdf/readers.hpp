#pragma once
// The readers that turn one form-data file into field entries, and the import that recognises a
// file's format from its bytes and brings its values and comments into a document.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfdf/records.hpp"

namespace quirelet::xfdf {

// The text with leading U+FEFF marks passed over and, when `white_space` is set, the Unicode
// white space after them.
[[nodiscard]] std::string_view skip_leading_marks(std::string_view text, bool white_space);

// A names record and a values record, tab-separated or CSV.
[[nodiscard]] FormDataResult<std::vector<FieldData>> read_text_form_data(std::string_view text);
// An XML field-data file: one entry per child element of the root.
[[nodiscard]] FormDataResult<std::vector<FieldData>> read_xml_field_data(std::string_view text);
// The field elements under the first "fields" child of an XFDF root element, as the merge of
// data files reads them; any text that is no XFDF document is NotFormData.
[[nodiscard]] FormDataResult<std::vector<FieldData>> read_xfdf_field_entries(std::string_view text);

// The entries of the /FDF dictionary of a loaded FDF file.
[[nodiscard]] FormDataResult<cos::CosDictionary> read_fdf_dictionary(const cos::CosDocument& source);
// Appends the values of an array of FDF field dictionaries (the /Fields or /Kids elements).
void read_fdf_fields(const cos::CosDocument& source, const cos::CosArray& fields, std::string_view prefix,
                     unsigned depth, std::vector<FieldData>& out);
// The field values under the /Fields of an /FDF dictionary.
[[nodiscard]] std::vector<FieldData> fdf_field_entries(const cos::CosDocument& source, const cos::CosDictionary& fdf);
// Loads FDF bytes as a private document with the object layer.
[[nodiscard]] FormDataResult<cos::CosDocument> load_fdf(std::span<const std::uint8_t> bytes);

// XML field data or text form data (after leading marks), set through apply_field_data.
[[nodiscard]] FormDataResult<FormDataImportReport> read_field_data_text(cos::CosDocument& document,
                                                                        std::string_view text,
                                                                        FormDataImportReport report);

// Brings the file's comments and then its field values into the document. Fails with
// NothingMatches when nothing was set, refused or added.
[[nodiscard]] FormDataResult<FormDataImportReport> FormDataImport(cos::CosDocument& document,
                                                                  std::span<const std::uint8_t> bytes);

}  // namespace quirelet::xfdf
