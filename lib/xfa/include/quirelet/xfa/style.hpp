/*
 * Defines the value types that template nodes, captions and text values embed to describe their
 * look, and declares the parsers that turn attribute text into such values. An empty optional or
 * XfaTriState::Unset means the template stated nothing, which is kept apart from a stated zero or
 * No. All records hold their data by value, so a plain copy is independent of its source, and
 * their equality compares measurements exactly, with no tolerance.
 */
#pragma once
// Styles and the attributes every template node carries: measurements, colours, presence,
// alignment and layout words, edges, borders, fonts and paragraphs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quirelet::xfa {

enum class XfaPresence : std::uint8_t { Visible = 0, Invisible = 1, Hidden = 2, Inactive = 3 };
enum class XfaLayoutKind : std::uint8_t { Position = 0, Tb = 1, LrTb = 2, RlTb = 3, Table = 4, Row = 5 };
// Unset is no synonym for No: a font that says nothing about its weight also compares unequal to
// one that states No.
enum class XfaTriState : std::uint8_t { No = 0, Yes = 1, Unset = 2 };
enum class XfaStroke : std::uint8_t { Solid = 0, Dashed = 1, Dotted = 2, Relief = 3 };
enum class XfaHAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class XfaVAlign : std::uint8_t { Top = 0, Middle = 1, Bottom = 2 };

// Components run from 0 to 1 as parse_color delivers them, so "255,0,0" becomes 1, 0, 0. The
// default is black.
struct XfaColor {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const XfaColor&, const XfaColor&) = default;
};

struct XfaMargin {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
  friend bool operator==(const XfaMargin&, const XfaMargin&) = default;
};

struct XfaEdge {
  double thickness = 0.5;
  XfaColor color;
  XfaPresence presence = XfaPresence::Visible;
  XfaStroke stroke = XfaStroke::Solid;
  friend bool operator==(const XfaEdge&, const XfaEdge&) = default;
};

// A default-constructed border already has four visible, solid, black edges of 0.5. The absence of
// a border is therefore an empty optional in the owner, not a default XfaBorder.
struct XfaBorder {
  std::optional<XfaColor> fill;
  std::array<XfaEdge, 4> edges;  // top, right, bottom, left
  XfaPresence presence = XfaPresence::Visible;
  friend bool operator==(const XfaBorder&, const XfaBorder&) = default;
};

struct XfaFont {
  std::optional<double> size;
  std::optional<XfaColor> color;
  std::optional<std::string> typeface;
  XfaTriState weight = XfaTriState::Unset;
  XfaTriState posture = XfaTriState::Unset;
  XfaTriState underline = XfaTriState::Unset;
  friend bool operator==(const XfaFont&, const XfaFont&) = default;
};

struct XfaPara {
  std::optional<double> line_height;
  std::optional<double> margin_left;
  std::optional<double> margin_right;
  std::optional<double> space_above;
  std::optional<double> space_below;
  std::optional<double> text_indent;
  std::optional<XfaVAlign> v_align;
  std::optional<XfaHAlign> h_align;
  friend bool operator==(const XfaPara&, const XfaPara&) = default;
};

struct XfaNodeCommon {
  std::optional<double> x, y, w, h, minW, maxW, minH, maxH;
  XfaFont font;
  XfaPara para;
  std::optional<XfaBorder> border;
  std::optional<std::string> name;  // never present and empty
  std::optional<std::string> id;    // present and empty for an empty attribute
  XfaMargin margin;
  std::uint64_t colSpan = 1;
  XfaPresence presence = XfaPresence::Visible;

  [[nodiscard]] XfaNodeCommon clone() const { return *this; }
  friend bool operator==(const XfaNodeCommon&, const XfaNodeCommon&) = default;
};

// A number with an optional unit, in points, clamped to -100000..100000.
[[nodiscard]] std::optional<double> parse_measurement(std::string_view text);
// "r,g,b" in 0..255, each component scaled to 0..1.
[[nodiscard]] std::optional<XfaColor> parse_color(std::string_view text);
// Returns a plain value where the alignment parsers return an optional, so a caller cannot tell a
// missing attribute from a stated one.
[[nodiscard]] XfaPresence parse_presence(std::optional<std::string_view> text);
[[nodiscard]] std::optional<XfaHAlign> parse_h_align(std::optional<std::string_view> text);
[[nodiscard]] std::optional<XfaVAlign> parse_v_align(std::optional<std::string_view> text);
[[nodiscard]] XfaLayoutKind parse_layout_kind(std::optional<std::string_view> text);

}  // namespace quirelet::xfa
