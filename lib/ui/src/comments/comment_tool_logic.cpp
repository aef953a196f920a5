/*
 * Holds the rules of the comment tools, free of any window. Constant tables indexed by a tool's
 * numeric value give its command id, label, icon, menu group and first style. Points gathered by a
 * gesture become a comment kind, which is then dressed in the tool's current style from the
 * settings and wrapped in an edit operation. Other functions go the opposite way, from an existing
 * comment to the tool that matches it, so that its look can be taken over. Nothing here applies an
 * operation; it is returned to the caller.
 */
#include "comments/comment_tool_logic.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "quirelet/annot/appearance.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::gui {
namespace {

// The command id of a tool and the colour and line thickness its style starts with. The row's
// position is the tool's value, so a new tool needs its row at the same place here and in the
// table of faces.
struct ToolRow {
  std::string_view id;
  annot::RgbColor colour;
  double thickness;
};

// What the rail shows for a tool. The group is the number comment_group_members takes, and it must
// agree with the group array that lists the tool.
struct ToolFace {
  std::string_view label;
  std::string_view icon;
  std::uint8_t group;
};

// In the order of the tools' values.
// clang-format off
constexpr std::array<ToolFace, kCommentToolCount> kFaces{{
    {"Add a sticky note", "message-square-plus", 0}, {"Add a text box", "type", 0},
    {"Highlight", "highlighter", 1},                 {"Underline", "underline", 1},
    {"Strikethrough", "strikethrough", 1},           {"Squiggly underline", "spline", 1},
    {"Draw", "pencil", 2},                           {"Line", "minus", 2},
    {"Arrow", "move-right", 2},                      {"Rectangle", "square", 2},
    {"Oval", "circle", 2},                           {"Polygon", "pentagon", 2},
    {"Connected lines", "spline", 2},                {"Cloud", "cloud", 2},
    {"Add a callout", "message-square-quote", 0},    {"Insert text", "text-cursor-input", 1},
    {"Replace text", "replace", 1},                  {"Attach file", "paperclip", 0},
    {"Eraser", "eraser", 2},
}};
// clang-format on

using CT = CommentTool;
// These arrays fix the menu order, which is free to differ from the order of the tools' values:
// the callout is value 14 yet stands third here.
constexpr std::array<CommentTool, 4> kNoteGroup{CT::StickyNote, CT::TextBox, CT::Callout, CT::AttachFile};
constexpr std::array<CommentTool, 6> kTextGroup{CT::Highlight, CT::Underline,  CT::Strikethrough,
                                                CT::Squiggly,  CT::InsertText, CT::ReplaceText};
// Connected lines come before the polygon in the menu.
constexpr std::array<CommentTool, 9> kDrawGroup{CT::Draw,           CT::Line,    CT::Arrow, CT::Rectangle, CT::Oval,
                                                CT::ConnectedLines, CT::Polygon, CT::Cloud, CT::Eraser};

// In the order of the tools' values.
constexpr std::array<ToolRow, kCommentToolCount> kTools{{
    {"comment.note", {1.0, 0.82, 0.0}, 1.0},        {"comment.freetext", {0.0, 0.0, 0.0}, 0.0},
    {"comment.highlight", {1.0, 0.94, 0.0}, 1.0},   {"comment.underline", {0.0, 0.47, 0.84}, 1.0},
    {"comment.strikeout", {0.89, 0.13, 0.13}, 1.0}, {"comment.squiggly", {0.18, 0.62, 0.36}, 1.0},
    {"comment.ink", {0.0, 0.4, 0.87}, 2.0},         {"comment.line", {0.89, 0.13, 0.13}, 2.0},
    {"comment.arrow", {0.89, 0.13, 0.13}, 2.0},     {"comment.square", {0.89, 0.13, 0.13}, 2.0},
    {"comment.circle", {0.89, 0.13, 0.13}, 2.0},    {"comment.polygon", {0.89, 0.13, 0.13}, 2.0},
    {"comment.polyline", {0.89, 0.13, 0.13}, 2.0},  {"comment.cloud", {0.89, 0.13, 0.13}, 2.0},
    {"comment.callout", {0.0, 0.0, 0.0}, 1.0},      {"comment.caret", {0.0, 0.47, 0.84}, 1.0},
    {"comment.replace", {0.89, 0.13, 0.13}, 1.0},   {"comment.attach", {0.0, 0.47, 0.84}, 1.0},
    {"comment.eraser", {0.0, 0.4, 0.87}, 2.0},
}};

// A NaN coordinate takes the other point's value.
double or_other(double v, double other) {
  // Applied to both points in turn, this makes a pair such as NaN and 5 compare as 5 and 5. Only
  // when both are NaN does NaN remain.
  return std::isnan(v) ? other : v;
}

annot::Point corner_min(annot::Point a, annot::Point b) {
  return {std::min(or_other(a.x, b.x), or_other(b.x, a.x)), std::min(or_other(a.y, b.y), or_other(b.y, a.y))};
}
annot::Point corner_max(annot::Point a, annot::Point b) {
  return {std::max(or_other(a.x, b.x), or_other(b.x, a.x)), std::max(or_other(a.y, b.y), or_other(b.y, a.y))};
}

}  // namespace

// The position of the matching row is the tool's value, which is why the cast is enough. An
// unknown id gives nullopt, which run_command uses to tell that a command is not a comment tool.
std::optional<CommentTool> CommentTool::from_command_id(std::string_view id) noexcept {
  for (std::size_t i = 0; i < kTools.size(); ++i) {
    if (kTools[i].id == id) return static_cast<CommentTool>(i);
  }
  return std::nullopt;
}

// The checked access throws std::out_of_range for a value beyond the table instead of reading past
// it.
std::string_view CommentTool::command_id(CommentTool tool) {
  return kTools.at(static_cast<std::size_t>(tool)).id;
}

std::size_t comment_tool_group(CommentTool tool) {
  return kFaces.at(static_cast<std::size_t>(tool)).group;
}

// The spans view constants that live as long as the program, so callers may keep them. An unknown
// group number gives an empty span.
std::span<const CommentTool> comment_group_members(std::size_t group) {
  switch (group) {
    case 0: return kNoteGroup;
    case 1: return kTextGroup;
    case 2: return kDrawGroup;
    default: return {};
  }
}

std::string_view comment_tool_label(CommentTool tool) {
  return kFaces.at(static_cast<std::size_t>(tool)).label;
}

std::string_view comment_tool_icon(CommentTool tool) {
  return kFaces.at(static_cast<std::size_t>(tool)).icon;
}

// Tells how the pointer feeds a tool. The default covers freehand drawing, line, arrow, rectangle,
// oval and eraser, so a new tool becomes a drag tool unless it is listed here.
// tool_has_line_thickness builds on this answer.
GestureKind gesture_of(CommentTool tool) {
  switch (tool) {
    case CommentTool::StickyNote:
    case CommentTool::TextBox:
    case CommentTool::InsertText:
    case CommentTool::AttachFile: return GestureKind::Click;
    case CommentTool::Highlight:
    case CommentTool::Underline:
    case CommentTool::Strikethrough:
    case CommentTool::Squiggly:
    case CommentTool::ReplaceText: return GestureKind::Text;
    case CommentTool::Polygon:
    case CommentTool::ConnectedLines:
    case CommentTool::Cloud: return GestureKind::Vertices;
    case CommentTool::Callout: return GestureKind::Callout;
    default: return GestureKind::Drag;
  }
}

// Builds one entry per tool, with no fill, full opacity and the colour and thickness of its table
// row. Each index must occur once in the build order: a tool left out would fall back to the plain
// style, and the setters below would have nothing to change.
std::vector<CommentToolStyle> CommentToolSettings::default_comment_tool_styles() {
  // The eraser, replace and attach tools come first, then the shapes, and the first tools last; a
  // style is looked up by its tool, never by its place in the list.
  constexpr std::array<std::size_t, kCommentToolCount> kBuildOrder{18, 16, 17, 11, 12, 13, 14, 15, 0, 1,
                                                                   2,  3,  4,  5,  6,  7,  8,  9,  10};
  std::vector<CommentToolStyle> styles;
  styles.reserve(kTools.size());
  for (const std::size_t i : kBuildOrder) {
    styles.push_back(
        {static_cast<CommentTool>(i), CommentStyle{std::nullopt, kTools[i].colour, 1.0, kTools[i].thickness}});
  }
  return styles;
}

// A new shape takes its tool's entry, which the list built at start holds for every tool; the
// plain yellow-orange style only stands in for an entry that a stored list lost.
CommentStyle CommentToolSettings::style_for(CommentTool tool) const {
  // The result is a copy, so changing it does not touch the settings; the set_tool functions do
  // that.
  const auto found = std::ranges::find(comment_tool_styles, tool, &CommentToolStyle::tool);
  return found == comment_tool_styles.end() ? CommentStyle{} : found->style;
}

// Returns nullopt when the gesture is too small or has too few points for the tool, so that a
// stray click leaves no comment. Lines and boxes use only the first and last points; freehand
// strokes and vertex shapes keep them all.
std::optional<annot::NewCommentKind> shape_comment_from_points(CommentTool tool, std::span<const annot::Point> points) {
  if (points.empty()) return std::nullopt;
  const annot::Point first = points.front();
  const annot::Point last = points.back();
  const double width = std::abs(first.x - last.x);
  const double height = std::abs(first.y - last.y);
  const double length = std::hypot(first.x - last.x, first.y - last.y);
  switch (tool) {
    case CommentTool::Draw:
      if (points.size() < 2) return std::nullopt;
      return annot::Drawing{{annot::Stroke(points.begin(), points.end())}};
    case CommentTool::Line:
    case CommentTool::Arrow: {
      // Written as a negation so that a NaN length is refused as well. A drag from (0, 0) to (1,
      // 1) is about 1.41 long and makes no line.
      if (!(length >= 2)) return std::nullopt;
      annot::Line line;
      line.end_ending = tool == CommentTool::Arrow ? annot::LineEnding::OpenArrow : annot::LineEnding::None;
      line.start = first;
      line.end = last;
      return line;
    }
    case CommentTool::Rectangle:
    case CommentTool::Oval: {
      // Both sides must reach 2, so a drag of 10 by 1 is refused.
      if (!(width >= 2) || !(height >= 2)) return std::nullopt;
      // The drag may run in any direction. From (30, 10) to (5, 40) the corners become (5, 10) and
      // (30, 40).
      const annot::Point lo = corner_min(first, last);
      const annot::Point hi = corner_max(first, last);
      if (tool == CommentTool::Rectangle) return annot::Rectangle{lo, hi};
      return annot::Oval{lo, hi};
    }
    case CommentTool::Polygon:
    case CommentTool::Cloud:
      if (points.size() < 3) return std::nullopt;
      // A cloud is a polygon whose first field is 1 instead of 0.
      return annot::Polygon{static_cast<std::uint8_t>(tool == CommentTool::Cloud ? 1 : 0),
                            std::vector<annot::Point>(points.begin(), points.end())};
    case CommentTool::ConnectedLines:
      if (points.size() < 2) return std::nullopt;
      return annot::ConnectedLines{annot::LineEnding::None, annot::LineEnding::None,
                                   std::vector<annot::Point>(points.begin(), points.end())};
    default: return std::nullopt;
  }
}

// The tool alone decides the look; the kind is not checked against it, so callers must pass a
// matching pair. Author and contents are stored as given.
engine::EditOperation styled_comment_operation(std::uint64_t page, const CommentToolSettings& settings,
                                               std::string_view author, CommentTool tool, annot::NewCommentKind kind,
                                               std::string contents) {
  const CommentStyle style = settings.style_for(tool);
  annot::NewComment comment;
  comment.interior_color = style.fill;
  comment.color = style.colour;
  comment.opacity = style.opacity;
  comment.width = style.line_thickness;
  comment.contents = std::move(contents);
  comment.author = std::string(author);
  comment.kind = std::move(kind);
  comment.page = page;
  return engine::EditOperation::AddComment{std::move(comment)};
}

namespace {

// The look of a comment made without a tool's settings: its colour, line width and, for a few
// kinds, a fill.
struct KindLook {
  annot::RgbColor colour;
  double width = 1;
  std::optional<annot::RgbColor> fill;
};

constexpr annot::RgbColor kBlack{0, 0, 0};
constexpr annot::RgbColor kShapeRed{0.89, 0.13, 0.13};
constexpr annot::RgbColor kMarkupBlue{0.0, 0.47, 0.84};
constexpr annot::RgbColor kStampBlue{0.1, 0.3, 0.7};

KindLook look(annot::RgbColor colour, double width = 1, std::optional<annot::RgbColor> fill = std::nullopt) {
  return KindLook{colour, width, fill};
}

// Text markup and stamps are settled first because their look depends on a value inside them, not
// just on their type. The visit then chooses by type at compile time.
KindLook kind_look(const annot::NewCommentKind& kind) {
  if (const auto* markup = std::get_if<annot::TextMarkup>(&kind)) {
    // The numbers follow the order highlight, underline, strikethrough, squiggly, as
    // text_markup_operation computes them. Any number above 2 takes the squiggly green.
    switch (markup->style) {
      case 0: return look({1.0, 0.94, 0.0});
      case 1: return look(kMarkupBlue);
      case 2: return look(kShapeRed);
      default: return look({0.18, 0.62, 0.36});
    }
  }
  if (const auto* stamp = std::get_if<annot::Stamp>(&kind)) {
    // A stamp index with no known text stamp takes the blue fallback.
    const auto known = annot::TextStampKind::from_index(stamp->stamp);
    return look(known ? known->default_color() : kStampBlue, 2);
  }
  return std::visit(
      [](const auto& k) -> KindLook {
        using K = std::decay_t<decltype(k)>;
        // Each matching branch returns, so a kind that matches none reaches the last line. A new
        // kind added to the variant therefore compiles without a branch and gets the markup blue.
        if constexpr (std::is_same_v<K, annot::StickyNote>) return look({1.0, 0.82, 0.0});
        if constexpr (std::is_same_v<K, annot::Rectangle> || std::is_same_v<K, annot::Oval> ||
                      std::is_same_v<K, annot::Line> || std::is_same_v<K, annot::Polygon> ||
                      std::is_same_v<K, annot::ConnectedLines>) {
          return look(kShapeRed, 2);
        }
        if constexpr (std::is_same_v<K, annot::Drawing>) return look({0.0, 0.4, 0.87}, 2);
        if constexpr (std::is_same_v<K, annot::TextBox> || std::is_same_v<K, annot::Typewriter> ||
                      std::is_same_v<K, annot::PlacedSignature> || std::is_same_v<K, annot::PointStamp>) {
          return look(kBlack, 0);
        }
        if constexpr (std::is_same_v<K, annot::Mark> || std::is_same_v<K, annot::InkSignature>)
          return look(kBlack, 1.5);
        // The fill differs from the outline here: red border, black interior.
        if constexpr (std::is_same_v<K, annot::RedactionMark>) return look(kShapeRed, 1, kBlack);
        if constexpr (std::is_same_v<K, annot::Callout>) return look(kBlack, 1);
        return look(kMarkupBlue);  // inserted text, file attachment
      },
      kind);
}

}  // namespace

engine::EditOperation default_comment_operation(std::uint64_t page, annot::NewCommentKind kind, std::string contents,
                                                std::string_view author) {
  // The look must be read before the kind is moved into the comment further down.
  const KindLook look = kind_look(kind);
  annot::NewComment comment;
  comment.interior_color = look.fill;
  comment.color = look.colour;
  comment.opacity = 1;
  comment.width = look.width;
  comment.contents = std::move(contents);
  comment.author = std::string(author);
  comment.kind = std::move(kind);
  comment.page = page;
  return engine::EditOperation::AddComment{std::move(comment)};
}

engine::EditOperation text_markup_operation(std::uint64_t page, const CommentToolSettings& settings,
                                            std::string_view author, CommentTool tool, std::vector<annot::Quad> quads) {
  // The style is the tool's distance from Highlight: Highlight, value 2, gives 0 and Squiggly,
  // value 5, gives 3. It is meaningful only for those four tools, whose values must stay
  // consecutive and in this order.
  const auto style =
      static_cast<std::uint8_t>(static_cast<std::uint8_t>(tool) - static_cast<std::uint8_t>(CommentTool::Highlight));
  return styled_comment_operation(page, settings, author, tool, annot::TextMarkup{style, std::move(quads)}, {});
}

// Finds the ink comments near the stroke and returns one batch with an erase for each, or nullopt
// when there is nothing to erase. The test here compares boxes only; the stroke's points go along
// in each operation.
std::optional<engine::EditOperation> eraser_operation(std::uint64_t page,
                                                      std::span<const render::CommentSummary> comments,
                                                      std::span<const annot::Point> stroke, double zoom) {
  // The box starts inside out, with its minimum above its maximum. An empty stroke, or one whose x
  // or y values are all NaN, leaves it so and the check after the loop returns.
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = x0;
  double x1 = -x0;
  double y1 = -x0;
  for (const annot::Point& p : stroke) {
    if (!std::isnan(p.x)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    if (!std::isnan(p.y)) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  if (comments.empty() || !(x0 <= x1) || !(y0 <= y1)) return std::nullopt;
  // The eraser reaches 6 units on screen, whatever the zoom, but at least 1 on the page: zoom 2
  // gives 3, and zoom 10 gives 0.6, raised to 1. A zoom that is zero, negative or NaN counts as 1.
  const double radius = std::max(6.0 / (zoom > 0 ? zoom : 1.0), 1.0);
  std::vector<std::uint64_t> touched;
  for (const render::CommentSummary& c : comments) {
    // Replies, locked comments and anything but ink on this page are passed over, so the eraser
    // leaves other shapes alone.
    if (c.page_index != page || c.in_reply_to || c.subtype != "Ink" || c.locked) continue;
    // Two boxes meet when they overlap on both axes, the stroke's box being widened by the radius
    // on every side. Touching edges count. The rectangle must hold its smaller x and y first.
    const bool meets =
        c.rect[0] <= x1 + radius && c.rect[2] >= x0 - radius && c.rect[1] <= y1 + radius && c.rect[3] >= y0 - radius;
    if (meets) touched.push_back(c.annot_index);
  }
  if (touched.empty()) return std::nullopt;
  // The operations go into the batch by ascending annotation index, independent of the order of
  // the summaries.
  std::ranges::sort(touched);
  std::vector<engine::PdfPoint> points;
  points.reserve(stroke.size());
  for (const annot::Point& p : stroke) points.push_back({p.x, p.y});
  engine::EditOperation::Batch batch{"Erase", {}};
  for (const std::uint64_t index : touched)
    batch.operations.push_back(engine::EditOperation::EraseInk{points, page, index, radius});
  return engine::EditOperation(std::move(batch));
}

// Maps a comment back to a tool by its PDF subtype, and by its intent where tools share one.
// nullopt means no tool makes such a comment, and make_style_default then does nothing.
std::optional<CommentTool> comment_tool_for(const render::CommentSummary& comment) {
  const std::string_view s = comment.subtype;
  const std::string_view intent = comment.intent ? std::string_view(*comment.intent) : std::string_view();
  if (s == "Text") return CommentTool::StickyNote;
  if (s == "FreeText") {
    if (comment.intent && intent == "FreeTextCallout") return CommentTool::Callout;
    // Typewriter text shares the subtype of text boxes but has no tool here, so it must be ruled
    // out before the general answer.
    if (comment.intent && annot::is_typewriter_intent(intent)) return std::nullopt;
    return CommentTool::TextBox;
  }
  if (s == "Highlight") return CommentTool::Highlight;
  if (s == "Underline") return CommentTool::Underline;
  if (s == "StrikeOut") return CommentTool::Strikethrough;
  if (s == "Squiggly") return CommentTool::Squiggly;
  if (s == "Ink") return CommentTool::Draw;
  // Endings are not looked at, so a line with an arrowhead maps to Line, not Arrow.
  if (s == "Line") return CommentTool::Line;
  if (s == "Square") return CommentTool::Rectangle;
  if (s == "Circle") return CommentTool::Oval;
  if (s == "Polygon") return comment.intent && intent == "PolygonCloud" ? CommentTool::Cloud : CommentTool::Polygon;
  if (s == "PolyLine") return CommentTool::ConnectedLines;
  // In the same way a caret maps to InsertText and not to ReplaceText.
  if (s == "Caret") return CommentTool::InsertText;
  if (s == "FileAttachment") return CommentTool::AttachFile;
  return std::nullopt;
}

// A callout is free text too, but has a pointer besides its box, so its intent excludes it.
bool annotation_resizes_by_box(const render::CommentSummary& comment) {
  const std::string_view s = comment.subtype;
  const bool boxed = s == "Stamp" || s == "Square" || s == "Circle" || s == "FreeText";
  return boxed && !(comment.intent && *comment.intent == "FreeTextCallout");
}

bool is_picture_comment(const render::CommentSummary& comment) {
  return comment.subtype == "Stamp" && !comment.locked;
}

bool is_text_markup(const render::CommentSummary& comment) {
  const std::string_view s = comment.subtype;
  return s == "Highlight" || s == "Underline" || s == "StrikeOut" || s == "Squiggly";
}

// Sizes a box for typed text. The anchor is its top left corner and y grows upward, so the box
// extends down and to the right.
engine::PdfRect free_text_box_rect(annot::Point anchor, std::string_view typed, double font_size) {
  // A carriage return before a line feed ends no line of its own.
  std::string text;
  text.reserve(typed.size());
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // Only the carriage return of a pair is dropped; one standing alone stays in the text.
    if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') continue;
    text.push_back(typed[i]);
  }
  double widest = 0;
  bool any_line = false;
  std::size_t start = 0;
  // The bound includes the text's size so that a trailing line feed yields a last, empty line. For
  // "a" followed by a line feed the passes start at 0 and 2, and the next start, 3, ends the loop.
  // Empty text skips it altogether.
  while (start <= text.size() && !text.empty()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = std::string_view(text).substr(start, end - start);
    const double w = fonts::standard_font_text_width(line, font_size);
    if (!std::isnan(w)) widest = std::max(widest, w);
    any_line = true;
    start = end + 1;
  }
  // The widest line gets 8 of room within 40 to 300: a width of 50 gives 58, 10 gives 40 and 400
  // gives 300, where wrapping takes over.
  const double width = std::clamp(any_line ? widest + 8 : 8.0, 40.0, 300.0);
  // Wrapping must use the final width, since the clamp can make the box narrower than its longest
  // line.
  const std::size_t lines = fonts::wrap_text_lines(text, font_size, width - 4).size();
  // Two lines at size 12 give 12 * 2 * 1.2 + 6 = 34.8. Empty text still gets the height of one
  // line.
  const double height = font_size * static_cast<double>(std::max<std::size_t>(lines, 1)) * 1.2 + 6;
  return {anchor.x, anchor.y - height, anchor.x + width, anchor.y};
}

// The knee sits at the box's middle height, halfway between the tip and the nearer side. For a box
// from x 100 to 200 and a tip at 20 it lands at 60. A tip above or below the box has no nearer
// side, so the centre stands in.
annot::Point callout_knee(const engine::PdfRect& box, annot::Point tip) {
  const double near_x = tip.x < box.x0 ? box.x0 : tip.x > box.x1 ? box.x1 : (box.x0 + box.x1) / 2;
  return {(tip.x + near_x) / 2, (box.y0 + box.y1) / 2};
}

bool tool_has_line_thickness(CommentTool tool) {
  return gesture_of(tool) == GestureKind::Drag || gesture_of(tool) == GestureKind::Vertices;
}

namespace {
// The pointer leads into the settings' own list and is good only until that list changes. It is
// null for a tool without an entry, in which case the setters do nothing rather than add one.
CommentStyle* entry_of(CommentToolSettings& settings, CommentTool tool) {
  const auto found = std::ranges::find(settings.comment_tool_styles, tool, &CommentToolStyle::tool);
  return found == settings.comment_tool_styles.end() ? nullptr : &found->style;
}
}  // namespace

void set_tool_colour(CommentToolSettings& settings, CommentTool tool, annot::RgbColor colour) {
  if (CommentStyle* style = entry_of(settings, tool)) style->colour = colour;
}

void set_tool_opacity(CommentToolSettings& settings, CommentTool tool, double opacity) {
  // A value that is not finite resets the opacity to full; clamping alone would let NaN through.
  if (CommentStyle* style = entry_of(settings, tool))
    style->opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.1, 1.0) : 1.0;
}

void set_tool_line_thickness(CommentToolSettings& settings, CommentTool tool, double thickness) {
  // Here a value that is not finite is ignored and the old thickness stays, unlike the opacity.
  if (CommentStyle* style = entry_of(settings, tool); style != nullptr && std::isfinite(thickness)) {
    style->line_thickness = std::clamp(thickness, 0.5, 12.0);
  }
}

// The eraser leaves no comment of its own, so it has no name to show for a style.
std::string_view comment_tool_style_name(CommentTool tool) {
  return tool == CommentTool::Eraser ? std::string_view() : comment_tool_label(tool);
}

// A missing colour or border width leaves the tool's own value in place, while the opacity is
// replaced on each call.
void take_comment_style(CommentToolSettings& settings, CommentTool tool, std::optional<annot::RgbColor> colour,
                        std::optional<double> border_width, double opacity) {
  CommentStyle* style = entry_of(settings, tool);
  if (style == nullptr) return;
  if (colour) style->colour = *colour;
  style->opacity = opacity;
  if (border_width) style->line_thickness = *border_width;
}

std::string trim_end(std::string_view text) {
  // Comparing with fixed characters avoids the locale and leaves the bytes of multi-byte UTF-8
  // letters alone. Text made only of blanks becomes empty; leading blanks stay.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace quirelet::gui
