/*
 * Builds the list of form fields from the interactive form dictionary and gives their widgets a
 * tab order. A map from annotation to page and position is made first, since reading fields,
 * finding unlisted ones and ordering widgets all use it. Fields reachable from the Fields array
 * are read first, then those found only through page annotations, with one visited set shared by
 * both passes. Tab indexes come last because they run across the widgets of both groups.
 */
#include "quirelet/forms/collect_fields.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "object_store.hpp"

namespace quirelet::forms {

namespace {

AnnotationPageMap build_page_map(const cos::CosDocument& doc, const std::vector<cos::ObjectId>& page_ids) {
  AnnotationPageMap map;
  for (std::uint64_t p = 0; p < page_ids.size(); ++p) {
    const cos::ObjectRef page = doc.get_object(page_ids[p].number);
    const cos::CosDictionary* dict = page->dictionary_of();
    if (dict == nullptr || dict->get("Annots") == nullptr) continue;
    const cos::ObjectRef annots = doc.resolve(*dict->get("Annots"));
    const cos::CosArray* items = annots->as_array();
    if (items == nullptr) continue;
    // The position is the index in Annots, with skipped items counted. Only references are
    // recorded, and try_emplace keeps the first place of an annotation listed twice.
    for (std::uint64_t j = 0; j < items->size(); ++j)
      if (const auto* ref = (*items)[j].as_reference()) map.try_emplace(*ref, AnnotationPlace{p, j});
  }
  return map;
}

// Sort record for one widget. field and widget are indexes into the field list, so that list must
// not be reordered while entries exist.
struct TabEntry {
  std::array<double, 4> rect;
  std::uint64_t page;
  std::size_t field;
  std::size_t widget;
  std::uint64_t position;
};

// A plain < is not a valid sort order once a NaN appears; strong_order places NaN values too.
bool total_less(double a, double b) {
  return std::strong_order(a, b) < 0;
}

// Groups entries (already sorted on `key`) into runs whose key lies within the tolerance of the
// run's first entry, then sorts each run on `within`.
template <class Key, class Extent, class Within>
void group_and_sort(std::vector<TabEntry>& entries, Key key, Extent extent, Within within) {
  std::size_t start = 0;
  while (start < entries.size()) {
    const TabEntry& first = entries[start];
    // Half the extent of the first entry, at least 2. With a height of 20 the tolerance is 10, so
    // tops at 700, 695 and 691 share a run and 689 starts the next. Measuring from the first
    // entry, not the previous one, stops a run from drifting.
    double tolerance = extent(first) / 2;
    if (std::isnan(tolerance) || tolerance < 2.0) tolerance = 2.0;
    std::size_t end = start + 1;
    while (end < entries.size()) {
      const double distance = std::fabs(key(entries[end]) - key(first));
      // Written as a negation so that a NaN distance also ends the run.
      if (!(distance < tolerance)) break;
      ++end;
    }
    std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(start),
                     entries.begin() + static_cast<std::ptrdiff_t>(end), within);
    start = end;
  }
}

// Returns R (rows) or C (columns) when the page asks for it. Anything else, including a missing
// entry, falls back to S, the order of the annotations.
char page_tabs(const cos::CosDocument& doc, cos::ObjectId page) {
  const cos::ObjectRef object = doc.get_object(page.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return 'S';
  const auto tabs = dict->get_name("Tabs");
  if (!tabs || tabs->size() != 1) return 'S';
  return (*tabs)[0] == 'R' || (*tabs)[0] == 'C' ? (*tabs)[0] : 'S';
}

// Row order sorts by top edge, highest first, then by left edge within each row; column order
// swaps the two. Page coordinates grow upwards, hence the reversed arguments for rect[3]. The
// first sort is needed because group_and_sort only compares neighbours in the list.
void order_page(std::vector<TabEntry>& entries, char tabs) {
  if (tabs == 'R') {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TabEntry& a, const TabEntry& b) { return total_less(b.rect[3], a.rect[3]); });
    group_and_sort(
        entries, [](const TabEntry& e) { return e.rect[3]; }, [](const TabEntry& e) { return e.rect[3] - e.rect[1]; },
        [](const TabEntry& a, const TabEntry& b) { return total_less(a.rect[0], b.rect[0]); });
  } else if (tabs == 'C') {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TabEntry& a, const TabEntry& b) { return total_less(a.rect[0], b.rect[0]); });
    group_and_sort(
        entries, [](const TabEntry& e) { return e.rect[0]; }, [](const TabEntry& e) { return e.rect[2] - e.rect[0]; },
        [](const TabEntry& a, const TabEntry& b) { return total_less(b.rect[3], a.rect[3]); });
  } else {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TabEntry& a, const TabEntry& b) { return a.position < b.position; });
  }
}

void assign_tab_order(const cos::CosDocument& doc, const std::vector<cos::ObjectId>& page_ids,
                      const AnnotationPageMap& map, std::vector<FormField>& fields) {
  std::vector<std::vector<TabEntry>> per_page(page_ids.size());
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t w = 0; w < fields[f].widgets.size(); ++w) {
      const FieldWidget& widget = fields[f].widgets[w];
      // A widget without a known page gets no index here.
      if (!widget.page || *widget.page >= per_page.size()) continue;
      const auto place = map.find(widget.id);
      per_page[*widget.page].push_back(
          {widget.rect, *widget.page, f, w, place == map.end() ? 0 : place->second.position});
    }
  }
  // Runs on across pages, so indexes are unique in the document and follow page order.
  std::uint64_t next = 0;
  for (std::size_t p = 0; p < per_page.size(); ++p) {
    auto& entries = per_page[p];
    if (entries.empty()) continue;
    order_page(entries, page_tabs(doc, page_ids[p]));
    for (const TabEntry& entry : entries) fields[entry.field].widgets[entry.widget].tab_index = next++;
  }
}

// The topmost field above a widget by its /Parent chain: where the field tree would have to be
// entered to reach it.
cos::ObjectId field_root(const cos::CosDocument& doc, cos::ObjectId widget) {
  cos::ObjectId node = widget;
  std::set<cos::ObjectId> seen{node};
  for (std::uint64_t depth = 0; depth < kMaxFieldDepth; ++depth) {
    const cos::ObjectRef object = doc.get_object(node.number);
    const cos::CosDictionary* dict = object->dictionary_of();
    const cos::CosObject* parent = dict == nullptr ? nullptr : dict->get("Parent");
    const cos::ObjectId* up = parent == nullptr ? nullptr : parent->as_reference();
    // Stops at the top, at a Parent that is not a reference, or at a node already seen, and keeps
    // the last node reached.
    if (up == nullptr || !seen.insert(*up).second) break;
    node = *up;
  }
  return node;
}

bool is_widget(const cos::CosDocument& doc, cos::ObjectId id) {
  const cos::ObjectRef object = doc.get_object(id.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  return dict != nullptr && dict->get_name("Subtype") == std::optional<std::string_view>("Widget");
}

// Fields whose widgets pages carry but that /Fields does not reach, in the order of those widgets
// on the pages. Only named fields that no listed field shares a name with are taken, so every name
// still means one field.
void add_unlisted_fields(const cos::CosDocument& doc, const AnnotationPageMap& map, const InheritedFieldAttrs& roots,
                         std::set<cos::ObjectId>& visited, std::vector<FormField>& fields) {
  // Widgets already held by a listed field need no second read.
  std::set<cos::ObjectId> reached;
  std::set<std::string> names;
  for (const FormField& field : fields) {
    names.insert(field.name);
    for (const FieldWidget& widget : field.widgets) reached.insert(widget.id);
  }
  std::vector<std::pair<AnnotationPlace, cos::ObjectId>> candidates;
  for (const auto& [id, place] : map) {
    if (!reached.contains(id) && !visited.contains(id)) candidates.emplace_back(place, id);
  }
  // Puts candidates in page order, which decides who wins when two unlisted fields share a name:
  // the first on the pages is kept.
  std::ranges::sort(candidates, [](const auto& a, const auto& b) {
    return std::tie(a.first.page, a.first.position) < std::tie(b.first.page, b.first.position);
  });
  for (const auto& [place, id] : candidates) {
    if (!is_widget(doc, id)) continue;
    const cos::ObjectId root = field_root(doc, id);
    if (visited.contains(root)) continue;
    // Read into a separate list so that unnamed fields and duplicates can be dropped before they
    // reach the result.
    std::vector<FormField> found;
    read_field(doc, root, roots, map, visited, found, 0);
    for (FormField& field : found) {
      if (field.name.empty() || !names.insert(field.name).second) continue;
      field.listed = false;
      fields.push_back(std::move(field));
    }
  }
}

}  // namespace

std::vector<FormField> collect_fields(const cos::CosDocument& doc) {
  std::vector<FormField> fields;
  const auto acroform = acroform_dictionary(doc);
  if (!acroform) return fields;
  const std::vector<cos::ObjectId> page_ids = list_page_ids(doc);
  const AnnotationPageMap map = build_page_map(doc, page_ids);

  // Form-wide defaults for appearance and alignment, handed to each top-level read as the
  // inherited attributes.
  InheritedFieldAttrs roots;
  if (const cos::CosObject* da = acroform->get("DA"))
    roots.default_appearance = detail::string_or_name_text(*doc.resolve(*da));
  if (const cos::CosObject* q = acroform->get("Q")) roots.quadding = doc.resolve(*q)->integer_value();

  // Filled before the unlisted pass, which relies on it to tell which nodes were already read.
  std::set<cos::ObjectId> visited;
  if (const cos::CosObject* list = acroform->get("Fields")) {
    const cos::ObjectRef resolved = doc.resolve(*list);
    if (const cos::CosArray* items = resolved->as_array()) {
      for (const auto& item : *items)
        if (const auto* ref = item.as_reference()) read_field(doc, *ref, roots, map, visited, fields, 0);
    }
  }
  add_unlisted_fields(doc, map, roots, visited, fields);
  assign_tab_order(doc, page_ids, map, fields);
  return fields;
}

}  // namespace quirelet::forms
