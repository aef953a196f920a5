// The order of the collector's steps, and the small steps that need no file of their own:
// document information, tagging, XFA, optional-content layers and radio groups, embedded files.
#include "inspection_collect.hpp"

namespace quirelet::render {
namespace {

// Fills a DocumentInspection from the trailer and the catalog, one step after another, with
// collect_structure as the driver. Each step looks up its entry, resolves it and returns early
// when the entry is missing or of the wrong kind, so a damaged part leaves its fields at their
// defaults and the later steps still run. The steps share the inspection itself: collect_xfa reads
// the fields that collect_fields stored, and has_javascript is raised by more than one step and
// not lowered here.
constexpr std::size_t kMaxRadioGroupMembers = 4096;

// Starts from the trailer rather than the catalog, so it can still fill these fields when the
// catalog cannot be read.
void collect_information(const StructureSource& source, DocumentInspection& inspection) {
  const TolerantObject* info_entry = lookup(source.trailer(), "Info");
  if (info_entry == nullptr) return;
  const TolerantDictionary* info = resolve_dictionary(source, *info_entry);
  if (info == nullptr) return;
  inspection.title = read_text_entry(source, *info, "Title");
  inspection.author = read_text_entry(source, *info, "Author");
  inspection.subject = read_text_entry(source, *info, "Subject");
  inspection.keywords = read_text_entry(source, *info, "Keywords");
  inspection.creator = read_text_entry(source, *info, "Creator");
  inspection.producer = read_text_entry(source, *info, "Producer");
}

bool read_marked(const StructureSource& source, const TolerantDictionary& catalog) {
  const TolerantObject* entry = lookup(catalog, "MarkInfo");
  if (entry == nullptr) return false;
  const TolerantDictionary* mark_info = resolve_dictionary(source, *entry);
  if (mark_info == nullptr) return false;
  const TolerantObject* marked = lookup(*mark_info, "Marked");  // deliberately not resolved
  // A /Marked written as a reference holds no bool here and so reads as false, like a missing one.
  const auto* value = marked != nullptr ? std::get_if<bool>(&marked->value()) : nullptr;
  return value != nullptr && *value;
}

// Null stands for both a missing /AcroForm and one that is not a dictionary; collect_fields and
// collect_xfa treat the two alike.
const TolerantDictionary* acro_form(const StructureSource& source, const TolerantDictionary& catalog) {
  const TolerantObject* entry = lookup(catalog, "AcroForm");
  return entry != nullptr ? resolve_dictionary(source, *entry) : nullptr;
}

void collect_fields(const InspectionContext& context, const TolerantDictionary& catalog,
                    DocumentInspection& inspection) {
  const StructureSource& source = *context.source;
  if (const TolerantDictionary* form = acro_form(source, catalog)) {
    if (const TolerantObject* fields_entry = lookup(*form, "Fields")) {
      if (const auto* fields = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *fields_entry).value())) {
        // One set serves all root fields, so the walk can recognise an object that an earlier root
        // already led to.
        ObjectIdSet visited;
        for (const TolerantObject& field : *fields)
          walk_form_field(context, field, InheritedFieldState{}, inspection.fields, visited, 0);
      }
    }
  }
  for (const FieldSummary& field : inspection.fields) {
    // Only ever sets the flag: a form without actions must not clear what another step found.
    if (field.has_actions) inspection.has_javascript = true;
  }
}

// Leaves inspection.xfa untouched unless the form has an /XFA entry, whatever /NeedsRendering
// says. With /XFA present, three collected fields and no /NeedsRendering give false, while no
// collected fields give true. It must therefore run after collect_fields.
void collect_xfa(const StructureSource& source, const TolerantDictionary& catalog, DocumentInspection& inspection) {
  bool needs_rendering = false;
  if (const TolerantObject* entry = lookup(catalog, "NeedsRendering")) {
    if (const auto* value = std::get_if<bool>(&resolve_or_raw(source, *entry).value())) needs_rendering = *value;
  }
  const TolerantDictionary* form = acro_form(source, catalog);
  if (form != nullptr && form->has("XFA")) inspection.xfa = needs_rendering || inspection.fields.empty();
}

const TolerantDictionary* oc_properties(const StructureSource& source, const TolerantDictionary& catalog) {
  const TolerantObject* entry = lookup(catalog, "OCProperties");
  return entry != nullptr ? resolve_dictionary(source, *entry) : nullptr;
}

// Gathers the object ids an array refers to. A missing entry or one that is not an array gives an
// empty set, and repeated references count once.
ObjectIdSet reference_set(const StructureSource& source, const TolerantDictionary& dictionary, std::string_view key) {
  ObjectIdSet ids;
  const TolerantObject* entry = lookup(dictionary, key);
  if (entry == nullptr) return ids;
  if (const auto* array = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *entry).value())) {
    for (const TolerantObject& item : *array) {
      // Items are read unresolved because the reference itself is wanted; resolving would give the
      // object and lose its id.
      if (const auto* id = std::get_if<ObjectId>(&item.value())) ids.insert(*id);
    }
  }
  return ids;
}

void collect_embedded_files(const InspectionContext& context, const TolerantDictionary& catalog,
                            DocumentInspection& inspection) {
  const StructureSource& source = *context.source;
  const TolerantObject* names_entry = lookup(catalog, "Names");
  if (names_entry == nullptr) return;
  const TolerantDictionary* names = resolve_dictionary(source, *names_entry);
  if (names == nullptr) return;
  if (const TolerantObject* files_entry = lookup(*names, "EmbeddedFiles")) {
    if (const TolerantDictionary* files = resolve_dictionary(source, *files_entry)) {
      NodeSet visited;
      for (const auto& [key, value] : collect_raw_name_entries(context, *files, visited, 0)) {
        // Only a String key is text; a Name key lists with an empty name but is still found again
        // by its bytes.
        std::string text;
        // Kept beside the decoded text because embedded_file_spec finds the entry again by
        // comparing these bytes, not the text.
        std::vector<std::uint8_t> bytes;
        if (const auto* string = std::get_if<pdf_reader::TolerantString>(&key->value())) {
          text = decode_text_bytes(string->bytes);
          bytes = string->bytes;
        } else if (const auto* name = std::get_if<pdf_reader::TolerantName>(&key->value())) {
          bytes = name->bytes;
        }
        // The text goes into two arguments whose evaluation order is not fixed, so it is copied in
        // both; the bytes are used once and can be moved.
        inspection.attachments.push_back(
            summarize_file_spec(source, text, *value, EmbeddedFileOrigin{text, std::move(bytes)}));
      }
    }
  }
  // Presence of the tree is enough; its scripts are not read. This also runs when /EmbeddedFiles
  // is missing.
  if (names->has("JavaScript")) inspection.has_javascript = true;
}

}  // namespace

// Lists the /OCGs in array order with their starting visibility from the /D configuration. Without
// a usable /D both sets stay empty and each listed group is visible.
std::vector<LayerState> collect_layers(const StructureSource& source, const TolerantDictionary& catalog) {
  std::vector<LayerState> layers;
  const TolerantDictionary* properties = oc_properties(source, catalog);
  if (properties == nullptr) return layers;
  bool base_on = true;
  ObjectIdSet off;
  ObjectIdSet on;
  if (const TolerantObject* d_entry = lookup(*properties, "D")) {
    if (const TolerantDictionary* config = resolve_dictionary(source, *d_entry)) {
      off = reference_set(source, *config, "OFF");
      // Only the name OFF turns the base off; a missing /BaseState or another name leaves it on.
      base_on = read_name_entry(source, *config, "BaseState") != "OFF";
      on = reference_set(source, *config, "ON");
    }
  }
  const TolerantObject* groups_entry = lookup(*properties, "OCGs");
  if (groups_entry == nullptr) return layers;
  const auto* groups = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *groups_entry).value());
  if (groups == nullptr) return layers;
  for (const TolerantObject& group : *groups) {
    const auto* id = std::get_if<ObjectId>(&group.value());
    const TolerantDictionary* dictionary = resolve_dictionary(source, group);
    // A layer needs both: the id, to be matched against the sets and named later, and the
    // dictionary, for its name. An item written directly in the array has no id and is skipped.
    if (id == nullptr || dictionary == nullptr) continue;
    // /OFF is tested first, so it wins over /ON. With /OFF {7}, /ON {7, 9} and the base off, 7 is
    // hidden, 9 is visible and 12 is hidden.
    const bool visible = off.contains(*id) ? false : on.contains(*id) ? true : base_on;
    layers.push_back({read_text_entry(source, *dictionary, "Name").value_or("Layer"), *id, visible});
  }
  return layers;
}

std::vector<std::vector<ObjectId>> collect_radio_groups(const StructureSource& source,
                                                        const TolerantDictionary& catalog) {
  std::vector<std::vector<ObjectId>> result;
  const TolerantDictionary* properties = oc_properties(source, catalog);
  if (properties == nullptr) return result;
  const TolerantObject* d_entry = lookup(*properties, "D");
  const TolerantDictionary* config = d_entry != nullptr ? resolve_dictionary(source, *d_entry) : nullptr;
  if (config == nullptr) return result;
  const TolerantObject* groups_entry = lookup(*config, "RBGroups");
  if (groups_entry == nullptr) return result;
  const auto* groups = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, *groups_entry).value());
  if (groups == nullptr) return result;
  // One allowance is shared by all groups, not given to each. After a group of 3000 members 1096
  // are left, so a following group of 2000 is cut to 1096 and the loop then stops.
  std::size_t allowance = kMaxRadioGroupMembers;
  for (const TolerantObject& group : *groups) {
    if (allowance == 0) break;
    const auto* members = std::get_if<pdf_reader::TolerantArray>(&resolve_or_raw(source, group).value());
    if (members == nullptr) continue;
    std::vector<ObjectId> ids;
    for (const TolerantObject& member : *members) {
      if (ids.size() == allowance) break;
      if (const auto* id = std::get_if<ObjectId>(&member.value())) ids.push_back(*id);
    }
    // Cannot wrap below zero, since the inner loop stops once ids holds as many as the allowance.
    // Groups dropped on the next line are charged too.
    allowance -= ids.size();
    // A group of fewer than two members has nothing to switch off in turn, so it is left out.
    if (ids.size() >= 2) result.push_back(std::move(ids));
  }
  return result;
}

// Runs the steps in a fixed order, of which fields before XFA is required.
void collect_structure(const InspectionContext& context, DocumentInspection& inspection, InspectOptions options) {
  const StructureSource& source = *context.source;
  inspection.encrypted = source.is_encrypted();
  collect_information(source, inspection);
  const auto catalog_result = source.catalog();
  // What was read so far, the encryption flag and the document information, stays in the
  // inspection; the steps below all need the catalog.
  if (!catalog_result) return;
  const TolerantDictionary& catalog = **catalog_result;

  inspection.tagged = read_marked(source, catalog);
  collect_page_labels(context, catalog, inspection);
  if (const TolerantObject* outlines_entry = lookup(catalog, "Outlines")) {
    if (const TolerantDictionary* outlines = resolve_dictionary(source, *outlines_entry)) {
      if (const TolerantObject* first = lookup(*outlines, "First")) {
        ObjectIdSet visited;
        // Only the first item is passed; read_outline_level builds the level from there, with a
        // fresh visited set and depth 0.
        inspection.outline = read_outline_level(context, first, visited, 0);
      }
    }
  }
  collect_annotations(context, inspection);
  collect_fields(context, catalog, inspection);
  collect_xfa(source, catalog, inspection);
  inspection.layers = collect_layers(source, catalog);
  inspection.rb_groups = collect_radio_groups(source, catalog);
  // The one step the caller can turn off; the font list is then left as it was.
  if (options.fonts) collect_fonts(context, inspection);
  collect_embedded_files(context, catalog, inspection);
}

}  // namespace quirelet::render
