// Form data: the import as an edit operation, the export of a private copy, and the merge.
#include "quirelet/engine/form_data.hpp"

#include "dispatch_families.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/xfdf/merge.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "quirelet/xfdf/writers.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// The comments, fields and name arguments matter only for codes 0 and 1; the field-values writer
// receives just the document and the code.
std::vector<std::uint8_t> written(const cos::CosDocument& document, std::uint8_t format, bool comments, bool fields,
                                  const std::string& name) {
  switch (format) {
    case 0: return xfdf::XfdfExport(document, comments, fields, name);
    case 1: return xfdf::FdfExport(document, comments, fields, name);
    // The field-values writer owns the other codes (2 XML, 3 CSV, else tab-separated text), so
    // the code is passed on rather than every other value meaning XML.
    default: return xfdf::FieldValuesExport(document, format);
  }
}

}  // namespace

namespace dispatch {

// The kind is checked first, because get_if gives null for an operation of another kind.
Result form_data(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  const auto* op = std::get_if<EditOperation::ImportFormData>(&operation.kind);
  if (op == nullptr) return std::unexpected(EngineError::Edit{edit::EditError::message("not a form-data operation")});
  auto imported = xfdf::FormDataImport(document, op->data.span());
  // The operation's bytes are read without a file name here, so the name stays empty and the
  // message stands without a prefix.
  if (!imported) return std::unexpected(EngineError::FormData{imported.error(), {}});
  return {};
}

}  // namespace dispatch

// Works on a copy of the session's document, or on one loaded from the file bytes when the session
// holds none, so the session itself is not changed. A failed load and an exception thrown on the
// way both come back as WriteFailed.
std::expected<std::vector<std::uint8_t>, EngineError> Engine::export_form_data(std::uint64_t id, std::uint8_t format,
                                                                               bool comments, bool fields) const {
  const DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  try {
    std::optional<cos::CosDocument> copy;
    if (session->document) {
      copy = clone_cos_document(*session->document);
    } else {
      // This is a view of the session's password, so the session must stay in place while the file
      // is loaded.
      const std::optional<std::span<const std::uint8_t>> password = base::optional_byte_view(session->reload_password);
      auto loaded = cos::load_document(session->file_bytes, password, kDecodeLimit);
      if (!loaded) return std::unexpected(EngineError::WriteFailed{loaded.error().describe()});
      copy = std::move(*loaded);
    }
    // The copy is set by now: one branch clones, the other loads or has already returned.
    return written(*copy, format, comments, fields, session->display_name);
  } catch (...) {
    return std::unexpected(EngineError::WriteFailed{base::current_exception_text()});
  }
}

// The first file that can't be read ends the merge with an error carrying its name, and no partial
// table is returned.
std::expected<MergedTable, EngineError> merge_form_data_to_csv(const std::vector<NamedBytes>& files) {
  std::vector<std::vector<xfdf::FieldData>> records;
  for (const NamedBytes& file : files) {
    auto values = xfdf::read_form_data_values(file.bytes.span());
    if (!values) return std::unexpected(EngineError::FormData{values.error(), file.name});
    records.push_back(std::move(*values));
  }
  // One record was added per file, in the order given, so three files report 3 records. The column
  // count is taken from the same records as the CSV text.
  return MergedTable{xfdf::write_merged_csv(records), xfdf::merged_columns(records).size(), records.size()};
}

}  // namespace quirelet::engine
