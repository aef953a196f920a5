// The boxes and rules of a page: a single pass over the content operators that keeps only the
// current matrix and the path being built, enough to see what is painted where.
#include <cmath>
#include <optional>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/forms/field_detection.hpp"
#include "quirelet/pagetree/page_content.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::forms {
namespace {

using content::ContentOperation;
using content::Matrix;

// A position already taken through the matrix in force when its operator was read, so a later cm
// does not move it.
struct Point {
  double x = 0;
  double y = 0;
};

// Uses PDF's row-vector order. With a=2, d=2, e=10, f=0 the point (3, 4) becomes (16, 8).
Point transform(const Matrix& m, double x, double y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

bool is_paint_operator(std::string_view op) {
  return op == "S" || op == "s" || op == "f" || op == "F" || op == "B" || op == "b" || op == "f*" || op == "B*" ||
         op == "b*";
}

// The last `count` operands as numbers, when they all are.
std::optional<std::vector<double>> last_numbers(const ContentOperation& operation, std::size_t count) {
  // Counting from the end ignores surplus leading operands: five operands with a count of 4 are
  // read from index 1.
  if (operation.operands.size() < count) return std::nullopt;
  std::vector<double> numbers;
  numbers.reserve(count);
  for (std::size_t i = operation.operands.size() - count; i < operation.operands.size(); ++i) {
    const auto number = operation.operands[i].as_number();
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  return numbers;
}

// Feed it the operations in content order, then call take once. Path pieces wait in the pending
// lists, because only the later paint operator tells whether they show.
class LineArtWalk {
 public:
  void visit(const ContentOperation& operation) {
    const std::string_view op = operation.op;
    if (op == "q") {
      saved_.push_back(ctm_);
    } else if (op == "Q") {
      // A Q without a matching q leaves the matrix as it is.
      if (!saved_.empty()) {
        ctm_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm") {
      // The new matrix is the left factor: coordinates go through it first and then through the
      // one already in force.
      if (const auto m = content::matrix_from_operands(operation.operands)) ctm_ = Matrix::concat(*m, ctm_);
    } else if (op == "re") {
      if (const auto n = last_numbers(operation, 4)) {
        const double x = (*n)[0], y = (*n)[1], w = (*n)[2], h = (*n)[3];
        // Width and height may be negative: x=100 with w=-20 gives the span 80 to 100.
        const Rect rect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)};
        pending_rects_.push_back(content::transform_rect_bounds(ctm_, rect));
      }
    } else if (op == "m") {
      const auto n = last_numbers(operation, 2);
      // Unusable operands clear the point, so an l that follows has no start and is ignored.
      current_ = n ? std::optional<Point>(transform(ctm_, (*n)[0], (*n)[1])) : std::nullopt;
    } else if (op == "l") {
      const auto n = last_numbers(operation, 2);
      if (n && current_) {
        const Point to = transform(ctm_, (*n)[0], (*n)[1]);
        // Only nearly level lines longer than 1 unit count, measured after the transform. Others
        // still move the current point, so the next l starts from the right place.
        if (std::abs(current_->y - to.y) < 0.5 && std::abs(current_->x - to.x) > 1.0) {
          pending_segments_.push_back(
              {std::min(current_->x, to.x), current_->y, std::max(current_->x, to.x), current_->y});
        }
        current_ = to;
      }
    } else if (op == "n") {
      // Ends the path without painting it, so the pending shapes are discarded.
      drop_path();
    } else if (is_paint_operator(op)) {
      commit();
      drop_path();
    }
  }

  PageLineArt take() { return std::move(art_); }

 private:
  void commit() {
    for (const Rect& rect : pending_rects_) {
      const double w = rect.x1 - rect.x0;
      const double h = rect.y1 - rect.y0;
      // A wide rectangle less than 1.5 high is really a drawn line and becomes a rule at its
      // middle height: 200 by 0.5 at y=100 gives a rule at y=100.25. One no wider than 1 stays a
      // box even when it is that low.
      if (h >= 1.5 || w <= 1.0) {
        art_.boxes.push_back(rect);
      } else {
        const double middle = (rect.y0 + rect.y1) / 2;
        art_.rules.push_back({rect.x0, middle, rect.x1, middle});
      }
    }
    art_.rules.insert(art_.rules.end(), pending_segments_.begin(), pending_segments_.end());
  }

  // The matrix and its stack outlive the path; only q, Q and cm change them.
  void drop_path() {
    pending_rects_.clear();
    pending_segments_.clear();
    current_.reset();
  }

  Matrix ctm_;
  std::vector<Matrix> saved_;
  std::optional<Point> current_;
  std::vector<Rect> pending_rects_;
  std::vector<Rect> pending_segments_;
  PageLineArt art_;
};

}  // namespace

PageLineArt collect_page_rules_and_boxes(const cos::CosDocument& doc, std::uint64_t page_index) {
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(doc);
  // Pages count from 0, and an index past the end gives empty line art, not an error.
  if (page_index >= pages.size()) return {};
  LineArtWalk walk;
  for (const ContentOperation& operation :
       content::parse_content(pagetree::page_content_bytes(doc, pages[page_index].dict))) {
    walk.visit(operation);
  }
  return walk.take();
}

}  // namespace quirelet::forms
