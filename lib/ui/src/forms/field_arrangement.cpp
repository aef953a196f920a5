/*
 * Turns a selection of field widgets and a chosen arrangement into one batch of rectangle changes.
 * arrange_fields looks up each widget's current rectangle and pairs it with its reference. aligned
 * then works out each target from the reference alone, while distribute needs the whole set
 * because every gap depends on all the sizes. The targets finally go through
 * widget_rect_operations, whose edits are wrapped under the arrangement's label.
 */
#include "forms/field_arrangement.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "forms/form_page_logic.hpp"

namespace quirelet::gui {
namespace {

using Rect = std::array<double, 4>;  // left, bottom, right, top

// `target` starts as the widget's present rectangle and is overwritten with the wanted one, so the
// same field serves as input and result.
struct Placement {
  FieldWidgetRef ref;
  Rect target;
};

// Aligning and centring keep the size of `r` and change one axis only: with a reference from 100
// to 200, a widget 40 wide is centred at 130 to 170. The size cases keep the left and top edges,
// so a new height moves the bottom edge: top 700 and reference height 20 give bottom 680.
Rect aligned(FieldArrangement how, const Rect& ref, const Rect& r) {
  const double w = r[2] - r[0];
  const double h = r[3] - r[1];
  const double cx = (ref[0] + ref[2]) * 0.5;
  const double cy = (ref[1] + ref[3]) * 0.5;
  const double rw = ref[2] - ref[0];
  const double rh = ref[3] - ref[1];
  switch (how) {
    case FieldArrangement::AlignLeft: return {ref[0], r[1], ref[0] + w, r[3]};
    case FieldArrangement::AlignRight: return {ref[2] - w, r[1], ref[2], r[3]};
    case FieldArrangement::AlignTop: return {r[0], ref[3] - h, r[2], ref[3]};
    case FieldArrangement::AlignBottom: return {r[0], ref[1], r[2], ref[1] + h};
    case FieldArrangement::CenterHorizontally: return {cx - w * 0.5, r[1], cx + w * 0.5, r[3]};
    case FieldArrangement::CenterVertically: return {r[0], cy - h * 0.5, r[2], cy + h * 0.5};
    case FieldArrangement::SameWidth: return {r[0], r[1], r[0] + rw, r[3]};
    case FieldArrangement::SameHeight: return {r[0], r[3] - rh, r[2], r[3]};
    case FieldArrangement::SameSize: return {r[0], r[3] - rh, r[0] + rw, r[3]};
    default: return r;
  }
}

void distribute(std::vector<Placement>& placements, bool horizontally) {
  // Vertical order runs from the top of the page down, hence the negated top edge. Widgets with
  // equal keys keep their list order, which puts the reference after the others.
  const auto key = [&](const Placement& p) { return horizontally ? p.target[0] : -p.target[3]; };
  std::ranges::stable_sort(
      placements, [&](const Placement& a, const Placement& b) { return std::strong_order(key(a), key(b)) < 0; });
  const double n = static_cast<double>(placements.size());
  double total = 0;
  for (const Placement& p : placements) total += horizontally ? p.target[2] - p.target[0] : p.target[3] - p.target[1];
  if (horizontally) {
    const double start = placements.front().target[0];
    const double end = placements.back().target[2];
    // Widths of 10, 20 and 30 between 0 and 100 leave 40 for two gaps of 20, so the widgets land
    // at 0, 30 and 70. The first and last stay where they are. If the widgets are wider than the
    // span the gap is negative and they overlap evenly.
    const double gap = (end - start - total) / (n - 1);
    double pos = start;
    for (Placement& p : placements) {
      const double w = p.target[2] - p.target[0];
      p.target[0] = pos;
      p.target[2] = pos + w;
      pos += w + gap;
    }
  } else {
    const double start = placements.front().target[3];
    const double end = placements.back().target[1];
    // Same sum with the axis reversed: `start` is the highest top edge, and `pos` moves down from
    // it.
    const double gap = (start - end - total) / (n - 1);
    double pos = start;
    for (Placement& p : placements) {
      const double h = p.target[3] - p.target[1];
      p.target[3] = pos;
      p.target[1] = pos - h;
      pos -= h + gap;
    }
  }
}

}  // namespace

std::string_view arrangement_label(FieldArrangement arrangement) {
  switch (arrangement) {
    case FieldArrangement::DistributeHorizontally:
    case FieldArrangement::DistributeVertically: return "Distribute fields";
    case FieldArrangement::SameWidth:
    case FieldArrangement::SameHeight:
    case FieldArrangement::SameSize: return "Match field sizes";
    default: return "Align fields";
  }
}

std::optional<engine::EditOperation> arrange_fields(std::span<const forms::FormField> fields,
                                                    const FieldWidgetRef& reference,
                                                    std::span<const FieldWidgetRef> further,
                                                    FieldArrangement arrangement) {
  const forms::FieldWidget* ref = widget_of(fields, reference);
  if (ref == nullptr) return std::nullopt;
  std::vector<Placement> placements;
  for (const FieldWidgetRef& other : further) {
    // A widget that no longer exists is skipped, and the rest are still arranged.
    if (const forms::FieldWidget* w = widget_of(fields, other)) placements.push_back({other, w->rect});
  }
  if (placements.empty()) return std::nullopt;
  const bool spread =
      arrangement == FieldArrangement::DistributeHorizontally || arrangement == FieldArrangement::DistributeVertically;
  if (spread) {
    placements.push_back({reference, ref->rect});
    // The count now includes the reference, so at least two further widgets must have been found.
    // This also keeps the divisor n - 1 in distribute above zero.
    if (placements.size() < 3) return std::nullopt;
    distribute(placements, arrangement == FieldArrangement::DistributeHorizontally);
  } else {
    for (Placement& p : placements) p.target = aligned(arrangement, ref->rect, p.target);
  }
  std::vector<WidgetRectChange> changes;
  changes.reserve(placements.size());
  for (const Placement& p : placements) changes.push_back({p.ref, p.target});
  std::vector<engine::EditOperation> edits = widget_rect_operations(fields, changes);
  if (edits.empty()) return std::nullopt;
  return engine::EditOperation{
      engine::EditOperation::Batch{std::string(arrangement_label(arrangement)), std::move(edits)}};
}

}  // namespace quirelet::gui
