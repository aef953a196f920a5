// Drawing a node and everything inside it into the rectangle page layout gave it: positioned,
// top-to-bottom, line-flow, table and row subforms, areas and draws. Nothing here starts a page
// or moves the flow cursor.
#include <algorithm>
#include <unordered_map>

#include "layout_numbers.hpp"
#include "quirelet/xfa/layout_steps.hpp"

namespace quirelet::xfa {
namespace {

std::expected<void, XfaError> place_subform(XfaLayoutState& state, const XfaSubform& subform, const PlacementRect& rect,
                                            const LayoutContext& parent, std::size_t depth, std::uint64_t index) {
  // place_row draws a row's border itself, so drawing it here as well would put it down twice.
  if (subform.common.border && subform.layout_kind != XfaLayoutKind::Row) {
    if (auto placed = place_border(state, *subform.common.border, rect); !placed) return placed;
  }
  // Rows leave before the layout context is derived, since place_row derives it from the same
  // parent and index; doing so twice would add the row's step to the path twice. A row reached
  // this way has no table around it, so the columns come from its own settings.
  if (subform.layout_kind == XfaLayoutKind::Row) {
    const XfaMargin& m = subform.common.margin;
    const double content_width = detail::non_negative(rect.w - m.left - m.right);
    return place_row(state, subform, table_column_widths(subform, content_width), rect, parent, depth, index);
  }
  const LayoutContext context = derive_layout_context(parent, subform.common, index);
  const XfaMargin& m = subform.common.margin;
  const double cx = rect.x + m.left;
  const double cy = rect.y + m.top;
  const double cw = detail::non_negative(rect.w - m.left - m.right);
  const std::vector<XfaNode>& children = subform.children;
  // Counted over all children, including those skipped below, so a child's path doesn't depend on
  // which siblings take part.
  const std::vector<std::uint64_t> indices = same_name_indices(children);

  switch (subform.layout_kind) {
    case XfaLayoutKind::Position:
      for (std::size_t i = 0; i < children.size(); ++i) {
        const XfaNodeCommon& c = children[i].common();
        if (!takes_part(c)) continue;
        const double x = c.x.value_or(0);
        // The child is measured with the width left to the right of its x, at least 1. Positions
        // are independent, so children may overlap. Depth grows by two for each positioned level
        // and by one in the flowing layouts, so positioned nesting reaches kMaxLayoutDepth sooner.
        const NodeSize size = measure_node_height(state, children[i], std::max(cw - x, 1.0), context.style, depth + 2);
        const PlacementRect box{cx + x, cy + c.y.value_or(0), detail::non_negative(size.width),
                                detail::non_negative(size.height)};
        if (auto placed = place_node(state, children[i], box, context, depth + 2, indices[i]); !placed) return placed;
      }
      return {};
    case XfaLayoutKind::Tb: {
      // Children stack by measured height: starting at 100, heights of 20 and 30 put them at 100
      // and 120 and leave y at 150. A skipped child takes no space. The sum is not checked against
      // the rectangle, so content taller than it runs past the bottom.
      double y = cy;
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (!takes_part(children[i].common())) continue;
        const NodeSize size = measure_node_height(state, children[i], cw, context.style, depth + 1);
        if (auto placed =
                place_node(state, children[i], {cx, y, size.width, size.height}, context, depth + 1, indices[i]);
            !placed)
          return placed;
        y += size.height;
      }
      return {};
    }
    case XfaLayoutKind::LrTb:
    case XfaLayoutKind::RlTb: {
      const FlowLines lines = flow_lines(state, children, cw, context.style, depth);
      for (const FlowPlacement& p : lines.placements) {
        // Line positions are counted from the starting side, so right-to-left flow mirrors them:
        // with cx 0, a width of 200, p.x 30 and an item width of 50, the item starts at 200 - 30 -
        // 50 = 120.
        const double x = subform.layout_kind == XfaLayoutKind::LrTb ? cx + p.x : cx + cw - p.x - p.width;
        if (auto placed = place_node(state, children[p.index], {x, cy + p.y, p.width, p.height}, context, depth + 1,
                                     indices[p.index]);
            !placed)
          return placed;
      }
      return {};
    }
    case XfaLayoutKind::Table: {
      // Worked out once for the whole table, so that the columns of all its rows line up.
      const std::vector<double> columns = table_column_widths(subform, cw);
      double y = cy;
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (!takes_part(children[i].common())) continue;
        const XfaSubform* row = children[i].subform();
        // Children that aren't rows are stacked between the rows at their own measured size and
        // ignore the columns.
        if (row && row->layout_kind == XfaLayoutKind::Row) {
          // The height is needed before the row is placed, because place_row derives the height of
          // all its cells from the rectangle it receives.
          const double h = row_height(state, *row, columns, cw, context.style, depth + 1);
          if (auto placed =
                  place_row(state, *row, columns, {cx, y, cw, detail::non_negative(h)}, context, depth + 1, indices[i]);
              !placed)
            return placed;
          y += h;
        } else {
          const NodeSize size = measure_node_height(state, children[i], cw, context.style, depth + 1);
          if (auto placed =
                  place_node(state, children[i], {cx, y, size.width, size.height}, context, depth + 1, indices[i]);
              !placed)
            return placed;
          y += size.height;
        }
      }
      return {};
    }
    // Rows were handed to place_row above, so this case is here to complete the switch.
    case XfaLayoutKind::Row: break;
  }
  return {};
}

// An area draws no border and applies no margin: it supplies a context, and its children are
// offset from the corner of its rectangle. They are measured and placed as in a positioned
// subform.
std::expected<void, XfaError> place_area(XfaLayoutState& state, const XfaArea& area, const PlacementRect& rect,
                                         const LayoutContext& parent, std::size_t depth, std::uint64_t index) {
  const LayoutContext context = derive_layout_context(parent, area.common, index);
  const std::vector<std::uint64_t> indices = same_name_indices(area.children);
  for (std::size_t i = 0; i < area.children.size(); ++i) {
    const XfaNodeCommon& c = area.children[i].common();
    if (!takes_part(c)) continue;
    const double x = c.x.value_or(0);
    const NodeSize size =
        measure_node_height(state, area.children[i], std::max(rect.w - x, 1.0), context.style, depth + 2);
    const PlacementRect box{rect.x + x, rect.y + c.y.value_or(0), detail::non_negative(size.width),
                            detail::non_negative(size.height)};
    if (auto placed = place_node(state, area.children[i], box, context, depth + 2, indices[i]); !placed) return placed;
  }
  return {};
}

// The draw's own border follows the full rectangle, while the value goes inside the margins. A
// rectangle value is a second border around that inner box. A value of a kind not handled here
// leaves just the draw's own border.
std::expected<void, XfaError> place_draw(XfaLayoutState& state, const XfaDraw& draw, const PlacementRect& rect,
                                         const LayoutContext& parent) {
  if (draw.common.border) {
    if (auto placed = place_border(state, *draw.common.border, rect); !placed) return placed;
  }
  const InheritedStyle style = derive_inherited_style(parent.style, draw.common);
  const XfaMargin& m = draw.common.margin;
  const PlacementRect box{rect.x + m.left, rect.y + m.top, detail::non_negative(rect.w - m.left - m.right),
                          detail::non_negative(rect.h - m.top - m.bottom)};
  const auto& value = draw.value.value;
  if (std::holds_alternative<XfaValueText>(value) || std::holds_alternative<XfaValueRichText>(value))
    return place_text_value(state, draw.value, box, style);
  if (const auto* image = std::get_if<XfaValueImage>(&value))
    return place_image_value(state, image->data, image->content_type, box);
  if (const auto* rectangle = std::get_if<XfaValueRectangle>(&value))
    return place_border(state, rectangle->border, box);
  if (const auto* line = std::get_if<XfaValueLine>(&value)) {
    const XfaEdge& edge = line->edge;
    // A hidden edge, or one whose thickness is zero, negative or NaN, draws nothing, as in
    // place_border.
    if (edge.presence != XfaPresence::Visible || !(edge.thickness > 0)) return {};
    const double width = std::clamp(edge.thickness, 0.1, 20.0);
    const bool dashed = edge.stroke == XfaStroke::Dashed;
    // y grows downwards, so a rising line starts at the bottom left. In a 100 by 50 box at the
    // origin it runs from (0, 50) to (100, 0), and otherwise from (0, 0) to (100, 50). A box of
    // zero height gives a horizontal line either way.
    if (line->slope_up)
      return push_placed_item(state,
                              PlacedItem::Line{box.x, box.y + box.h, box.x + box.w, box.y, width, edge.color, dashed});
    return push_placed_item(state,
                            PlacedItem::Line{box.x, box.y, box.x + box.w, box.y + box.h, width, edge.color, dashed});
  }
  return {};
}

}  // namespace

// Numbers nodes among earlier ones of the same name: a, b, a gives 0, 0, 1. Unnamed nodes get 0
// and are not counted. The result runs parallel to nodes, so callers must look it up by child
// position and not by placement order.
std::vector<std::uint64_t> same_name_indices(const std::vector<XfaNode>& nodes) {
  std::vector<std::uint64_t> indices(nodes.size(), 0);
  std::unordered_map<std::string_view, std::uint64_t> seen;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (const auto& name = nodes[i].common().name) indices[i] = seen[*name]++;
  return indices;
}

// The recursion's common entry: containers come back here for their children with a greater depth.
// Passing the depth limit ends that branch quietly as a success, so the rest of the form is still
// drawn. Callers move on past the rectangle of a node that returns early, so an invisible node
// handed to this function leaves a gap.
std::expected<void, XfaError> place_node(XfaLayoutState& state, const XfaNode& node, const PlacementRect& rect,
                                         const LayoutContext& parent, std::size_t depth, std::uint64_t index) {
  if (depth > kMaxLayoutDepth || node.common().presence == XfaPresence::Invisible) return {};
  switch (node.kind()) {
    case XfaNode::Subform: return place_subform(state, *node.subform(), rect, parent, depth, index);
    case XfaNode::Area: return place_area(state, *node.area(), rect, parent, depth, index);
    // The null pointer marks a field outside any exclusion group, so a check button here becomes a
    // check box and not a radio button.
    case XfaNode::Field: return place_field(state, *node.field(), rect, parent, nullptr, index);
    case XfaNode::ExclGroup: return place_exclusion_group(state, *node.excl_group(), rect, parent, depth, index);
    case XfaNode::Draw: return place_draw(state, *node.draw(), rect, parent);
  }
  return {};
}

std::expected<void, XfaError> place_row(XfaLayoutState& state, const XfaSubform& row,
                                        const std::vector<double>& column_widths, const PlacementRect& rect,
                                        const LayoutContext& parent, std::size_t depth, std::uint64_t index) {
  // Tables call this function directly without passing through place_node, so the depth limit has
  // to be tested here as well.
  if (depth > kMaxLayoutDepth) return {};
  if (row.common.border) {
    if (auto placed = place_border(state, *row.common.border, rect); !placed) return placed;
  }
  const LayoutContext context = derive_layout_context(parent, row.common, index);
  const XfaMargin& m = row.common.margin;
  const double cx = rect.x + m.left;
  const double cy = rect.y + m.top;
  const double cw = detail::non_negative(rect.w - m.left - m.right);
  // Every cell gets the row's full inner height, whatever its content needs, so cell borders meet
  // along the row: a 30 high row with margins of 2 above and below gives cells of 26.
  const double cell_height = detail::non_negative(rect.h - m.top - m.bottom);
  // The cells are measured with the style the row itself hands down.
  const RowCells cells = layout_row_cells(state, row, column_widths, cw, parent.style, depth);
  const std::vector<std::uint64_t> indices = same_name_indices(row.children);
  for (const FlowPlacement& cell : cells.cells) {
    // Cells are placed with the row's own context, so their paths include the row's step.
    // cell.index refers to row.children and therefore also picks the matching name index.
    if (auto placed = place_node(state, row.children[cell.index], {cx + cell.x, cy, cell.width, cell_height}, context,
                                 depth + 1, indices[cell.index]);
        !placed)
      return placed;
  }
  return {};
}

}  // namespace quirelet::xfa
