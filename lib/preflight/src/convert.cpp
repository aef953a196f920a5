// The conversion's document-level steps, the object sweeps and the summary of what changed.
#include "quirelet/preflight/convert.hpp"

#include "cos_reading.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/preflight/srgb_profile.hpp"
#include "quirelet/preflight/sweep.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace quirelet::preflight {
namespace {

// Serves as both the identifier and the readable Info text of the output intent.
constexpr std::string_view kOutputCondition = "sRGB IEC61966-2.1";

// The dictionary a stored object carries (its own or its stream's), or none.
cos::CosDictionary* stored_dictionary(cos::CosObject& object) {
  if (cos::CosDictionary* dict = object.as_dictionary()) return dict;
  if (cos::CosStream* stream = object.as_stream()) return &stream->dict;
  return nullptr;
}

void remove_open_action(const cos::CosDocument& doc, cos::CosDictionary& catalog, std::vector<std::string>& changes) {
  const cos::CosObject* open = catalog.get("OpenAction");
  if (open == nullptr) return;
  // An open action may also be a destination array, which stays. The dictionary test comes first
  // because is_forbidden_action counts a missing target as forbidden; a reference to nothing is
  // therefore left alone here.
  if (doc.resolve(*open)->as_dictionary() == nullptr || !is_forbidden_action(doc, *open)) return;
  catalog.remove("OpenAction");
  changes.emplace_back("Removed the open action");
}

void remove_document_javascript(const cos::CosDocument& doc, cos::CosDictionary& catalog,
                                std::vector<std::string>& changes) {
  const cos::CosObject* names = catalog.get("Names");
  if (names == nullptr) return;
  // The handle must stay in scope while dict is used, since dict points into the object it holds.
  const cos::ObjectRef resolved = doc.resolve(*names);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return;
  cos::CosDictionary copy = dict->clone();
  if (!copy.remove("JavaScript")) return;
  // The edited copy goes into the catalog as a direct dictionary. If Names was a reference, the
  // object it named stays unchanged and the catalog no longer points to it.
  catalog.set("Names", cos::CosObject(std::move(copy)));
  changes.emplace_back("Removed document-level JavaScript");
}

std::expected<void, cos::CosError> clear_need_appearances(cos::CosDocument& doc, cos::CosDictionary& catalog,
                                                          std::vector<std::string>& changes) {
  const cos::CosObject* form = catalog.get("AcroForm");
  if (form == nullptr) return {};
  // An indirect form is edited in its own object, so the catalog's reference stays valid; a direct
  // one is replaced inside the catalog copy, which the caller stores later.
  if (const cos::ObjectId* ref = form->as_reference()) {
    cos::CosObject stored = *doc.get_object(ref->number);
    cos::CosDictionary* dict = stored_dictionary(stored);
    if (dict == nullptr) return std::unexpected(cos::CosError::not_dictionary(*ref));
    // The key's presence counts, not its value: an entry that was already false is removed and
    // reported too.
    const bool removed = dict->remove("NeedAppearances").has_value();
    doc.set_object(*ref, std::move(stored));
    if (removed) changes.emplace_back("Cleared NeedAppearances");
    return {};
  }
  if (const cos::CosDictionary* direct = form->as_dictionary()) {
    cos::CosDictionary copy = direct->clone();
    if (!copy.remove("NeedAppearances")) return {};
    catalog.set("AcroForm", cos::CosObject(std::move(copy)));
    changes.emplace_back("Cleared NeedAppearances");
  }
  return {};
}

void add_output_intent(cos::CosDocument& doc, cos::CosDictionary& catalog, std::vector<std::string>& changes) {
  cos::CosDictionary profile_dict;
  // N is the number of colour components, three for RGB.
  profile_dict.set("N", cos::CosObject(3));
  // The profile is stored first because the intent below refers to it by its object number.
  const std::uint32_t profile =
      doc.add_object(cos::CosObject(cos::CosStream::new_flate(std::move(profile_dict), build_srgb_profile())));
  cos::CosDictionary intent;
  intent.set("Type", cos::CosObject::new_name("OutputIntent"));
  intent.set("S", cos::CosObject::new_name("GTS_PDFA1"));
  intent.set("OutputConditionIdentifier", cos::CosObject(cos::CosString::from_text(kOutputCondition)));
  intent.set("Info", cos::CosObject(cos::CosString::from_text(kOutputCondition)));
  intent.set("DestOutputProfile", cos::CosObject(cos::ObjectId{profile, 0}));
  cos::CosArray intents;
  // Intents already listed are kept and the new one goes last: two existing entries become three.
  // A value that doesn't resolve to an array is replaced by a list holding only the new intent.
  if (const cos::CosObject* existing = catalog.get("OutputIntents")) {
    const cos::ObjectRef resolved = doc.resolve(*existing);
    if (const cos::CosArray* array = resolved->as_array()) intents = *array;
  }
  intents.emplace_back(std::move(intent));
  catalog.set("OutputIntents", cos::CosObject(std::move(intents)));
  changes.emplace_back("Added an sRGB output intent");
}

void add_metadata(cos::CosDocument& doc, cos::CosDictionary& catalog, bool pdfa3, std::vector<std::string>& changes) {
  const std::string packet = format_xmp_packet(doc, pdfa3 ? 3 : 2);
  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Metadata"));
  dict.set("Subtype", cos::CosObject::new_name("XML"));
  const std::uint32_t number =
      doc.add_object(cos::CosObject(cos::CosStream::make(std::move(dict), cos::Bytes(packet.begin(), packet.end()))));
  // Replaces an earlier Metadata entry. The stream that entry named is not deleted here, only no
  // longer reached from the catalog.
  catalog.set("Metadata", cos::CosObject(cos::ObjectId{number, 0}));
  changes.push_back("Identified the file as " + std::string(pdfa_level_name(pdfa3)) + " in its XMP metadata");
}

std::expected<void, cos::CosError> remove_page_actions(cos::CosDocument& doc, ConversionCounts& counts) {
  // The page list is made once before the loop, so storing changed pages inside it doesn't alter
  // the walk.
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(doc)) {
    cos::CosObject stored = *doc.get_object(page.id.number);
    cos::CosDictionary* dict = stored_dictionary(stored);
    if (dict == nullptr) return std::unexpected(cos::CosError::not_dictionary(page.id));
    const bool removed = dict->remove("AA").has_value();
    doc.set_object(page.id, std::move(stored));
    // Counts pages, not triggers: an AA dictionary with both an open and a close action adds one.
    if (removed) ++counts.actions;
  }
  return {};
}

// Turns each non-zero count into one line, so print_flags = 4 gives "4: set annotations to print
// and show"; a count of zero leaves no line.
void summarise(const ConversionCounts& counts, std::vector<std::string>& changes) {
  const std::pair<std::uint64_t, std::string_view> lines[] = {
      {counts.actions, "removed forbidden or additional actions"},
      {counts.print_flags, "set annotations to print and show"},
      {counts.images, "cleared image interpolation and alternates"},
      {counts.multimedia, "removed multimedia annotations"},
      {counts.relationships, "marked embedded files' relationship"},
  };
  for (const auto& [count, text] : lines)
    if (count > 0) changes.push_back(std::to_string(count) + ": " + std::string(text));
}

}  // namespace

// Works in two phases. The catalog is first edited as a private copy and stored in one step; the
// page and object repairs then run on the document itself, and the result is verified last. An
// error can come after encryption is gone or new objects have been added, and these changes stay.
std::expected<PdfaConversion, cos::CosError> convert_to_pdfa(cos::CosDocument& doc, bool pdfa3) {
  PdfaConversion result;
  std::vector<std::string>& changes = result.changes;
  if (doc.trailer().contains("Encrypt")) {
    doc.remove_encryption();
    changes.emplace_back("Removed encryption");
  }
  const cos::CosObject* root = doc.trailer().get("Root");
  if (root == nullptr || root->as_reference() == nullptr)
    return std::unexpected(cos::CosError::syntax("no catalog", 0));
  const cos::ObjectId catalog_id = *root->as_reference();
  // Empty if the root object carries no dictionary. The steps below then find nothing to remove,
  // and the error is raised when the catalog is about to be stored.
  cos::CosDictionary catalog = catalog_dictionary(doc);

  if (catalog.remove("AA")) changes.emplace_back("Removed the document's additional actions");
  remove_open_action(doc, catalog, changes);
  remove_document_javascript(doc, catalog, changes);
  if (auto cleared = clear_need_appearances(doc, catalog, changes); !cleared) return std::unexpected(cleared.error());
  // Asks the stored document, not the copy; the answer holds for both because no earlier step
  // touches OutputIntents.
  if (!has_pdfa_output_intent(doc)) add_output_intent(doc, catalog, changes);
  add_metadata(doc, catalog, pdfa3, changes);

  // Only the dictionary part is exchanged. This must happen before the sweeps: storing the copy
  // after them would overwrite whatever they changed in the catalog object.
  cos::CosObject stored = *doc.get_object(catalog_id.number);
  cos::CosDictionary* catalog_slot = stored_dictionary(stored);
  if (catalog_slot == nullptr) return std::unexpected(cos::CosError::not_dictionary(catalog_id));
  *catalog_slot = std::move(catalog);
  doc.set_object(catalog_id, std::move(stored));

  ConversionCounts counts;
  if (auto removed = remove_page_actions(doc, counts); !removed) return std::unexpected(removed.error());
  if (auto swept = sweep_objects(doc, pdfa3, counts); !swept) return std::unexpected(swept.error());
  null_forbidden_actions(doc, counts);
  // The counts are complete only now, as the page, object and null steps all add to the same
  // struct.
  summarise(counts, changes);
  // Describes the converted document, so what it lists is what the repairs left, for example a
  // font that isn't embedded.
  result.report = verify_pdfa(doc, pdfa3);
  return result;
}

}  // namespace quirelet::preflight
