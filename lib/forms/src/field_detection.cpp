// Field suggestions from a page's text and line art. The passes run from the most telling mark
// (an underscore run) to the least (a bare rule), and an earlier suggestion wins where two
// overlap, so a run drawn on a rule gives one field.
#include "quirelet/forms/field_detection.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "quirelet/base/utf.hpp"

namespace quirelet::forms {
namespace {

// Counted in code points, not bytes.
constexpr std::size_t kMaxNameCharacters = 40;

// Rectangles are in page space with y pointing up: y0 is the bottom edge and y1 the top. The
// "above" tests and the reading order below depend on this.
double width(const Rect& r) {
  return r.x1 - r.x0;
}
double height(const Rect& r) {
  return r.y1 - r.y0;
}
double centre_y(const Rect& r) {
  return (r.y0 + r.y1) / 2;
}

// The whole line must be underscores, at least three of them. "Name: ____" in one line is
// therefore not a run and counts as a label.
bool is_underscore_run(std::string_view text) {
  return text.size() >= 3 && std::ranges::all_of(text, [](char c) { return c == '_'; });
}

bool only_underscores_or_empty(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == '_'; });
}

// More than one point of overlap in each direction.
bool collides(const Rect& c, const Rect& e) {
  // Boxes that merely share a border do not collide: for x ranges 0..50 and 49..90 the first test
  // is 49 > 49, which fails, so neighbouring cells can both become fields.
  return c.x1 - 1 > e.x0 && c.y1 - 1 > e.y0 && c.x0 < e.x1 - 1 && c.y0 < e.y1 - 1;
}

// Uses the same one-point tolerance, so text that only touches the edge does not make a box count
// as filled.
bool holds_label(const Rect& box, std::span<const PageTextLine> labels) {
  return std::ranges::any_of(labels, [&](const PageTextLine& label) {
    const Rect& l = label.bounds;
    return l.x0 < box.x1 - 1 && box.x0 < l.x1 - 1 && l.y0 < box.y1 - 1 && box.y0 < l.y1 - 1;
  });
}

bool is_alphanumeric(char32_t c) {
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
  const std::int8_t category = u_charType(static_cast<UChar32>(c));
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::string join_texts(const std::vector<const PageTextLine*>& taken) {
  std::string joined;
  for (const PageTextLine* label : taken) {
    if (!joined.empty()) joined += ' ';
    joined += label->text;
  }
  return joined;
}

std::vector<const PageTextLine*> sorted_by_left(std::vector<const PageTextLine*> labels) {
  std::ranges::stable_sort(labels, {}, [](const PageTextLine* l) { return l->bounds.x0; });
  return labels;
}

// Candidates lie within band of the field's centre line, end at most 1 point past its left edge
// and less than 250 points away. They are collected from the nearest leftwards, then reversed. For
// a field at x 200 with "Last" at 140..160 and "name" at 165..195, "name" is taken first, the gap
// 165 - 160 = 5 is small enough, and the result is "Last name".
std::string label_on_left(std::span<const PageTextLine> labels, const Rect& field, double band) {
  const double cy = centre_y(field);
  std::vector<const PageTextLine*> near;
  for (const PageTextLine& label : labels) {
    const Rect& l = label.bounds;
    if (std::abs(centre_y(l) - cy) < band && l.x1 <= field.x0 + 1 && field.x0 - l.x1 < 250) near.push_back(&label);
  }
  near = sorted_by_left(std::move(near));
  std::vector<const PageTextLine*> taken;
  double right_edge = 0;
  for (auto it = near.rbegin(); it != near.rend(); ++it) {
    const PageTextLine& label = **it;
    // Another blank to the left ends the label, since text beyond it belongs to that blank. Empty
    // text stops the walk as well.
    if (only_underscores_or_empty(label.text)) break;
    // The 24-point gap limit applies between labels only; the nearest one may stand further from
    // the field.
    if (!taken.empty() && right_edge - label.bounds.x1 > 24) break;
    taken.push_back(&label);
    right_edge = label.bounds.x0;
  }
  std::ranges::reverse(taken);
  return clean_field_name(join_texts(taken));
}

// Takes text whose bottom edge is less than 24 points above the field's top and which overlaps it
// sideways, with 4 points of slack on the left.
std::string label_above(std::span<const PageTextLine> labels, const Rect& field) {
  std::vector<const PageTextLine*> above;
  for (const PageTextLine& label : labels) {
    const Rect& l = label.bounds;
    if (l.y0 >= field.y1 - 1 && l.y0 - field.y1 < 24 && l.x0 < field.x1 && l.x1 > field.x0 - 4) above.push_back(&label);
  }
  if (above.empty()) return {};
  // All candidates are above the field, so the lowest centre is the nearest row. With centres at
  // 108, 109 and 120, the first two stay and the third is dropped.
  const double nearest = centre_y(
      (*std::ranges::min_element(above, {}, [](const PageTextLine* l) { return centre_y(l->bounds); }))->bounds);
  std::erase_if(above, [&](const PageTextLine* l) { return !(std::abs(centre_y(l->bounds) - nearest) < 3.0); });
  return clean_field_name(join_texts(sorted_by_left(std::move(above))));
}

std::string label_on_right(std::span<const PageTextLine> labels, const Rect& field, double band) {
  const double cy = centre_y(field);
  std::vector<const PageTextLine*> near;
  for (const PageTextLine& label : labels) {
    const Rect& l = label.bounds;
    if (std::abs(centre_y(l) - cy) < band && l.x0 >= field.x1 - 1 && l.x0 - field.x1 < 200) near.push_back(&label);
  }
  std::vector<const PageTextLine*> taken;
  // Starting at the field's own edge makes the 24-point limit hold for the first label too, so a
  // distant text does not name the box.
  double reach = field.x1;
  for (const PageTextLine* label : sorted_by_left(std::move(near))) {
    if (label->bounds.x0 - reach > 24) break;
    taken.push_back(label);
    reach = label->bounds.x1;
  }
  return clean_field_name(join_texts(taken));
}

// Rows of suggestions whose centres lie within 8 points of the row's first, top row first,
// each row left to right.
void sort_into_reading_order(std::vector<DetectedField>& fields) {
  // strong_order is a total order even for NaN, which the sort needs from its comparison; the
  // swapped arguments put the highest centre first.
  std::ranges::stable_sort(fields, [](const DetectedField& a, const DetectedField& b) {
    return std::strong_order(centre_y(b.rect), centre_y(a.rect)) < 0;
  });
  std::vector<std::pair<std::size_t, DetectedField>> rows;
  double reference = std::numeric_limits<double>::infinity();
  std::size_t row = 0;
  for (DetectedField& field : fields) {
    const double cy = centre_y(field.rect);
    // Distance is measured from the row's first field, not from the previous one. Centres 700, 695
    // and 691 give two rows, as 700 - 691 = 9 exceeds 8. The infinite start value makes the first
    // field open row 0.
    if (reference - cy > 8) {
      if (!rows.empty()) ++row;
      reference = cy;
    }
    rows.emplace_back(row, std::move(field));
  }
  std::ranges::stable_sort(rows, [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : std::strong_order(a.second.rect.x0, b.second.rect.x0) < 0;
  });
  fields.clear();
  for (auto& [index, field] : rows) fields.push_back(std::move(field));
}

// Each chosen name joins the used set, so names are unique within the batch as well as against the
// existing ones. Unnamed text fields become "Text1", "Text2"; a second "Name" becomes "Name2".
void assign_unique_names(std::vector<DetectedField>& fields, std::span<const std::string> names_in_use) {
  std::set<std::string, std::less<>> used(names_in_use.begin(), names_in_use.end());
  for (DetectedField& field : fields) {
    const bool unnamed = field.name.empty();
    const std::string base = unnamed ? (field.kind == DetectedFieldKind::Text ? "Text" : "Check Box") : field.name;
    std::string attempt = unnamed ? base + "1" : base;
    for (std::uint64_t n = 2; used.contains(attempt); ++n) attempt = base + std::to_string(n);
    used.insert(attempt);
    field.name = std::move(attempt);
  }
}

}  // namespace

// Keeps letters, numbers, "-" and "/", and turns everything else into word breaks: "Date of birth
// (dd/mm):" becomes "Date of birth dd/mm". Text with none of the kept characters gives an empty
// name.
std::string clean_field_name(std::string_view text) {
  std::string spaced;
  base::for_each_code_point(text, [&](char32_t c) {
    if (is_alphanumeric(c) || c == U'-' || c == U'/') {
      base::append_utf8(spaced, c);
    } else {
      spaced += ' ';
    }
  });
  // Words joined by single spaces, then cut to the first characters and trimmed.
  std::string joined;
  std::size_t start = 0;
  while (start < spaced.size()) {
    const std::size_t begin = spaced.find_first_not_of(' ', start);
    if (begin == std::string::npos) break;
    // For the last word find returns npos; min turns that into the end of the text, which ends the
    // loop.
    const std::size_t end = std::min(spaced.find(' ', begin), spaced.size());
    if (!joined.empty()) joined += ' ';
    joined.append(spaced, begin, end - begin);
    start = end;
  }
  std::string cut;
  std::size_t characters = 0;
  base::for_each_code_point(joined, [&](char32_t c) {
    // Cutting by code point never splits a multi-byte character. The cut can fall just after a
    // space, hence the trim below.
    if (characters++ < kMaxNameCharacters) base::append_utf8(cut, c);
  });
  return std::string(base::trim_unicode_white_space(cut));
}

std::string label_for_field(std::span<const PageTextLine> labels, const Rect& field, bool check_box) {
  // The band grows with the field but never drops below 7 points: a height of 22 gives 15.4, a
  // height of 6 counts as 10 and gives 7.
  const double band = 0.7 * std::max(height(field), 10.0);
  // A check box is named only by text on its right; without any, the name stays empty and
  // assign_unique_names supplies one.
  if (check_box) return label_on_right(labels, field, band);
  std::string name = label_on_left(labels, field, band);
  if (name.empty()) name = label_above(labels, field);
  return name;
}

// A candidate that collides with an existing widget or an accepted field is dropped silently, so
// the order of calls decides which of two overlapping candidates stays.
void push_field_candidate(std::span<const Rect> widget_rects, DetectedFieldKind kind, const Rect& rect,
                          std::string name, std::vector<DetectedField>& accepted) {
  if (std::ranges::any_of(widget_rects, [&](const Rect& widget) { return collides(rect, widget); })) return;
  if (std::ranges::any_of(accepted, [&](const DetectedField& field) { return collides(rect, field.rect); })) return;
  accepted.push_back({std::move(name), rect, kind});
}

std::vector<DetectedField> detect_form_fields(std::span<const PageTextLine> lines, const PageLineArt& line_art,
                                              std::span<const Rect> widget_rects,
                                              std::span<const std::string> names_in_use) {
  std::vector<PageTextLine> runs;
  std::vector<PageTextLine> labels;
  for (const PageTextLine& line : lines) (is_underscore_run(line.text) ? runs : labels).push_back(line);

  std::vector<DetectedField> accepted;
  // named_by is the rectangle the label search measures from; it differs from the field only for
  // text boxes, whose field is inset from the drawn outline.
  const auto offer = [&](DetectedFieldKind kind, const Rect& field, const Rect& named_by) {
    push_field_candidate(widget_rects, kind, field,
                         label_for_field(labels, named_by, kind == DetectedFieldKind::CheckBox), accepted);
  };
  for (const PageTextLine& run : runs) {
    const Rect& r = run.bounds;
    // The field stands on the bottom of the run and is 14 to 22 points high: a run 2 points high
    // counts as 10 and gives 14, one of 20 would give 28 and is capped.
    const double field_height = std::min(22.0, 1.4 * std::max(height(r), 10.0));
    const Rect field{r.x0, r.y0, r.x1, r.y0 + field_height};
    offer(DetectedFieldKind::Text, field, field);
  }
  for (const Rect& box : line_art.boxes) {
    const double w = width(box);
    const double h = height(box);
    // Small and nearly square: 10 by 9 passes with a ratio of 1.11, 10 by 8 does not, as 0.25 is
    // not below 0.25. The lower bound on h is tested before the division.
    if (w >= 5 && w <= 20 && h >= 5 && h <= 20 && std::abs(w / h - 1) < 0.25)
      offer(DetectedFieldKind::CheckBox, box, box);
  }
  for (const Rect& box : line_art.boxes) {
    const double h = height(box);
    // A box with printed text inside is no blank to fill in. Underscore runs are not among the
    // labels, so a box around one passes here and is dropped if it collides with the run's field.
    if (width(box) >= 40 && h >= 12 && h <= 60 && !holds_label(box, labels)) {
      offer(DetectedFieldKind::Text, {box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1}, box);
    }
  }
  for (const Rect& rule : line_art.rules) {
    if (width(rule) < 40) continue;
    const Rect field{rule.x0, rule.y0 + 1, rule.x1, rule.y0 + 17};
    if (holds_label(field, labels)) continue;
    offer(DetectedFieldKind::Text, field, field);
  }
  // Sorting comes first so that the numbers in generated names follow the reading order.
  sort_into_reading_order(accepted);
  assign_unique_names(accepted, names_in_use);
  return accepted;
}

}  // namespace quirelet::forms
