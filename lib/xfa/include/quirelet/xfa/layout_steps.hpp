/*
 * Declares the steps that turn template nodes into placed page items, all but the plain
 * conversions and table_column_widths working on one shared XfaLayoutState. Measuring and flowing
 * functions return plain sizes and positions, while placing functions return an expected whose
 * error the caller has to pass on. Measuring takes just an InheritedStyle; placing takes a whole
 * LayoutContext, because a placed field also needs its SOM path. The depth arguments carry the
 * nesting level down the recursion, and the run's limits sit beside the state's own declaration.
 */
#pragma once
// The stages of a layout run on its state: measuring nodes, placing fields, draws and nodes in
// rectangles, and flowing subforms down the content areas of the page areas.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/xfa/layout_state.hpp"
#include "quirelet/xfa/text_layout.hpp"

namespace quirelet::xfa {

// Lengths are in points, like those of the placed items.
struct NodeSize {
  double width = 0;
  double height = 0;
};

// Measurement (never fails; bounded by depth and the run's measurement count).
[[nodiscard]] NodeSize measure_node_height(XfaLayoutState& state, const XfaNode& node, double available_width,
                                           const InheritedStyle& parent_style, std::size_t depth);
// Takes a bare XfaField, so members of an exclusion group, which are held as fields and not as
// nodes, can be measured without wrapping them.
[[nodiscard]] NodeSize measure_field(XfaLayoutState& state, const XfaField& field, double available_width,
                                     const InheritedStyle& parent_style, std::size_t depth);
// Gives one height for the whole list and no placements, unlike flow_lines.
[[nodiscard]] double positioned_children_height(XfaLayoutState& state, const std::vector<XfaNode>& children,
                                                double content_width, const InheritedStyle& style, std::size_t depth);
// Each placement's index refers to the full child list, so with a hidden second child the third
// one still has index 2, not 1. Use it to look the child up; the position within `placements` can
// differ.
struct FlowLines {
  std::vector<FlowPlacement> placements;
  double height = 0;
};
[[nodiscard]] FlowLines flow_lines(XfaLayoutState& state, const std::vector<XfaNode>& children, double width,
                                   const InheritedStyle& style, std::size_t depth);
// The same flow over the member fields of an exclusion group.
[[nodiscard]] FlowLines flow_field_lines(XfaLayoutState& state, const std::vector<XfaField>& fields, double width,
                                         const InheritedStyle& style, std::size_t depth);
// Needs no layout state, so it adds nothing to the run's measurement count. Pass the same widths
// to row_height and place_row, or a row's measured height will not fit the cells placed in it.
[[nodiscard]] std::vector<double> table_column_widths(const XfaSubform& subform, double width);
// Cells follow the same index rule as FlowLines.
struct RowCells {
  std::vector<FlowPlacement> cells;
  double height = 0;
};
[[nodiscard]] RowCells layout_row_cells(XfaLayoutState& state, const XfaSubform& row,
                                        const std::vector<double>& column_widths, double width,
                                        const InheritedStyle& style, std::size_t depth);
// Takes the same arguments as layout_row_cells, for callers that need the height without the
// cells.
[[nodiscard]] double row_height(XfaLayoutState& state, const XfaSubform& row, const std::vector<double>& column_widths,
                                double width, const InheritedStyle& style, std::size_t depth);

// Services the field placer shares with the writer's side.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> image_pixel_size(
    std::span<const std::uint8_t> bytes);
// Starts as a solid half-point line without colours, whereas a fresh PlacedWidget has width 0 and
// EdgeMode::None. An empty colour means none was set, which is not the same as black.
struct ResolvedBorder {
  std::optional<XfaColor> border_colour;
  std::optional<XfaColor> background_colour;
  double border_width = 0.5;
  EdgeMode border_style = EdgeMode::Solid;
};
[[nodiscard]] ResolvedBorder resolve_border(const std::optional<XfaBorder>& ui_border, bool white_background);
// Yields at most one action for the whole script list, as a PlacedWidget holds a single
// click_action.
[[nodiscard]] std::optional<ButtonAction> click_button_action(const std::vector<XfaScript>& events);
// (save text, display text) per display item; the save text is taken from `start` on.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> choice_item_pairs(
    std::span<const std::string> display_items, std::span<const std::string> save_items, std::size_t start);
// Gives a string even when there is no picture, since WidgetKind::Date stores a plain one.
[[nodiscard]] std::string picture_to_date_format(const std::optional<std::string>& edit_picture);

// Value conversions of fields.
[[nodiscard]] std::optional<std::string> caption_plain_text(const XfaValue& value);
[[nodiscard]] std::string field_value_text(const XfaField& field, std::string_view text);
[[nodiscard]] std::string choice_export_value(const XfaField& field, std::string_view text);
[[nodiscard]] std::string date_display_value(const std::optional<std::string>& date_picture, std::string_view value);

// Placing fields, draws and groups.
struct RadioGroupMember {
  std::optional<std::string> tooltip;
  // The two views own no characters: the strings behind them must outlive this struct.
  std::string_view group_key;
  std::string_view on_value;
  bool selected = false;
};
// Items are drawn in placing order, so a border placed after its contents is painted over them.
[[nodiscard]] std::expected<void, XfaError> place_border(XfaLayoutState& state, const XfaBorder& border,
                                                         const PlacementRect& rect);
[[nodiscard]] std::expected<void, XfaError> place_image_value(XfaLayoutState& state,
                                                              std::span<const std::uint8_t> bytes,
                                                              std::string_view content_type, const PlacementRect& rect);
// `radio` is a pointer and may be null, which lets a field be placed without group data. `index`
// tells apart siblings of the same name in the SOM path, as in "parent.name[2]".
[[nodiscard]] std::expected<void, XfaError> place_field(XfaLayoutState& state, const XfaField& field,
                                                        const PlacementRect& rect, const LayoutContext& parent,
                                                        const RadioGroupMember* radio, std::uint64_t index);
[[nodiscard]] std::expected<void, XfaError> place_exclusion_group(XfaLayoutState& state, const XfaExclGroup& group,
                                                                  const PlacementRect& rect,
                                                                  const LayoutContext& parent, std::size_t depth,
                                                                  std::uint64_t index);

// Placing nodes in rectangles.
[[nodiscard]] std::expected<void, XfaError> place_node(XfaLayoutState& state, const XfaNode& node,
                                                       const PlacementRect& rect, const LayoutContext& parent,
                                                       std::size_t depth, std::uint64_t index);
// Separate from place_node, which has no parameter for the table's column widths.
[[nodiscard]] std::expected<void, XfaError> place_row(XfaLayoutState& state, const XfaSubform& row,
                                                      const std::vector<double>& column_widths,
                                                      const PlacementRect& rect, const LayoutContext& parent,
                                                      std::size_t depth, std::uint64_t index);

// Page layout.
[[nodiscard]] std::expected<void, XfaError> flow_subform(XfaLayoutState& state, const XfaNode& node,
                                                         const FlowOrigin& origin, const LayoutContext& parent,
                                                         std::size_t depth, std::uint64_t index_base);
// A fresh state is in NoPage with a content area of size 0, so its area fields mean nothing until
// a page has been started.
[[nodiscard]] std::expected<void, XfaError> start_new_page(XfaLayoutState& state);
// For each node of the list, the number of earlier nodes with the same name; 0 when unnamed.
[[nodiscard]] std::vector<std::uint64_t> same_name_indices(const std::vector<XfaNode>& nodes);

}  // namespace quirelet::xfa
