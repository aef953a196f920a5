/*
 * Lists a tagged document's figures with page, alternate text and painted box, and sets or clears
 * one figure's alternate text. Listing reads the role map and page list once, then builds a record
 * for each structure element that resolves to a figure. The box comes from replaying the page's
 * content operations through a scanner that tracks the transformation matrix and the open marked
 * content, and collects what is painted under the figure's marked-content ids. Editing changes a
 * copy of the element and stores it only as the last step.
 */
#include "quirelet/a11y/alt.hpp"

#include <cmath>
#include <vector>

#include "quirelet/base/utf.hpp"
#include "quirelet/content/content.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "reading.hpp"

namespace quirelet::a11y {
namespace {

using content::Matrix;
using content::Rect;

// A NaN coordinate loses to a real number, so one bad point cannot spoil the box; the result is
// NaN only if both are.
double nan_min(double a, double b) {
  return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b);
}
double nan_max(double a, double b) {
  return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b);
}

struct Point {
  double x = 0;
  double y = 0;
};

// With a=2, d=2, e=10 and the rest 0, the point (3, 4) maps to (16, 8).
Point map_point(const Matrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// Fed one page's operations in stream order, since each depends on the matrix, marked content and
// path left by those before it. It keeps references to the document and the id set, so both must
// outlive it.
class BoundsScan {
 public:
  BoundsScan(const cos::CosDocument& doc, cos::CosDictionary xobjects, const std::set<std::int64_t>& mcids)
      : doc_(doc), xobjects_(std::move(xobjects)), mcids_(mcids) {}

  void visit(const content::ContentOperation& operation) {
    const std::string_view op = operation.op;
    const auto& operands = operation.operands;
    if (op == "BDC") {
      marked_.push_back(opens_figure(operation));
    } else if (op == "BMC") {
      // Carries no id, but still needs an entry so that its EMC does not close an outer figure
      // sequence.
      marked_.push_back(false);
    } else if (op == "EMC") {
      if (!marked_.empty()) marked_.pop_back();
    } else if (op == "q") {
      ctm_.push_back(ctm_.back());
    } else if (op == "Q") {
      // The bottom matrix stays even when Q outnumbers q, so ctm_.back() is valid throughout.
      if (ctm_.size() > 1) ctm_.pop_back();
    } else if (op == "cm") {
      // The new matrix applies before the current one; malformed operands leave the current one as
      // it is.
      if (const auto m = content::matrix_from_six_operands(operands)) ctm_.back() = Matrix::concat(*m, ctm_.back());
    } else if (op == "m" || op == "l") {
      // Points are mapped as they are read, so a later cm does not move them. Operands are counted
      // from the end, which ignores extra leading ones.
      if (operands.size() >= 2 && all_numbers(operands, 2))
        pending_.push_back(map_point(ctm_.back(), number_at(operands, 2), number_at(operands, 1)));
    } else if (op == "c") {
      if (operands.size() >= 6 && all_numbers(operands, 6))
        pending_.push_back(map_point(ctm_.back(), number_at(operands, 2), number_at(operands, 1)));
    } else if (op == "re") {
      if (operands.size() >= 4 && all_numbers(operands, 4)) {
        const double x = number_at(operands, 4), y = number_at(operands, 3);
        const double w = number_at(operands, 2), h = number_at(operands, 1);
        // With an identity matrix, "10 20 30 40 re" gives the box 10, 20, 40, 60, kept as two
        // opposite corners.
        const Rect box = content::transform_rect_bounds(ctm_.back(), {x, y, x + w, y + h});
        pending_.push_back({box.x0, box.y0});
        pending_.push_back({box.x1, box.y1});
      }
    } else if (is_painting(op)) {
      // Building a path draws nothing, so whether it belongs to the figure is decided here, at the
      // painting operator.
      if (inside())
        for (const Point& point : pending_) add({point.x, point.y, point.x, point.y});
      // Cleared outside the figure too; otherwise these points would leak into the next painted
      // path.
      pending_.clear();
    } else if (op == "n") {
      // Ends the path unpainted, as after setting a clip, so its points must not count.
      pending_.clear();
    } else if (op == "BI") {
      // An image fills the unit square of the current matrix, so that square's bounds are its box.
      if (inside()) add(content::transform_rect_bounds(ctm_.back(), {0, 0, 1, 1}));
    } else if (op == "Do") {
      if (inside()) paint_xobject(operands);
    }
  }

  [[nodiscard]] std::optional<Rect> result() const { return box_; }

 private:
  static bool is_painting(std::string_view op) {
    static constexpr std::string_view kPainting[] = {"S", "s", "f", "F", "f*", "B", "B*", "b", "b*"};
    for (const std::string_view paint : kPainting)
      if (op == paint) return true;
    return false;
  }
  // The last `count` operands are numbers.
  static bool all_numbers(const std::vector<cos::CosObject>& operands, std::size_t count) {
    // Needs at least `count` operands, or the unsigned subtraction wraps; callers test the size
    // first.
    for (std::size_t i = operands.size() - count; i < operands.size(); ++i)
      if (!operands[i].as_number()) return false;
    return true;
  }
  // The operand `back` places from the end (1 is the last).
  static double number_at(const std::vector<cos::CosObject>& operands, std::size_t back) {
    // Dereferences without a check, so all_numbers must have accepted this operand.
    return *operands[operands.size() - back].as_number();
  }

  // One matching level is enough: content nested in other marked content within the figure still
  // counts.
  bool inside() const {
    for (const bool flag : marked_)
      if (flag) return true;
    return false;
  }

  // Only a dictionary operand holding an integer MCID from the figure's set matches; anything else
  // opens a non-figure level.
  bool opens_figure(const content::ContentOperation& operation) const {
    if (operation.operands.size() < 2) return false;
    const cos::CosDictionary* properties = operation.operands[1].as_dictionary();
    if (properties == nullptr) return false;
    const cos::CosObject* mcid = properties->get("MCID");
    if (mcid == nullptr) return false;
    const auto value = mcid->integer_value();
    return value && mcids_.contains(*value);
  }

  void paint_xobject(const std::vector<cos::CosObject>& operands) {
    if (operands.empty()) return;
    const auto name = operands[0].name();
    if (!name) return;
    const auto id = xobjects_.get_reference(*name);
    if (!id) return;
    const cos::ObjectRef object = doc_.get_object(id->number);
    const cos::CosStream* stream = object->as_stream();
    // Anything that is not a form is measured like an image, by the unit square.
    if (stream == nullptr || stream->dict.get_name("Subtype") != "Form") {
      add(content::transform_rect_bounds(ctm_.back(), {0, 0, 1, 1}));
      return;
    }
    const cos::CosObject* bbox = stream->dict.get("BBox");
    if (bbox == nullptr || bbox->as_array() == nullptr) return;
    const std::vector<double> corners = content::collect_numbers(*bbox->as_array());
    // The BBox must be exactly four numbers; otherwise the form adds nothing to the box.
    if (corners.size() != 4 || bbox->as_array()->size() != 4) return;
    Matrix form;
    if (const cos::CosObject* matrix = stream->dict.get("Matrix"); matrix != nullptr && matrix->as_array() != nullptr)
      form = content::matrix_from_six_operands(*matrix->as_array()).value_or(Matrix{});
    // The form's own matrix, identity when missing or malformed, applies before the page's current
    // one.
    add(content::transform_rect_bounds(Matrix::concat(form, ctm_.back()),
                                       {corners[0], corners[1], corners[2], corners[3]}));
  }

  // Grows the union: 10, 20, 40, 60 joined with the point (5, 70) becomes 5, 20, 40, 70.
  void add(const Rect& box) {
    if (!box_) {
      box_ = box;
      return;
    }
    box_->x0 = nan_min(box_->x0, box.x0);
    box_->y0 = nan_min(box_->y0, box.y0);
    box_->x1 = nan_max(box_->x1, box.x1);
    box_->y1 = nan_max(box_->y1, box.y1);
  }

  const cos::CosDocument& doc_;
  cos::CosDictionary xobjects_;
  const std::set<std::int64_t>& mcids_;
  // The q/Q stack, starting with the identity matrix.
  std::vector<Matrix> ctm_{Matrix{}};
  // One flag per open BDC or BMC, true where it names one of the figure's ids.
  std::vector<bool> marked_;
  std::vector<Point> pending_;
  std::optional<Rect> box_;
};

}  // namespace

// An empty id set matches nothing, so the result is then none.
std::optional<Rect> figure_bounds(const cos::CosDocument& doc, const pagetree::PageEntry& page,
                                  const std::set<std::int64_t>& mcids) {
  const cos::CosDictionary resources = resolved_dictionary(doc, page.dict, "Resources");
  BoundsScan scan(doc, resolved_dictionary(doc, resources, "XObject"), mcids);
  for (const content::ContentOperation& operation :
       content::parse_content(pagetree::page_content_bytes(doc, page.dict, pagetree::kContentReadLimit)))
    scan.visit(operation);
  return scan.result();
}

std::optional<FigureInfo> figure_info(const cos::CosDocument& doc, const StructElementRecord& record,
                                      const RoleMap& role_map, std::span<const pagetree::PageEntry> pages,
                                      const PageIndexMap& page_indexes) {
  const auto type = record.dictionary.get_name("S");
  if (!type || resolve_role(doc, role_map, *type) != "Figure") return std::nullopt;
  FigureInfo info;
  info.id = record.id;
  if (record.page) {
    // A page missing from the page list leaves the index unset, and so the bounds too.
    if (const auto found = page_indexes.find(*record.page); found != page_indexes.end())
      info.page_index = found->second;
  }
  if (record.dictionary.contains("Alt")) {
    const cos::ObjectRef alt = resolve_entry(doc, record.dictionary, "Alt");
    if (const cos::CosString* text = alt->as_string()) info.alt_text = cos::decode_text_string(*text);
  }
  if (info.page_index && *info.page_index < pages.size()) {
    const std::vector<std::int64_t> mcids = element_mcids(record.dictionary);
    info.bounds = figure_bounds(doc, pages[*info.page_index], std::set<std::int64_t>(mcids.begin(), mcids.end()));
  }
  return info;
}

std::vector<FigureInfo> list_figures(const cos::CosDocument& doc) {
  std::vector<FigureInfo> figures;
  const auto root = struct_tree_root(doc);
  if (!root) return figures;
  const RoleMap role_map = read_role_map(doc, *root);
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(doc);
  const PageIndexMap page_indexes = page_index_map(pages);
  // Each figure with a listed page parses that page's content again, so the cost grows with
  // figures per page.
  for (const StructElementRecord& record : collect_structure_elements(doc))
    if (auto info = figure_info(doc, record, role_map, pages, page_indexes)) figures.push_back(std::move(*info));
  return figures;
}

std::expected<void, AccessibilityError> set_alternate_text(cos::CosDocument& doc, cos::ObjectId id,
                                                           std::optional<std::string_view> text) {
  // Serves only as the check that this is a figure; the edit below works on the whole object.
  if (auto figure = find_figure_element(doc, id); !figure) return std::unexpected(figure.error());
  // Absent text becomes an empty view, so absent and blank both lead to removal: "  A cat " stores
  // "A cat", while "   " removes Alt.
  const std::string_view trimmed = base::trim_unicode_white_space(text.value_or(std::string_view{}));
  cos::CosObject element = *doc.get_object(id.number);
  cos::CosDictionary* dict = element.as_dictionary();
  if (dict == nullptr && element.as_stream() != nullptr) dict = &element.as_stream()->dict;
  if (dict == nullptr) return std::unexpected(AccessibilityError::from_cos(cos::CosError::not_dictionary(id)));
  if (trimmed.empty())
    dict->remove("Alt");
  else
    dict->set("Alt", cos::CosString::from_text(trimmed));
  // Every failure returns before this store, which is what keeps the document unchanged on error.
  doc.set_object(id, std::move(element));
  return {};
}

}  // namespace quirelet::a11y
