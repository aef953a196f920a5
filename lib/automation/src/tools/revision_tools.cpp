// doc_revisions: the saved revisions of an open document, oldest first, with the signatures that
// sign exactly each one.
#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/cos/object.hpp"
#include "quirelet/sign/pdf_signature_fields.hpp"

namespace quirelet::automation {
namespace {

// A signed signature field: its full name and where the part of the file it covers ends.
struct CoveredSignature {
  // Reported as it stands in the signed_by list of a revision.
  std::string field;
  // A byte offset from the start of the file, so it can be compared directly with the values of
  // revision_ends().
  std::uint64_t covered_end = 0;
};

// The end of the last range of a /ByteRange [start length start length].
std::optional<std::uint64_t> covered_end(const cos::CosDocument& document, const cos::CosDictionary& signature) {
  const cos::CosObject* ranges = signature.get("ByteRange");
  if (ranges == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*ranges);
  const cos::CosArray* numbers = resolved->as_array();
  // The numbers come in pairs of start and length, so an odd count or fewer than two yields no
  // end. For [0 840 960 240] the last pair is 960 and 240, which gives 1200.
  if (numbers == nullptr || numbers->size() < 2 || numbers->size() % 2 != 0) return std::nullopt;
  const std::int64_t* start = (*numbers)[numbers->size() - 2].as_integer();
  const std::int64_t* length = (*numbers)[numbers->size() - 1].as_integer();
  if (start == nullptr || length == nullptr || *start < 0 || *length < 0) return std::nullopt;
  // Both values are non-negative here, and the sum of two such signed 64-bit values fits in an
  // unsigned one, so the addition cannot wrap.
  return static_cast<std::uint64_t>(*start) + static_cast<std::uint64_t>(*length);
}

std::vector<CoveredSignature> signed_signatures(const cos::CosDocument& document) {
  std::vector<CoveredSignature> found;
  for (const sign::SignatureValue& value : sign::signature_values(document)) {
    // A signature whose /ByteRange is missing or malformed is left out instead of failing the
    // call, so it is listed under no revision.
    if (const auto end = covered_end(document, *value.dictionary->as_dictionary()))
      found.push_back({value.field, *end});
  }
  return found;
}

std::expected<Json, ToolError> revisions(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  Json records = Json::array();
  // Without a parsed document the list stays empty, while unsaved_changes is still reported.
  if (const std::optional<cos::CosDocument>& cos = (*document)->document) {
    const std::vector<CoveredSignature> signatures = signed_signatures(*cos);
    // Each revision spans the bytes after the previous end up to and including its own. With ends
    // 1000 and 1500, a signature covering up to 1000 belongs to revision 1 and one up to 1500 to
    // revision 2, whose size is 500 bytes.
    std::uint64_t previous = 0;
    std::uint64_t number = 0;
    for (const std::uint64_t end : cos->revision_ends()) {
      Json signed_by = Json::array();
      for (const CoveredSignature& signature : signatures) {
        if (signature.covered_end > previous && signature.covered_end <= end) signed_by.push_back(signature.field);
      }
      records.push_back(
          Json{{"bytes", end - previous}, {"end", end}, {"revision", ++number}, {"signed_by", std::move(signed_by)}});
      previous = end;
    }
  }
  return Json{{"revisions", std::move(records)}, {"unsaved_changes", (*document)->modified}};
}

}  // namespace

ToolResult handle_doc_revisions(ToolSession& session, const Json& args) {
  return json_output(revisions(session, args));
}

std::span<const HandlerRow> revision_handler_rows() {
  // Static, because the returned span points into the table and outlives the call.
  static constexpr HandlerRow kRows[] = {
      {"doc_revisions", handle_doc_revisions},
  };
  return kRows;
}

}  // namespace quirelet::automation
