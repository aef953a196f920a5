// doc_revisions: the saved revisions of an open document, oldest first, with the signatures that
// sign exactly each one.
#include <unordered_set>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::automation {
namespace {

constexpr int kMaxFieldDepth = 32;

// A signed signature field: its full name and where the part of the file it covers ends.
struct CoveredSignature {
  std::string field;
  std::uint64_t covered_end = 0;
};

// The end of the last range of a /ByteRange [start length start length].
std::optional<std::uint64_t> covered_end(const cos::CosDocument& document, const cos::CosDictionary& signature) {
  const cos::CosObject* ranges = signature.get("ByteRange");
  if (ranges == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*ranges);
  const cos::CosArray* numbers = resolved->as_array();
  if (numbers == nullptr || numbers->size() < 2 || numbers->size() % 2 != 0) return std::nullopt;
  const std::int64_t* start = (*numbers)[numbers->size() - 2].as_integer();
  const std::int64_t* length = (*numbers)[numbers->size() - 1].as_integer();
  if (start == nullptr || length == nullptr || *start < 0 || *length < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*start) + static_cast<std::uint64_t>(*length);
}

void collect_signatures(const cos::CosDocument& document, const cos::CosObject& field, const std::string& parent_name,
                        bool inherited_sig, int depth, std::unordered_set<std::uint32_t>& seen,
                        std::vector<CoveredSignature>& found) {
  if (depth > kMaxFieldDepth) return;
  if (const auto* id = field.as_reference(); id != nullptr && !seen.insert(id->number).second) return;
  const cos::ObjectRef resolved = document.resolve(field);
  const cos::CosDictionary* dict = resolved->as_dictionary();
  if (dict == nullptr) return;
  std::string name = parent_name;
  if (const cos::CosObject* partial = dict->get("T")) {
    const cos::ObjectRef text = document.resolve(*partial);
    if (const cos::CosString* string = text->as_string()) {
      if (!name.empty()) name += '.';
      name += cos::decode_text_string(*string);
    }
  }
  const auto type = dict->get_name("FT");
  const bool is_sig = type ? *type == "Sig" : inherited_sig;
  if (is_sig) {
    if (const cos::CosObject* value = dict->get("V")) {
      const cos::ObjectRef signature = document.resolve(*value);
      if (const cos::CosDictionary* signature_dict = signature->as_dictionary()) {
        if (const auto end = covered_end(document, *signature_dict)) found.push_back({name, *end});
      }
    }
  }
  const cos::CosObject* kids = dict->get("Kids");
  if (kids == nullptr) return;
  const cos::ObjectRef kid_list = document.resolve(*kids);
  if (const cos::CosArray* array = kid_list->as_array()) {
    for (const cos::CosObject& kid : *array) collect_signatures(document, kid, name, is_sig, depth + 1, seen, found);
  }
}

std::vector<CoveredSignature> signed_signatures(const cos::CosDocument& document) {
  std::vector<CoveredSignature> found;
  const auto root = document.root_id();
  if (!root) return found;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog->as_dictionary();
  const cos::CosObject* form = catalog_dict != nullptr ? catalog_dict->get("AcroForm") : nullptr;
  if (form == nullptr) return found;
  const cos::ObjectRef form_dict = document.resolve(*form);
  const cos::CosDictionary* acro = form_dict->as_dictionary();
  const cos::CosObject* fields = acro != nullptr ? acro->get("Fields") : nullptr;
  if (fields == nullptr) return found;
  const cos::ObjectRef field_list = document.resolve(*fields);
  const cos::CosArray* array = field_list->as_array();
  if (array == nullptr) return found;
  std::unordered_set<std::uint32_t> seen;
  for (const cos::CosObject& field : *array) collect_signatures(document, field, "", false, 0, seen, found);
  return found;
}

std::expected<Json, ToolError> revisions(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  Json records = Json::array();
  if (const std::optional<cos::CosDocument>& cos = (*document)->document) {
    const std::vector<CoveredSignature> signatures = signed_signatures(*cos);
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
  static constexpr HandlerRow kRows[] = {
      {"doc_revisions", handle_doc_revisions},
  };
  return kRows;
}

}  // namespace quirelet::automation
