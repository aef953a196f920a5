// The glyph pen: one element held back so that closing can drop a line that only returns to
// the contour's start (the close element draws that side).
#include "quirelet/pdf-interpret/outline_path.hpp"

#include <optional>

namespace quirelet::pdf_interpret {
namespace {

constexpr float kFixedScale = 1.0F / 65536.0F;

// Through a 32-bit float first, as the font-parsing library hands coordinates on: values past
// 256 units keep only the 24 bits a float holds.
double to_coordinate(std::int32_t fixed) noexcept {
  return static_cast<double>(static_cast<float>(fixed) * kFixedScale);
}

Point to_point(FixedPoint p) noexcept {
  return {to_coordinate(p.x), to_coordinate(p.y)};
}

}  // namespace

std::optional<FixedPoint> OutlinePath::pending_end() const noexcept {
  if (const auto* move = std::get_if<PendingMove>(&pending_)) return move->p;
  if (const auto* line = std::get_if<PendingLine>(&pending_)) return line->p;
  if (const auto* curve = std::get_if<PendingCurve>(&pending_)) return curve->p;
  return std::nullopt;
}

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
  // A line to where the pen already stands draws nothing and would hide the contour's real end.
  if (pending_end() == p) return;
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
