// The rules every step of the rewriter shares: overlap, containment, the exclusion clip and
// how numbers are written into new operations.
#include <array>
#include <cmath>

#include "quirelet/redact/rewrite.hpp"

namespace quirelet::redact {

bool rects_overlap(const Rect& box, const Rect& area) noexcept {
  // fmax and fmin return the other operand for a NaN, so a NaN bound of the box takes the area's.
  return std::fmax(box.x0, area.x0) < std::fmin(box.x1, area.x1) &&
         std::fmax(box.y0, area.y0) < std::fmin(box.y1, area.y1);
}

bool area_contains_rect(std::span<const Rect> areas, const Rect& rect) noexcept {
  for (const Rect& a : areas) {
    if (a.x0 - 0.01 <= rect.x0 && a.y0 - 0.01 <= rect.y0 && rect.x1 <= a.x1 + 0.01 && rect.y1 <= a.y1 + 0.01)
      return true;
  }
  return false;
}

std::vector<content::ContentOperation> path_ops_without_clip(std::span<const content::ContentOperation> pending) {
  std::vector<content::ContentOperation> kept;
  kept.reserve(pending.size());
  for (const content::ContentOperation& op : pending)
    if (op.op != "W" && op.op != "W*") kept.push_back(op);
  return kept;
}

cos::CosObject operand_number(double value) {
  // A number that cannot be written would break the stream; nothing we compute should give one.
  if (!std::isfinite(value)) return cos::CosObject(0);
  if (std::trunc(value) == value && std::fabs(value) < 1e15) return cos::CosObject(static_cast<std::int64_t>(value));
  return cos::CosObject(std::round(value * 10000.0) / 10000.0);
}

std::optional<std::vector<content::ContentOperation>> exclusion_clip_operations(std::span<const Rect> areas,
                                                                                const Matrix& ctm, const Rect& bounds) {
  const double det = ctm.a * ctm.d - ctm.b * ctm.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  const auto to_user = [&](double x, double y) {
    const double dx = x - ctm.e;
    const double dy = y - ctm.f;
    return std::pair{(ctm.d * dx - ctm.c * dy) / det, (-ctm.b * dx + ctm.a * dy) / det};
  };
  std::vector<content::ContentOperation> ops;
  const auto corner_op = [&](const char* op, double x, double y) {
    const auto [ux, uy] = to_user(x, y);
    ops.push_back(content::ContentOperation::make(op, {operand_number(ux), operand_number(uy)}));
  };
  const auto rectangle = [&](const std::array<std::pair<double, double>, 4>& corners) {
    corner_op("m", corners[0].first, corners[0].second);
    for (std::size_t k = 1; k < 4; ++k) corner_op("l", corners[k].first, corners[k].second);
    ops.push_back(content::ContentOperation::make("h", {}));
  };
  for (const Rect& a : areas) {
    if (!rects_overlap(bounds, a)) continue;
    rectangle({{{bounds.x0 - 10, bounds.y0 - 10},
                {bounds.x1 + 10, bounds.y0 - 10},
                {bounds.x1 + 10, bounds.y1 + 10},
                {bounds.x0 - 10, bounds.y1 + 10}}});
    rectangle({{{a.x0, a.y0}, {a.x0, a.y1}, {a.x1, a.y1}, {a.x1, a.y0}}});
    ops.push_back(content::ContentOperation::make("W*", {}));
    ops.push_back(content::ContentOperation::make("n", {}));
  }
  return ops;
}

}  // namespace quirelet::redact
