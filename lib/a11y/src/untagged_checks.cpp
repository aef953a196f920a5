/*
 * Checks what lies outside the element list: content, annotations, form fields, tab order and
 * fonts. check_untagged_content picks one helper per rule, and nothing is kept between calls. The
 * annotation, field and tab order rules read the selected pages through page_annotations, so
 * whatever that leaves out is invisible to all of them. The content and font rules start from the
 * survey instead and don't look at the page selection. Page indices in findings count from zero,
 * while page numbers in the text count from one.
 */
#include "quirelet/a11y/untagged_checks.hpp"

#include <algorithm>
#include <unordered_set>

#include "reading.hpp"

namespace quirelet::a11y {
namespace {

using R = AccessibilityRule;
using IdSet = std::unordered_set<cos::ObjectId, cos::ObjectIdHash>;

// Limits the climb through Parent links, so fields that name each other as parents can't loop
// forever.
constexpr std::size_t kMaxFieldNameDepth = 64;

std::string page_number(std::size_t index) {
  return std::to_string(index + 1);
}

// Visits pages in the order of `selected`. An index past the end of the page list is skipped, and
// one listed twice is visited twice.
template <class Visit>
void for_each_selected_page(std::span<const pagetree::PageEntry> pages, std::span<const std::size_t> selected,
                            Visit visit) {
  for (const std::size_t index : selected)
    if (index < pages.size()) visit(index, pages[index]);
}

// Splits annotations among three rules so that none is reported by two of them. Widgets go to the
// form field rule and media types to the multimedia rule; the annotation rule takes the rest
// except PrinterMark, which belongs to none.
bool concerns(R rule, std::optional<std::string_view> subtype) {
  const auto is_one_of = [&](std::initializer_list<std::string_view> names) {
    return subtype && std::ranges::find(names, *subtype) != names.end();
  };
  switch (rule) {
    case R::TaggedAnnotations:
      // An exclusion list, so unknown subtypes and annotations without a Subtype fall under this
      // rule.
      return !is_one_of({"Widget", "Screen", "3D", "Movie", "Sound", "RichMedia", "PrinterMark"});
    case R::TaggedMultimedia: return is_one_of({"Screen", "3D", "Movie", "Sound", "RichMedia"});
    case R::TaggedFormFields: return is_one_of({"Widget"});
    default: return false;
  }
}

std::vector<Finding> untagged_annotations(const cos::CosDocument& doc, R rule,
                                          std::span<const pagetree::PageEntry> pages,
                                          std::span<const std::size_t> selected, bool has_structure_tree) {
  std::vector<Finding> findings;
  for_each_selected_page(pages, selected, [&](std::size_t index, const pagetree::PageEntry& page) {
    for (const auto& [id, annotation] : page_annotations(doc, page.dict)) {
      const auto subtype = annotation.get_name("Subtype");
      if (!concerns(rule, subtype)) continue;
      // StructParent links an annotation to the structure tree. Without a tree the key has nothing
      // to point into, so the annotation is reported even if it has one.
      if (has_structure_tree && annotation.contains("StructParent")) continue;
      // A Widget reads "Form field on page 3 isn't tagged", a Link reads "Link annotation on page
      // 3 isn't tagged", and a missing Subtype gives "Unknown annotation".
      const std::string label = subtype == "Widget"
                                    ? std::string("Form field")
                                    : (subtype ? name_text(*subtype) : std::string("Unknown")) + " annotation";
      findings.push_back({index, label + " on page " + page_number(index) + " isn't tagged"});
    }
  });
  return findings;
}

std::vector<Finding> tab_order(const cos::CosDocument& doc, std::span<const pagetree::PageEntry> pages,
                               std::span<const std::size_t> selected) {
  std::vector<Finding> findings;
  for_each_selected_page(pages, selected, [&](std::size_t index, const pagetree::PageEntry& page) {
    // With no annotations there is nothing to tab through, so the Tabs entry doesn't matter.
    if (page_annotations(doc, page.dict).empty()) return;
    if (page.dict.get_name("Tabs") == "S") return;
    findings.push_back({index, "Page " + page_number(index) + " doesn't tab in structure order"});
  });
  return findings;
}

// The prefix covers both Identity-H and Identity-V. An encoding that isn't a name, such as an
// embedded CMap stream, is not an identity encoding.
bool is_identity_encoding(const cos::CosObject& encoding) {
  const auto name = encoding.name();
  return name && name->starts_with("Identity");
}

// Follows DescendantFonts, its first entry, CIDSystemInfo and Ordering; a break anywhere gives
// false. For the listed collections, published tables lead from character ids to Unicode.
bool known_character_collection(const cos::CosDocument& doc, const cos::CosDictionary& font) {
  const cos::ObjectRef descendants = resolve_entry(doc, font, "DescendantFonts");
  const cos::CosArray* array = descendants->as_array();
  if (array == nullptr || array->empty()) return false;
  const auto descendant = dictionary_from_object(doc.resolve(array->front()));
  if (!descendant) return false;
  const auto info = dictionary_from_object(resolve_entry(doc, *descendant, "CIDSystemInfo"));
  if (!info) return false;
  const cos::ObjectRef ordering = resolve_entry(doc, *info, "Ordering");
  const cos::CosString* string = ordering->as_string();
  if (string == nullptr) return false;
  static constexpr std::string_view kKnown[] = {"GB1", "CNS1", "Japan1", "Korea1", "KR"};
  return std::ranges::find(kKnown, string->view()) != std::end(kKnown);
}

// A font without a usable descriptor counts as not symbolic.
bool is_symbolic(const cos::CosDocument& doc, const cos::CosDictionary& font) {
  if (!font.contains("FontDescriptor")) return false;
  const auto descriptor = dictionary_from_object(resolve_entry(doc, font, "FontDescriptor"));
  if (!descriptor) return false;
  const auto flags = descriptor->get_integer("Flags");
  // Tests a single bit whatever the others are: Flags 6 gives 4 and counts as symbolic, Flags 32
  // gives 0 and doesn't. Missing Flags count as not symbolic.
  return flags && (*flags & 4) != 0;
}

// The tests run from strongest to weakest, and the order matters. ToUnicode settles it for every
// font type. Type3 and Type0 return from their own branches, so the rules for simple fonts further
// down never see them.
bool maps_to_unicode(const cos::CosDocument& doc, const cos::CosDictionary& font) {
  if (font.contains("ToUnicode")) return true;
  const cos::ObjectRef encoding = font.contains("Encoding") ? resolve_entry(doc, font, "Encoding") : nullptr;
  const auto subtype = font.get_name("Subtype");
  if (subtype == "Type3") return encoding != nullptr;
  if (subtype == "Type0") {
    // Identity encodings pass character codes through as ids and say nothing about Unicode, so
    // such a font needs ToUnicode.
    const bool identity = encoding != nullptr && is_identity_encoding(*encoding);
    return !identity && known_character_collection(doc, font);
  }
  // For simple fonts a named encoding or an encoding dictionary is enough. Without one, a font
  // that isn't symbolic still passes.
  if (encoding != nullptr && (encoding->as_name() != nullptr || encoding->as_dictionary() != nullptr)) return true;
  if (!is_symbolic(doc, font)) return true;
  const auto base = font.get_name("BaseFont");
  // These two standard symbolic fonts have well-known built-in encodings.
  return base == "Symbol" || base == "ZapfDingbats";
}

// `examined` is shared by all pages, so a font used on several of them is looked at once and
// reported on the first page in the survey's order.
std::vector<Finding> character_encoding(const cos::CosDocument& doc, const ContentSurvey& survey) {
  std::vector<Finding> findings;
  IdSet examined;
  for (const auto& [page, fonts] : survey.fonts_used) {
    for (const cos::ObjectId id : fonts) {
      if (insert_object_id(examined, id)) continue;
      const auto font = dictionary_from_object(doc.get_object(id.number));
      if (!font || maps_to_unicode(doc, *font)) continue;
      const auto base = font->get_name("BaseFont");
      const std::string name = base ? name_text(*base) : std::string("(unnamed)");
      findings.push_back({static_cast<std::size_t>(page), "Font " + name + " on page " +
                                                              page_number(static_cast<std::size_t>(page)) +
                                                              " doesn't map its characters to Unicode"});
    }
  }
  return findings;
}

// The T of the field and each ancestor, outermost first, joined with dots.
std::string full_field_name(const cos::CosDocument& doc, cos::ObjectId field) {
  // Filled from the field upwards, so the innermost name is first and the join below runs
  // backwards: "street" under "address" becomes "address.street".
  std::vector<std::string> parts;
  std::optional<cos::ObjectId> at = field;
  for (std::size_t step = 0; at && step < kMaxFieldNameDepth; ++step) {
    const auto dict = dictionary_from_object(doc.get_object(at->number));
    if (!dict) break;
    // A level without a name, or with a blank one, adds no part and no dot, but the climb goes on
    // to its parent.
    if (auto part = nonblank_text_under_key(doc, *dict, "T")) parts.push_back(std::move(*part));
    at = dict->get_reference("Parent");
  }
  std::string name;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!name.empty()) name += '.';
    name += *part;
  }
  return name;
}

// Reports fields rather than widgets. A field with several widgets, such as a group of radio
// buttons, is examined once and reported on the first selected page that shows it.
std::vector<Finding> field_descriptions(const cos::CosDocument& doc, std::span<const pagetree::PageEntry> pages,
                                        std::span<const std::size_t> selected) {
  std::vector<Finding> findings;
  IdSet examined;
  for_each_selected_page(pages, selected, [&](std::size_t index, const pagetree::PageEntry& page) {
    for (const auto& [id, widget] : page_annotations(doc, page.dict)) {
      if (widget.get_name("Subtype") != "Widget") continue;
      std::optional<cos::ObjectId> field;
      // A widget with its own T is also the field. Otherwise the field is its Parent, and a widget
      // with neither is skipped.
      if (widget.contains("T"))
        field = id;
      else
        field = widget.get_reference("Parent");
      if (!field || insert_object_id(examined, *field)) continue;
      // A field that can't be read becomes an empty dictionary, so it has no TU and is reported
      // instead of being dropped.
      const cos::CosDictionary dict =
          dictionary_from_object(doc.get_object(field->number)).value_or(cos::CosDictionary{});
      if (nonblank_text_under_key(doc, dict, "TU")) continue;
      findings.push_back({index, "Field \"" + full_field_name(doc, *field) + "\" on page " + page_number(index) +
                                     " has no description (tooltip)"});
    }
  });
  return findings;
}

std::vector<Finding> untagged_content(const ContentSurvey& survey, bool has_structure_tree) {
  std::vector<Finding> findings;
  // Without a tree, counts per page would say nothing more, so there is one finding for the whole
  // document, with no page. A document where the survey found no such items gets none.
  if (!has_structure_tree) {
    if (!survey.untagged_items.empty())
      findings.push_back({std::nullopt, "The document isn't tagged, so none of its content is"});
    return findings;
  }
  for (const auto& [page, count] : survey.untagged_items) {
    const auto index = static_cast<std::size_t>(page);
    findings.push_back({index, "Page " + page_number(index) + ": " + std::to_string(count) + " untagged content item" +
                                   (count == 1 ? "" : "s")});
  }
  return findings;
}

}  // namespace

// Pairs each annotation with its object id, which field_descriptions needs to recognise fields.
// Entries written directly in the array have no id and are left out. Popups are dropped as well,
// so a page with nothing else counts as having no annotations in tab_order. An Annots value that
// isn't an array gives an empty list.
std::vector<AnnotationPair> page_annotations(const cos::CosDocument& doc, const cos::CosDictionary& page) {
  std::vector<AnnotationPair> annotations;
  if (!page.contains("Annots")) return annotations;
  const cos::ObjectRef list = resolve_entry(doc, page, "Annots");
  const cos::CosArray* array = list->as_array();
  if (array == nullptr) return annotations;
  for (const cos::CosObject& item : *array) {
    const cos::ObjectId* id = item.as_reference();
    if (id == nullptr) continue;
    auto dict = dictionary_from_object(doc.get_object(id->number));
    if (!dict || dict->get_name("Subtype") == "Popup") continue;
    annotations.emplace_back(*id, std::move(*dict));
  }
  return annotations;
}

std::vector<Finding> check_untagged_content(const cos::CosDocument& doc, AccessibilityRule rule,
                                            std::span<const pagetree::PageEntry> pages,
                                            std::span<const std::size_t> selected, const ContentSurvey& survey,
                                            bool has_structure_tree) {
  switch (rule) {
    case R::TaggedContent: return untagged_content(survey, has_structure_tree);
    case R::TaggedAnnotations:
    case R::TaggedMultimedia:
    case R::TaggedFormFields: return untagged_annotations(doc, rule, pages, selected, has_structure_tree);
    case R::TabOrder: return tab_order(doc, pages, selected);
    case R::CharacterEncoding: return character_encoding(doc, survey);
    case R::FieldDescriptions: return field_descriptions(doc, pages, selected);
    // Rules decided elsewhere give no findings here, so an empty result doesn't show that such a
    // rule was checked.
    default: return {};
  }
}

}  // namespace quirelet::a11y
