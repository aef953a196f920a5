// FDF files read as small PDF files: the /FDF dictionary of the catalog and its field values.
#include "quirelet/forms/field_readers.hpp"
#include "quirelet/xfdf/readers.hpp"

namespace quirelet::xfdf {
namespace {

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;
// The /Fields array is read at depth 0, so arrays down to depth 32 are read and deeper ones are
// dropped without an error. This bound is also what ends the recursion when a /Kids entry leads
// back to one of its ancestors.
constexpr unsigned kMaxFdfFieldDepth = 32;

}  // namespace

// Copies the bytes into a buffer handed to the document, so the caller's span may go away
// afterwards. The header isn't checked here: merge.cpp also loads ordinary PDF files through this
// function. A loader failure becomes an Unreadable error carrying the loader's own description.
FormDataResult<cos::CosDocument> load_fdf(std::span<const std::uint8_t> bytes) {
  auto loaded = cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                                   std::nullopt, kDecodeLimit);
  if (!loaded) return std::unexpected(FormDataError::unreadable(loaded.error().describe()));
  return std::move(*loaded);
}

// A missing root reference counts as an unreadable file, while a catalog without a usable /FDF
// dictionary counts as "not form data".
FormDataResult<cos::CosDictionary> read_fdf_dictionary(const cos::CosDocument& source) {
  const auto root = source.root_id();
  if (!root) return std::unexpected(FormDataError::unreadable("no /Root"));
  const cos::ObjectRef catalog = source.get_object(root->number);
  const cos::CosDictionary* dict = catalog->dictionary_of();
  if (dict == nullptr || dict->empty()) return std::unexpected(FormDataError::not_form_data());
  const cos::CosObject* fdf = dict->get("FDF");
  if (fdf == nullptr) return std::unexpected(FormDataError::not_form_data());
  const cos::ObjectRef resolved = source.resolve(*fdf);
  const cos::CosDictionary* entries = resolved->dictionary_of();
  if (entries == nullptr) return std::unexpected(FormDataError::not_form_data());
  // The dictionary belongs to the object held by the local handle, so a clone is returned instead
  // of a pointer. References inside the clone still have to be resolved against the same source
  // document.
  return entries->clone();
}

// Walks the field tree depth first and adds a parent before its kids. Names are joined with dots:
// /T "address" with a kid /T "city" gives "address.city". An element without a string /T is
// skipped together with its kids, and a field without /V adds no entry but still has its kids
// read.
void read_fdf_fields(const cos::CosDocument& source, const cos::CosArray& fields, std::string_view prefix,
                     unsigned depth, std::vector<FieldData>& out) {
  if (depth > kMaxFdfFieldDepth) return;
  for (const cos::CosObject& element : fields) {
    const cos::ObjectRef resolved = source.resolve(element);
    const cos::CosDictionary* dict = resolved->dictionary_of();
    if (dict == nullptr) continue;
    const cos::CosObject* title = dict->get("T");
    if (title == nullptr) continue;
    const cos::ObjectRef title_value = source.resolve(*title);
    const cos::CosString* partial = title_value->as_string();
    if (partial == nullptr) continue;
    // Testing the prefix avoids a leading dot on top-level names.
    const std::string name = prefix.empty() ? cos::decode_text_string(*partial)
                                            : std::string(prefix) + "." + cos::decode_text_string(*partial);
    // A /V that is neither string, name nor array still produces an entry, with no values. In an
    // array, items other than strings are passed over.
    if (const cos::CosObject* value = dict->get("V")) {
      FieldData entry{name, {}};
      const cos::ObjectRef v = source.resolve(*value);
      if (const cos::CosString* text = v->as_string()) {
        entry.values.push_back(cos::decode_text_string(*text));
      } else if (const auto name_bytes = v->name()) {
        entry.values.push_back(forms::name_text_from_bytes(*name_bytes));
      } else if (const cos::CosArray* items = v->as_array()) {
        for (const cos::CosObject& item : *items) {
          const cos::ObjectRef item_value = source.resolve(item);
          if (const cos::CosString* text = item_value->as_string())
            entry.values.push_back(cos::decode_text_string(*text));
        }
      }
      out.push_back(std::move(entry));
    }
    if (const cos::CosObject* kids = dict->get("Kids")) {
      const cos::ObjectRef kid_list = source.resolve(*kids);
      if (const cos::CosArray* array = kid_list->as_array()) read_fdf_fields(source, *array, name, depth + 1, out);
    }
  }
}

// A missing /Fields, or one that is no array, gives an empty list and not an error, so an FDF
// holding just comments can still be imported.
std::vector<FieldData> fdf_field_entries(const cos::CosDocument& source, const cos::CosDictionary& fdf) {
  std::vector<FieldData> out;
  if (const cos::CosObject* fields = fdf.get("Fields")) {
    const cos::ObjectRef list = source.resolve(*fields);
    if (const cos::CosArray* array = list->as_array()) read_fdf_fields(source, *array, "", 0, out);
  }
  return out;
}

}  // namespace quirelet::xfdf
