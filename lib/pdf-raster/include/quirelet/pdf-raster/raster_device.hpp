#pragma once
// The rasteriser's drawing device: what the content interpreter calls for every fill, stroke,
// clip, glyph, image and transparency group, drawn on one render context.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/cache_fingerprint.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/content_device.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"

namespace quirelet::pdf_raster {

class RenderContext;
struct RasterMask;

// How a rectangle is painted: filled with a rule, or stroked.
using PathDrawMode = std::variant<pdf_interpret::FillRule, pdf_interpret::StrokeProps>;

// Paths are in user space with `transform` mapping them to device space, except clip paths,
// which arrive in device space.
class RasterDevice {
 public:
  using Path = pdf_interpret::Path;
  using Matrix = pdf_interpret::Matrix;
  using Paint = pdf_interpret::Paint;

  // `in_pattern_cell` marks the device of a tiling-pattern cell: its thin strokes are not
  // widened to a device pixel, since the cell image is scaled when it is painted.
  RasterDevice(std::unique_ptr<RenderContext> context, std::shared_ptr<GlyphOutlineCache> glyph_cache,
               bool in_pattern_cell = false);
  ~RasterDevice();
  RasterDevice(RasterDevice&&) noexcept;
  RasterDevice& operator=(RasterDevice&&) noexcept;
  RasterDevice(const RasterDevice&) = delete;
  RasterDevice& operator=(const RasterDevice&) = delete;

  // The content interpreter's device operations.
  void set_soft_mask(pdf_interpret::SharedSoftMask mask);
  void set_blend_mode(pdf_interpret::BlendMode mode);
  void fill_path(const Path& path, const Matrix& transform, const Paint& paint, pdf_interpret::FillRule rule);
  void stroke_path(const Path& path, const Matrix& transform, const Paint& paint,
                   const pdf_interpret::StrokeProps& stroke);
  void push_clip(const Path& path, pdf_interpret::FillRule rule);
  void pop_clip();
  // An axis-aligned rectangle (x0, y0, x1, y1 in user space) filled with the render context's
  // rectangle fill, or stroked as its closed outline.
  void draw_rect(const pdf_interpret::Rect& rect, const Matrix& transform, const Paint& paint,
                 const PathDrawMode& mode);
  void fill_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& glyph_transform,
                  const Paint& paint);
  void stroke_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& glyph_transform,
                    const pdf_interpret::StrokeProps& stroke, const Paint& paint);
  void invisible_glyph(const pdf_interpret::Glyph& glyph, const Matrix& ctm, const Matrix& glyph_transform,
                       const Paint& paint);
  void draw_image(const pdf_interpret::ImageXObject& image, const Matrix& transform,
                  const std::optional<Paint>& stencil);
  void push_group(float opacity, pdf_interpret::SharedSoftMask mask, pdf_interpret::BlendMode mode);
  void pop_group();

  [[nodiscard]] RenderContext& context() noexcept { return *context_; }
  [[nodiscard]] const std::shared_ptr<GlyphOutlineCache>& glyph_cache() const noexcept { return glyph_cache_; }
  [[nodiscard]] bool has_soft_mask() const noexcept { return soft_mask_ != nullptr; }
  // Rows of a shading's image sampled and painted at a time, as RasterSettings has them; the
  // devices of pattern cells and soft masks made for this one take the same.
  void set_shading_band_rows(int rows) noexcept { shading_band_rows_ = rows; }
  [[nodiscard]] int shading_band_rows() const noexcept { return shading_band_rows_; }
  // One entry per transparency layer the device has open, innermost last.
  [[nodiscard]] const std::vector<std::uint8_t>& group_flags() const noexcept { return group_flags_; }

 private:
  // The drawing primitives the operations above share.
  // `flat`, when given, is `path` flattened (a cached glyph's), and `masks` the coverage kept
  // with it.
  void fill_with_paint(const Path& path, const Matrix& transform, const Paint& paint, pdf_interpret::FillRule rule,
                       const FlatOutline* flat = nullptr, CoverageMasks* masks = nullptr);
  void stroke_with_paint(const Path& path, const Matrix& transform, const Paint& paint,
                         const pdf_interpret::StrokeProps& stroke, bool glyph);
  // Sets the render context's paint for drawing `path` under the render context's current
  // transform (and, for a stroke, its current stroke). Returns a device-space path that must
  // clip the draw, when the paint has one (a shading with a BBox).
  [[nodiscard]] std::optional<Path> apply_paint(const Paint& paint, const Path& path, bool stroke);

  // The group and its transform are the mask's render cache key; they alone do not decide the
  // cached pixels, which are the mask after conversion: the same group read as alpha or
  // luminosity, over another backdrop or through another transfer function gives another
  // mask, so those are part of the key too.
  struct MaskKey {
    pdf_interpret::Fingerprint render_key{};
    std::array<std::uint8_t, 4> backdrop{};
    const void* transfer = nullptr;
    std::uint8_t kind = 0;
    friend bool operator==(const MaskKey&, const MaskKey&) = default;
  };
  // SipHash under a key pair drawn for each cache from the thread's random source, so that no
  // document can pick soft masks that all land in one bucket.
  struct MaskKeyHash {
    MaskKeyHash();
    [[nodiscard]] std::size_t operator()(const MaskKey& mask) const noexcept;
    std::array<std::uint64_t, 2> key{};
  };

  // The last plain colour converted for the render context, and what it converted to.
  struct SolidColorMemo {
    pdf_interpret::SharedColorSpace space;
    pdf_interpret::ColorComponents components;
    float alpha = 0;
    pdf_interpret::RgbaColor rgba{};
  };

  // The 8-bit quantised straight RGBA of a plain colour paint that has a colour space.
  [[nodiscard]] const pdf_interpret::RgbaColor& solid_rgba(const pdf_interpret::ColorPaint& color);
  [[nodiscard]] std::shared_ptr<const RasterMask> resolve_soft_mask(const pdf_interpret::SoftMask& mask);
  // `filling` marks the procedure's run as a glyph fill (thin strokes then stay thin); a stroke
  // of the glyph runs the same procedure with the stroke paint.
  void draw_type3_glyph(const pdf_interpret::Type3Glyph& glyph, const Matrix& glyph_transform, const Paint& paint,
                        bool filling);
  // The clip a paint asks for, pushed in device space around one draw, and popped after it.
  void push_paint_clip(const std::optional<Path>& clip, pdf_interpret::FillRule rule);
  void pop_paint_clip(const std::optional<Path>& clip);

  // An opaque, normal, unmasked group is not opened on the context until something is drawn or
  // clipped in it: the one image such a group wraps is drawn straight onto what lies below,
  // which composites to the same pixels as the group would (see draw_image), without a layer of
  // the image's size to fill and put down.
  void open_pending_group();

  std::unique_ptr<RenderContext> context_;
  std::vector<std::uint8_t> group_flags_;
  // Per entry of group_flags_: whether its layer is open on the context.
  std::vector<bool> group_opened_;
  bool group_pending_ = false;
  std::unordered_map<MaskKey, std::shared_ptr<const RasterMask>, MaskKeyHash> mask_cache_;
  std::shared_ptr<GlyphOutlineCache> glyph_cache_;
  std::shared_ptr<const RasterMask> soft_mask_;
  SolidColorMemo last_solid_;
  bool in_pattern_cell_ = false;
  bool in_type3_glyph_ = false;
  int shading_band_rows_ = 0;
};

static_assert(pdf_interpret::ContentDevice<RasterDevice>);

}  // namespace quirelet::pdf_raster
