// The signature fields of a document and the small readers of signature dictionaries.
#include "quirelet/sign/pdf_signature_fields.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::sign {
namespace {

bool is_pdf_white_space(std::uint8_t byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view trim_nul(std::string_view text) {
  while (!text.empty() && text.front() == '\0') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// One pending node of the field walk, with what it takes from its ancestors: their joined name and
// the nearest field type.
struct WalkItem {
  std::string parent;
  cos::CosObject node;
  std::optional<std::string> inherited_type;
};

}  // namespace

// Lets a stream stand in for a dictionary. The pointer leads into the object passed in, so the
// caller must keep that object, or the handle that holds it, alive while using the result.
const cos::CosDictionary* dictionary_of(const cos::CosObject& object) noexcept {
  if (const auto* dict = object.as_dictionary()) return dict;
  if (const auto* stream = object.as_stream()) return &stream->dict;
  return nullptr;
}

// Accepts a string or a name, directly or by reference. A missing key, another type and text that
// is blank after trimming all give none, so callers need not test for empty text.
std::optional<std::string> text_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                      std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*value);
  std::string text;
  if (const auto* string = resolved->as_string()) {
    text = cos::decode_text_string(*string);
  } else if (const auto* name = resolved->as_name()) {
    text = base::utf8_lossy(base::byte_view(name->bytes));
  } else {
    return std::nullopt;
  }
  // NUL characters go first, so that white space just inside them is then at the ends and gets
  // trimmed too.
  const std::string_view trimmed = base::trim_unicode_white_space(trim_nul(text));
  if (trimmed.empty()) return std::nullopt;
  // Copied because the trimmed view points into the local text.
  return std::string(trimmed);
}

std::optional<std::vector<double>> number_array_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                                      std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = document.resolve(*value);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  // Elements that are not numbers are dropped, not replaced, so later values move forward: [0 null
  // 10 20] gives three numbers. Callers that need a fixed layout must check the size.
  for (const cos::CosObject& element : *array) {
    const cos::ObjectRef item = document.resolve(element);
    if (const auto* integer = item->as_integer()) numbers.push_back(static_cast<double>(*integer));
    if (const auto* real = item->as_real()) numbers.push_back(*real);
  }
  return numbers;
}

// Turns the digits between the angle brackets into bytes. White space may stand anywhere, even
// inside a pair, but one other character that is no hex digit rejects the whole text.
std::optional<std::vector<std::uint8_t>> decode_hex_contents(std::span<const std::uint8_t> text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  // Holds the first digit of a pair until the second arrives; -1 means that none is waiting.
  int high = -1;
  for (std::uint8_t byte : text) {
    if (is_pdf_white_space(byte)) continue;
    const int value = base::hex_digit_value(byte);
    if (value < 0) return std::nullopt;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<std::uint8_t>((high << 4) | value));
      high = -1;
    }
  }
  // An odd last digit counts as if a 0 followed it: "48 6" gives 0x48 and 0x60.
  if (high >= 0) bytes.push_back(static_cast<std::uint8_t>(high << 4));
  return bytes;
}

// Both entries must be present and match; a dictionary without a Type is not taken for a document
// time-stamp.
bool is_document_timestamp(const cos::CosDictionary& dict) {
  const auto subfilter = dict.get_name("SubFilter");
  const auto type = dict.get_name("Type");
  return subfilter && *subfilter == "ETSI.RFC3161" && type && (*type == "Sig" || *type == "DocTimeStamp");
}

// Returns the fields that have a name part of their own and the type Sig, whether set on them or
// inherited. A missing or malformed catalog, form or field array gives an empty list, not an
// error. Dictionaries are cloned, so the result does not depend on the document's lifetime for
// them.
std::vector<SignatureField> list_signature_fields(const cos::CosDocument& document) {
  std::vector<SignatureField> fields;
  const auto root = document.root_id();
  if (!root) return fields;
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = dictionary_of(*catalog);
  const cos::CosObject* form_entry = catalog_dict != nullptr ? catalog_dict->get("AcroForm") : nullptr;
  if (form_entry == nullptr) return fields;
  const cos::ObjectRef form = document.resolve(*form_entry);
  const cos::CosDictionary* form_dict = dictionary_of(*form);
  const cos::CosObject* fields_entry = form_dict != nullptr ? form_dict->get("Fields") : nullptr;
  if (fields_entry == nullptr) return fields;
  const cos::ObjectRef top = document.resolve(*fields_entry);
  const cos::CosArray* top_array = top->as_array();
  if (top_array == nullptr) return fields;

  // Pushed in reverse so that the items come off in array order: a depth-first walk in
  // document order without recursion.
  std::vector<WalkItem> stack;
  for (auto it = top_array->rbegin(); it != top_array->rend(); ++it) stack.push_back({"", *it, std::nullopt});
  // Stops loops in the Kids tree and reports a field that is referenced twice only once. Direct
  // nodes need no entry, as they are nested values and cannot contain themselves.
  std::set<cos::ObjectId> visited;
  while (!stack.empty()) {
    WalkItem item = std::move(stack.back());
    stack.pop_back();
    std::optional<cos::ObjectId> id;
    if (const auto* ref = item.node.as_reference()) {
      if (!visited.insert(*ref).second) continue;
      id = *ref;
    }
    const cos::ObjectRef node = document.resolve(item.node);
    const cos::CosDictionary* dict = dictionary_of(*node);
    if (dict == nullptr) continue;
    const auto part = text_entry(document, *dict, "T");
    std::string full_name = item.parent;
    // Parent "form" and part "sig" give "form.sig"; a node without a part passes its parent's name
    // on unchanged.
    if (part) full_name = item.parent.empty() ? *part : item.parent + "." + *part;
    std::optional<std::string> type = item.inherited_type;
    // A type on the node itself overrides the inherited one, for this node and for its children.
    if (const auto own = dict->get_name("FT")) type = std::string(*own);

    std::vector<cos::CosObject> children;
    std::vector<std::pair<std::optional<cos::ObjectId>, cos::CosDictionary>> widgets;
    if (const cos::CosObject* kids_entry = dict->get("Kids")) {
      const cos::ObjectRef kids = document.resolve(*kids_entry);
      if (const cos::CosArray* kid_array = kids->as_array()) {
        for (const cos::CosObject& kid : *kid_array) {
          const cos::ObjectRef resolved = document.resolve(kid);
          const cos::CosDictionary* kid_dict = dictionary_of(*resolved);
          // A name part tells the two sorts of kid apart: with one it is a field to be walked
          // later, without one it is a widget of this field. Kids that are no dictionary are
          // dropped.
          if (kid_dict != nullptr && kid_dict->contains("T")) {
            children.push_back(kid);
          } else if (kid_dict != nullptr) {
            std::optional<cos::ObjectId> kid_id;
            if (const auto* ref = kid.as_reference()) kid_id = *ref;
            widgets.emplace_back(kid_id, kid_dict->clone());
          }
        }
      }
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({full_name, *it, type});
    if (type == "Sig" && part) {
      SignatureField field{full_name, dict->clone(), {}, id};
      // Field and widget may share one dictionary. Such a widget goes first, under the field's own
      // id, so widgets.front() is the field itself in that case.
      if (dict->get_name("Subtype") == "Widget") field.widgets.push_back({id, dict->clone()});
      for (auto& [widget_id, widget_dict] : widgets) field.widgets.push_back({widget_id, std::move(widget_dict)});
      fields.push_back(std::move(field));
    }
  }
  return fields;
}

// Takes the list by value so that the names can be moved out; equal names collapse into one.
std::set<std::string> signature_field_names(std::vector<SignatureField> fields) {
  std::set<std::string> names;
  for (SignatureField& field : fields) names.insert(std::move(field.name));
  return names;
}

}  // namespace quirelet::sign
