// Every signature value of the interactive form, wherever in the field tree it sits.
#include <unordered_set>

#include "quirelet/sign/pdf_signature_fields.hpp"

namespace quirelet::sign {
namespace {

// Field trees deeper than this are hostile; real forms nest a few levels.
constexpr int kMaxFieldDepth = 32;

// Walks the field tree depth first and gathers signature values in that order. seen is shared by
// the entire walk, so a field reachable by two routes is visited once and loops end.
struct ValueWalk {
  const cos::CosDocument& document;
  std::unordered_set<std::uint32_t> seen;
  std::vector<SignatureValue> found;

  void visit(const cos::CosObject& field, const std::string& parent_name, bool inherited_sig, int depth) {
    if (depth > kMaxFieldDepth) return;
    // Only references can be recorded. Fields written directly in a Kids array have no number, and
    // for them the depth limit is the bound.
    if (const auto* id = field.as_reference(); id != nullptr && !seen.insert(id->number).second) return;
    const cos::ObjectRef resolved = document.resolve(field);
    const cos::CosDictionary* dict = resolved->as_dictionary();
    if (dict == nullptr) return;
    std::string name = parent_name;
    if (const cos::CosObject* partial = dict->get("T")) {
      const cos::ObjectRef text = document.resolve(*partial);
      if (const cos::CosString* string = text->as_string()) {
        // Builds the full name: "form" with a kid named "sig1" gives "form.sig1". A kid without T,
        // such as a bare widget, keeps its parent's name.
        if (!name.empty()) name += '.';
        name += cos::decode_text_string(*string);
      }
    }
    const auto type = dict->get_name("FT");
    // FT is inherited, and a field's own FT overrides it for itself and its kids.
    const bool is_sig = type ? *type == "Sig" : inherited_sig;
    if (is_sig) {
      // V is read from the field itself and not inherited, so a signed field's widgets do not
      // repeat its value.
      if (const cos::CosObject* value = dict->get("V")) {
        cos::ObjectRef signature = document.resolve(*value);
        // The name is copied, as the kids below still need it.
        if (signature->as_dictionary() != nullptr) found.push_back({name, std::move(signature)});
      }
    }
    const cos::CosObject* kids = dict->get("Kids");
    if (kids == nullptr) return;
    const cos::ObjectRef kid_list = document.resolve(*kids);
    if (const cos::CosArray* array = kid_list->as_array()) {
      for (const cos::CosObject& kid : *array) visit(kid, name, is_sig, depth + 1);
    }
  }
};

}  // namespace

std::vector<SignatureValue> signature_values(const cos::CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return {};
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog->as_dictionary();
  const cos::CosObject* form = catalog_dict != nullptr ? catalog_dict->get("AcroForm") : nullptr;
  if (form == nullptr) return {};
  const cos::ObjectRef form_dict = document.resolve(*form);
  const cos::CosDictionary* acro = form_dict->as_dictionary();
  const cos::CosObject* fields = acro != nullptr ? acro->get("Fields") : nullptr;
  if (fields == nullptr) return {};
  const cos::ObjectRef field_list = document.resolve(*fields);
  const cos::CosArray* array = field_list->as_array();
  if (array == nullptr) return {};
  ValueWalk walk{document, {}, {}};
  for (const cos::CosObject& field : *array) walk.visit(field, "", false, 0);
  // A member of a local is not moved implicitly on return, hence the explicit move.
  return std::move(walk.found);
}

}  // namespace quirelet::sign
