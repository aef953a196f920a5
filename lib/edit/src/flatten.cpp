/*
 * Draws the appearances of chosen annotations into the page content, then takes those annotations
 * off their pages and prunes removed widgets from the form's field tree. For each requested page,
 * one pass over its annotations fills a PageWork with drawing operators, new resource names and
 * what is to be removed, and the page is written after that pass. Resources are stored before the
 * content that names them, and the annotation list comes last. Removed widget ids are gathered
 * across all pages, so the field tree is pruned once at the end.
 */
#include "quirelet/edit/flatten.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "object_store.hpp"
#include "quirelet/annot/fill_sign.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit {
namespace {

// Bounds the recursion through Kids, which would not end if a field were listed among its own
// descendants.
constexpr int kMaxFieldDepth = 64;

// A value with one reference followed; the handle keeps a fetched object alive.
struct Resolved {
  // Null when the value was direct. The pointer below then leads into the caller's object, which
  // must outlive this one.
  cos::ObjectRef held;
  const cos::CosObject* value = nullptr;
  [[nodiscard]] const cos::CosDictionary* dict() const { return value == nullptr ? nullptr : value->dictionary_of(); }
};

Resolved resolve(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return {};
  if (const cos::ObjectId* ref = value->as_reference()) {
    cos::ObjectRef held = document.get_object(ref->number);
    const cos::CosObject* target = held.get();
    return {std::move(held), target};
  }
  return {nullptr, value};
}

// Whole reals count as integers: 2.0 gives 2, while 2.5 gives nothing. Reals from 9.2e18 up, just
// short of the 64-bit limit, are clamped because converting one beyond the range is undefined.
std::optional<std::int64_t> integral(const cos::CosObject* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* i = value->as_integer()) return *i;
  if (const auto* r = value->as_real(); r != nullptr && std::isfinite(*r) && std::trunc(*r) == *r) {
    if (*r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (*r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*r);
  }
  return std::nullopt;
}

// Links and popups are refused in both modes; a popup can still go later, together with its
// parent. Outside the kinds mode, widgets are refused too and the fill-and-sign test decides the
// rest.
bool taken_by_mode(const cos::CosDocument& document, const cos::CosDictionary& dict, std::string_view subtype,
                   const FlattenMode& mode) {
  if (const auto* kinds = std::get_if<FlattenMode::Kinds>(&mode.value)) {
    if (subtype == "Widget") return kinds->form_fields;
    if (subtype == "Popup" || subtype == "Link") return false;
    return kinds->comments;
  }
  if (subtype == "Widget" || subtype == "Popup" || subtype == "Link") return false;
  return annot::is_fill_sign_mark(document, dict);
}

// The appearance stream that is shown: /N itself, or its entry for the state /AS names.
std::optional<cos::ObjectId> shown_appearance(const cos::CosDocument& document, const cos::CosDictionary& annot) {
  const Resolved ap = resolve(document, annot.get("AP"));
  if (ap.dict() == nullptr || ap.dict()->empty()) return std::nullopt;
  const cos::CosObject* normal = ap.dict()->get("N");
  if (normal == nullptr) return std::nullopt;
  if (const cos::ObjectId* ref = normal->as_reference()) {
    // A reference to something other than a stream falls through, since it may lead to a
    // dictionary of states.
    if (document.get_object(ref->number)->as_stream() != nullptr) return *ref;
  }
  const Resolved states = resolve(document, normal);
  const auto state = annot.get_name("AS");
  if (states.dict() == nullptr || !state) return std::nullopt;
  // With /AS /On this takes the entry On. The entry must be a reference to a stream, because its
  // id is what the page's resources will point to.
  const auto target = states.dict()->get_reference(*state);
  if (!target || document.get_object(target->number)->as_stream() == nullptr) return std::nullopt;
  return target;
}

// What one page's pass collects before that page is changed.
struct PageWork {
  std::string content;
  cos::CosDictionary pending;  // new resource name → appearance
  std::set<std::string> existing;
  std::uint32_t counter = 0;
  // Annotations written directly in the array have no id, so they are remembered by position;
  // referenced ones go by id.
  std::set<std::size_t> removed_positions;
  std::set<cos::ObjectId> removed_ids;
};

// Skips names the page already uses and names handed out earlier: with QZFl0 present, the first
// result is QZFl1. A clash would make the new entry replace the page's own XObject.
std::string next_name(PageWork& work) {
  while (work.counter != std::numeric_limits<std::uint32_t>::max()) {
    std::string name = "QZFl" + std::to_string(work.counter++);
    if (!work.existing.contains(name) && !work.pending.contains(name)) return name;
  }
  return "QZFl" + std::to_string(work.pending.size() + work.existing.size());
}

// Draws the annotation's appearance onto its rectangle; false when there is nothing to draw.
bool draw_appearance(const cos::CosDocument& document, const cos::CosDictionary& annot, PageWork& work) {
  const auto rect = resolve_number_array(document, annot.get("Rect"));
  if (!rect || rect->size() != 4) return false;
  const auto pick = [](double a, double b, bool low) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return low ? std::min(a, b) : std::max(a, b);
  };
  // The corners may come in either order: a Rect of 300 200 100 50 becomes 100 to 300 across and
  // 50 to 200 up. A NaN gives way to the other coordinate.
  const double llx = pick((*rect)[0], (*rect)[2], true), urx = pick((*rect)[0], (*rect)[2], false);
  const double lly = pick((*rect)[1], (*rect)[3], true), ury = pick((*rect)[1], (*rect)[3], false);
  const auto stream_id = shown_appearance(document, annot);
  if (!stream_id) return false;
  const cos::ObjectRef stream = document.get_object(stream_id->number);
  const cos::CosDictionary& form = stream->as_stream()->dict;
  const auto box = resolve_number_array(document, form.get("BBox"));
  if (!box || box->size() != 4) return false;
  std::vector<double> m{1, 0, 0, 1, 0, 0};
  // Without a Matrix of six numbers the identity stands.
  if (auto matrix = resolve_number_array(document, form.get("Matrix")); matrix && matrix->size() == 6) m = *matrix;
  double minx = std::numeric_limits<double>::max(), maxx = -minx, miny = minx, maxy = -minx;
  for (const auto& [x, y] : {std::pair{(*box)[0], (*box)[1]}, std::pair{(*box)[2], (*box)[1]},
                             std::pair{(*box)[0], (*box)[3]}, std::pair{(*box)[2], (*box)[3]}}) {
    // All four corners are transformed because a rotation can turn any of them into an extreme.
    // For BBox 0 0 100 20 and Matrix 0 1 -1 0 0 0, x runs from -20 to 0 and y from 0 to 100.
    const double tx = m[0] * x + m[2] * y + m[4];
    const double ty = m[1] * x + m[3] * y + m[5];
    minx = std::min(minx, tx), maxx = std::max(maxx, tx), miny = std::min(miny, ty), maxy = std::max(maxy, ty);
  }
  const double w = maxx - minx, h = maxy - miny;
  // Written as negations so that NaN is refused along with empty boxes, which would make the
  // divisions below meaningless.
  if (!(w >= 1e-9) || !(h >= 1e-9)) return false;
  // Maps the transformed box onto the rectangle. The box from the example above, 20 wide and 100
  // high, and a Rect of 50 60 90 260 give a scale of 2 both ways and a shift of 90, 60: x from -20
  // to 0 lands on 50 to 90. The form's Matrix is left out of the operators written below, since Do
  // applies it itself.
  const double sx = (urx - llx) / w, sy = (ury - lly) / h;
  const double tx = llx - minx * sx, ty = lly - miny * sy;
  // Taken after the last check, so an annotation that cannot be drawn leaves neither operators nor
  // a resource name behind.
  const std::string name = next_name(work);
  work.content += "q " + format_pdf_number(sx) + " 0 0 " + format_pdf_number(sy) + " " + format_pdf_number(tx) + " " +
                  format_pdf_number(ty) + " cm /" + name + " Do Q\n";
  work.pending.set(name, cos::CosObject(*stream_id));
  return true;
}

// Tells whether the node stays in its parent's list. Children are pruned first, so a field goes
// when its last widget has gone, and its parent may follow in turn. A node beyond the depth limit
// is kept unread.
bool prune_field_tree(cos::CosDocument& document, cos::ObjectId node, const std::set<cos::ObjectId>& widgets,
                      int depth) {
  if (depth > kMaxFieldDepth) return true;
  if (widgets.contains(node)) return false;
  const cos::ObjectRef object = document.get_object(node.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return true;
  const Resolved kids = resolve(document, dict->get("Kids"));
  // A field without a Kids array that is not itself a removed widget has nothing to prune.
  if (kids.value == nullptr || kids.value->as_array() == nullptr) return true;
  const cos::CosArray all = *kids.value->as_array();
  cos::CosArray kept;
  for (const cos::CosObject& kid : all) {
    const cos::ObjectId* ref = kid.as_reference();
    // Widgets are matched by id, so a kid written directly in the array stays.
    if (ref == nullptr || prune_field_tree(document, *ref, widgets, depth + 1)) kept.push_back(kid);
  }
  // Nodes that lost nothing are not rewritten. The list is copied into the node rather than moved,
  // because the return value below still reads it.
  if (kept.size() < all.size()) {
    cos::CosObject copy = object->clone();
    cos::CosDictionary* target = copy.as_dictionary() != nullptr ? copy.as_dictionary() : &copy.as_stream()->dict;
    target->set("Kids", cos::CosObject(kept));
    detail::set_object(document, node, std::move(copy));
  }
  return !kept.empty();
}

// Having no catalog or no AcroForm counts as success.
std::expected<void, EditError> prune_form(cos::CosDocument& document, const std::set<cos::ObjectId>& widgets) {
  const auto root = document.root_id();
  if (!root) return {};
  const cos::ObjectRef catalog = document.get_object(root->number);
  const cos::CosDictionary* catalog_dict = catalog->dictionary_of();
  if (catalog_dict == nullptr || catalog_dict->get("AcroForm") == nullptr) return {};
  // When AcroForm is a direct value, the resolved pointer leads into this local copy, so the copy
  // has to live as long as it does.
  const cos::CosObject acroform_entry = *catalog_dict->get("AcroForm");
  const Resolved acroform = resolve(document, &acroform_entry);
  cos::CosDictionary form = acroform.dict() != nullptr ? acroform.dict()->clone() : cos::CosDictionary{};
  cos::CosArray fields;
  if (const Resolved listed = resolve(document, form.get("Fields")); listed.value && listed.value->as_array())
    fields = *listed.value->as_array();
  cos::CosArray kept;
  for (const cos::CosObject& field : fields) {
    const cos::ObjectId* ref = field.as_reference();
    if (ref == nullptr || prune_field_tree(document, *ref, widgets, 0)) kept.push_back(field);
  }
  form.set("Fields", cos::CosObject(std::move(kept)));
  // The form goes back where it was found: an indirect one is replaced under its own id, a direct
  // one is set in the catalog again.
  if (const cos::ObjectId* ref = acroform_entry.as_reference()) {
    detail::set_object(document, *ref, cos::CosObject(std::move(form)));
    return {};
  }
  return detail::rewrite_page(document, {root->number, document.generation_of(root->number)},
                              [&](cos::CosDictionary& dict) { dict.set("AcroForm", cos::CosObject(std::move(form))); });
}

}  // namespace

// Both the array and its elements may be references. One element that is not a number fails the
// whole array, while an empty array gives an empty vector, so callers check the size.
std::optional<std::vector<double>> resolve_number_array(const cos::CosDocument& document, const cos::CosObject* value) {
  const Resolved array = resolve(document, value);
  if (array.value == nullptr || array.value->as_array() == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::CosObject& item : *array.value->as_array()) {
    const Resolved element = resolve(document, &item);
    const auto number = element.value == nullptr ? std::nullopt : element.value->as_number();
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

// Returns how many appearances were drawn, which can be less than the number of annotations
// removed: one that has nothing to draw is still taken off the page.
std::expected<std::uint64_t, EditError> flatten_page_annotations(cos::CosDocument& document,
                                                                 const std::vector<std::uint64_t>& pages,
                                                                 FlattenMode mode) {
  const auto entries = pagetree::flatten_page_tree(document);
  for (const std::uint64_t index : pages) {
    // Checked for all pages before the first change, so a bad index fails with the document
    // untouched.
    if (index >= entries.size()) return std::unexpected(EditError::page_out_of_range(index));
  }
  std::uint64_t drawn = 0;
  std::set<cos::ObjectId> widgets;
  for (const std::uint64_t index : pages) {
    const pagetree::PageEntry& page = entries[index];
    const Resolved annots = resolve(document, page.dict.get("Annots"));
    if (annots.value == nullptr || annots.value->as_array() == nullptr) continue;
    const cos::CosArray list = *annots.value->as_array();
    PageWork work;
    const Resolved resources = resolve(document, page.dict.get("Resources"));
    if (resources.dict() != nullptr) {
      if (const Resolved xobjects = resolve(document, resources.dict()->get("XObject")); xobjects.dict() != nullptr) {
        for (const auto& entry : xobjects.dict()->entries()) work.existing.insert(entry.key);
      }
    }
    for (std::size_t position = 0; position < list.size(); ++position) {
      const Resolved annot = resolve(document, &list[position]);
      const cos::CosDictionary* dict = annot.dict();
      if (dict == nullptr) continue;
      const std::string subtype(dict->get_name("Subtype").value_or(""));
      if (!taken_by_mode(document, *dict, subtype, mode)) continue;
      const Resolved flags_value = resolve(document, dict->get("F"));
      // In the PDF annotation flags, 2 is Hidden and 32 is NoView. An annotation with either stays
      // as it is, since drawing it would make it visible; F 4, Print alone, passes.
      if (const auto flags = integral(flags_value.value); flags && (*flags & (2 | 32)) != 0) continue;
      if (draw_appearance(document, *dict, work)) ++drawn;
      if (const cos::ObjectId* ref = list[position].as_reference()) {
        work.removed_ids.insert(*ref);
        if (subtype == "Widget") widgets.insert(*ref);
      } else {
        work.removed_positions.insert(position);
      }
    }
    // A page from which nothing was taken is not rewritten.
    if (work.removed_ids.empty() && work.removed_positions.empty()) continue;
    // Popups and replies of what went go with it.
    for (const cos::CosObject& element : list) {
      const cos::ObjectId* ref = element.as_reference();
      if (ref == nullptr) continue;
      const cos::ObjectRef object = document.get_object(ref->number);
      const cos::CosDictionary* dict = object->dictionary_of();
      if (dict == nullptr) continue;
      // The pass above has finished by now, so a popup listed ahead of its parent is found as
      // well.
      const auto parent = dict->get_reference("Parent");
      const auto reply_to = dict->get_reference("IRT");
      // Parent alone is not enough, since a widget uses the same key for its field. Ids added here
      // count for the elements after them, so a reply to a removed reply further down the list
      // goes too.
      if ((parent && work.removed_ids.contains(*parent) && dict->get_name("Subtype") == "Popup") ||
          (reply_to && work.removed_ids.contains(*reply_to)))
        work.removed_ids.insert(*ref);
    }
    cos::CosArray kept;
    for (std::size_t position = 0; position < list.size(); ++position) {
      const cos::ObjectId* ref = list[position].as_reference();
      if (work.removed_positions.contains(position) || (ref != nullptr && work.removed_ids.contains(*ref))) continue;
      kept.push_back(list[position]);
    }
    if (!work.content.empty()) {
      // The merge works on copies that are then set on this page, so a resource dictionary shared
      // with other pages keeps its contents.
      cos::CosDictionary new_resources = detail::dictionary_copy(document, page.dict.get("Resources"));
      cos::CosDictionary xobjects = detail::dictionary_copy(document, new_resources.get("XObject"));
      for (const auto& entry : work.pending.entries()) xobjects.set(entry.key, entry.value);
      new_resources.set("XObject", cos::CosObject(std::move(xobjects)));
      auto stored = detail::rewrite_page(document, page.id, [&](cos::CosDictionary& dict) {
        dict.set("Resources", cos::CosObject(std::move(new_resources)));
      });
      if (!stored) return std::unexpected(stored.error());
      auto added = add_marked_content_stream(
          document, page.id, "Flattened", std::vector<std::uint8_t>(work.content.begin(), work.content.end()), false);
      if (!added) return std::unexpected(added.error());
    }
    // The entries read at the start predate the changes just made, so the page is looked up
    // afresh. Its index still holds because no page is added or removed here.
    const auto current = pagetree::flatten_page_tree(document);
    const cos::CosObject* annots_entry = current.at(index).dict.get("Annots");
    if (const cos::ObjectId* ref = annots_entry == nullptr ? nullptr : annots_entry->as_reference();
        ref != nullptr && document.get_object(ref->number)->as_array() != nullptr) {
      // An array with its own object is replaced under the same id, even when it ends up empty,
      // and the page's reference to it stays valid.
      detail::set_object(document, *ref, cos::CosObject(std::move(kept)));
    } else {
      auto stored = detail::rewrite_page(document, page.id, [&](cos::CosDictionary& dict) {
        if (kept.empty()) {
          dict.remove("Annots");
        } else {
          dict.set("Annots", cos::CosObject(std::move(kept)));
        }
      });
      if (!stored) return std::unexpected(stored.error());
    }
  }
  // A field's widgets can lie on several pages, so the tree is pruned when all of them are known.
  // If no referenced widget was removed, the form is left alone.
  if (!widgets.empty()) {
    if (auto pruned = prune_form(document, widgets); !pruned) return std::unexpected(pruned.error());
  }
  return drawn;
}

}  // namespace quirelet::edit
