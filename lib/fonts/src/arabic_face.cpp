/*
 * Shapes Arabic text with HarfBuzz and takes glyph outlines through FreeType, both reading one
 * font program compiled in when QUIRELET_ARABIC_FACE is defined. A single shared ArabicFace holds
 * the two views of that program; functions that need it test ready() first and turn a missing face
 * into an empty or error result. Shaping yields glyph ids with offsets and advances in em, and
 * arabic_glyph_outline gives the contours for such an id. FreeType calls made after construction
 * hold outline_lock, while shaping takes no lock.
 */
#include "quirelet/fonts/arabic_face.hpp"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

#include "quirelet/base/embedded_bytes.hpp"

#ifdef QUIRELET_ARABIC_FACE
QUIRELET_EMBEDDED_FILE(quirelet_face_arabic_regular)
#endif

namespace quirelet::fonts {

std::span<const std::uint8_t> arabic_program() noexcept {
#ifdef QUIRELET_ARABIC_FACE
  return QUIRELET_EMBEDDED_BYTES(quirelet_face_arabic_regular);
#else
  return {};
#endif
}

namespace {

// The face, made ready once. HarfBuzz objects are safe to shape with from any thread; the
// FreeType face behind the outlines is not, so it is used under a lock.
struct ArabicFace {
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  double units_per_em = 1;
  std::optional<OutlineFace> outlines;
  std::mutex outline_lock;

  // An early return leaves font null, so ready() stays false and the destructor only hands null
  // handles to HarfBuzz, which ignores them.
  ArabicFace() {
    const std::span<const std::uint8_t> program = arabic_program();
    if (program.empty()) return;
    outlines = OutlineFace::open(program);
    if (!outlines) return;
    // The blob borrows the bytes: read-only mode and no destroy callback. That holds because the
    // compiled-in program lives as long as the process.
    blob = hb_blob_create(reinterpret_cast<const char*>(program.data()), static_cast<unsigned>(program.size()),
                          HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    face = hb_face_create(blob, 0);
    font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    units_per_em = upem == 0 ? 1 : upem;
    // With the scale equal to the units per em, HarfBuzz reports positions in font units, so one
    // division by units_per_em gives em.
    hb_font_set_scale(font, static_cast<int>(units_per_em), static_cast<int>(units_per_em));
  }
  ArabicFace(const ArabicFace&) = delete;
  ArabicFace& operator=(const ArabicFace&) = delete;
  ~ArabicFace() {
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  [[nodiscard]] bool ready() const noexcept { return font != nullptr && outlines.has_value(); }
};

ArabicFace& ARABIC_FONT() {
  // Built on the first call; threads that arrive meanwhile wait until the constructor has
  // finished.
  static ArabicFace face;
  return face;
}

struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
};

}  // namespace

bool has_arabic_face() noexcept {
  return !arabic_program().empty();
}

std::optional<std::uint16_t> embedded_font_glyph_id(char32_t character) {
  ArabicFace& face = ARABIC_FONT();
  if (!face.ready()) return std::nullopt;
  const std::scoped_lock lock(face.outline_lock);
  return font_glyph_id(*face.outlines, character);
}

// Clusters come in HarfBuzz's output order, which is visual, left to right: in a right-to-left run
// the first cluster holds the end of `text`. One glyph missing from the face fails the whole run.
std::expected<std::vector<ShapedCluster>, ArabicFontError> shape_arabic_run(std::string_view text, bool right_to_left) {
  ArabicFace& face = ARABIC_FONT();
  if (!face.ready()) return std::unexpected(ArabicFontError::FontMissing);
  const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  // Filling the buffer from UTF-8 makes cluster values byte offsets into `text`, which the substr
  // below relies on.
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_set_script(buffer.get(), HB_SCRIPT_ARABIC);
  hb_buffer_set_direction(buffer.get(), right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_shape(face.font, buffer.get(), nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  // Sorted starts give a cluster's end whatever the glyph order. With starts 0, 2 and 6 in ten
  // bytes, the cluster at 2 takes bytes 2 to 5 and the one at 6 runs to the end.
  std::set<std::uint32_t> starts;
  for (unsigned i = 0; i < count; ++i) starts.insert(infos[i].cluster);

  std::vector<ShapedCluster> clusters;
  const double u = face.units_per_em;
  double before = 0;  // advance of the cluster's earlier glyphs, font units
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, codepoint holds a glyph id, and 0 is the missing glyph.
    if (infos[i].codepoint == 0) return std::unexpected(ArabicFontError::GlyphMissing);
    const bool starts_cluster = i == 0 || infos[i].cluster != infos[i - 1].cluster;
    if (starts_cluster) {
      ShapedCluster cluster;
      const std::uint32_t from = infos[i].cluster;
      const auto next = starts.upper_bound(from);
      const std::size_t to = next == starts.end() ? text.size() : *next;
      if (from <= text.size() && to <= text.size()) cluster.text = std::string(text.substr(from, to - from));
      clusters.push_back(std::move(cluster));
      before = 0;
    }
    ShapedCluster& cluster = clusters.back();
    // Placements are relative to the cluster's start. If the first glyph advances 500 of 1000
    // units, a second with x_offset -100 lands at 0.4.
    cluster.placements.push_back({infos[i].codepoint, (before + positions[i].x_offset) / u, positions[i].y_offset / u});
    before += positions[i].x_advance;
    cluster.advance = before / u;
  }
  return clusters;
}

std::expected<GlyphOutline, GlyphOutlineError> arabic_glyph_outline(std::uint16_t glyph) {
  ArabicFace& face = ARABIC_FONT();
  if (!face.ready()) return std::unexpected(GlyphOutlineError::FontUnavailable);
  const std::scoped_lock lock(face.outline_lock);
  const std::optional<std::uint16_t> count = face.outlines->maxp_glyph_count();
  if (!count || glyph >= *count) return std::unexpected(GlyphOutlineError::NoGlyph);
  const std::uint16_t id = glyph;
  // A face that gives no advance for a glyph it holds draws it without moving the pen.
  const double advance = face.outlines->advance(id).value_or(0.0);
  if (!std::isfinite(advance) || advance < 0 || advance > 8) return std::unexpected(GlyphOutlineError::NoGlyph);
  // A glyph that is not in outline form is no error: it gives no contours and a flat box as wide
  // as its advance. The block below gives an outline without contours, such as a space, the same
  // box.
  if (!face.outlines->has_outline(id)) return GlyphOutline{{}, advance, 0, 0, advance, 0};
  auto outline = glyph_outline_by_id(*face.outlines, id, advance);
  if (!outline) return std::unexpected(outline.error());
  if (outline->contours.empty()) {
    outline->xmin = outline->ymin = outline->ymax = 0;
    outline->xmax = advance;
  }
  return std::move(*outline);
}

}  // namespace quirelet::fonts
