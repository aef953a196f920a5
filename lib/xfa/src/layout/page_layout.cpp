// Turning the template tree into pages: occurrence counts, flowing subforms down the content
// areas of the page areas, moving on when a piece does not fit, breaks, and a table's leader
// row repeated after a break.
#include <algorithm>

#include "layout_numbers.hpp"
#include "quirelet/xfa/layout_steps.hpp"

namespace quirelet::xfa {
namespace {

// Takes the number of matching data groups, or the initial count when there are none, and then
// applies the limits. Seven groups with a max of 5 give 5, while no data and an initial count of 0
// still give 1. A max of exactly 1 skips the search in the data, as it could not raise the count.
std::uint64_t occurrence_count(const XfaLayoutState& state, const XfaSubform& subform, std::string_view container) {
  const XfaOccur& occur = subform.occur;
  std::uint64_t count = 0;
  if (state.data && subform.common.name && occur.max != std::optional<std::uint64_t>(1))
    count = count_data_instances(*state.data, parse_som_path(container), *subform.common.name);
  if (count == 0) count = occur.initial;
  if (occur.max) count = std::min(count, *occur.max);
  count = std::min(count, kMaxOccurrences);
  return count == 0 ? 1 : count;
}

// Moves the cursor past a piece just placed and marks the area as used, even for a height of 0.
// Before the first page there is no cursor to move.
void mark_occupied(XfaLayoutState& state, double height) {
  if (state.pages.empty()) return;
  state.cursor_y += detail::non_negative(height);
  state.area_state = ContentAreaState::Occupied;
}

void enter_content_area(XfaLayoutState& state, const XfaPageArea& page_area, std::size_t index) {
  state.content_area_index = index;
  if (index < page_area.content_areas.size()) {
    const XfaContentArea& area = page_area.content_areas[index];
    state.area_x = area.x;
    state.area_y = area.y;
    state.area_w = area.w;
    state.area_h = area.h;
  } else {
    // A page area without content areas, or an index past its last one, makes the whole page the
    // content area.
    state.area_x = 0;
    state.area_y = 0;
    state.area_w = page_area.width;
    state.area_h = detail::non_negative(page_area.height);
  }
  state.cursor_y = state.area_y;
  // Empty tells overflow_step not to move on again. A piece taller than the area is therefore
  // placed at its top instead of starting page after page.
  state.area_state = ContentAreaState::Empty;
}

// Before a piece of height h goes at the cursor: moves on to the next content area or page when
// it does not fit. Tells whether it moved.
std::expected<bool, XfaError> overflow_step(XfaLayoutState& state, double h) {
  if (state.pages.empty() || state.area_state != ContentAreaState::Occupied) return false;
  // The comparison is negated so that a height that is not a number counts as fitting. With an
  // area from 36 to 756 and the cursor at 700, a piece of 56 stays, and one of 60 moves on.
  if (!(state.cursor_y + h > state.area_y + state.area_h + 0.01)) return false;
  const XfaPageArea& page_area = (*state.page_set)[state.page_area_index];
  if (state.content_area_index + 1 < page_area.content_areas.size()) {
    enter_content_area(state, page_area, state.content_area_index + 1);
    return true;
  }
  if (auto started = start_new_page(state); !started) return std::unexpected(started.error());
  return true;
}

// Places every occurrence of one table row, moving on between occurrences where needed. The
// columns come from the table, so rows on different pages keep the same widths.
std::expected<void, XfaError> flow_row(XfaLayoutState& state, const XfaSubform& row, std::size_t position,
                                       std::uint64_t k, const std::vector<double>& columns, const XfaSubform* leader,
                                       std::size_t leader_position, std::uint64_t leader_index, double x, double width,
                                       const LayoutContext& context, std::size_t depth) {
  const std::uint64_t rows = occurrence_count(state, row, context.som_path);
  for (std::uint64_t r = 0; r < rows; ++r) {
    const double h = row_height(state, row, columns, width, context.style, depth + 1);
    // This has to come before the cursor is read, since a move changes it.
    auto moved = overflow_step(state, h);
    if (!moved) return std::unexpected(moved.error());
    // The leader is repeated only when this row has just moved to a new area, and not when the row
    // is the leader itself, which would then appear twice.
    if (*moved && leader && leader_position != position) {
      const double lh = row_height(state, *leader, columns, width, context.style, depth + 1);
      if (auto placed = place_row(state, *leader, columns, {x, state.cursor_y, width, detail::non_negative(lh)},
                                  context, depth + 1, leader_index);
          !placed)
        return placed;
      mark_occupied(state, lh);
    }
    // r + k numbers the instances on from the row's own index, keeping the occurrences of one row
    // apart in the paths built from it.
    if (auto placed = place_row(state, row, columns, {x, state.cursor_y, width, detail::non_negative(h)}, context,
                                depth + 1, r + k);
        !placed)
      return placed;
    mark_occupied(state, h);
  }
  return {};
}

// A piece that is placed whole in the flow, one after another. A subform among them repeats
// once per data group as a flowed one does: which data an instance binds to must not depend on
// the direction its own content runs in.
std::expected<void, XfaError> place_instances(XfaLayoutState& state, const XfaNode& child, double x, double width,
                                              const LayoutContext& context, std::size_t depth, std::uint64_t index) {
  const XfaSubform* subform = child.subform();
  const std::uint64_t count = subform ? occurrence_count(state, *subform, context.som_path) : 1;
  for (std::uint64_t r = 0; r < count; ++r) {
    // Just subforms count here, against the same total that flow_subform uses, so nested
    // repetition is limited as a whole and not per container.
    if (subform && ++state.flow_count > kMaxFlowedInstances)
      return std::unexpected(XfaError::Message{"the form is nested too deeply to lay out"});
    const NodeSize size = measure_node_height(state, child, width, context.style, depth + 1);
    if (auto moved = overflow_step(state, size.height); !moved) return std::unexpected(moved.error());
    if (auto placed = place_node(state, child, {x, state.cursor_y, size.width, detail::non_negative(size.height)},
                                 context, depth + 1, index + r);
        !placed)
      return placed;
    mark_occupied(state, size.height);
  }
  return {};
}

// Runs a subform's children down the page between its top and bottom margins, choosing for each
// child whether it may split across areas or is placed whole.
std::expected<void, XfaError> flow_children(XfaLayoutState& state, const XfaSubform& subform, double x,
                                            double instance_width, const LayoutContext& context, std::size_t depth) {
  const XfaMargin& m = subform.common.margin;
  if (!state.pages.empty()) state.cursor_y += detail::non_negative(m.top);
  x += m.left;
  const double width = std::max(instance_width - m.left - m.right, 1.0);
  const bool table = subform.layout_kind == XfaLayoutKind::Table;
  const std::vector<XfaNode>& children = subform.children;
  const std::vector<std::uint64_t> indices = same_name_indices(children);

  std::vector<double> columns;
  const XfaSubform* leader = nullptr;
  std::size_t leader_position = 0;
  if (table) {
    columns = table_column_widths(subform, width);
    if (subform.overflow_leader) {
      // The leader is the first child that has the given name and is itself a row. If none
      // matches, leader stays null and nothing is repeated after a break.
      for (std::size_t i = 0; i < children.size(); ++i) {
        const XfaSubform* s = children[i].subform();
        if (s && s->common.name == subform.overflow_leader && s->layout_kind == XfaLayoutKind::Row) {
          leader = s;
          leader_position = i;
          break;
        }
      }
    }
  }

  for (std::size_t i = 0; i < children.size(); ++i) {
    const XfaNode& child = children[i];
    if (!takes_part(child.common())) continue;
    const XfaSubform* s = child.subform();
    // A stacked subform or table without a fixed height flows on its own and may break between its
    // children. Rows of a table go through flow_row to share the columns, and everything else,
    // including a stacked subform with a fixed h, is placed in one piece.
    if (s && (s->layout_kind == XfaLayoutKind::Tb || s->layout_kind == XfaLayoutKind::Table) && !s->common.h) {
      // The origin hands down this container's x and width, so the nested subform does not go back
      // to the full content area.
      if (auto flowed = flow_subform(state, child, FlowOrigin{true, x, width}, context, depth + 1, indices[i]); !flowed)
        return flowed;
    } else if (table && s && s->layout_kind == XfaLayoutKind::Row) {
      if (auto flowed = flow_row(state, *s, i, indices[i], columns, leader, leader_position,
                                 leader ? indices[leader_position] : 0, x, width, context, depth);
          !flowed)
        return flowed;
    } else if (auto placed = place_instances(state, child, x, width, context, depth, indices[i]); !placed) {
      return placed;
    }
  }
  if (!state.pages.empty()) state.cursor_y += detail::non_negative(m.bottom);
  return {};
}

}  // namespace

// Chooses a page area, opens a page for it, sets the cursor to its first content area and places
// the page area's own nodes. It serves both breaks and overflow.
std::expected<void, XfaError> start_new_page(XfaLayoutState& state) {
  if (state.pages.size() >= kMaxLayoutPages)
    return std::unexpected(
        XfaError::Message{"the form lays out to more than " + std::to_string(kMaxLayoutPages) + " pages"});
  if (!state.page_set || state.page_set->empty())
    return std::unexpected(XfaError::Template{"the template has no page area"});
  // Holding the page set keeps the page area alive while the rest of the state changes.
  const std::shared_ptr<const std::vector<XfaPageArea>> page_set = state.page_set;
  // Growing the list keeps the counts from earlier pages and starts new entries at 0.
  state.page_area_uses.resize(page_set->size(), 0);
  // The first page area with uses left is taken, and the last one serves again when all are used
  // up. With a first area limited to 1 and a second without a limit, page one uses the first and
  // every later page the second.
  std::size_t chosen = page_set->size() - 1;
  for (std::size_t i = 0; i < page_set->size(); ++i) {
    const auto& max = (*page_set)[i].max_occur;
    if (!max || state.page_area_uses[i] < *max) {
      chosen = i;
      break;
    }
  }
  const XfaPageArea& page_area = (*page_set)[chosen];
  ++state.page_area_uses[chosen];
  // The page must be in the list before its nodes are placed, because push_placed_item adds to the
  // last page.
  state.pages.push_back(LaidOutPage{{}, page_area.width, page_area.height});
  state.page_area_index = chosen;
  enter_content_area(state, page_area, 0);

  // These nodes start from the base style and a path of their own, not from the subform whose flow
  // caused the break.
  const LayoutContext context = base_layout_context(page_area.name ? *page_area.name + "[0]" : std::string());
  const std::vector<std::uint64_t> indices = same_name_indices(page_area.nodes);
  for (std::size_t i = 0; i < page_area.nodes.size(); ++i) {
    const XfaNode& node = page_area.nodes[i];
    const XfaNodeCommon& c = node.common();
    if (!takes_part(c)) continue;
    const NodeSize size =
        measure_node_height(state, node, std::max(page_area.width - c.x.value_or(0), 1.0), context.style, 2);
    // The nodes sit at their own x and y on the page. mark_occupied is not called for them, so the
    // content area still counts as empty when the flow goes on.
    if (auto placed =
            place_node(state, node, {c.x.value_or(0), c.y.value_or(0), size.width, detail::non_negative(size.height)},
                       context, 2, indices[i]);
        !placed)
      return placed;
  }
  return {};
}

// Flows every occurrence of one subform. It and flow_children call each other for nested subforms,
// with depth, flow_count and measure_count limiting the work. Too great a depth ends quietly,
// while exceeding either count is an error.
std::expected<void, XfaError> flow_subform(XfaLayoutState& state, const XfaNode& node, const FlowOrigin& origin,
                                           const LayoutContext& parent, std::size_t depth, std::uint64_t index_base) {
  const XfaSubform* subform = node.subform();
  if (depth > kMaxLayoutDepth || !subform) return {};
  if (state.measure_count > kMaxMeasurements)
    return std::unexpected(XfaError::Message{"the form is nested too deeply to lay out"});
  // The break is skipped when the flow already stands at the top of a page's first content area,
  // which would otherwise leave a blank page. A later content area does break, even when empty,
  // because the page already has earlier areas behind it.
  if (subform->break_before && !state.pages.empty() &&
      (state.area_state == ContentAreaState::Occupied || state.content_area_index > 0)) {
    if (auto started = start_new_page(state); !started) return started;
  }
  const std::uint64_t n = occurrence_count(state, *subform, parent.som_path);
  for (std::uint64_t i = 0; i < n; ++i) {
    if (++state.flow_count > kMaxFlowedInstances)
      return std::unexpected(XfaError::Message{"the form is nested too deeply to lay out"});
    const LayoutContext context = derive_layout_context(parent, subform->common, index_base + i);
    double x = 0;
    double available = 612;
    // A nested subform keeps the column it was given. Otherwise the position is read again for
    // each instance, because the one before may have moved on to a content area with another x and
    // width.
    if (origin.given) {
      x = origin.x;
      available = origin.width;
    } else if (!state.pages.empty()) {
      x = state.area_x;
      available = state.area_w;
    }
    const XfaNodeCommon& c = subform->common;
    double width = c.w.value_or(available);
    if (c.minW) width = std::max(width, *c.minW);
    if (c.maxW && *c.maxW > 0) width = std::min(width, *c.maxW);
    width = std::max(width, 0.0);
    // What is available has the last word, even over minW: a width of 700 in an area of 540
    // becomes 540.
    width = std::min(width, std::max(available, 1.0));

    if ((subform->layout_kind == XfaLayoutKind::Tb || subform->layout_kind == XfaLayoutKind::Table) && !c.h) {
      if (auto flowed = flow_children(state, *subform, x, width, context, depth); !flowed) return flowed;
    } else {
      // measure_node_height derives the node's own style from the one it is given, so it gets the
      // parent's style here, and place_node likewise gets the parent context.
      const NodeSize size = measure_node_height(state, node, width, parent.style, depth);
      if (auto moved = overflow_step(state, size.height); !moved) return std::unexpected(moved.error());
      // Read after overflow_step, which may have moved the cursor to another area or page.
      const double y = state.pages.empty() ? 0 : state.cursor_y;
      if (auto placed =
              place_node(state, node, {x, y, width, detail::non_negative(size.height)}, parent, depth, index_base + i);
          !placed)
        return placed;
      mark_occupied(state, size.height);
    }
  }
  // The break comes once, after the last occurrence, not between occurrences.
  if (subform->break_after) {
    if (auto started = start_new_page(state); !started) return started;
  }
  return {};
}

}  // namespace quirelet::xfa
