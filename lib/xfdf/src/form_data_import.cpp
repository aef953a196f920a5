// The import entry: the file's format is recognised from its bytes, never from its name.
#include "comments.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "xml_fields.hpp"

namespace quirelet::xfdf {
namespace {

// The source is loaded and its field entries are read before the target document is touched, so a
// file that can't be read changes nothing. Comments go in first; if that fails, no field value is
// applied.
FormDataResult<FormDataImportReport> import_fdf(cos::CosDocument& document, std::span<const std::uint8_t> bytes) {
  auto source = load_fdf(bytes);
  if (!source) return std::unexpected(source.error());
  auto fdf = read_fdf_dictionary(*source);
  if (!fdf) return std::unexpected(fdf.error());
  const std::vector<FieldData> entries = fdf_field_entries(*source, *fdf);
  FormDataImportReport report;
  if (auto added = import_fdf_comments(document, *source, *fdf, report); !added) {
    return std::unexpected(added.error());
  }
  apply_field_data(document, entries, report);
  return report;
}

// The root check comes before any change to the document, because FormDataImport answers
// NotFormData by reading the same text again as plain XML field data. Both sections are optional,
// and without them the report stays as it was created.
FormDataResult<FormDataImportReport> import_xfdf(cos::CosDocument& document, std::string_view text) {
  auto xml = parse_form_xml(text);
  if (!xml) return std::unexpected(xml.error());
  const pugi::xml_node root = xml->document.root_element();
  if (xfa::detail::local_name(root) != "xfdf") return std::unexpected(FormDataError::not_form_data());
  FormDataImportReport report;
  if (const pugi::xml_node annots = first_descendant(root, "annots")) {
    if (auto added = import_xfdf_comments(document, annots, report); !added) return std::unexpected(added.error());
  }
  if (const pugi::xml_node fields = first_descendant(root, "fields")) {
    std::vector<FieldData> entries;
    read_xfdf_fields(fields, "", entries, 0);
    apply_field_data(document, entries, report);
  }
  return report;
}

}  // namespace

FormDataResult<FormDataImportReport> read_field_data_text(cos::CosDocument& document, std::string_view text,
                                                          FormDataImportReport report) {
  // Two views are kept on purpose. White space may be skipped to find a "<", but in tab-separated
  // text a leading tab is an empty first cell, and dropping it would pair the names with the wrong
  // values.
  const std::string_view marked = skip_leading_marks(text, false);
  const std::string_view trimmed = skip_leading_marks(marked, true);
  auto entries = trimmed.starts_with('<') ? read_xml_field_data(trimmed) : read_text_form_data(marked);
  if (!entries) return std::unexpected(entries.error());
  apply_field_data(document, *entries, report);
  return report;
}

// FDF is recognised by "%FDF" at the very first byte and is passed on as raw bytes. Other input is
// decoded to UTF-8 first, with invalid sequences replaced instead of refused.
FormDataResult<FormDataImportReport> FormDataImport(cos::CosDocument& document, std::span<const std::uint8_t> bytes) {
  FormDataResult<FormDataImportReport> result;
  if (base::text_view(bytes).starts_with("%FDF")) {
    result = import_fdf(document, bytes);
  } else {
    const std::string decoded = base::utf8_lossy(bytes);
    const std::string_view text = skip_leading_marks(decoded, true);
    if (text.starts_with('<')) {
      result = import_xfdf(document, text);
      if (!result && result.error().kind == FormDataErrorKind::NotFormData) {
        result = read_field_data_text(document, text, {});
      }
    } else {
      // Passes the untrimmed text, so leading tabs reach the tab-separated reader.
      result = read_field_data_text(document, decoded, {});
    }
  }
  // A successful run whose report is empty is turned into an error, so the caller can tell that
  // nothing was imported. Earlier errors pass through unchanged.
  if (result && result->empty()) return std::unexpected(FormDataError::nothing_matches());
  return result;
}

}  // namespace quirelet::xfdf
