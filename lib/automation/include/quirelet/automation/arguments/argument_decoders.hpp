#pragma once
// Decoders for the structured arguments the plain readers do not cover: colours, coordinates on
// the displayed page, point lists, quadrilaterals, strokes, line endings, action steps, page
// ranges, option maps and path lists. List decoders keep the order and stop at the first item
// that fails, with that item's message.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::automation {

// Red, green and blue, each 0..1.
using Colour = std::array<double, 3>;

// A colour name (red, orange, yellow, green, blue, purple, pink, black, gray/grey, white; ASCII
// case ignored) or six hexadecimal digits after any number of "#".
[[nodiscard]] ArgResult<Colour> parse_colour(std::string_view text);

// The PDF point used as the top-left corner of a 20-point comment icon placed at `point`.
[[nodiscard]] Point icon_corner_to_pdf(const render::PageGeometry& geometry, Point point);

// Eight numbers: four PDF points in the order given.
using Quad = std::array<double, 8>;

[[nodiscard]] ArgResult<std::vector<Point>> decode_points(const Json& items, const render::PageGeometry& geometry,
                                                          std::string_view what);
[[nodiscard]] ArgResult<std::vector<Quad>> decode_quads(const Json& items, const render::PageGeometry& geometry);
// The quadrilaterals that mark character ranges of a page's text: for each range in order, one
// per line it spans, mapped from the displayed page to PDF space.
[[nodiscard]] std::vector<Quad> quads_for_char_ranges(const render::PageText& text,
                                                      const render::PageGeometry& geometry,
                                                      std::span<const render::TextMatch> ranges);
[[nodiscard]] ArgResult<std::vector<std::vector<Point>>> decode_strokes(const Json& items,
                                                                        const render::PageGeometry& geometry);

[[nodiscard]] ArgResult<std::vector<annot::LineEnding>> decode_line_endings(const Json& items);
// Two given endings as (start, end); without endings an arrow gets (None, OpenArrow) and every
// other kind (None, None).
[[nodiscard]] ArgResult<std::pair<annot::LineEnding, annot::LineEnding>> line_endings_for_kind(
    std::string_view kind, const std::optional<std::vector<annot::LineEnding>>& endings);

// One step of an action sequence; the kinds are listed in this order.
enum class ActionStepKind : std::uint8_t {
  RecognizeText,
  ReduceFileSize,
  RemoveHiddenInformation,
  Sanitize,
  FlattenComments,
  FlattenFields,
  AddWatermark,
  AddFooter,
  AddHeader,
  SetTitle,
  DetectFormFields,
  RunJavascript,
};
struct ActionStep {
  ActionStepKind kind = ActionStepKind::RecognizeText;
  // The watermark, footer or header text, the title or the script; empty for the other kinds.
  std::string argument;
  friend bool operator==(const ActionStep&, const ActionStep&) = default;
};
[[nodiscard]] std::optional<ActionStepKind> action_step_from_name(std::string_view name);
[[nodiscard]] bool action_step_takes_argument(ActionStepKind kind);
[[nodiscard]] ArgResult<std::vector<ActionStep>> decode_action_steps(const Json& items);

// Items that are a page-range text ("1-3, 6") or null for all pages.
[[nodiscard]] ArgResult<std::vector<std::optional<std::string>>> decode_range_list(const Json& items);
// (name, value) pairs in key order.
[[nodiscard]] ArgResult<std::vector<std::pair<std::string, std::string>>> decode_printer_options(const Json& members);
[[nodiscard]] ArgResult<std::vector<std::string>> decode_paths(const Json& items);
[[nodiscard]] ArgResult<std::vector<std::string>> decode_list_values(const Json& items, std::string_view field);

// ASCII letters lowered, every other byte kept.
[[nodiscard]] std::string ascii_lower(std::string_view text);

// A caller's text as a quoted string: escaped quotes and backslashes, \t \n \r, other control
// characters as \u{hex}.
[[nodiscard]] std::string quote_text(std::string_view text);

}  // namespace quirelet::automation
