// How wide and tall a template node is at a given width: a recursive estimate over the
// template tree by node kind and container layout, cached for subforms and areas.
#include <algorithm>
#include <bit>
#include <cmath>

#include "quirelet/xfa/layout_steps.hpp"

namespace quirelet::xfa {
namespace {

// Limits that keep a value that is not a number: a bound of NaN leaves the value as it is.
double at_least(double value, double low) {
  return value < low ? low : value;
}
double at_most(double value, double high) {
  return high < value ? high : value;
}

// The maximum is applied after the minimum and so wins when they conflict: minW 100 with maxW 80
// gives 80. A maxW of zero or less counts as no limit.
double apply_width_limits(double width, const XfaNodeCommon& common) {
  if (common.minW) width = at_least(width, *common.minW);
  if (common.maxW && *common.maxW > 0) width = at_most(width, *common.maxW);
  return at_least(width, 0);
}

double apply_height_limits(double height, const XfaNodeCommon& common) {
  if (common.minH) height = at_least(height, *common.minH);
  if (common.maxH && *common.maxH > 0) height = at_most(height, *common.maxH);
  return at_least(height, 0);
}

// One measured thing: a template node, or a member field of an exclusion group measured as a
// field node.
struct Target {
  // Exactly one of the two pointers must be set. common() and field() fall back to member when
  // node is null, so a target with neither would dereference a null pointer.
  const XfaNode* node = nullptr;
  const XfaField* member = nullptr;
  const XfaNodeCommon& common() const { return node ? node->common() : member->common; }
  const XfaField* field() const { return node ? node->field() : member; }
};

NodeSize measure_target(XfaLayoutState& state, Target target, double available, const InheritedStyle& parent,
                        std::size_t depth);

template <typename Visit>
void each_taking_part(const std::vector<XfaNode>& nodes, Visit&& visit) {
  // The index passed on is the position in the full list, counting the entries that are skipped,
  // so a caller can use it to look the child up in the same vector.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (takes_part(nodes[i].common())) visit(i, Target{&nodes[i], nullptr});
}
template <typename Visit>
void each_taking_part(const std::vector<XfaField>& fields, Visit&& visit) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (takes_part(fields[i].common)) visit(i, Target{nullptr, &fields[i]});
}

template <typename List>
double positioned_height(XfaLayoutState& state, const List& children, double content_width, const InheritedStyle& style,
                         std::size_t depth) {
  // The height is the lowest bottom edge of the children, not their sum: children at y 0 and 50
  // with heights 40 and 30 give 80. Starting from 0 means that an empty container, or one whose
  // children lie above its top, has no height.
  double height = 0;
  each_taking_part(children, [&](std::size_t, Target child) {
    const double x = child.common().x.value_or(0);
    // A child can use the width from its own x to the right edge, and at least 1, so an x beyond
    // the container still gives a usable width.
    const NodeSize size = measure_target(state, child, std::max(content_width - x, 1.0), style, depth + 1);
    height = std::max(height, child.common().y.value_or(0) + size.height);
  });
  return height;
}

// Fills lines from left to right and wraps, recording where each child lands relative to the
// container's content corner. With a width of 200 and three children 80 wide, the first two sit at
// x 0 and 80; the third would reach 240, so it starts a new line below the taller of the first
// two.
template <typename List>
FlowLines flow_list(XfaLayoutState& state, const List& children, double width, const InheritedStyle& style,
                    std::size_t depth) {
  FlowLines out;
  double line_x = 0;
  double line_y = 0;
  double line_height = 0;
  each_taking_part(children, [&](std::size_t index, Target child) {
    const NodeSize size = measure_target(state, child, width, style, depth + 1);
    // The test on line_x keeps a child wider than the whole line where it is when the line is
    // still unused; wrapping it would gain nothing. The 0.05 absorbs rounding, so children that
    // fill the line exactly stay together.
    if (line_x > 0 && line_x + size.width > width + 0.05) {
      line_y += line_height;
      line_x = 0;
      line_height = 0;
    }
    out.placements.push_back(FlowPlacement{index, line_x, line_y, size.width, at_least(size.height, 0)});
    line_x += size.width;
    if (!std::isnan(size.height)) line_height = std::max(line_height, size.height);
  });
  out.height = line_y + line_height;
  return out;
}

// The height of the flowed lines alone, for a measure that places nothing.
template <typename List>
double flow_lines_height(XfaLayoutState& state, const List& children, double width, const InheritedStyle& style,
                         std::size_t depth) {
  return flow_list(state, children, width, style, depth).height;
}

// Finds the natural width of a container that has no width of its own. One pass gathers the sum,
// the widest child and the furthest right edge, and the layout kind then picks one of them. Each
// child is measured against the full room.
template <typename List>
double content_width_of(XfaLayoutState& state, const List& children, XfaLayoutKind kind, bool is_area, double room,
                        const InheritedStyle& style, std::size_t depth) {
  double sum = 0;
  double widest = 0;
  double reach = 0;
  bool any = false;
  each_taking_part(children, [&](std::size_t, Target child) {
    const NodeSize size = measure_target(state, child, room, style, depth + 1);
    any = true;
    sum += size.width;
    widest = std::max(widest, size.width);
    reach = std::max(reach, child.common().x.value_or(0) + size.width);
  });
  // An area has no layout kind of its own, so its children count as positioned whatever kind is
  // passed in.
  if (is_area) return at_most(reach, room);
  switch (kind) {
    case XfaLayoutKind::LrTb:
    case XfaLayoutKind::RlTb:
    case XfaLayoutKind::Row:
      if (!any) return 0;
      // Once the children no longer fit on one line the container takes the full room: a sum of
      // 240 in a room of 200 gives 200. When the room is not a number there is nothing to compare
      // with, and the sum stands.
      return std::isnan(room) || sum <= room + 0.05 ? sum : room;
    case XfaLayoutKind::Tb:
    case XfaLayoutKind::Table: return at_most(widest, room);
    default: return at_most(reach, room);
  }
}

// Gives the height inside the margins; measure_target adds those afterwards. Stacked children add
// up, positioned ones give their lowest edge, and flowed ones the height of their lines.
double subform_content_height(XfaLayoutState& state, const XfaSubform& subform, double content_width,
                              const InheritedStyle& style, std::size_t depth) {
  switch (subform.layout_kind) {
    case XfaLayoutKind::Position: return positioned_height(state, subform.children, content_width, style, depth);
    case XfaLayoutKind::Tb: {
      double height = 0;
      each_taking_part(subform.children, [&](std::size_t, Target child) {
        height += measure_target(state, child, content_width, style, depth + 1).height;
      });
      return height;
    }
    case XfaLayoutKind::LrTb:
    case XfaLayoutKind::RlTb: return flow_lines_height(state, subform.children, content_width, style, depth);
    case XfaLayoutKind::Table: {
      // The columns are worked out once for the whole table, so that every row is measured against
      // the same widths. A child that is not a row is stacked at the full content width.
      const std::vector<double> columns = table_column_widths(subform, content_width);
      double height = 0;
      each_taking_part(subform.children, [&](std::size_t, Target child) {
        const XfaSubform* row = child.node->subform();
        if (row && row->layout_kind == XfaLayoutKind::Row) {
          height += row_height(state, *row, columns, content_width, style, depth + 1);
        } else {
          height += measure_target(state, child, content_width, style, depth + 1).height;
        }
      });
      return height;
    }
    case XfaLayoutKind::Row:
      return row_height(state, subform, table_column_widths(subform, content_width), content_width, style, depth);
  }
  return 0;
}

double draw_content_height(const XfaLayoutState& state, const XfaDraw& draw, double content_width,
                           const InheritedStyle& style) {
  if (std::holds_alternative<XfaValueText>(draw.value.value) ||
      std::holds_alternative<XfaValueRichText>(draw.value.value)) {
    return measure_rich_text_height(value_paragraphs(draw.value), content_width, para_style_of(style),
                                    text_style_of(style), state_resolver(state));
  }
  if (const auto* image = std::get_if<XfaValueImage>(&draw.value.value)) {
    const auto pixels = image_pixel_size(image->data);
    // A picture is scaled to the content width and keeps its proportions: 400 by 200 pixels at
    // width 100 gives 100 * 200 / 400 = 50. A zero pixel width would divide by zero, so it takes
    // the square fallback below, as do pictures with unreadable or excessive dimensions.
    if (pixels && pixels->first <= 65535 && pixels->second <= 65535 &&
        static_cast<std::uint64_t>(pixels->first) * pixels->second <= 20'000'000 && pixels->first != 0)
      return content_width * pixels->second / pixels->first;
    return content_width;
  }
  return 0;
}

double field_content_height(const XfaLayoutState& state, const XfaField& field, double content_width,
                            const InheritedStyle& parent, const InheritedStyle& style) {
  const double font_size = field.common.font.size.value_or(style.font_size);
  double height = 0;
  if (field.ui_kind == XfaUiKind::CheckButton) {
    height = std::max(field.check_size.value_or(10), font_size * 1.15);
  } else {
    const double lines = field.multi_line ? 3 : 1;
    // With a font size of 10, a single line needs 11.5 + 4 = 15.5 and a multi-line field 34.5 + 4
    // = 38.5, before the margins around the input area. The field's value plays no part in this.
    height = lines * (font_size * 1.15) + 4 + field.ui_margin.top + field.ui_margin.bottom;
  }
  const auto extent = caption_extent(state, field, content_width, parent);
  if (!extent) return height;
  // A caption above or below takes its reserve from the height, so the two add up. Beside the
  // input the two share the same vertical space, and the taller one decides.
  if (extent->placement == XfaCaptionPlacement::Top || extent->placement == XfaCaptionPlacement::Bottom)
    return height + extent->reserve;
  // Dereferencing the caption relies on caption_extent giving a result for no field without one.
  const InheritedStyle own = caption_style(style, *field.caption);
  const double caption_height =
      measure_rich_text_height(value_paragraphs(field.caption->value), std::max(content_width - extent->reserve, 1.0),
                               para_style_of(own), text_style_of(own), state_resolver(state));
  return std::max(height, caption_height);
}

// Settles the width first, because the height of wrapped content depends on it, and then the
// height. Both include the node's margins. Containers call back here for their children through
// the helpers above, one level deeper each time, passing on the style derived from this node.
NodeSize measure_target(XfaLayoutState& state, Target target, double available, const InheritedStyle& parent,
                        std::size_t depth) {
  // The counter stops at its maximum instead of wrapping to zero, which would lift the limit
  // again. Cache hits are counted too, since this comes before the lookup.
  if (state.measure_count != UINT64_MAX) ++state.measure_count;
  const XfaNodeCommon& common = target.common();
  // Past either limit the node's own w and h, or the available width and 0, are returned without
  // visiting children, which ends the recursion. The result is not cached. Too many measurements
  // become an error later, in push_placed_item or flow_subform.
  if (depth > kMaxLayoutDepth || state.measure_count > kMaxMeasurements)
    return NodeSize{common.w.value_or(available), common.h.value_or(0)};

  const XfaNode* node = target.node;
  const XfaSubform* subform = node ? node->subform() : nullptr;
  const XfaArea* area = node ? node->area() : nullptr;
  const XfaExclGroup* group = node ? node->excl_group() : nullptr;
  const XfaField* field = target.field();
  const bool cached = subform || area;
  // The node is known by its address, so the template tree must not move while the cache is in
  // use. The depth belongs to the key because the same subtree measured nearer to the depth limit
  // may be cut short and come out differently. Keeping the width as bits gives an integer to
  // compare, where a double that is not a number would not equal itself.
  const MeasureKey key{node, std::bit_cast<std::uint64_t>(available), depth};
  if (cached) {
    // The parent style is compared as well, since the same node at the same width can wrap
    // differently under another font. A mismatch measures again, and the new result replaces the
    // entry.
    if (auto it = state.measure_cache.find(key); it != state.measure_cache.end() && it->second.style == parent)
      return NodeSize{it->second.width, it->second.height};
  }

  const InheritedStyle style = derive_inherited_style(parent, common);
  const XfaMargin& margin = common.margin;
  double width = 0;
  if (common.w) {
    width = *common.w;
  } else if (field || (node && node->draw())) {
    width = available;
  } else {
    const double room = at_least(available - margin.left - margin.right, 1);
    double content = 0;
    // Declared columns settle the width without measuring any row: 100, 150 and 80 make 330, cut
    // to 300 if that is the room.
    if (subform && subform->layout_kind == XfaLayoutKind::Table && !subform->column_widths.empty()) {
      double sum = 0;
      for (double column : subform->column_widths) sum += column;
      content = at_most(sum, room);
    } else if (subform) {
      content = content_width_of(state, subform->children, subform->layout_kind, false, room, style, depth);
    } else if (area) {
      content = content_width_of(state, area->children, XfaLayoutKind::Position, true, room, style, depth);
    } else if (group) {
      content = content_width_of(state, group->fields, group->layout_kind, false, room, style, depth);
    }
    // A width derived from content never exceeds what is available, while an explicit w is taken
    // as it stands.
    width = at_most(content + margin.left + margin.right, available);
  }
  // The limits must act before the height is worked out: a minW that widens the node also gives
  // its text longer lines.
  width = apply_width_limits(width, common);

  double height = 0;
  if (common.h) {
    height = *common.h;
  } else {
    const double content_width = at_least(width - margin.left - margin.right, 1);
    double content = 0;
    if (subform) {
      content = subform_content_height(state, *subform, content_width, style, depth);
    } else if (area) {
      content = positioned_height(state, area->children, content_width, style, depth);
    } else if (group) {
      if (group->layout_kind == XfaLayoutKind::Position) {
        content = positioned_height(state, group->fields, content_width, style, depth);
      } else if (group->layout_kind == XfaLayoutKind::Tb) {
        each_taking_part(group->fields, [&](std::size_t, Target member) {
          content += measure_target(state, member, content_width, style, depth + 1).height;
        });
      } else {
        content = flow_lines_height(state, group->fields, content_width, style, depth);
      }
    } else if (field) {
      // The field passes on both styles: caption_extent works from the parent's, while the font
      // size and the caption text use the style derived for the field.
      content = field_content_height(state, *field, content_width, parent, style);
    } else if (const XfaDraw* draw = node->draw()) {
      content = draw_content_height(state, *draw, content_width, style);
    }
    height = content + margin.top + margin.bottom;
  }
  height = apply_height_limits(height, common);

  // The entry holds the parent's style rather than the derived one, since that is what the lookup
  // compares.
  if (cached) state.measure_cache.insert_or_assign(key, MeasureEntry{parent, width, height});
  return NodeSize{width, height};
}

}  // namespace

// Returns the full size, width as well as height. The available width is the outer one, from which
// the node's margins are still to be taken.
NodeSize measure_node_height(XfaLayoutState& state, const XfaNode& node, double available_width,
                             const InheritedStyle& parent_style, std::size_t depth) {
  return measure_target(state, Target{&node, nullptr}, available_width, parent_style, depth);
}

NodeSize measure_field(XfaLayoutState& state, const XfaField& field, double available_width,
                       const InheritedStyle& parent_style, std::size_t depth) {
  return measure_target(state, Target{nullptr, &field}, available_width, parent_style, depth);
}

double positioned_children_height(XfaLayoutState& state, const std::vector<XfaNode>& children, double content_width,
                                  const InheritedStyle& style, std::size_t depth) {
  return positioned_height(state, children, content_width, style, depth);
}

FlowLines flow_lines(XfaLayoutState& state, const std::vector<XfaNode>& children, double width,
                     const InheritedStyle& style, std::size_t depth) {
  return flow_list(state, children, width, style, depth);
}

FlowLines flow_field_lines(XfaLayoutState& state, const std::vector<XfaField>& fields, double width,
                           const InheritedStyle& style, std::size_t depth) {
  return flow_list(state, fields, width, style, depth);
}

// Declared widths are returned unchanged, even if they do not add up to the given width. Otherwise
// the row with the most children sets the number of equal columns: rows of 3 and 4 children in a
// width of 400 give four columns of 100. Starting at 1 avoids a division by zero for a table
// without rows.
std::vector<double> table_column_widths(const XfaSubform& subform, double width) {
  if (!subform.column_widths.empty()) return subform.column_widths;
  std::size_t n = 1;
  for (const XfaNode& child : subform.children)
    if (const XfaSubform* row = child.subform()) n = std::max(n, row->children.size());
  return std::vector<double>(n, width / static_cast<double>(n));
}

// Walks the cells across the columns, giving each the sum of the columns it spans. With columns of
// 100, 150 and 80, a cell with colSpan 2 gets x 0 and width 250, and the next one x 250 and width
// 80. The cells' positions do not include the row's margins.
RowCells layout_row_cells(XfaLayoutState& state, const XfaSubform& row, const std::vector<double>& column_widths,
                          double width, const InheritedStyle& style, std::size_t depth) {
  const InheritedStyle row_style = derive_inherited_style(style, row.common);
  RowCells out;
  std::size_t column = 0;
  double x = 0;
  double tallest = 0;
  each_taking_part(row.children, [&](std::size_t index, Target child) {
    // A colSpan of 0 counts as 1, and a larger one is cut to one more than the number of columns:
    // 50 over three columns becomes 4. The sum of column and span then stays small, and the cell
    // still reaches the last column.
    const std::size_t span = std::max<std::uint64_t>(child.common().colSpan, 1) > column_widths.size()
                                 ? column_widths.size() + 1
                                 : static_cast<std::size_t>(std::max<std::uint64_t>(child.common().colSpan, 1));
    double cell = 0;
    if (column < column_widths.size()) {
      const std::size_t end = std::min(column + span, column_widths.size());
      for (std::size_t c = column; c < end; ++c) cell += column_widths[c];
    } else {
      // A cell beyond the last column falls back on its own width, or on what is left of the row,
      // with at least 1.
      cell = child.common().w.value_or(std::max(width - x, 1.0));
    }
    const NodeSize size = measure_target(state, child, cell, row_style, depth + 1);
    // The cell keeps the width of its columns, not the measured width of its content, so that
    // cells line up from row to row.
    out.cells.push_back(FlowPlacement{index, x, 0, cell, at_least(size.height, 0)});
    column = column + span < column ? SIZE_MAX : column + span;
    x += cell;
    if (!std::isnan(size.height)) tallest = std::max(tallest, size.height);
  });
  // An explicit h already covers the whole row, so the margins are added only to a height taken
  // from the tallest cell.
  if (row.common.h) {
    out.height = *row.common.h;
  } else {
    out.height = tallest + row.common.margin.top + row.common.margin.bottom;
  }
  out.height = apply_height_limits(out.height, row.common);
  return out;
}

// Lays out the cells and keeps just the height, so a row is measured by the same steps that
// position its cells.
double row_height(XfaLayoutState& state, const XfaSubform& row, const std::vector<double>& column_widths, double width,
                  const InheritedStyle& style, std::size_t depth) {
  return layout_row_cells(state, row, column_widths, width, style, depth).height;
}

}  // namespace quirelet::xfa
