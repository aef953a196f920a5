/*
 * Turns the JSON arguments of tool calls into typed values, and also holds the small text helpers
 * those tools need. Displayed coordinates are read as finite numbers and mapped through the page's
 * geometry, so callers receive PDF user space. The first item that does not fit ends a decode with
 * an InvalidArgument error, and the items already read are dropped. Points, quads, strokes and
 * line endings refuse a value that is not an array, while steps, ranges, printer options, paths
 * and list values take a value of the wrong container type as an empty list. No function here
 * keeps state between calls.
 */
#include "quirelet/automation/arguments/argument_decoders.hpp"

#include <cstdio>

#include "quirelet/base/chars.hpp"

namespace quirelet::automation {
namespace {

struct NamedColour {
  std::string_view name;
  std::string_view hex;
};
// Names must be lower case, because parse_colour lowers its input before comparing, and the hex
// texts carry no "#".
constexpr NamedColour NAMED_COLOURS[] = {
    {"red", "E32222"},  {"orange", "FF8A00"}, {"yellow", "FFEF00"}, {"green", "2E9E5C"},
    {"blue", "0078D6"}, {"purple", "8A3FD1"}, {"pink", "FF5FA2"},   {"black", "000000"},
    {"gray", "808080"}, {"grey", "808080"},   {"white", "FFFFFF"},
};

// The size must be exactly two, so [10, 20, 5] is refused rather than cut to its first two
// numbers.
std::optional<Point> exact_point(const Json& item) {
  if (!item.is_array() || item.size() != 2) return std::nullopt;
  const auto x = json_finite_number(item[0]);
  const auto y = json_finite_number(item[1]);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

// The position of a name is the numeric value of its ActionStepKind, as action_step_from_name
// casts the index: "sanitize" at index 3 becomes the kind with value 3. Reordering one list
// without the other would silently run the wrong step.
constexpr std::string_view kStepNames[] = {
    "recognize_text", "reduce_file_size",   "remove_hidden_information",
    "sanitize",       "flatten_comments",   "flatten_fields",
    "add_watermark",  "add_footer",         "add_header",
    "set_title",      "detect_form_fields", "run_javascript",
};

}  // namespace

// Bytes outside A to Z are kept, so UTF-8 sequences pass unchanged and the locale has no
// influence.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A name is first replaced by its hex text, then both forms take the same path: "Orange" becomes
// "FF8A00", whose pairs 255, 138 and 0 give about 1.0, 0.541 and 0.0.
ArgResult<Colour> parse_colour(std::string_view text) {
  std::string candidate = ascii_lower(text);
  for (const NamedColour& named : NAMED_COLOURS) {
    // The loop may run on after a match, since no replacement text equals a later name.
    if (candidate == named.name) candidate = named.hex;
  }
  // The view points into `candidate`, which must not change from here on. Every leading "#" is
  // dropped, so "##ff8a00" is accepted too.
  std::string_view digits = candidate;
  while (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  Colour colour{};
  // This check comes before any indexing; the short form "#f80" has three digits and is refused.
  bool valid = digits.size() == 6;
  for (std::size_t i = 0; valid && i < 3; ++i) {
    const int high = base::hex_digit_value(digits[2 * i]);
    const int low = base::hex_digit_value(digits[2 * i + 1]);
    valid = high >= 0 && low >= 0;
    if (valid) colour[i] = (high * 16 + low) / 255.0;
  }
  if (!valid)
    return std::unexpected(ToolError::invalid_argument(std::string(text) + " is not a colour (use #RRGGBB or a name)"));
  return colour;
}

// A 20 by 20 box at the point is mapped as a whole and the corner taken from the result. On a
// rotated page, the point mapped alone could land on another corner of that box.
Point icon_corner_to_pdf(const render::PageGeometry& geometry, Point point) {
  const Rect mapped = geometry.to_pdf_rect({point[0], point[1], point[0] + 20, point[1] + 20});
  return {mapped[0], mapped[3]};
}

// `what` opens the error text. An empty array gives an empty list, so a caller that needs a
// minimum number of points must check for it.
ArgResult<std::vector<Point>> decode_points(const Json& items, const render::PageGeometry& geometry,
                                            std::string_view what) {
  std::vector<Point> points;
  const auto refuse = [&] {
    return std::unexpected(
        ToolError::invalid_argument(std::string(what) + " needs `points`: an array of [x, y] points"));
  };
  if (!items.is_array()) return refuse();
  for (const Json& item : items) {
    const auto point = exact_point(item);
    if (!point) return refuse();
    points.push_back(geometry.to_pdf_point(*point));
  }
  return points;
}

ArgResult<std::vector<Quad>> decode_quads(const Json& items, const render::PageGeometry& geometry) {
  std::vector<Quad> quads;
  const auto refuse = [] { return std::unexpected(ToolError::quads_shape()); };
  if (!items.is_array()) return refuse();
  for (const Json& item : items) {
    if (!item.is_array() || item.size() != 8) return refuse();
    Quad quad{};
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const auto x = json_finite_number(item[2 * corner]);
      const auto y = json_finite_number(item[2 * corner + 1]);
      if (!x || !y) return refuse();
      // Each corner is mapped on its own, in the order given, so a slanted quad keeps its shape
      // instead of becoming a bounding box.
      const Point mapped = geometry.to_pdf_point({*x, *y});
      quad[2 * corner] = mapped[0];
      quad[2 * corner + 1] = mapped[1];
    }
    quads.push_back(quad);
  }
  return quads;
}

// One range can give several rectangles, so the result can be longer than `ranges` and does not
// tell which range a quad came from.
std::vector<Quad> quads_for_char_ranges(const render::PageText& text, const render::PageGeometry& geometry,
                                        std::span<const render::TextMatch> ranges) {
  std::vector<Quad> quads;
  for (const render::TextMatch& range : ranges) {
    for (const render::TextRect& rect : text.selection_rects(range.start, range.end)) {
      quads.push_back(render::display_rect_to_quad(geometry, rect));
    }
  }
  return quads;
}

ArgResult<std::vector<std::vector<Point>>> decode_strokes(const Json& items, const render::PageGeometry& geometry) {
  std::vector<std::vector<Point>> strokes;
  const auto refuse = [] { return std::unexpected(ToolError::strokes_shape()); };
  if (!items.is_array()) return refuse();
  for (const Json& stroke : items) {
    if (!stroke.is_array()) return refuse();
    // The reference stays valid because `strokes` grows again only in the next outer round. An
    // empty stroke is kept as an empty list.
    std::vector<Point>& points = strokes.emplace_back();
    for (const Json& item : stroke) {
      const auto point = exact_point(item);
      if (!point) return refuse();
      points.push_back(geometry.to_pdf_point(*point));
    }
  }
  return strokes;
}

ArgResult<std::vector<annot::LineEnding>> decode_line_endings(const Json& items) {
  std::vector<annot::LineEnding> endings;
  const auto not_names = [] {
    return std::unexpected(ToolError::invalid_argument("endings must be line-ending names"));
  };
  if (!items.is_array()) return not_names();
  for (const Json& item : items) {
    if (!item.is_string()) return not_names();
    const std::string& name = item.get_ref<const std::string&>();
    const auto ending = annot::LineEnding::from_name(name);
    if (!ending) {
      return std::unexpected(ToolError::invalid_argument(
          "unknown line ending " + name +
          " (None, Square, Circle, Diamond, OpenArrow, ClosedArrow, Butt, ROpenArrow, RClosedArrow, Slash)"));
    }
    endings.push_back(*ending);
  }
  return endings;
}

ArgResult<std::pair<annot::LineEnding, annot::LineEnding>> line_endings_for_kind(
    std::string_view kind, const std::optional<std::vector<annot::LineEnding>>& endings) {
  // Given endings override the kind's defaults, even for an arrow; a list that is present but
  // empty is refused, not replaced by them.
  if (endings) {
    if (endings->size() != 2) {
      return std::unexpected(
          ToolError::invalid_argument("a line or polyline needs two endings, the start and the end"));
    }
    return std::pair{(*endings)[0], (*endings)[1]};
  }
  if (kind == "arrow") return std::pair{annot::LineEnding::None, annot::LineEnding::OpenArrow};
  return std::pair{annot::LineEnding::None, annot::LineEnding::None};
}

std::optional<ActionStepKind> action_step_from_name(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kStepNames); ++i) {
    if (kStepNames[i] == name) return static_cast<ActionStepKind>(i);
  }
  return std::nullopt;
}

// A step that takes text must be listed here, otherwise decode_action_steps drops its `arg`
// without an error.
bool action_step_takes_argument(ActionStepKind kind) {
  switch (kind) {
    case ActionStepKind::AddWatermark:
    case ActionStepKind::AddFooter:
    case ActionStepKind::AddHeader:
    case ActionStepKind::SetTitle:
    case ActionStepKind::RunJavascript: return true;
    default: return false;
  }
}

ArgResult<std::vector<ActionStep>> decode_action_steps(const Json& items) {
  std::vector<ActionStep> steps;
  if (!items.is_array()) return steps;
  // A missing member, a non-text member and an item that is not an object all read as empty text.
  // For `step` this ends in the "unknown step" error; for `arg` the step goes on with an empty
  // argument.
  const auto text_member = [](const Json& item, std::string_view key) -> std::string {
    if (!item.is_object()) return {};
    const auto found = item.find(key);
    if (found == item.end() || !found->is_string()) return {};
    return found->get<std::string>();
  };
  for (const Json& item : items) {
    const std::string name = text_member(item, "step");
    const auto kind = action_step_from_name(name);
    if (!kind) return std::unexpected(ToolError::invalid_argument("unknown step " + name));
    steps.push_back({*kind, action_step_takes_argument(*kind) ? text_member(item, "arg") : std::string()});
  }
  return steps;
}

// Null keeps its place as an empty optional, so ["1-3", null] gives two entries and positions
// still match the input. The range texts are not parsed here, and the index in the error counts
// from 0.
ArgResult<std::vector<std::optional<std::string>>> decode_range_list(const Json& items) {
  std::vector<std::optional<std::string>> ranges;
  if (!items.is_array()) return ranges;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].is_null()) {
      ranges.emplace_back();
    } else if (items[i].is_string()) {
      ranges.emplace_back(items[i].get<std::string>());
    } else {
      return std::unexpected(
          ToolError::invalid_argument("pages[" + std::to_string(i) + "] must be a range string or null"));
    }
  }
  return ranges;
}

// Numbers and booleans are refused, not converted to text.
ArgResult<std::vector<std::pair<std::string, std::string>>> decode_printer_options(const Json& members) {
  std::vector<std::pair<std::string, std::string>> options;
  if (!members.is_object()) return options;
  for (const auto& [name, value] : members.items()) {
    if (!value.is_string()) {
      return std::unexpected(
          ToolError::invalid_argument("options." + name + " must be a string (a choice from printer_options)"));
    }
    options.emplace_back(name, value.get<std::string>());
  }
  return options;
}

// The texts come back as written; no path is resolved or checked here.
ArgResult<std::vector<std::string>> decode_paths(const Json& items) {
  std::vector<std::string> paths;
  if (!items.is_array()) return paths;
  for (const Json& item : items) {
    if (!item.is_string()) return std::unexpected(ToolError::invalid_argument("paths must be strings"));
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

ArgResult<std::vector<std::string>> decode_list_values(const Json& items, std::string_view field) {
  std::vector<std::string> values;
  if (!items.is_array()) return values;
  for (const Json& item : items) {
    if (!item.is_string()) {
      return std::unexpected(ToolError::invalid_argument(std::string(field) + ": list values must be strings"));
    }
    values.push_back(item.get<std::string>());
  }
  return values;
}

std::string quote_text(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as below 0x20 and be
    // escaped; as unsigned they pass through, keeping UTF-8 intact.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escaped[16];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace quirelet::automation
