#pragma once
// Glyphs of the compiled-in faces as closed polygons in em units (font units divided by units per
// em, y up, origin on the baseline): what the program draws itself where no PDF font will do,
// the Japanese fallback font and typed signatures.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quirelet/fonts/japanese_faces.hpp"

namespace quirelet::fonts {

struct OutlinePoint {
  double x = 0;
  double y = 0;
};
using Contour = std::vector<OutlinePoint>;

struct GlyphOutline {
  std::vector<Contour> contours;  // each at least 3 points, closing segment implied
  double advance = 0;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

enum class GlyphOutlineError : std::uint8_t { FontUnavailable, NoGlyph, TooComplex };

// Curves are cut into this many straight pieces each.
inline constexpr int kCurvePieces = 8;
inline constexpr std::size_t kMaxGlyphPoints = 4096;
inline constexpr std::size_t kMaxGlyphContours = 256;
inline constexpr std::size_t kMaxSignaturePoints = 262144;
inline constexpr std::size_t kMaxSignatureChars = 256;

// The state of one outline collection, fed in font units.
struct OutlineCollector {
  std::vector<Contour> contours;
  Contour current;
  double scale = 1;
  double x_offset = 0;
  std::size_t points = 0;
  std::size_t max_points = kMaxGlyphPoints;
  bool too_complex = false;

  void move_to(double x, double y);
  void line_to(double x, double y);
  void quad_to(double cx, double cy, double x, double y);
  void curve_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void close() {}
  void finish_contour();

 private:
  bool add(double x, double y);
};

// One opened face over bytes that outlive it.
class OutlineFace {
 public:
  // None when the bytes are not a TrueType or OpenType font.
  [[nodiscard]] static std::optional<OutlineFace> open(std::span<const std::uint8_t> data);
  OutlineFace(OutlineFace&&) noexcept;
  OutlineFace& operator=(OutlineFace&&) noexcept;
  ~OutlineFace();

  // The horizontal advance in em, or none.
  [[nodiscard]] std::optional<double> advance(std::uint16_t glyph) const;
  // The glyph count of the "maxp" table; none when the table is missing or shorter than 6 bytes.
  [[nodiscard]] std::optional<std::uint16_t> maxp_glyph_count() const;
  // Whether the glyph loads with outline data (a space loads with an empty one).
  [[nodiscard]] bool has_outline(std::uint16_t glyph) const;
  // 1 / units per em (a units per em of 0 counts as 1).
  [[nodiscard]] double em_scale() const;
  [[nodiscard]] double ascent() const;
  [[nodiscard]] double descent() const;
  // Draws the glyph into `collector`; false when the glyph has no outline data.
  bool draw(std::uint16_t glyph, OutlineCollector& collector) const;

 private:
  friend std::optional<std::uint16_t> font_glyph_id(const OutlineFace& face, char32_t c);
  struct Handles;
  explicit OutlineFace(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
};

// The Unicode map's glyph, with the symbol-map retry at U+F000 plus the code below U+0100.
[[nodiscard]] std::optional<std::uint16_t> font_glyph_id(const OutlineFace& face, char32_t c);
// The glyph's polygons at most 4096 points and 256 contours; `advance` is carried along.
[[nodiscard]] std::expected<GlyphOutline, GlyphOutlineError> glyph_outline_by_id(const OutlineFace& face,
                                                                                 std::uint16_t glyph, double advance);

// The outline of one character in a Japanese face; the advance must be above 0 and at most 2 em.
[[nodiscard]] std::expected<GlyphOutline, GlyphOutlineError> glyph_outline_for_char(const JapaneseFallbackFont& face,
                                                                                    char32_t c);
// The same in a face already opened, for callers that ask for many characters.
[[nodiscard]] std::expected<GlyphOutline, GlyphOutlineError> glyph_outline_for_char(const OutlineFace& face,
                                                                                    char32_t c);

struct SignatureOutline {
  std::vector<Contour> contours;
  double width = 0;
  double ascent = 0;
  double descent = 0;
};

// The smallest box holding every point of the outline's contours: infinite and reversed (min
// above max) for an outline without points.
struct OutlineBounds {
  double min_x, min_y, max_x, max_y;
};
[[nodiscard]] OutlineBounds outline_bounds(const SignatureOutline& outline) noexcept;

// The text in the compiled-in script face, glyphs one after another from x = 0 on the baseline.
// Never fails: too long or too complex a text gives the empty outline.
[[nodiscard]] SignatureOutline draw_signature_text_outlines(std::string_view text);

// The program of the compiled-in script face.
[[nodiscard]] std::span<const std::uint8_t> SIGNATURE_FONT() noexcept;

}  // namespace quirelet::fonts
