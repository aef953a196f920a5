// A laid-out form written into its document: the new pages under the page tree, the generated
// fields in the interactive form, the standard fonts in its resources and the layout record
// that tells later openings the form has been laid out.
#include "../cos_access.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {

namespace {

// Bounds the work of the image scan. Pages past this count keep their images, but those images are
// not found for sharing.
constexpr std::size_t kMaxScannedPages = 10'000;

// Turns a mark of exactly 64 hex digits, in either case, into 32 bytes, two digits to a byte: "3f"
// gives 3 * 16 + 15 = 63. A missing value, another type, another length or a single bad digit
// gives none, so a damaged mark means the image is not shared instead of being matched wrongly.
std::optional<ImageDigest> parse_digest(const cos::CosObject* value) {
  const cos::CosString* string = value != nullptr ? value->as_string() : nullptr;
  if (string == nullptr || string->bytes.size() != 64) return std::nullopt;
  const auto nibble = [](std::uint8_t c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  ImageDigest digest{};
  for (std::size_t i = 0; i < 32; ++i) {
    const int high = nibble(string->bytes[2 * i]);
    const int low = nibble(string->bytes[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return digest;
}

// The image XObjects an earlier layout stored, found through their digest marks, so a second
// layout of the document shares them instead of storing the pictures again.
void seed_image_map(const cos::CosDocument& document, const cos::CosDictionary& pages, DigestObjectMap& images) {
  // Only the direct children of the page tree's root are looked at, without descending into nested
  // nodes. Documents written by XfaWritePdf have that flat shape, as it puts each page straight
  // into the root's Kids.
  const detail::Held kids = detail::resolve_entry(document, pages, "Kids");
  const cos::CosArray* array = kids->as_array();
  if (array == nullptr) return;
  std::size_t visited = 0;
  for (const cos::CosObject& kid : *array) {
    const cos::ObjectId* ref = kid.as_reference();
    if (ref == nullptr) continue;
    // Counted before the object is loaded, so references that lead nowhere use up the limit too.
    if (++visited > kMaxScannedPages) return;
    const cos::ObjectRef page = document.get_object(ref->number);
    const cos::CosDictionary* page_dict = page ? page->dictionary_of() : nullptr;
    if (page_dict == nullptr) continue;
    const detail::Held resources = detail::resolve_entry(document, *page_dict, "Resources");
    if (resources.dictionary() == nullptr) continue;
    const detail::Held xobjects = detail::resolve_entry(document, *resources.dictionary(), "XObject");
    if (xobjects.dictionary() == nullptr) continue;
    for (const cos::CosDictEntry& entry : xobjects.dictionary()->entries()) {
      const cos::ObjectId* image_ref = entry.value.as_reference();
      if (image_ref == nullptr) continue;
      // A full map ends the whole scan, since no later image could be added.
      if (images.size() >= DigestObjectMap::kMaxEntries) return;
      const cos::ObjectRef image = document.get_object(image_ref->number);
      const cos::CosStream* stream = image ? image->as_stream() : nullptr;
      if (stream == nullptr || stream->dict.get_name("Subtype") != "Image") continue;
      if (const auto digest = parse_digest(stream->dict.get("QZXfaSHA256"))) images.insert(*digest, *image_ref);
    }
  }
}

// A deep copy of a loaded dictionary (or a stream's), or none.
std::optional<cos::CosObject> loaded_copy(const cos::CosDocument& document, std::uint32_t number) {
  const cos::ObjectRef object = document.get_object(number);
  if (!object || object->dictionary_of() == nullptr) return std::nullopt;
  return object->clone();
}

// The object must hold a dictionary or a stream, which loaded_copy has checked for its callers;
// anything else would dereference null here. The reference points into the object, so edits
// through it have to be finished before the object is moved into the document.
cos::CosDictionary& dictionary_in(cos::CosObject& object) {
  if (cos::CosStream* stream = object.as_stream()) return stream->dict;
  return *object.as_dictionary();
}

// Gives each radio parent its final list of buttons. It runs once all pages are written, because
// the writer gathers groups and values across pages and a group may not be complete before then.
// Kids is replaced as a whole, while the parent's other entries survive in the copy. A parent that
// doesn't load as a dictionary ends the call with an error, with the groups before it already
// stored.
std::expected<void, XfaError> store_radio_groups(XfaPdfWriter& writer) {
  for (const auto& [key, group] : writer.radio_groups) {
    auto parent = loaded_copy(writer.document, group.parent.number);
    if (!parent) return std::unexpected(XfaError::Document{cos::CosError::not_dictionary(group.parent)});
    cos::CosArray kids;
    for (const cos::ObjectId kid : group.kids) kids.emplace_back(kid);
    cos::CosDictionary& dict = dictionary_in(*parent);
    dict.set("Kids", cos::CosObject(std::move(kids)));
    // A group with no recorded value keeps whatever V its parent already had. The value is a name,
    // not a string, because a radio group's V names the appearance state of the chosen button.
    if (const auto value = writer.radio_values.find(key); value != writer.radio_values.end()) {
      dict.set("V", cos::CosObject::new_name(value->second));
    }
    writer.document.set_object(group.parent, std::move(*parent));
  }
  return {};
}

// A missing entry or one of another type gives an empty dictionary, so callers can add to the
// result without a special case. An indirect entry is followed and copied, which leaves the shared
// original untouched.
cos::CosDictionary resolved_dictionary_copy(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                            std::string_view key) {
  const detail::Held value = detail::resolve_entry(document, dict, key);
  return value.dictionary() != nullptr ? value.dictionary()->clone() : cos::CosDictionary{};
}

// Adds only what is missing: a font the form already has under one of these resource names wins,
// so existing appearance strings keep their look. DR and Font are put back as direct dictionaries
// even if they were references before.
void add_standard_fonts(const cos::CosDocument& document, cos::CosDictionary& form) {
  cos::CosDictionary resources = resolved_dictionary_copy(document, form, "DR");
  cos::CosDictionary fonts = resolved_dictionary_copy(document, resources, "Font");
  for (const StandardFontResource& row : STANDARD_FONT_RESOURCES) {
    if (!fonts.contains(row.resource)) fonts.set(std::string(row.resource), standard_font_dictionary(row.base_font));
  }
  // The dingbats font draws check and radio marks. It gets no Encoding entry, so the font's
  // built-in encoding applies.
  if (!fonts.contains("ZaDb")) {
    cos::CosDictionary dingbats;
    dingbats.set("Type", cos::CosObject::new_name("Font"));
    dingbats.set("Subtype", cos::CosObject::new_name("Type1"));
    dingbats.set("BaseFont", cos::CosObject::new_name("ZapfDingbats"));
    fonts.set("ZaDb", cos::CosObject(std::move(dingbats)));
  }
  resources.set("Font", cos::CosObject(std::move(fonts)));
  form.set("DR", cos::CosObject(std::move(resources)));
}

// Reads the warnings and field count out of the writer, so it has to run after the last page is
// written and before the warnings are moved into the summary.
cos::CosObject layout_record(const XfaPdfWriter& writer, std::uint64_t pages) {
  cos::CosArray warnings;
  for (const std::string& warning : writer.warnings) warnings.emplace_back(cos::CosString::from_text(warning));
  cos::CosDictionary record;
  record.set("Pages", cos::CosObject(static_cast<std::int64_t>(pages)));
  record.set("Fields", cos::CosObject(static_cast<std::int64_t>(writer.field_count)));
  record.set("Warnings", cos::CosObject(std::move(warnings)));
  return cos::CosObject(std::move(record));
}

}  // namespace

// Edits copies of the catalog, the page tree root and the form, and puts each back with
// set_object. The order matters: the page tree root needs an id before pages can name it as
// parent, the pages must be written before radio groups and fields are complete, and the catalog
// goes last because two steps may change it. An error after pages have been written leaves those
// objects in the document, so the caller shouldn't keep using it as if nothing had happened.
std::expected<XfaWriteSummary, XfaError> XfaWritePdf(cos::CosDocument& document, std::span<const LaidOutPage> pages) {
  const cos::CosObject* root = document.trailer().get("Root");
  const cos::ObjectId* root_ref = root != nullptr ? root->as_reference() : nullptr;
  if (root_ref == nullptr) return std::unexpected(XfaError::Template{"the document has no catalog"});
  const cos::ObjectId catalog_id = *root_ref;
  auto catalog_object = loaded_copy(document, catalog_id.number);
  if (!catalog_object) return std::unexpected(XfaError::Template{"the catalog is not a dictionary"});
  cos::CosDictionary& catalog = dictionary_in(*catalog_object);

  // The existing page tree root is reused only if its reference loads as a dictionary. Otherwise a
  // new one is added and the catalog has to be stored to point at it.
  std::optional<cos::ObjectId> pages_id;
  if (const auto ref = catalog.get_reference("Pages")) {
    const cos::ObjectRef node = document.get_object(ref->number);
    if (node && node->dictionary_of() != nullptr) pages_id = *ref;
  }
  bool store_catalog = false;
  if (!pages_id) {
    cos::CosDictionary node;
    node.set("Type", cos::CosObject::new_name("Pages"));
    pages_id = cos::ObjectId{document.add_object(cos::CosObject(std::move(node))), 0};
    catalog.set("Pages", cos::CosObject(*pages_id));
    store_catalog = true;
  }

  // The image map is seeded before the first page is written, so that pages can find the earlier
  // pictures. It must also happen before Kids is replaced below, since the old pages are reached
  // through it.
  XfaPdfWriter writer{{}, {}, document, {}, {}, {}, 0};
  if (const cos::ObjectRef node = document.get_object(pages_id->number); node && node->dictionary_of() != nullptr) {
    seed_image_map(document, *node->dictionary_of(), writer.images);
  }
  cos::CosArray page_refs;
  for (const LaidOutPage& page : pages) page_refs.emplace_back(write_laid_out_page(writer, page, *pages_id));
  if (auto stored = store_radio_groups(writer); !stored) return std::unexpected(std::move(stored.error()));

  // The new pages take the place of the old Kids instead of joining them. Every kid is a page, so
  // Count equals the array's length, and Parent is removed because the root of a page tree has
  // none.
  auto pages_node = loaded_copy(document, pages_id->number);
  if (!pages_node) return std::unexpected(XfaError::Document{cos::CosError::not_dictionary(*pages_id)});
  cos::CosDictionary& node = dictionary_in(*pages_node);
  node.set("Type", cos::CosObject::new_name("Pages"));
  // Taken before page_refs is moved into the node, after which its size can't be relied on.
  const auto page_count = static_cast<std::int64_t>(page_refs.size());
  node.set("Kids", cos::CosObject(std::move(page_refs)));
  node.set("Count", cos::CosObject(page_count));
  node.remove("Parent");
  document.set_object(*pages_id, std::move(*pages_node));

  // Set only when the form is an object of its own, which decides below where it is stored. If the
  // reference leads to something other than a dictionary, a fresh form is stored under that same
  // id.
  const std::optional<cos::ObjectId> form_id = catalog.get_reference("AcroForm");
  const detail::Held old_form = detail::resolve_entry(document, catalog, "AcroForm");
  cos::CosDictionary form = old_form.dictionary() != nullptr ? old_form.dictionary()->clone() : cos::CosDictionary{};

  // Fields already in the form stay in front and the generated ones follow. A missing or malformed
  // Fields entry starts an empty list.
  const detail::Held old_fields = detail::resolve_entry(document, form, "Fields");
  cos::CosArray fields = old_fields->as_array() != nullptr ? *old_fields->as_array() : cos::CosArray{};
  for (const cos::ObjectId field : writer.new_fields) fields.emplace_back(field);
  form.set("Fields", cos::CosObject(std::move(fields)));
  add_standard_fonts(document, form);
  // The default appearance for fields without their own: Helvetica through the Helv resource, size
  // 0 so the viewer picks a fitting size, and black.
  if (!form.contains("DA")) form.set("DA", cos::CosObject::new_string("/Helv 0 Tf 0 g"));
  form.set("QZXfaLayout", layout_record(writer, static_cast<std::uint64_t>(page_count)));

  // An indirect form is replaced under its own id, so references to it stay valid and the catalog
  // is written only if its Pages entry changed. A direct form lives inside the catalog, which then
  // always has to be stored.
  if (form_id) {
    document.set_object(*form_id, cos::CosObject(std::move(form)));
    if (store_catalog) document.set_object(catalog_id, std::move(*catalog_object));
  } else {
    catalog.set("AcroForm", cos::CosObject(std::move(form)));
    document.set_object(catalog_id, std::move(*catalog_object));
  }
  return XfaWriteSummary{std::move(writer.warnings), static_cast<std::uint64_t>(page_count), writer.field_count};
}

}  // namespace quirelet::xfa
