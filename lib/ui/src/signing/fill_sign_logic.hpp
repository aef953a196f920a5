#pragma once
// Fill & Sign without drawing: the eight tools and their command ids, the signature record the
// signature pad works on, and the edits a click with each tool makes at a point of a page.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/ui/settings/settings_record.hpp"

namespace quirelet::gui {

class FillSignTool {
 public:
  enum class Value : std::uint8_t {
    Text = 0,
    Check = 1,
    Cross = 2,
    Dot = 3,
    Line = 4,
    Date = 5,
    Signature = 6,
    Initials = 7,
  };
  using enum Value;
  // Implicit both ways, so that tools are written, compared and switched on as enumerators.
  constexpr FillSignTool(Value value) noexcept : value_(value) {}
  // The tool of the active tool's kind byte.
  constexpr explicit FillSignTool(std::uint8_t byte) noexcept : value_(static_cast<Value>(byte)) {}
  constexpr operator Value() const noexcept { return value_; }
  constexpr explicit operator std::uint8_t() const noexcept { return static_cast<std::uint8_t>(value_); }
  // Exact, case-sensitive: "sign.fill.text" ... "sign.fill.initials"; none for any other id.
  [[nodiscard]] static std::optional<FillSignTool> from_tool_id(std::string_view id) noexcept;

 private:
  Value value_;
};

[[nodiscard]] std::string_view fill_sign_tool_id(FillSignTool tool) noexcept;

// The saved signature or initials, what a Fill & Sign click places with their tool: drawn
// strokes, a typed text or a picture (the settings record keeps it). It is the source a placement
// takes; the record the pad edits is SignaturePad, named after the dialog that owns it.
using SavedSignature = ui::SignatureMark;

// True when both hold the same saved value (pictures by the identity of their pixels).
[[nodiscard]] bool same_source(const SavedSignature& a, const SavedSignature& b);

// The signature pad: what the Signature dialog edits, rebuilt each time it opens. The mode is
// Image when `use_image` is set, else Draw when `draw` is set, else Type.
struct SignaturePad {
  std::vector<ui::SignatureStroke> strokes;  // pad units, y up; one unit is the pad's width
  std::string typed;
  std::optional<ui::SignatureImage> image;
  bool draw = false;
  bool use_image = false;
  bool initials = false;
  // A saved one exists and is being changed.
  bool changing = false;
  // The pointer is drawing the last stroke.
  bool drawing = false;
  // Chosen by the image picker, read on the next frame.
  std::optional<std::string> picked_path;

  // Whether the pad holds something to apply: an image in the image mode; a stroke of two or
  // more points in the drawing mode; typed text of at most 256 characters, white space included,
  // that is not white space alone.
  [[nodiscard]] bool can_apply() const;
};

// The value a confirmed pad stores; none when the image mode holds no image.
[[nodiscard]] std::optional<SavedSignature> build_saved_signature(const SignaturePad& pad);
// A pad in Type mode made from a name: the trimmed name, or for initials the first character of
// every word split at White_Space.
[[nodiscard]] SignaturePad typed_signature(std::string_view author, bool initials);
// A pad filled from a saved value, for changing it.
[[nodiscard]] SignaturePad signature_pad_from_saved(const SavedSignature& saved, bool initials);

// The box of a typed Fill & Sign text at 10 points whose top-left corner is `anchor`: as wide as
// its widest line plus 8 (40 to 300), wrapped at that width minus 4, 12 per line plus 6 high.
[[nodiscard]] annot::Box fill_text_box(annot::Point anchor, std::string_view text);
// A typewriter comment holding `text`, black, without border.
[[nodiscard]] engine::EditOperation new_text_box_operation(std::uint64_t page, annot::Point anchor,
                                                           std::string_view text, std::string author);
// Check 0, cross 1, dot 2 (12 x 12 around the point) or line 3 (36 x 4), black, 1.5 wide.
[[nodiscard]] engine::EditOperation mark_operation(std::uint64_t page, annot::Point at, std::uint8_t shape,
                                                   std::string author);

// The points of a drawn signature placed with the pad's x = 0 on the click and its height
// centred on it, turned with the page; empty strokes dropped, none when no stroke has a point.
[[nodiscard]] std::optional<std::vector<annot::Stroke>> place_drawn_strokes(
    const std::vector<ui::SignatureStroke>& strokes, annot::Point at, std::uint32_t rotation);
// The ink comment of a drawn signature placed at `at` (see place_drawn_strokes); none when no
// stroke has a point.
[[nodiscard]] std::optional<engine::EditOperation> drawn_signature_operation(
    std::uint64_t page, annot::Point at, const std::vector<ui::SignatureStroke>& strokes, std::uint32_t rotation,
    std::string author);
// The height a typed signature gets: as high as its text would be 150 points wide, at most 24
// (initials) or 32; none when the text has no outline.
[[nodiscard]] std::optional<double> typed_signature_height(std::string_view text, bool initials);
// The edit one click with the signature or initials tool makes; none when nothing can be placed.
[[nodiscard]] std::optional<engine::EditOperation> place_signature_operation(std::uint64_t page,
                                                                             const render::PageInfo& info,
                                                                             annot::Point at,
                                                                             const SavedSignature& source,
                                                                             bool initials, std::string author);

// Where a saved picture of `width` x `height` pixels goes for a click at `at`: its top-left,
// top-right, bottom-right and bottom-left corners in page space as the page shows them upright;
// none when a size is not finite.
[[nodiscard]] std::optional<std::array<annot::Point, 4>> image_signature_corners(std::uint32_t width,
                                                                                 std::uint32_t height, annot::Point at,
                                                                                 std::uint32_t rotation, bool initials);

// The on-page text field of a Fill & Sign text: font size 10 x zoom (at least 8) and a width for
// the typed bytes (at least 8) of 6 x zoom each, 60 to 600 points.
struct FillTextFieldSize {
  float font_size = 10;
  float width = 60;
};
[[nodiscard]] FillTextFieldSize fill_text_field_size(std::size_t text_bytes, float zoom) noexcept;

}  // namespace quirelet::gui
