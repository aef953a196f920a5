#pragma once
// What the comment tools make of a gesture on a page: which tool a command chooses, the look a
// new comment takes from its tool's saved style, the comment kind a drag or a row of clicks
// stands for (and when it is too small to count), the box of a typed text, the erasing that an
// eraser stroke does and the redaction mark of a marked area. Pure functions; the page view
// feeds them page-space points and applies what they build through the edit dispatcher.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::gui {

// A class around the enumeration, as for MeasureTool, so that the command lookups are the type's
// own; the tools still read `CommentTool::Draw` and switch like an enumeration.
class CommentTool {
 public:
  enum Kind : std::uint8_t {
    StickyNote = 0,
    TextBox,
    Highlight,
    Underline,
    Strikethrough,
    Squiggly,
    Draw,
    Line,
    Arrow,
    Rectangle,
    Oval,
    Polygon,
    ConnectedLines,
    Cloud,
    Callout,
    InsertText,
    ReplaceText,
    AttachFile,
    Eraser,
  };

  constexpr CommentTool() noexcept = default;
  constexpr CommentTool(Kind kind) noexcept : kind_(kind) {}  // NOLINT(google-explicit-constructor)
  // The tool of a stored value byte or table index.
  constexpr explicit CommentTool(std::size_t value) noexcept : kind_(static_cast<Kind>(value)) {}
  constexpr operator Kind() const noexcept { return kind_; }  // NOLINT(google-explicit-constructor)

  // The tool a command id chooses (exact comparison), and back.
  [[nodiscard]] static std::optional<CommentTool> from_command_id(std::string_view id) noexcept;
  [[nodiscard]] static std::string_view command_id(CommentTool tool);

 private:
  Kind kind_ = StickyNote;
};
inline constexpr std::size_t kCommentToolCount = 19;
// The comment tool menu's name for the same kinds: one type, so the rail, the settings and the
// menu agree on every value.
using CommentToolKind = CommentTool;

// The three groups the tools are offered in (notes, text marks, drawings), each with its
// members in menu order; every tool belongs to exactly one.
inline constexpr std::size_t kCommentToolGroups = 3;
[[nodiscard]] std::size_t comment_tool_group(CommentTool tool);
[[nodiscard]] std::span<const CommentTool> comment_group_members(std::size_t group);
// The label of a tool's rail button and menu entry (English), and its icon's name.
[[nodiscard]] std::string_view comment_tool_label(CommentTool tool);
[[nodiscard]] std::string_view comment_tool_icon(CommentTool tool);

// How the gesture of a tool is made on the page.
enum class GestureKind : std::uint8_t { Click, Drag, Vertices, Callout, Text };
[[nodiscard]] GestureKind gesture_of(CommentTool tool);

struct CommentStyle {
  std::optional<annot::RgbColor> fill;
  annot::RgbColor colour{1.0, 0.82, 0.0};
  double opacity = 1.0;
  double line_thickness = 1.0;
  friend bool operator==(const CommentStyle&, const CommentStyle&) = default;
};

struct CommentToolStyle {
  CommentTool tool = CommentTool::StickyNote;
  CommentStyle style;
};

// The styles of the comment tools for the whole run: one entry per tool at start, each with its
// built-in colour and line thickness.
struct CommentToolSettings {
  // The name written as the author of every new comment, reply, status and mark: the user's from
  // the environment at start, replaced by a stored one, and kept with the settings.
  std::string author_name = "Guest";
  std::vector<CommentToolStyle> comment_tool_styles = default_comment_tool_styles();
  bool keep_tool_selected = false;
  // The tool last chosen in each group; each slot always names a tool of its own group.
  std::array<CommentTool, kCommentToolGroups> rail_comment_tools{CommentTool::StickyNote, CommentTool::Highlight,
                                                                 CommentTool::Draw};

  // Keeps `tool` as the one its group's button stands for.
  void remember_group_tool(CommentTool tool) { rail_comment_tools.at(comment_tool_group(tool)) = tool; }

  // The tool's entry, or the default style when the list has none.
  [[nodiscard]] CommentStyle style_for(CommentTool tool) const;
  [[nodiscard]] static std::vector<CommentToolStyle> default_comment_tool_styles();
};

// The comment kind the points of a drag or of a row of clicks make with `tool`, or none when
// they make none: a line shorter than 2 units, a box narrower or lower than 2, a polygon or
// cloud of fewer than 3 points, a drawing or connected lines of one point.
[[nodiscard]] std::optional<annot::NewCommentKind> shape_comment_from_points(CommentTool tool,
                                                                             std::span<const annot::Point> points);

// The new comment with the built-in look of its kind (colour, border width, fill), opaque, by
// `author`: what the tools that have no saved style of their own (Fill & Sign, stamps) add.
[[nodiscard]] engine::EditOperation default_comment_operation(std::uint64_t page, annot::NewCommentKind kind,
                                                              std::string contents, std::string_view author);

// The new comment with the tool's saved look and the author.
[[nodiscard]] engine::EditOperation styled_comment_operation(std::uint64_t page, const CommentToolSettings& settings,
                                                             std::string_view author, CommentTool tool,
                                                             annot::NewCommentKind kind, std::string contents);

// The text markup the four text tools make over the quadrilaterals of a selection.
[[nodiscard]] engine::EditOperation text_markup_operation(std::uint64_t page, const CommentToolSettings& settings,
                                                          std::string_view author, CommentTool tool,
                                                          std::vector<annot::Quad> quads);

// What an eraser stroke erases: every ink drawing of the page (not a reply, not locked) whose
// rectangle meets the stroke's box grown by the eraser's radius, six screen points in page units
// at `zoom` screen points per page unit, at least one unit. One EraseInk per drawing, in
// ascending index order, in a batch labelled "Erase"; none when nothing is touched.
[[nodiscard]] std::optional<engine::EditOperation> eraser_operation(std::uint64_t page,
                                                                    std::span<const render::CommentSummary> comments,
                                                                    std::span<const annot::Point> stroke, double zoom);

// The tool whose default style the comment can become, or none.
[[nodiscard]] std::optional<CommentTool> comment_tool_for(const render::CommentSummary& comment);

// True for the comments resized by dragging their box: stamps, squares, circles and text boxes
// other than callouts.
[[nodiscard]] bool annotation_resizes_by_box(const render::CommentSummary& comment);

// Text-markup comments can be selected but not moved.
[[nodiscard]] bool is_text_markup(const render::CommentSummary& comment);
// Stamps are pictures (placed signatures and initials among them): resizing keeps their shape
// and a move or resize carries their picture along under the pointer.
[[nodiscard]] bool is_picture_comment(const render::CommentSummary& comment);

// The box a typed text takes at `font_size` with its top-left corner at `anchor`: the widest
// line plus 8 (40 to 300 wide), as high as the wrapped lines at 1.2 line spacing plus 6.
[[nodiscard]] engine::PdfRect free_text_box_rect(annot::Point anchor, std::string_view text, double font_size);

// The knee of a callout's leader line: halfway from the tip to the box's nearest x, at the box's
// middle height.
[[nodiscard]] annot::Point callout_knee(const engine::PdfRect& box, annot::Point tip);

// The tools whose bar offers a line thickness: the drawing tools and the eraser.
[[nodiscard]] bool tool_has_line_thickness(CommentTool tool);

// Changes to one tool's entry; the other tools and the entry's other fields stay. Opacity is
// kept within 0.1 to 1 (1 for a value that is no number), the thickness within 0.5 to 12.
void set_tool_colour(CommentToolSettings& settings, CommentTool tool, annot::RgbColor colour);
void set_tool_opacity(CommentToolSettings& settings, CommentTool tool, double opacity);
void set_tool_line_thickness(CommentToolSettings& settings, CommentTool tool, double thickness);

// The name a tool has in the notice that a comment's look became its default ("Highlight",
// "Add a sticky note"...); empty for the eraser.
[[nodiscard]] std::string_view comment_tool_style_name(CommentTool tool);

// Takes a comment's look as its tool's default: its colour and line width where it has them, its
// opacity always; the fill stays. Nothing changes when the list has no entry for the tool.
void take_comment_style(CommentToolSettings& settings, CommentTool tool, std::optional<annot::RgbColor> colour,
                        std::optional<double> border_width, double opacity);

// The text of a posted composer: white space removed at its end only.
[[nodiscard]] std::string trim_end(std::string_view text);

}  // namespace quirelet::gui
