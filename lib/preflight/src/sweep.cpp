// Two walks over every object of the converted document. The first repairs annotations, fields,
// images and file specifications; the second nulls forbidden action objects wherever they are.
#include "quirelet/preflight/sweep.hpp"

#include <cmath>
#include <limits>

#include "action_types.hpp"
#include "cos_reading.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/preflight/verify.hpp"

namespace quirelet::preflight {
namespace {

constexpr std::int64_t kFlagsToClear = 0x27;  // Invisible, Hidden, Print, NoView
constexpr std::int64_t kPrint = 4;

// Compares the whole id, and only for elements written as references; an annotation written
// directly in the array can't match.
bool lists_annotation(const cos::CosArray& annots, cos::ObjectId id) {
  for (const cos::CosObject& element : annots)
    if (const cos::ObjectId* ref = element.as_reference(); ref != nullptr && *ref == id) return true;
  return false;
}

// Takes the annotation off every page that lists it.
std::expected<void, cos::CosError> remove_from_pages(cos::CosDocument& doc, cos::ObjectId id) {
  // The page tree is read again on each call, so arrays shortened by an earlier removal are the
  // ones seen.
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(doc)) {
    const cos::ObjectRef annots = detail::resolved_entry(doc, page.dict, "Annots");
    const cos::CosArray* array = annots->as_array();
    if (array == nullptr || !lists_annotation(*array, id)) continue;
    // Copies everything but the annotation, so repeated references to it go together and direct
    // elements stay.
    cos::CosArray kept;
    for (const cos::CosObject& element : *array)
      if (const cos::ObjectId* ref = element.as_reference(); ref == nullptr || *ref != id) kept.push_back(element);
    cos::CosObject stored = *doc.get_object(page.id.number);
    cos::CosDictionary* dict = stored.as_dictionary();
    if (dict == nullptr && stored.as_stream() != nullptr) dict = &stored.as_stream()->dict;
    if (dict == nullptr) return std::unexpected(cos::CosError::not_dictionary(page.id));
    // The shortened array goes straight into the page, even if Annots was a reference. The old
    // array object isn't touched, so another page sharing it is still found to list the annotation
    // and gets its own copy.
    dict->set("Annots", cos::CosObject(std::move(kept)));
    doc.set_object(page.id, std::move(stored));
  }
  return {};
}

// The flags as stored: an integer, a whole real (saturating), anything else 0.
std::int64_t stored_flags(const cos::CosObject* value) {
  if (value == nullptr) return 0;
  if (const std::int64_t* integer = value->as_integer()) return *integer;
  if (const double* real = value->as_real(); real != nullptr && std::isfinite(*real) && std::trunc(*real) == *real) {
    // The bound is 2 to the 63rd, one more than the largest 64-bit integer; casting it would be
    // undefined, so it is caught first.
    if (*real >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (*real <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*real);
  }
  return 0;
}

bool is_number(const cos::CosObject* value) {
  return value != nullptr && (value->as_integer() != nullptr || value->as_real() != nullptr);
}

// Returns whether AA or a forbidden A was removed, and whether F was set.
void repair_annotation_or_field(cos::CosDocument& doc, const DocumentObject& entry, bool annotation,
                                std::optional<std::string_view> subtype, ConversionCounts& counts) {
  // Needs an entry that is a plain dictionary, which the caller checks. The work is done on a
  // clone and stored only if something changed.
  cos::CosDictionary dict = entry.object->as_dictionary()->clone();
  bool removed = dict.remove("AA").has_value();
  // AA goes whatever it holds, but A only if its action is forbidden. A reference that leads to
  // null counts as forbidden and goes too.
  if (const cos::CosObject* action = dict.get("A"); action != nullptr && is_forbidden_action(doc, *action)) {
    dict.remove("A");
    removed = true;
  }
  bool flags_set = false;
  // Fields that aren't annotations keep their flags, as do popups. An annotation without a subtype
  // is treated like the others.
  if (annotation && subtype != "Popup") {
    const cos::CosObject* f = dict.get("F");
    const std::int64_t old_value = stored_flags(f);
    // Print is cleared and then set again, and bits outside the mask survive: 2 becomes 4, 66
    // becomes 68, and 4 stays as it is.
    const std::int64_t new_value = (old_value & ~kFlagsToClear) | kPrint;
    if (!is_number(f) || new_value != old_value) {
      dict.set("F", cos::CosObject(new_value));
      flags_set = true;
      ++counts.print_flags;
    }
  }
  if (removed || flags_set) doc.set_object(entry.id, cos::CosObject(std::move(dict)));
  // Counts the object once, even when both AA and A were removed.
  if (removed) ++counts.actions;
}

void repair_image(cos::CosDocument& doc, const DocumentObject& entry, ConversionCounts& counts) {
  cos::CosStream stream = *entry.object->as_stream();
  bool changed = false;
  if (cos::CosObject* interpolate = stream.dict.get_mut("Interpolate");
      interpolate != nullptr && interpolate->as_bool() != nullptr && *interpolate->as_bool()) {
    *interpolate = cos::CosObject(false);
    changed = true;
  }
  // The removal stands before the or on purpose. The other way round, an earlier change would
  // short-circuit it and leave the key in place.
  changed = stream.dict.remove("Alternates").has_value() || changed;
  changed = stream.dict.remove("OPI").has_value() || changed;
  if (!changed) return;
  doc.set_object(entry.id, cos::CosObject(std::move(stream)));
  ++counts.images;
}

// Expects a dictionary or a stream. Only file specifications with an embedded file and no
// relationship yet are changed, so a value already there is kept and a second run adds nothing.
void mark_relationship(cos::CosDocument& doc, const DocumentObject& entry, ConversionCounts& counts) {
  cos::CosObject stored = *entry.object;
  cos::CosDictionary* dict = stored.as_dictionary();
  if (dict == nullptr) dict = &stored.as_stream()->dict;
  if (dict->get_name("Type") != "Filespec" || !dict->contains("EF") || dict->contains("AFRelationship")) return;
  // Appending directly can't make a duplicate key, because the test above has ruled out an
  // existing one.
  dict->entries().push_back({"AFRelationship", cos::CosObject::new_name("Unspecified")});
  doc.set_object(entry.id, std::move(stored));
  ++counts.relationships;
}

}  // namespace

// A null target counts as forbidden, so links to an object that null_forbidden_actions has emptied
// are recognised. A value that isn't a dictionary, or has no S, is not forbidden.
bool is_forbidden_action(const cos::CosDocument& doc, const cos::CosObject& value) {
  const cos::ObjectRef target = doc.resolve(value);
  if (target->is_null()) return true;
  const cos::CosDictionary* dict = target->as_dictionary();
  if (dict == nullptr) return false;
  const auto type = dict->get_name("S");
  return type && detail::is_forbidden_action_type(*type);
}

// Each object gets the first treatment that fits, in this order: multimedia annotation, annotation
// or field, image, and for PDF/A-3 file specification. The list is made before the first change.
std::expected<void, cos::CosError> sweep_objects(cos::CosDocument& doc, bool pdfa3, ConversionCounts& counts) {
  for (const DocumentObject& entry : document_objects(doc)) {
    const cos::CosDictionary* dict = entry.object->dictionary_of();
    if (dict == nullptr) continue;
    const auto type = dict->get_name("Type");
    const auto subtype = dict->get_name("Subtype");
    const bool is_stream = entry.object->as_stream() != nullptr;
    if (type == "Annot" && subtype && detail::is_multimedia_subtype(*subtype)) {
      // The annotation object itself stays in the document; only the pages' lists lose it. An
      // error ends the sweep, and repairs already stored remain.
      if (auto removed = remove_from_pages(doc, entry.id); !removed) return removed;
      ++counts.multimedia;
      continue;
    }
    // A field merged with its widget passes once through here, and the flag argument says whether
    // it is an annotation as well.
    if (!is_stream && (type == "Annot" || dict->contains("FT"))) {
      repair_annotation_or_field(doc, entry, type == "Annot", subtype, counts);
      continue;
    }
    if (is_stream && subtype == "Image") {
      repair_image(doc, entry, counts);
      continue;
    }
    if (pdfa3) mark_relationship(doc, entry, counts);
  }
  return {};
}

void null_forbidden_actions(cos::CosDocument& doc, ConversionCounts& counts) {
  for (const DocumentObject& entry : document_objects(doc)) {
    const cos::CosDictionary* dict = entry.object->as_dictionary();
    if (dict == nullptr) continue;
    const auto action = dict->get_name("S");
    if (!action || !detail::is_forbidden_action_type(*action)) continue;
    // S alone doesn't prove an action. A Type has to say Action; without a Type, P and K together
    // point to a structure element, where S names the structure type, and nulling that would
    // damage the tag tree.
    if (const auto type = dict->get_name("Type")) {
      if (*type != "Action") continue;
    } else if (dict->contains("P") && dict->contains("K")) {
      continue;
    }
    // The object number stays in use with a null value, so references to it needn't be hunted
    // down.
    doc.set_object(entry.id, cos::CosObject());
    ++counts.actions;
  }
}

}  // namespace quirelet::preflight
