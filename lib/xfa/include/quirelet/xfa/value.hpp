#pragma once
// The content a draw, a field or a caption shows before data is bound: plain text, rich text,
// an inline image, a line or a rectangle.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quirelet/xfa/style.hpp"

namespace quirelet::xfa {

// Largest image data a template may carry inline.
inline constexpr std::size_t kMaxXfaImageBytes = 33'554'432;

struct XfaRichRun {
  std::optional<double> size;
  std::string text;
  std::optional<std::string> embed_ref;
  XfaTriState bold = XfaTriState::Unset;
  XfaTriState italic = XfaTriState::Unset;
  XfaTriState underline = XfaTriState::Unset;
  friend bool operator==(const XfaRichRun&, const XfaRichRun&) = default;
};

struct XfaRichParagraph {
  std::vector<XfaRichRun> runs;
  std::optional<XfaHAlign> align;
  friend bool operator==(const XfaRichParagraph&, const XfaRichParagraph&) = default;
};

struct XfaValueNone {
  friend bool operator==(const XfaValueNone&, const XfaValueNone&) = default;
};
struct XfaValueText {
  std::string text;
  friend bool operator==(const XfaValueText&, const XfaValueText&) = default;
};
struct XfaValueRichText {
  std::vector<XfaRichParagraph> paragraphs;
  friend bool operator==(const XfaValueRichText&, const XfaValueRichText&) = default;
};
struct XfaValueImage {
  std::string content_type;
  std::vector<std::uint8_t> data;
  friend bool operator==(const XfaValueImage&, const XfaValueImage&) = default;
};
struct XfaValueLine {
  XfaEdge edge;
  bool slope_up = false;
  friend bool operator==(const XfaValueLine&, const XfaValueLine&) = default;
};
struct XfaValueRectangle {
  XfaBorder border;
  friend bool operator==(const XfaValueRectangle&, const XfaValueRectangle&) = default;
};

// The variants in their fixed order: None, Text, RichText, Image, Line, Rectangle. They are free
// structs named XfaValue<Kind> rather than XfaValue::<Kind>: `None` is a macro of the X11 headers
// the window program uses, and a source that includes both must still build.
struct XfaValue {
  std::variant<XfaValueNone, XfaValueText, XfaValueRichText, XfaValueImage, XfaValueLine, XfaValueRectangle> value;

  [[nodiscard]] XfaValue clone() const { return *this; }
  friend bool operator==(const XfaValue&, const XfaValue&) = default;
};

// The runs' texts of each paragraph, paragraphs joined with a line feed.
[[nodiscard]] std::string rich_text_to_plain(const std::vector<XfaRichParagraph>& paragraphs);
[[nodiscard]] std::string image_failure_note(std::string reason);
// The same note with an image decoder's own error message as the reason.
[[nodiscard]] std::string image_error_note(std::string_view decoder_message);
[[nodiscard]] std::string short_image_data_note();
[[nodiscard]] std::string image_too_large_note();
// The alpha samples of `pixel_count` RGBA pixels.
[[nodiscard]] std::vector<std::uint8_t> alpha_channel(const std::vector<std::uint8_t>& rgba, std::size_t pixel_count);
// Plain text cut at line breaks into one paragraph of one plain run per piece.
[[nodiscard]] std::vector<XfaRichParagraph> text_to_paragraphs(std::string_view text);

}  // namespace quirelet::xfa
