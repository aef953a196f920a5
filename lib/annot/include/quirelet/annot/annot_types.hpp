#pragma once
// The plain values comments are described with: points, colours, line-ending styles and
// sticky-note icons.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quirelet::annot {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Four points, the eight numbers of one /QuadPoints group.
using Quad = std::array<double, 8>;
using Stroke = std::vector<Point>;

// x0 <= x1 and y0 <= y1 where a rectangle is normalised.
struct Box {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// The colour of comment appearances, components nominally 0..1.
struct RgbColor {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// The /LE styles, by their one-byte values. A class around the enumeration, so that reading a
// style from its name is the type's own `LineEnding::from_name`; the styles still read
// `LineEnding::OpenArrow` and switch like an enumeration.
class LineEnding {
 public:
  enum Style : std::uint8_t {
    None = 0,
    Square = 1,
    Circle = 2,
    Diamond = 3,
    OpenArrow = 4,
    ClosedArrow = 5,
    Butt = 6,
    ROpenArrow = 7,
    RClosedArrow = 8,
    Slash = 9,
  };

  constexpr LineEnding() noexcept = default;
  constexpr LineEnding(Style style) noexcept : style_(style) {}  // NOLINT(google-explicit-constructor)
  // A stored one-byte value; one outside the table reads as None where a name is asked for.
  constexpr explicit LineEnding(std::uint8_t value) noexcept : style_(static_cast<Style>(value)) {}
  constexpr operator Style() const noexcept { return style_; }  // NOLINT(google-explicit-constructor)

  // The style named by exactly these bytes (case-sensitive), or none.
  [[nodiscard]] static std::optional<LineEnding> from_name(std::string_view name) noexcept;

 private:
  Style style_ = None;
};

[[nodiscard]] std::string_view line_ending_name(LineEnding ending) noexcept;
// Whether the bytes are valid UTF-8 and name a style.
[[nodiscard]] bool is_known_line_ending(std::string_view name) noexcept;

// The sticky-note icons, by their one-byte values. A class around the enumeration, as for
// LineEnding, so that reading an icon from its name is the type's own `NoteIcon::from_name`.
class NoteIcon {
 public:
  enum Icon : std::uint8_t {
    Comment = 0,
    Note = 1,
    Help = 2,
    Insert = 3,
    Key = 4,
    NewParagraph = 5,
    Paragraph = 6,
  };

  constexpr NoteIcon() noexcept = default;
  constexpr NoteIcon(Icon icon) noexcept : icon_(icon) {}  // NOLINT(google-explicit-constructor)
  // A stored one-byte value; one outside the table reads as Note where a name is asked for.
  constexpr explicit NoteIcon(std::uint8_t value) noexcept : icon_(static_cast<Icon>(value)) {}
  constexpr operator Icon() const noexcept { return icon_; }  // NOLINT(google-explicit-constructor)

  // The icon named by exactly these bytes (case-sensitive), or none.
  [[nodiscard]] static std::optional<NoteIcon> from_name(std::string_view name) noexcept;

 private:
  Icon icon_ = Comment;
};

[[nodiscard]] std::string_view note_icon_name(NoteIcon icon) noexcept;

}  // namespace quirelet::annot
