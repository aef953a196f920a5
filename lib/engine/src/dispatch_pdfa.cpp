// Conversion to PDF/A on the dispatcher's working copy: a conversion that fails part way leaves
// the open document as it was. The edit keeps only success or failure; the list of changes and
// the report are for callers who convert directly.
#include "dispatch_families.hpp"
#include "feature_errors.hpp"
#include "quirelet/preflight/convert.hpp"

namespace quirelet::engine::dispatch {

Result pdfa_conversion(cos::CosDocument& document, const EditOperation& operation, EditContext&) {
  const auto* convert = operation.get_if<EditOperation::ConvertToPdfA>();
  if (convert == nullptr) return std::unexpected(not_owned<EngineError::Script>("PDF/A conversion"));
  auto converted = preflight::convert_to_pdfa(document, convert->conformance != 0);
  if (!converted) return std::unexpected(script_error_from_cos(converted.error()));
  return {};
}

}  // namespace quirelet::engine::dispatch
