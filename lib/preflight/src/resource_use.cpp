/*
 * Works out, by object number, which fonts only the form's default resources list, and which
 * device colour families default colour spaces remap for a stream. Both functions walk the
 * document's objects, resolve entries to read them, and keep the unresolved reference's number to
 * identify what is shared. A font, stream or image written directly has no number and so can't
 * appear in either result. When several resource dictionaries lead to one stream, the cover is
 * narrowed to what all of them give, so a family is left in only when no recorded use lacks it.
 */
#include "resource_use.hpp"

#include "cos_reading.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace quirelet::preflight::detail {
namespace {

// Takes a null pointer as well as a direct value and gives no number for either, so callers can
// pass the result of a dictionary lookup unchecked.
std::optional<std::uint32_t> reference_number(const cos::CosObject* value) {
  if (value == nullptr || value->as_reference() == nullptr) return std::nullopt;
  return value->as_reference()->number;
}

// The resource sub-dictionary `key` of `resources`, resolved, and the object number it has
// when it is written as a reference.
std::pair<cos::ObjectRef, std::optional<std::uint32_t>> sub_dictionary(const cos::CosDocument& doc,
                                                                       const cos::CosDictionary& resources,
                                                                       std::string_view key) {
  return {resolved_entry(doc, resources, key), reference_number(resources.get(key))};
}

// Direct entries are passed over because they have no number to compare. A null dictionary adds
// nothing, which lets callers hand in dictionary_of() as it comes.
void add_references(const cos::CosDictionary* dict, std::set<std::uint32_t>& into) {
  if (dict == nullptr) return;
  for (const cos::CosDictEntry& entry : dict->entries()) {
    if (const auto number = reference_number(&entry.value)) into.insert(*number);
  }
}

// Only the presence of the three keys counts; the spaces they name aren't read. Without a
// ColorSpace dictionary no family is covered.
DefaultSpaces defaults_of(const cos::CosDocument& doc, const cos::CosDictionary& resources) {
  const cos::ObjectRef spaces = resolved_entry(doc, resources, "ColorSpace");
  const cos::CosDictionary* dict = spaces->dictionary_of();
  if (dict == nullptr) return {};
  return {dict->contains("DefaultGray"), dict->contains("DefaultRGB"), dict->contains("DefaultCMYK")};
}

// Keeps a family only if both sides have it: gray and RGB joined with gray alone leaves gray.
DefaultSpaces both(const DefaultSpaces& a, const DefaultSpaces& b) {
  return {a.gray && b.gray, a.rgb && b.rgb, a.cmyk && b.cmyk};
}

}  // namespace

// Takes the fonts listed under DR and subtracts those found under a Resources entry. Each early
// return of an empty set means that no font can be shown to be form-only.
std::set<std::uint32_t> form_only_fonts(const cos::CosDocument& doc, const std::vector<DocumentObject>& objects) {
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  const cos::ObjectRef form = resolved_entry(doc, catalog, "AcroForm");
  const cos::CosDictionary* form_dict = form->dictionary_of();
  if (form_dict == nullptr) return {};
  const cos::ObjectRef dr = resolved_entry(doc, *form_dict, "DR");
  const cos::CosDictionary* dr_dict = dr->dictionary_of();
  if (dr_dict == nullptr) return {};
  // The number is read from the unresolved entry, since after resolving there is no telling
  // whether two dictionaries are the same object.
  const std::optional<std::uint32_t> dr_number = reference_number(form_dict->get("DR"));
  const auto [dr_fonts, dr_fonts_number] = sub_dictionary(doc, *dr_dict, "Font");
  std::set<std::uint32_t> listed;
  add_references(dr_fonts->dictionary_of(), listed);
  if (listed.empty()) return {};

  // Every resource dictionary something draws with; one that is the form's own default
  // resources (or its font dictionary) shared by reference makes all of them drawable.
  std::set<std::uint32_t> drawable;
  // The form itself doesn't count as a user here, because its dictionary is under DR and not under
  // Resources. Page tree nodes are objects too, so resources that pages inherit are seen.
  for (const DocumentObject& entry : objects) {
    const cos::CosDictionary* dict = entry.object->dictionary_of();
    if (dict == nullptr || !dict->contains("Resources")) continue;
    const auto resources_number = reference_number(dict->get("Resources"));
    const cos::ObjectRef resources = resolved_entry(doc, *dict, "Resources");
    const cos::CosDictionary* resources_dict = resources->dictionary_of();
    if (resources_dict == nullptr) continue;
    const auto [fonts, fonts_number] = sub_dictionary(doc, *resources_dict, "Font");
    // The leading tests matter: two missing numbers compare equal, so without them a direct DR and
    // any direct Resources would look shared and end the search.
    if ((dr_number && resources_number == dr_number) || (dr_fonts_number && fonts_number == dr_fonts_number)) return {};
    add_references(fonts->dictionary_of(), drawable);
  }
  std::set<std::uint32_t> unused;
  for (const std::uint32_t number : listed) {
    if (drawable.contains(number)) continue;
    unused.insert(number);
    const cos::ObjectRef font = doc.get_object(number);
    const cos::CosDictionary* font_dict = font ? font->dictionary_of() : nullptr;
    if (font_dict == nullptr) continue;
    // A composite font keeps its descendant as a separate object that DR needn't list, so its
    // number has to be added here.
    const cos::ObjectRef descendants = resolved_entry(doc, *font_dict, "DescendantFonts");
    if (const cos::CosArray* array = descendants->as_array()) {
      for (const cos::CosObject& item : *array) {
        if (const auto descendant = reference_number(&item); descendant && !drawable.contains(*descendant))
          unused.insert(*descendant);
      }
    }
  }
  return unused;
}

// The order of the three passes matters. Pages come first, then streams with resources of their
// own replace what the pages said, and images come last, once each dictionary that lists them has
// been counted.
std::map<std::uint32_t, DefaultSpaces> default_spaces_by_stream(const cos::CosDocument& doc,
                                                                const std::vector<DocumentObject>& objects,
                                                                const std::vector<pagetree::PageEntry>& pages) {
  std::map<std::uint32_t, DefaultSpaces> covered;
  std::map<std::uint32_t, DefaultSpaces> images;
  // Collects every XObject by number and leaves sorting out the images to the last loop. Resources
  // without defaults are noted too: if image 9 is listed by a page with DefaultRGB and by a form
  // without it, image 9 ends up uncovered.
  const auto note_images = [&](const cos::CosDictionary& resources, const DefaultSpaces& spaces) {
    std::set<std::uint32_t> drawn;
    add_references(resolved_entry(doc, resources, "XObject")->dictionary_of(), drawn);
    for (const std::uint32_t number : drawn) {
      const auto [it, fresh] = images.try_emplace(number, spaces);
      if (!fresh) it->second = both(it->second, spaces);
    }
  };
  for (const pagetree::PageEntry& page : pages) {
    const cos::ObjectRef resources = resolved_entry(doc, page.dict, "Resources");
    const cos::CosDictionary* resources_dict = resources->dictionary_of();
    // A page without resources still counts, as covering nothing, so that a content stream it
    // shares with a covered page loses its cover.
    const DefaultSpaces spaces = resources_dict ? defaults_of(doc, *resources_dict) : DefaultSpaces{};
    if (resources_dict != nullptr) note_images(*resources_dict, spaces);
    const cos::CosObject* contents = page.dict.get("Contents");
    // Contents may be one stream or an array, perhaps itself behind a reference. For an array the
    // elements replace the entry, or the array's number would be noted in place of the streams'.
    // The list only points into the array, which has to stay alive through the loop below.
    std::vector<const cos::CosObject*> items{contents};
    const cos::ObjectRef array = contents ? doc.resolve(*contents) : nullptr;
    if (array && array->as_array() != nullptr) {
      items.clear();
      for (const cos::CosObject& item : *array->as_array()) items.push_back(&item);
    }
    for (const cos::CosObject* item : items) {
      if (const auto number = reference_number(item)) {
        const auto [it, fresh] = covered.try_emplace(*number, spaces);
        if (!fresh) it->second = both(it->second, spaces);
      }
    }
  }
  for (const DocumentObject& entry : objects) {
    const cos::CosStream* stream = entry.object->as_stream();
    if (stream == nullptr || !stream->dict.contains("Resources")) continue;
    const cos::ObjectRef resources = resolved_entry(doc, stream->dict, "Resources");
    const cos::CosDictionary* resources_dict = resources->dictionary_of();
    if (resources_dict == nullptr) continue;
    const DefaultSpaces spaces = defaults_of(doc, *resources_dict);
    // Replaces rather than narrows, because a stream with its own resources draws with those and
    // not with the page's.
    covered.insert_or_assign(entry.id.number, spaces);
    note_images(*resources_dict, spaces);
  }
  for (const auto& [number, spaces] : images) {
    const cos::ObjectRef image = doc.get_object(number);
    const cos::CosStream* stream = image ? image->as_stream() : nullptr;
    // Forms were noted along with the images and are dropped here; their cover comes from their
    // own resources.
    if (stream != nullptr && is_name(stream->dict.get("Subtype"), "Image")) covered.insert_or_assign(number, spaces);
  }
  return covered;
}

}  // namespace quirelet::preflight::detail
