// The structure-tree rules, each decided from the flat element list.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "quirelet/a11y/structure.hpp"

namespace quirelet::a11y {
namespace {

// Upper limit for both ColSpan and RowSpan. It keeps one huge attribute value from making
// row_widths resize its column vectors to that size.
constexpr std::int64_t kMaxSpan = 10000;

using R = AccessibilityRule;

bool role_is(const StructElement& element, std::initializer_list<std::string_view> roles) {
  return std::ranges::find(roles, element.role) != roles.end();
}

bool parent_role_is(const StructureInfo& info, const StructElement& element,
                    std::initializer_list<std::string_view> roles) {
  return element.parent && role_is(info.elements[*element.parent], roles);
}

// Starts at the element itself and climbs the parent links to a root. It ends because a parent
// always has a smaller index than its children.
bool self_or_ancestor_has_alt(const StructureInfo& info, std::size_t index) {
  for (std::optional<std::size_t> at = index; at; at = info.elements[*at].parent)
    if (info.elements[*at].has_alt_text) return true;
  return false;
}

// Starts the climb at the parent, so an element's own alternate text doesn't count. A root has no
// ancestors and gives false.
bool ancestor_has_alt(const StructureInfo& info, std::size_t index) {
  const auto parent = info.elements[index].parent;
  return parent && self_or_ancestor_has_alt(info, *parent);
}

// Per element, whether it or any descendant meets `predicate`. A parent comes before its
// descendants in the list, so one pass from the end carries every flag up to its parent.
template <class Predicate>
std::vector<bool> subtree_flags(const StructureInfo& info, Predicate predicate) {
  std::vector<bool> flags(info.elements.size());
  // The condition compares before it decrements, so an empty list never enters the loop and the
  // unsigned index is never used after wrapping.
  for (std::size_t at = info.elements.size(); at-- > 0;) {
    if (predicate(info.elements[at])) flags[at] = true;
    if (flags[at] && info.elements[at].parent) flags[*info.elements[at].parent] = true;
  }
  return flags;
}

// ColSpan or RowSpan of a cell: the first entry among its attribute dictionaries, when integral.
std::optional<std::int64_t> cell_span(const StructElement& cell, std::string_view key) {
  for (const cos::CosDictionary& attributes : cell.attributes) {
    const cos::CosObject* value = attributes.get(key);
    if (value == nullptr) continue;
    return value->integer_value();
  }
  return std::nullopt;
}

// Width of each row in columns, including columns covered by a RowSpan from a row above.
// `occupied[c]` says for how many rows, counting the current one, column c is still covered.
// Example: row 1 has a TD with RowSpan 2 and a plain TD, so its width is 2 and `occupied` becomes
// [1, 0]. Row 2 has one TD, which skips column 0, lands in column 1 and gives width 2 as well.
std::vector<std::uint64_t> row_widths(const StructureInfo& info, const std::vector<std::size_t>& rows) {
  std::vector<std::uint64_t> widths;
  std::vector<std::int64_t> occupied;
  for (const std::size_t row : rows) {
    // `next` is the coverage the following row will see. Spans opened in this row go into `next`
    // and not into `occupied`, or a cell would count as covering its own row.
    std::vector<std::int64_t> next = occupied;
    for (std::int64_t& count : next) count = std::max<std::int64_t>(count - 1, 0);
    std::size_t cursor = 0;
    const auto skip_covered = [&] {
      while (cursor < occupied.size() && occupied[cursor] != 0) ++cursor;
    };
    for (const std::size_t child : info.elements[row].children) {
      const StructElement& cell = info.elements[child];
      if (!role_is(cell, {"TH", "TD"})) continue;
      skip_covered();
      // A missing or non-integral ColSpan counts as 1. Zero and negative values are raised to 1,
      // so the cursor always moves forward, and 20000 is cut to 10000.
      const std::int64_t columns = std::clamp<std::int64_t>(cell_span(cell, "ColSpan").value_or(1), 1, kMaxSpan);
      std::optional<std::int64_t> rows_spanned = cell_span(cell, "RowSpan");
      // A RowSpan of zero or less is treated like a missing one and covers nothing below.
      if (rows_spanned && *rows_spanned < 1) rows_spanned.reset();
      const std::size_t end = cursor + static_cast<std::size_t>(columns);
      if (end > next.size()) next.resize(end, 0);
      if (rows_spanned) {
        // The current row is already counted through the cursor, so only the rows beneath remain:
        // RowSpan 3 leaves 2.
        const std::int64_t below = std::min(*rows_spanned, kMaxSpan) - 1;
        // A wide cell can reach over a column that is still covered from above. Taking the larger
        // count keeps the longer of the two spans.
        for (std::size_t column = cursor; column < end; ++column) next[column] = std::max(next[column], below);
      }
      cursor = end;
    }
    // Columns covered from above can also follow the last cell. If the second of two cells in row
    // 1 has RowSpan 2 and row 2 has one cell, the cursor stops at 1 after that cell and this call
    // moves it to 2.
    skip_covered();
    widths.push_back(cursor);
    occupied = std::move(next);
  }
  return widths;
}

std::optional<std::string> regularity_reason(const StructureInfo& info, std::size_t table) {
  const std::vector<std::size_t> rows = table_rows(info, table);
  // A single row has nothing to differ from. This return also keeps an empty list away from
  // minmax, which needs at least one value.
  if (rows.size() < 2) return std::nullopt;
  const std::vector<std::uint64_t> widths = row_widths(info, rows);
  const auto [min, max] = std::ranges::minmax(widths);
  if (min == max) return std::nullopt;
  return "rows have between " + std::to_string(min) + " and " + std::to_string(max) + " columns";
}

// Looks at the direct children of the rows that table_rows finds, so a TH of a table nested inside
// a cell doesn't count for the outer table.
bool has_header_cell(const StructureInfo& info, std::size_t table) {
  for (const std::size_t row : table_rows(info, table))
    for (const std::size_t cell : info.elements[row].children)
      if (info.elements[cell].role == "TH") return true;
  return false;
}

// Only the presence of the key is tested, in any of the table's attribute dictionaries; its value
// isn't read.
bool has_summary(const StructElement& table) {
  return std::ranges::any_of(table.attributes, [](const cos::CosDictionary& a) { return a.contains("Summary"); });
}

// The reason an element breaks one of the per-element rules, or none.
std::optional<std::string> element_reason(const StructureInfo& info, std::size_t index, R rule) {
  const StructElement& element = info.elements[index];
  switch (rule) {
    // Both rules share one test and differ only in the role they look for.
    case R::FiguresAltText:
    case R::OtherElementsAltText:
      if (element.role != (rule == R::FiguresAltText ? "Figure" : "Formula")) return std::nullopt;
      // Alternate text on an enclosing element is enough: a Figure inside a Sect that has some is
      // not reported.
      if (self_or_ancestor_has_alt(info, index)) return std::nullopt;
      return "no alternate text";
    case R::NestedAltText:
      if (!element.has_alt_text || !ancestor_has_alt(info, index)) return std::nullopt;
      return "its alternate text is inside another element's and will never be read";
    case R::TableRows:
      // An element at the root has no parent, so parent_role_is is false and a TR there is
      // reported. The cell, list item and label rules below treat roots the same way.
      if (element.role != "TR" || parent_role_is(info, element, {"Table", "THead", "TBody", "TFoot"}))
        return std::nullopt;
      return "not in a Table, THead, TBody or TFoot";
    case R::TableCells:
      if (!role_is(element, {"TH", "TD"}) || parent_role_is(info, element, {"TR"})) return std::nullopt;
      return "not in a TR";
    case R::TableHeaders:
      if (element.role != "Table" || has_header_cell(info, index)) return std::nullopt;
      return "no header cells (TH)";
    case R::TableRegularity:
      if (element.role != "Table") return std::nullopt;
      return regularity_reason(info, index);
    case R::TableSummary:
      if (element.role != "Table" || has_summary(element)) return std::nullopt;
      return "no summary";
    case R::ListItems:
      if (element.role != "LI" || parent_role_is(info, element, {"L"})) return std::nullopt;
      return "not in an L (list)";
    case R::LblLBody:
      if (!role_is(element, {"Lbl", "LBody"}) ||
          parent_role_is(info, element, {"LI", "TOCI", "Note", "FENote", "BibEntry"}))
        return std::nullopt;
      return "not in an LI (list item)";
    // Rules that aren't decided one element at a time give no reason here.
    default: return std::nullopt;
  }
}

// H1 to H6; "H", "H7" and the like are not headings.
std::optional<unsigned> heading_level(std::string_view role) {
  // The length is tested first, so that reading `role[1]` stays in range for an empty role or a
  // plain "H".
  if (role.size() != 2 || role[0] != 'H' || role[1] < '1' || role[1] > '6') return std::nullopt;
  return static_cast<unsigned>(role[1] - '0');
}

// Walks the headings in reading order. A level may drop by any amount but may rise only one step
// at a time. `previous` is 0 until a heading is seen, so the first one must be an H1.
std::vector<Finding> heading_findings(const StructureInfo& info) {
  std::vector<Finding> findings;
  unsigned previous = 0;
  for (const std::size_t index : document_order(info)) {
    const auto level = heading_level(info.elements[index].role);
    if (!level) continue;
    if (*level > previous + 1) {
      const std::string e = std::to_string(*level);
      findings.push_back(element_finding(
          info, index,
          previous == 0 ? "the first heading is an H" + e + "; headings should not skip levels"
                        : "H" + e + " follows an H" + std::to_string(previous) + "; headings should not skip levels"));
    }
    // Updated after a finding too, so one jump is reported once. For H1, H3, H3 the first H3 fails
    // (3 > 2), while the second is compared with 3 and passes.
    previous = *level;
  }
  return findings;
}

}  // namespace

Finding element_finding(const StructureInfo& info, std::size_t element, std::string_view reason) {
  const StructElement& e = info.elements[element];
  // Pages are stored from zero and shown from one: page 0 reads "on page 1". An element with no
  // known page gets neither the text nor a page in the finding.
  std::string where = e.page ? " on page " + std::to_string(*e.page + 1) : std::string();
  return {e.page, e.role + " element" + where + ": " + std::string(reason)};
}

// Indices of the table's rows in the order of its children. It looks directly below the table and
// one level into THead, TBody and TFoot, so rows of a table nested in a cell stay out of the
// result.
std::vector<std::size_t> table_rows(const StructureInfo& info, std::size_t table) {
  std::vector<std::size_t> rows;
  for (const std::size_t child : info.elements[table].children) {
    const StructElement& element = info.elements[child];
    if (element.role == "TR") {
      rows.push_back(child);
    } else if (role_is(element, {"THead", "TBody", "TFoot"})) {
      for (const std::size_t grandchild : element.children)
        if (info.elements[grandchild].role == "TR") rows.push_back(grandchild);
    }
  }
  return rows;
}

// The element itself comes first, followed by all its descendants. Children are pushed in forward
// order and popped from the end, so with children A and B the result is element, B, A. Callers
// that need reading order can't rely on this one.
std::vector<std::size_t> element_subtree(const StructureInfo& info, std::size_t element) {
  std::vector<std::size_t> subtree;
  std::vector<std::size_t> stack{element};
  while (!stack.empty()) {
    const std::size_t at = stack.back();
    stack.pop_back();
    subtree.push_back(at);
    for (const std::size_t child : info.elements[at].children) stack.push_back(child);
  }
  return subtree;
}

// Each element before its children, and siblings in their stored order. The explicit stack keeps
// deep trees off the call stack.
std::vector<std::size_t> document_order(const StructureInfo& info) {
  std::vector<std::size_t> order;
  order.reserve(info.elements.size());
  std::vector<std::size_t> stack(info.roots.rbegin(), info.roots.rend());
  while (!stack.empty()) {
    const std::size_t at = stack.back();
    stack.pop_back();
    order.push_back(at);
    const auto& children = info.elements[at].children;
    // Pushed in reverse, so the first child is popped next and its whole subtree is finished
    // before the second child starts.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return order;
}

// Decides one rule per call. Heading nesting needs the sequence of elements and the two alternate
// text rules need subtree flags; the remaining structure rules go through element_reason one
// element at a time. Findings come out in document order.
std::vector<Finding> check_structure_tree(const StructureInfo& info, AccessibilityRule rule) {
  if (rule == R::HeadingNesting) return heading_findings(info);
  std::vector<Finding> findings;
  if (rule == R::AltTextAssociated || rule == R::AltTextHidesAnnotation) {
    const bool content = rule == R::AltTextAssociated;
    const std::vector<bool> flags = subtree_flags(
        info, [content](const StructElement& e) { return content ? e.has_content : !e.annotations.empty(); });
    for (const std::size_t index : document_order(info)) {
      // The two rules want opposite answers. With `content` true an element is reported when its
      // flag is false, as nothing below it has content; with `content` false it is reported when
      // its flag is true, as an annotation lies inside.
      if (!info.elements[index].has_alt_text || flags[index] == content) continue;
      findings.push_back(element_finding(info, index,
                                         content ? "alternate text on an element with no page content"
                                                 : "alternate text hides an annotation inside it"));
    }
    return findings;
  }
  // Relies on the order of the enum: a per-element rule declared outside this range would never
  // reach element_reason and would report nothing.
  if (rule < R::FiguresAltText || rule > R::LblLBody) return findings;
  for (const std::size_t index : document_order(info))
    if (auto reason = element_reason(info, index, rule)) findings.push_back(element_finding(info, index, *reason));
  return findings;
}

}  // namespace quirelet::a11y
