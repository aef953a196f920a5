#pragma once
// Creating comments: the description of one comment to create, with the payload of each of the
// nineteen kinds, and the operation that turns it into an annotation with its appearance.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/annot/annot_types.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/cos/document.hpp"

namespace quirelet::annot {

enum class AttachmentIcon : std::uint8_t { PushPin = 0, Paperclip = 1, Graph = 2, Tag = 3 };

// The kinds, in the order of their values 0 to 18. "Two corners" are opposite corners of a
// rectangle in any order.
struct StickyNote {
  NoteIcon icon = NoteIcon::Note;
  Point position;  // upper-left corner of the note
};
struct TextMarkup {
  std::uint8_t style = 0;  // 0 highlight, 1 underline, 2 strike-out, 3 squiggly
  std::vector<Quad> quads;
};
struct Rectangle {
  Point corner1, corner2;
};
struct Oval {
  Point corner1, corner2;
};
struct Line {
  LineEnding start_ending = LineEnding::None;
  LineEnding end_ending = LineEnding::None;
  Point start, end;
};
struct Drawing {
  std::vector<Stroke> strokes;
};
struct TextBox {
  double font_size = 12;
  Point corner1, corner2;
};
struct Typewriter {
  double font_size = 12;
  Point corner1, corner2;
};

// The intent that marks a free-text comment as typewriter text. It is written FreeTextTypeWriter;
// files made elsewhere often spell it FreeTextTypewriter, so it is read regardless of ASCII case:
// read exactly, such a comment would be taken for a text box and missed as a Fill & Sign mark.
inline constexpr std::string_view kTypewriterIntent = "FreeTextTypeWriter";
[[nodiscard]] constexpr bool is_typewriter_intent(std::string_view intent) noexcept {
  if (intent.size() != kTypewriterIntent.size()) return false;
  for (std::size_t i = 0; i < intent.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(intent[i]) != lower(kTypewriterIntent[i])) return false;
  }
  return true;
}
struct Mark {
  std::uint8_t shape = 0;  // 0 check, 1 cross, 2 dot, 3 line
  Point corner1, corner2;
};
struct InkSignature {
  std::vector<Stroke> strokes;
};
struct Stamp {
  std::uint8_t stamp = 0;  // StampName: index into the stamp-name table
  Point corner1, corner2;
  std::optional<std::string> by_line;
};
struct PlacedSignature {
  Point corner1, corner2;
  std::vector<Stroke> outline;
};
struct PointStamp {
  std::uint8_t image = 0;  // 1 when the picture is an image
  Point corner1, corner2;
  cos::ObjectId picture;
  double picture_width = 0, picture_height = 0;
  std::string name;
  // Degrees the picture is turned by; none: an image signature or initials follows its page.
  std::optional<int> rotation;
};
struct RedactionMark {
  double font_size = 12;
  RgbColor text_color;
  std::uint8_t alignment = 0;
  std::uint8_t font = 0;  // 0 Helv, 1 TiRo, 2 Cour
  std::uint8_t repeat = 0;
  std::vector<Quad> quads;
  std::string overlay_text;
};
struct Polygon {
  std::uint8_t cloud = 0;
  std::vector<Point> points;
};
struct ConnectedLines {
  LineEnding start_ending = LineEnding::None;
  LineEnding end_ending = LineEnding::None;
  std::vector<Point> points;
};
struct Callout {
  LineEnding ending = LineEnding::None;
  Point corner1, corner2;
  Point knee;
  Point tip;
  double font_size = 12;
};
struct InsertedText {
  Point corner1, corner2;
};
struct FileAttachment {
  AttachmentIcon icon = AttachmentIcon::PushPin;
  Point position;
  std::string file_name;
  std::vector<std::uint8_t> data;
};

using NewCommentKind = std::variant<StickyNote, TextMarkup, Rectangle, Oval, Line, Drawing, TextBox, Typewriter, Mark,
                                    InkSignature, Stamp, PlacedSignature, PointStamp, RedactionMark, Polygon,
                                    ConnectedLines, Callout, InsertedText, FileAttachment>;

struct NewComment {
  std::optional<RgbColor> interior_color;
  RgbColor color;
  double opacity = 1;
  double width = 1;
  std::string contents;
  std::string author;
  NewCommentKind kind;
  std::size_t page = 0;
};

// Adds the comment to its page and returns its index in the page's /Annots list (a sticky
// note's pop-up follows it).
[[nodiscard]] std::expected<std::size_t, AnnotError> create_comment(cos::CosDocument& doc, const NewComment& comment,
                                                                    const CommentContext& context);

}  // namespace quirelet::annot
