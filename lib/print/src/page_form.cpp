// The page's content streams joined into one form, followed by the placed appearances of the
// annotations that are printed. Resources are copied as a direct dictionary; nothing of the
// source is changed and nothing is duplicated but that dictionary.
#include "quirelet/print/page_form.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quirelet/pagetree/page_geometry.hpp"

namespace quirelet::print {
namespace {

// Builds a form from a page in layers: first the page's own content, then the appearances of the
// annotations the choice lets through. Both layers write to one content buffer and share one
// XObject dictionary, so each drawing operator added for an annotation has a matching resource
// entry. Broken streams and unsuitable annotations are skipped one by one, and the rest is still
// drawn. The form is added to the document only when its content and resources are complete.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// Hands back a clone, so callers can add entries without touching the source. A missing value or
// one that is no dictionary gives an empty dictionary.
cos::CosDictionary entries_of(const cos::CosDocument& doc, const cos::CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*value);
  const cos::CosDictionary* dict = resolved->dictionary_of();
  return dict != nullptr ? dict->clone() : cos::CosDictionary{};
}

// The crop box counts only where it overlaps the media box: media 0 0 612 792 with crop 100 100
// 700 700 gives 100 100 612 700. Without an overlap the media box is used, so a misplaced crop box
// does not blank the page.
content::Rect form_box(const cos::CosDocument& doc, const cos::CosDictionary& page) {
  const content::Rect media = pagetree::rect_from_object(doc, page.get("MediaBox")).value_or(pagetree::kDefaultPageBox);
  const auto crop = pagetree::rect_from_object(doc, page.get("CropBox"));
  if (!crop) return media;
  const content::Rect clipped{std::max(media.x0, crop->x0), std::max(media.y0, crop->y0), std::min(media.x1, crop->x1),
                              std::min(media.y1, crop->y1)};
  return clipped.x0 < clipped.x1 && clipped.y0 < clipped.y1 ? clipped : media;
}

void append_text(cos::Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Contents may be one stream or an array of them, and either may sit behind a reference. A single
// value is put in a one-element list so that both cases take the same loop.
cos::Bytes page_content(const cos::CosDocument& doc, const cos::CosDictionary& page) {
  const cos::CosObject* contents = page.get("Contents");
  if (contents == nullptr) return {};
  const cos::ObjectRef resolved = doc.resolve(*contents);
  std::vector<cos::CosObject> elements;
  if (const cos::CosArray* array = resolved->as_array()) {
    elements = *array;
  } else {
    elements.push_back(*contents);
  }
  cos::Bytes joined;
  for (const cos::CosObject& element : elements) {
    cos::ObjectRef object;
    if (const cos::ObjectId* ref = element.as_reference()) {
      // A reference that fails to load becomes a default object, which lets the loop go on to the
      // next stream.
      object = doc.load_object(ref->number).value_or(std::make_shared<const cos::CosObject>());
    } else {
      object = std::make_shared<const cos::CosObject>(element);
    }
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr) continue;
    // The limit applies to each stream by itself, not to their sum.
    auto decoded = stream->decode(kDecodeLimit);
    if (!decoded) continue;
    joined.insert(joined.end(), decoded->begin(), decoded->end());
    // The line break keeps the last token of one stream from running into the first token of the
    // next.
    joined.push_back('\n');
  }
  if (joined.empty()) return {};
  cos::Bytes wrapped;
  // The q and Q pair keeps the page's graphics state changes, such as its scaling or clipping,
  // from carrying over to the annotations appended later.
  append_text(wrapped, "q\n");
  wrapped.insert(wrapped.end(), joined.begin(), joined.end());
  append_text(wrapped, "\nQ\n");
  return wrapped;
}

// Form fields are drawn under every choice, links and popups under none. Anything not named here,
// a missing subtype included, counts as a markup.
bool drawn_for(CommentsForms choice, std::optional<std::string_view> subtype) {
  if (subtype == "Widget") return true;
  if (subtype == "Link" || subtype == "Popup") return false;
  if (subtype == "Stamp")
    return choice == CommentsForms::DocumentAndMarkups || choice == CommentsForms::DocumentAndStamps;
  return choice == CommentsForms::DocumentAndMarkups;
}

// The reference of the normal appearance for the annotation's state, or none.
std::optional<cos::ObjectId> normal_appearance(const cos::CosDocument& doc, const cos::CosDictionary& annot) {
  const cos::CosObject* ap_value = annot.get("AP");
  if (ap_value == nullptr) return std::nullopt;
  const cos::ObjectRef ap = doc.resolve(*ap_value);
  const cos::CosDictionary* ap_dict = ap->dictionary_of();
  if (ap_dict == nullptr) return std::nullopt;
  const cos::CosObject* normal = ap_dict->get("N");
  if (normal == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*normal);
  // N is either the appearance itself or a dictionary of appearances by state, as check boxes
  // have, where AS names the current one. Either way only a reference will do, since the form's
  // resources point to the appearance instead of copying it.
  if (resolved->as_stream() != nullptr) {
    if (const cos::ObjectId* ref = normal->as_reference()) return *ref;
    return std::nullopt;
  }
  const cos::CosDictionary* states = resolved->as_dictionary();
  const auto state = annot.get_name("AS");
  if (states == nullptr || !state) return std::nullopt;
  const cos::CosObject* chosen = states->get(*state);
  if (chosen == nullptr || chosen->as_reference() == nullptr) return std::nullopt;
  return *chosen->as_reference();
}

std::optional<content::Rect> annotation_rect(const cos::CosDocument& doc, const cos::CosDictionary& annot) {
  const cos::CosObject* value = annot.get("Rect");
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef resolved = doc.resolve(*value);
  const cos::CosArray* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::CosObject& element : *array)
    if (const auto number = element.as_number()) numbers.push_back(*number);
  if (numbers.size() != 4) return std::nullopt;
  // Rect may name any two opposite corners, so they are sorted: 200 700 100 650 becomes 100 650
  // 200 700.
  return content::Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]),
                       std::max(numbers[0], numbers[2]), std::max(numbers[1], numbers[3])};
}

struct Placement {
  double sx, sy, tx, ty;
};

// Finds the scale and shift that fit the appearance into the annotation's rectangle. The box is
// first taken through the appearance's own Matrix, because drawing the form applies that Matrix
// too. For BBox 0 0 100 50 and the quarter turn 0 1 -1 0 0 0, the mapped box runs from -50 to 0
// across and 0 to 100 up. In the rectangle 100 200 150 300 both scales are 1 and the shift is 150,
// 200.
std::optional<Placement> appearance_placement(const cos::CosDocument& doc, cos::ObjectId appearance,
                                              const content::Rect& rect) {
  const cos::ObjectRef object = doc.get_object(appearance.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  const auto bbox = resolve_number_array(doc, *dict, "BBox");
  if (!bbox || bbox->size() != 4) return std::nullopt;
  std::vector<double> m = resolve_number_array(doc, *dict, "Matrix").value_or(std::vector<double>{});
  // A missing or malformed Matrix counts as the identity.
  if (m.size() != 6) m = {1, 0, 0, 1, 0, 0};
  double minx = std::numeric_limits<double>::infinity(), miny = minx;
  double maxx = -minx, maxy = -minx;
  const auto& b = *bbox;
  for (const auto& [x, y] :
       {std::pair{b[0], b[1]}, std::pair{b[2], b[1]}, std::pair{b[0], b[3]}, std::pair{b[2], b[3]}}) {
    const double tx = m[0] * x + m[2] * y + m[4];
    const double ty = m[1] * x + m[3] * y + m[5];
    minx = std::min(minx, tx), maxx = std::max(maxx, tx);
    miny = std::min(miny, ty), maxy = std::max(maxy, ty);
  }
  const double width = maxx - minx;
  const double height = maxy - miny;
  // A box without width or height would mean dividing by zero below.
  if (!(width > 0) || !(height > 0)) return std::nullopt;
  const double sx = (rect.x1 - rect.x0) / width;
  const double sy = (rect.y1 - rect.y0) / height;
  return Placement{sx, sy, rect.x0 - minx * sx, rect.y0 - miny * sy};
}

// Appends to the content in array order, so later annotations lie on top of earlier ones.
void place_annotations(const cos::CosDocument& doc, const cos::CosDictionary& page, CommentsForms choice,
                       cos::Bytes& content, cos::CosDictionary& xobjects) {
  const cos::CosObject* annots_value = page.get("Annots");
  if (annots_value == nullptr) return;
  const cos::ObjectRef annots = doc.resolve(*annots_value);
  const cos::CosArray* array = annots->as_array();
  if (array == nullptr) return;
  std::uint64_t counter = 0;
  for (const cos::CosObject& element : *array) {
    cos::ObjectRef object =
        element.as_reference() != nullptr
            ? doc.load_object(element.as_reference()->number).value_or(std::make_shared<const cos::CosObject>())
            : std::make_shared<const cos::CosObject>(element);
    const cos::CosDictionary* annot = object->dictionary_of();
    if (annot == nullptr) continue;
    const cos::CosObject* flags_value = annot->get("F");
    if (flags_value == nullptr) continue;
    const auto flags = doc.resolve(*flags_value)->integer_value();
    // Of the two bits tested, Print (4) must be set and Hidden (2) clear: 4 and 28 pass, 0 and 6
    // do not. Annotations without flags were already passed over, as they lack the Print bit.
    if (!flags || (*flags & 6) != 4) continue;
    if (!drawn_for(choice, annot->get_name("Subtype"))) continue;
    const auto rect = annotation_rect(doc, *annot);
    if (!rect) continue;
    const auto appearance = normal_appearance(doc, *annot);
    if (!appearance) continue;
    const auto placement = appearance_placement(doc, *appearance, *rect);
    if (!placement) continue;
    // The counter moves on only for annotations that are drawn. The names share a dictionary with
    // the page's own XObjects, hence the unusual prefix.
    const std::string name = "QZPrA" + std::to_string(counter++);
    append_text(content, "q " + format_print_number(placement->sx) + " 0 0 " + format_print_number(placement->sy) +
                             " " + format_print_number(placement->tx) + " " + format_print_number(placement->ty) +
                             " cm /" + name + " Do Q\n");
    xobjects.set(name, cos::CosObject(*appearance));
  }
}

}  // namespace

cos::ObjectId build_page_form(cos::CosDocument& doc, const pagetree::PageEntry& page, CommentsForms comments_forms) {
  const content::Rect box = form_box(doc, page.dict);
  cos::CosDictionary resources = entries_of(doc, page.dict.get("Resources"));
  cos::CosDictionary xobjects = entries_of(doc, resources.get("XObject"));
  // With form fields only, the page content stays empty, and drawn_for lets just the widgets
  // through.
  cos::Bytes content = comments_forms == CommentsForms::FormFieldsOnly ? cos::Bytes{} : page_content(doc, page.dict);
  // Must follow page_content, so that annotations are painted over the page, and come before the
  // XObject entries are moved into the resources.
  place_annotations(doc, page.dict, comments_forms, content, xobjects);
  if (!xobjects.empty()) resources.set("XObject", cos::CosObject(std::move(xobjects)));

  cos::CosDictionary form;
  form.set("Type", cos::CosObject::new_name("XObject"));
  form.set("Subtype", cos::CosObject::new_name("Form"));
  // No Matrix is set, so form space is the same as the page's own space.
  form.set("BBox", cos::CosObject(cos::CosArray{box.x0, box.y0, box.x1, box.y1}));
  form.set("Resources", cos::CosObject(std::move(resources)));
  // Carries over the page's transparency group, so that the content is composited as a group here
  // too.
  if (const cos::CosObject* group = page.dict.get("Group")) form.set("Group", *group);
  const std::uint32_t number = doc.add_object(cos::CosObject(cos::CosStream::new_flate(std::move(form), content)));
  return {number, 0};
}

}  // namespace quirelet::print
