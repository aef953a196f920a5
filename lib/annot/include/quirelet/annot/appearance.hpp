#pragma once
// Normal appearances of comments: the generator that draws a comment from its dictionary, and
// the building blocks every kind's drawing is assembled from. Content is written in page
// coordinates into a Form XObject whose /BBox is the comment's rectangle.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/annot/annot_types.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::annot {

// The normal appearance stream for the dictionary's /Subtype, or none when the comment cannot
// be drawn. Reads the dictionary only; never fails otherwise.
[[nodiscard]] std::optional<cos::CosObject> generate_appearance(const cos::CosDictionary& dict);

// What `read_comment_color` finds under a key.
struct ColorRead {
  enum class State : std::uint8_t { Absent, Color, Invalid };
  State state = State::Absent;
  RgbColor color;
};
[[nodiscard]] ColorRead read_comment_color(const cos::CosDictionary& dict, std::string_view key);

// "r g b rg\n" and "r g b RG\n".
[[nodiscard]] std::string fill_color_op(const RgbColor& color);
[[nodiscard]] std::string stroke_color_op(const RgbColor& color);
// /BS /W, else the third number of /Border, else 1; never below 0.
[[nodiscard]] double border_width(const cos::CosDictionary& dict);
// "[d...] 0 d\n" for a dashed /BS, else empty.
[[nodiscard]] std::string dash_op(const cos::CosDictionary& dict);

struct DefaultAppearance {
  RgbColor color;
  double font_size = 12;
};
// The text colour and size of /DA (black and 12 without one).
[[nodiscard]] DefaultAppearance parse_default_appearance(const cos::CosDictionary& dict);
// /QZPictureRotate as 0, 90, 180 or 270.
[[nodiscard]] int picture_rotation(const cos::CosDictionary& dict);
// The ellipse inscribed in the box, closed with "h\n", not painted.
[[nodiscard]] std::string ellipse_path(double x0, double y0, double x1, double y1);
// A Form XObject with the bbox, Flate-compressed content and the resources.
[[nodiscard]] cos::CosObject make_appearance_stream(const std::array<double, 4>& bbox, std::string_view content,
                                                    cos::CosDictionary resources);

// Appends one line ending at (x, y) pointing away from (toward_x, toward_y); false for an
// unknown style or geometry that cannot be drawn.
bool draw_line_ending(std::string& content, std::string_view style, double x, double y, double toward_x,
                      double toward_y, double width);

// The 20 by 20 icon drawings of sticky notes and file attachments.
[[nodiscard]] std::string note_icon(std::string_view name, const RgbColor& color);
[[nodiscard]] std::string file_attachment_icon(std::string_view name, const RgbColor& color);

// One of the text stamps: index 0-21 of the stamp table. Only the table's own indexes can be held.
class TextStampKind {
 public:
  static constexpr std::size_t kCount = 22;
  // The kinds by name, in table order: 0-16 the standard stamps, 17-21 the dynamic ones.
  static const TextStampKind Approved, Completed, Confidential, Draft, Final, ForComment, ForPublicRelease,
      InformationOnly;
  static const TextStampKind NotApproved, NotForPublicRelease, PreliminaryResults, Void, Accepted, InitialHere,
      Rejected, SignHere;
  static const TextStampKind Witness, DynApproved, DynConfidential, DynReceived, DynReviewed, DynRevised;
  [[nodiscard]] static std::optional<TextStampKind> from_name(std::string_view name) noexcept;
  [[nodiscard]] static std::optional<TextStampKind> from_index(std::size_t index) noexcept;
  [[nodiscard]] std::size_t index() const noexcept { return index_; }
  [[nodiscard]] std::string_view text() const noexcept;
  [[nodiscard]] RgbColor default_color() const noexcept;
  friend bool operator==(TextStampKind, TextStampKind) = default;

 private:
  explicit constexpr TextStampKind(std::size_t index) noexcept : index_(index) {}
  std::size_t index_;
};
inline constexpr TextStampKind TextStampKind::Approved{0};
inline constexpr TextStampKind TextStampKind::Completed{1};
inline constexpr TextStampKind TextStampKind::Confidential{2};
inline constexpr TextStampKind TextStampKind::Draft{3};
inline constexpr TextStampKind TextStampKind::Final{4};
inline constexpr TextStampKind TextStampKind::ForComment{5};
inline constexpr TextStampKind TextStampKind::ForPublicRelease{6};
inline constexpr TextStampKind TextStampKind::InformationOnly{7};
inline constexpr TextStampKind TextStampKind::NotApproved{8};
inline constexpr TextStampKind TextStampKind::NotForPublicRelease{9};
inline constexpr TextStampKind TextStampKind::PreliminaryResults{10};
inline constexpr TextStampKind TextStampKind::Void{11};
inline constexpr TextStampKind TextStampKind::Accepted{12};
inline constexpr TextStampKind TextStampKind::InitialHere{13};
inline constexpr TextStampKind TextStampKind::Rejected{14};
inline constexpr TextStampKind TextStampKind::SignHere{15};
inline constexpr TextStampKind TextStampKind::Witness{16};
inline constexpr TextStampKind TextStampKind::DynApproved{17};
inline constexpr TextStampKind TextStampKind::DynConfidential{18};
inline constexpr TextStampKind TextStampKind::DynReceived{19};
inline constexpr TextStampKind TextStampKind::DynReviewed{20};
inline constexpr TextStampKind TextStampKind::DynRevised{21};
// The whole stream of a text stamp: frame, stamp text and optional by-line.
[[nodiscard]] cos::CosObject build_text_stamp_appearance(TextStampKind kind, const Box& rect, const RgbColor& color,
                                                         const std::optional<std::string>& by_line, double opacity,
                                                         cos::CosDictionary resources);

// One cubic Bézier segment: two control points and the end point.
struct CurveSegment {
  Point c1;
  Point c2;
  Point end;
  friend bool operator==(const CurveSegment&, const CurveSegment&) = default;
};
// The Catmull-Rom curve through the points, n - 1 segments for n points.
[[nodiscard]] std::vector<CurveSegment> catmull_rom_segments(std::span<const Point> points);
// The same fitting under the name the comment creation uses.
[[nodiscard]] inline std::vector<CurveSegment> ink_to_curves(std::span<const Point> points) {
  return catmull_rom_segments(points);
}
// The segments as "c" operators.
[[nodiscard]] std::string smooth_ink_path(std::span<const Point> points);
// A cloudy outline of the polygon with bumps of the given radius, closed with "h\n".
[[nodiscard]] std::string cloud_path(std::span<const Point> points, double radius);

}  // namespace quirelet::annot
