// The rules that look at one object of the file at a time: actions, annotations, form fields,
// fonts, streams and embedded files. Content streams are not read here.
#include <cmath>
#include <set>

#include "action_types.hpp"
#include "cos_reading.hpp"
#include "quirelet/preflight/verify.hpp"
#include "resource_use.hpp"

namespace quirelet::preflight {
namespace {

// One object's dictionary with the names most rules ask for, read once. It borrows the dictionary,
// so it must not outlive the DocumentObject handle. The subtype text is the printable form for
// messages and is empty without a Subtype.
struct ObjectView {
  const cos::CosDictionary& dict;
  std::optional<std::string_view> type;
  std::optional<std::string_view> subtype;
  std::string subtype_text;
};

// The S key isn't unique to actions. A structure element has one as well, so an untyped dictionary
// with both P and K is taken for that and not for an action.
bool is_action(const ObjectView& object) {
  if (object.type) return *object.type == "Action";
  return !(object.dict.contains("P") && object.dict.contains("K"));
}

// Searches the pages in order and returns the first whose Annots array refers to this object
// number and generation. An annotation listed by no page gives none, and its findings then carry
// no page.
std::optional<std::size_t> annotation_page(const cos::CosDocument& doc, cos::ObjectId id,
                                           const std::vector<pagetree::PageEntry>& pages) {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const cos::ObjectRef annots = detail::resolved_entry(doc, pages[i].dict, "Annots");
    const cos::CosArray* array = annots->as_array();
    if (array == nullptr) continue;
    for (const cos::CosObject& element : *array)
      if (const cos::ObjectId* ref = element.as_reference(); ref != nullptr && *ref == id) return i;
  }
  return std::nullopt;
}

// Print set and Invisible, Hidden and NoView clear.
bool prints_and_shows(const cos::CosDictionary& dict) {
  const auto flags = dict.get_integer("F");
  // The mask is Invisible 1 + Hidden 2 + Print 4 + NoView 32 = 39, and only Print may remain. F =
  // 132 (Print and Locked) passes as 132 & 39 = 4; F = 6 (Print and Hidden) fails with 6. A
  // missing F fails too.
  return flags && (*flags & 39) == 4;
}

// A zero-size rectangle needs no appearance.
bool has_empty_rect(const cos::CosDocument& doc, const cos::CosDictionary& dict) {
  const cos::ObjectRef rect = detail::resolved_entry(doc, dict, "Rect");
  const cos::CosArray* array = rect->as_array();
  if (array == nullptr) return false;
  std::vector<double> numbers;
  for (const cos::CosObject& element : *array)
    if (const auto number = doc.resolve(element)->as_number()) numbers.push_back(*number);
  // Values that aren't numbers were skipped above, so a damaged rectangle ends up here with the
  // wrong count and still needs an appearance.
  if (numbers.size() != 4) return false;
  return std::abs(numbers[2] - numbers[0]) < 0.000001 && std::abs(numbers[3] - numbers[1]) < 0.000001;
}

// True when the annotation is forbidden outright and no other rule should look at it.
bool annotation_rules(const cos::CosDocument& doc, const DocumentObject& entry, const ObjectView& object,
                      const std::vector<pagetree::PageEntry>& pages, PdfaReport& out) {
  const std::optional<std::size_t> page = annotation_page(doc, entry.id, pages);
  const std::string& s = object.subtype_text;
  // Returning true makes the caller skip its remaining rules, so a forbidden annotation isn't also
  // reported for its flags or appearance.
  if (object.subtype && detail::is_multimedia_subtype(*object.subtype)) {
    out.push_back({"6.3.1", s + " annotations aren't allowed", page, true});
    return true;
  }
  if (s != "Popup" && !prints_and_shows(object.dict))
    out.push_back({"6.3.2", "A " + s + " annotation isn't set to print, or is hidden", page, true});
  const cos::ObjectRef appearance = detail::resolved_entry(doc, object.dict, "AP");
  const cos::CosDictionary* ap = appearance->dictionary_of();
  // Only the presence of the normal appearance is tested, not what it holds.
  const bool has_normal = ap != nullptr && ap->contains("N");
  if (!has_normal && s != "Link" && s != "Popup" && !has_empty_rect(doc, object.dict))
    out.push_back({"6.3.3", "A " + s + " annotation has no appearance stream", page, false});
  if (object.dict.contains("AA")) out.push_back({"6.5.2", "A " + s + " annotation has additional actions", page, true});
  return false;
}

bool font_is_embedded(const cos::CosDocument& doc, const ObjectView& object) {
  const cos::CosDictionary* holder = &object.dict;
  // Declared out here because holder points into this object after the block ends.
  cos::ObjectRef descendant;
  // A composite font has no descriptor of its own; the font file hangs on its descendant. Without
  // a usable descendant the font counts as not embedded.
  if (object.subtype == "Type0") {
    const cos::ObjectRef descendants = detail::resolved_entry(doc, object.dict, "DescendantFonts");
    const cos::CosArray* array = descendants->as_array();
    if (array == nullptr || array->empty()) return false;
    descendant = doc.resolve(array->front());
    holder = descendant->dictionary_of();
    if (holder == nullptr) return false;
  }
  // A missing descriptor comes back as a Null handle, which has no dictionary, so the last line
  // gives false without a separate check.
  const cos::ObjectRef descriptor = detail::resolved_entry(doc, *holder, "FontDescriptor");
  const cos::CosDictionary* dict = descriptor->dictionary_of();
  return dict != nullptr && (dict->contains("FontFile") || dict->contains("FontFile2") || dict->contains("FontFile3"));
}

// Only fonts that something draws with must be embedded; one that the form's default
// resources merely offer is not drawn.
void font_rule(const cos::CosDocument& doc, const ObjectView& object, bool drawn, PdfaReport& out) {
  const bool is_font = object.type == "Font" || (object.dict.contains("BaseFont") && object.subtype);
  // Type3 glyphs are content streams inside the font itself, so there is no font file to ask for.
  if (!is_font || object.subtype == "Type3" || !drawn) return;
  if (font_is_embedded(doc, object)) return;
  const auto base = object.dict.get_name("BaseFont");
  const std::string name = base ? detail::name_text(*base) : std::string("a font");
  out.push_back({"6.2.11.4", "The font " + name + " isn't embedded", std::nullopt, false});
}

void stream_rules(const cos::CosDocument& doc, const ObjectView& object, PdfaReport& out) {
  const cos::ObjectRef filter = detail::resolved_entry(doc, object.dict, "Filter");
  // Filter may be a single name or an array applied in order, so LZW is found in [/ASCII85Decode
  // /LZWDecode] as well.
  bool lzw = filter->name() == "LZWDecode";
  if (const cos::CosArray* array = filter->as_array())
    for (const cos::CosObject& element : *array) lzw = lzw || element.name() == "LZWDecode";
  if (lzw) out.push_back({"6.1.7.2", "A stream uses LZW compression", std::nullopt, false});
  if (object.dict.contains("F") || object.dict.contains("FFilter"))
    out.push_back({"6.1.7.1", "A stream refers to an external file", std::nullopt, false});
  if (object.subtype == "PS") out.push_back({"6.2.9", "PostScript XObjects aren't allowed", std::nullopt, false});
  if (object.subtype == "Image") {
    const cos::CosObject* interpolate = object.dict.get("Interpolate");
    // The entry counts only when it is a boolean and true; an explicit false is no finding.
    if (interpolate != nullptr && interpolate->as_bool() != nullptr && *interpolate->as_bool())
      out.push_back({"6.2.8", "An image asks to be interpolated", std::nullopt, true});
    if (object.dict.contains("Alternates") || object.dict.contains("OPI"))
      out.push_back({"6.2.8", "An image has alternates or OPI information", std::nullopt, true});
  }
}

void embedded_file_rule(bool pdfa3, const ObjectView& object, PdfaReport& out) {
  // A file specification without EF only names a file and embeds nothing, so it passes at both
  // levels.
  if (object.type != "Filespec" || !object.dict.contains("EF")) return;
  // At part 2 each embedded file is reported, because its content isn't examined; part 3 asks only
  // for the relationship entry.
  if (!pdfa3)
    out.push_back(
        {"6.8", "Embedded files must be PDF/A files themselves (use PDF/A-3 for others)", std::nullopt, false});
  else if (!object.dict.contains("AFRelationship"))
    out.push_back({"6.8", "An embedded file has no AFRelationship", std::nullopt, true});
}

}  // namespace

// Takes each object through the action, annotation, form, font, stream and file rules in turn. One
// object can yield several findings, since a match doesn't end the chain except for a multimedia
// annotation.
void check_object_rules(const cos::CosDocument& doc, bool pdfa3, const std::vector<DocumentObject>& objects,
                        const std::vector<pagetree::PageEntry>& pages, PdfaReport& findings) {
  // Worked out once for the whole file, then looked up by object number for each font.
  const std::set<std::uint32_t> undrawn_fonts = detail::form_only_fonts(doc, objects);
  for (const DocumentObject& entry : objects) {
    const cos::CosDictionary* dict = entry.object->dictionary_of();
    if (dict == nullptr) continue;
    ObjectView object{*dict, dict->get_name("Type"), dict->get_name("Subtype"), {}};
    if (object.subtype) object.subtype_text = detail::name_text(*object.subtype);

    if (const auto action = dict->get_name("S");
        action && detail::is_forbidden_action_type(*action) && is_action(object))
      findings.push_back({"6.5.1", "A " + detail::name_text(*action) + " action isn't allowed", std::nullopt, true});

    // Type is optional for annotations, so an untyped dictionary with Subtype, Rect and P is
    // treated as one too.
    const bool annotation = object.type == "Annot" || (object.subtype && dict->contains("Rect") && dict->contains("P"));
    if (annotation && annotation_rules(doc, entry, object, pages, findings)) continue;
    // A field merged with its widget is a single object of type Annot whose AA annotation_rules
    // has already reported; the type test avoids a second finding.
    if (dict->contains("FT") && dict->contains("AA") && object.type != "Annot")
      findings.push_back({"6.5.2", "A form field has additional actions", std::nullopt, true});
    font_rule(doc, object, !undrawn_fonts.contains(entry.id.number), findings);
    // The stream test matters for the key F, which means an external file in a stream but holds
    // the flags in an annotation.
    if (entry.object->as_stream() != nullptr) stream_rules(doc, object, findings);
    embedded_file_rule(pdfa3, object, findings);
  }
}

}  // namespace quirelet::preflight
