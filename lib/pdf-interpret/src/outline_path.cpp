// The glyph pen: one element held back so that closing can drop a line that only returns to
// the contour's start (the close element draws that side).
#include "quirelet/pdf-interpret/outline_path.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr double kFixedScale = 1.0 / 65536.0;

Point to_point(FixedPoint p) noexcept {
  return {p.x * kFixedScale, p.y * kFixedScale};
}

}  // namespace

void OutlinePath::push(bool closing) {
  Pending pending = std::exchange(pending_, std::monostate{});
  if (const auto* move = std::get_if<PendingMove>(&pending)) {
    if (closing) return;
    path_->push_back(path_el::MoveTo{to_point(move->p)});
    contour_open_ = true;
    start_ = move->p;
    has_start_ = true;
  } else if (const auto* line = std::get_if<PendingLine>(&pending)) {
    if (path_->empty()) return;
    if (closing && has_start_ && line->p == start_) return;
    path_->push_back(path_el::LineTo{to_point(line->p)});
  } else if (const auto* curve = std::get_if<PendingCurve>(&pending)) {
    if (path_->empty()) return;
    path_->push_back(path_el::CurveTo{to_point(curve->c1), to_point(curve->c2), to_point(curve->p)});
  }
}

void OutlinePath::move_to(FixedPoint p) {
  push(false);
  pending_ = PendingMove{p};
}

void OutlinePath::line_to(FixedPoint p) {
  push(false);
  pending_ = PendingLine{p};
}

void OutlinePath::curve_to(FixedPoint c1, FixedPoint c2, FixedPoint p) {
  push(false);
  pending_ = PendingCurve{c1, c2, p};
}

void OutlinePath::close() {
  push(true);
  if (!contour_open_) return;
  if (!path_->empty()) path_->push_back(path_el::ClosePath{});
  contour_open_ = false;
}

void OutlinePath::finish() {
  push(false);
}

}  // namespace quirelet::pdf_interpret
