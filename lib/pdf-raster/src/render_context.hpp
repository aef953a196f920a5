#pragma once
// The 2-D rasteriser the device draws with: one Cairo ARGB32 surface, the drawing state set
// before each draw, and one stack of clip and transparency layers. Cairo is never handed a
// matrix it cannot invert, a non-finite coordinate or a pop that does not match the top layer,
// since any of those would put the whole surface into a sticky error state.
//
// A transparency layer costs a surface of its own, so it is made only when something is drawn
// into it, and only as large as what has been drawn into it so far (it grows when a later draw
// reaches further). A plain layer opened on a canvas that is still blank draws straight onto it.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "cairo_handles.hpp"
#include "clip_coverage.hpp"
#include "exact_image.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-interpret/line_colour_state.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-raster/flat_outline.hpp"
#include "raster_mask.hpp"
#include "span_fill.hpp"

namespace quirelet::pdf_raster {

using pdf_interpret::BlendMode;
using pdf_interpret::FillRule;
using pdf_interpret::Matrix;
using pdf_interpret::Path;
using pdf_interpret::Rect;

// The stroke as the rasteriser takes it, already checked and brought into range.
struct RasterStroke {
  std::vector<double> dashes;  // empty: solid
  double width = 1;
  double miter_limit = 10;
  double dash_offset = 0;
  pdf_interpret::LineCap cap = pdf_interpret::LineCap::Butt;
  pdf_interpret::LineJoin join = pdf_interpret::LineJoin::Miter;
};

// How an image paint samples its pixels: nearest pixel, filtered, or the best filter Cairo has.
enum class SamplingQuality : std::uint8_t { Low, Medium, High };

// A Cairo surface shared between a paint and whoever made it.
using SharedSurface = std::shared_ptr<cairo_surface_t>;
[[nodiscard]] SharedSurface share_surface(SurfacePtr surface);

// Paint that fills with the pixels of an image (premultiplied ARGB32, or RGB24 when opaque)
// instead of one colour. The placement is kept in device space, so the paint stays put whatever
// transform the draw that follows uses.
struct ImagePaint {
  SharedSurface image;
  Matrix to_device = pdf_interpret::kIdentityMatrix;  // image pixel space to device space
  bool repeat = true;
  SamplingQuality quality = SamplingQuality::Medium;
};

class RenderContext {
 public:
  // A transparent width x height target; null when Cairo cannot make a surface that size.
  [[nodiscard]] static std::unique_ptr<RenderContext> create(int width, int height);
  // The same, drawing straight into `pixels` (width x height x 4 bytes, all zero, kept alive by
  // the caller until the context is gone), so that `render` into the same bytes converts them in
  // place. Falls back to a surface of its own when Cairo cannot use the bytes.
  [[nodiscard]] static std::unique_ptr<RenderContext> create(int width, int height, std::span<std::uint8_t> pixels);

  [[nodiscard]] int width() const noexcept { return width_; }
  [[nodiscard]] int height() const noexcept { return height_; }

  void set_transform(const Matrix& m) noexcept { transform_ = m; }
  void set_fill_rule(FillRule rule) noexcept { fill_rule_ = rule; }
  void set_stroke(RasterStroke stroke) { stroke_ = std::move(stroke); }
  // Straight (not premultiplied) RGBA in 0..1.
  void set_solid_paint(const pdf_interpret::RgbaColor& color) noexcept { paint_ = color; }
  void set_image_paint(ImagePaint paint) { paint_ = std::move(paint); }
  [[nodiscard]] const Matrix& transform() const noexcept { return transform_; }
  [[nodiscard]] double stroke_width() const noexcept { return stroke_.width; }
  void set_blend_mode(BlendMode mode) noexcept { blend_mode_ = mode; }
  [[nodiscard]] BlendMode blend_mode() const noexcept { return blend_mode_; }
  void set_mask(SharedRasterMask mask) noexcept { mask_ = std::move(mask); }

  // `flat`, when given, is `path` flattened, which the outline rasteriser fills from.
  void fill_path(const Path& path, const FlatOutline* flat = nullptr, CoverageMasks* masks = nullptr);
  void stroke_path(const Path& path);
  void fill_rect(const Rect& rect);
  // Fills the rectangle of `image`'s pixel grid, mapped by the transform, with the image as a
  // paint that pads at its edges.
  void fill_image_rect(cairo_surface_t* image, SamplingQuality quality);
  void draw_stencil(cairo_surface_t* stencil, SamplingQuality quality);
  // The same draws of a grid the transform places pixel for pixel (see exact_pixel_mapping),
  // sampled by the nearest pixel or smoothed (not the best filter), made straight from its
  // samples into the canvas: opaque grey or RGB samples, or coverage of the solid paint. False,
  // with nothing drawn, when the grid is not so placed or the draw needs Cairo: inside a
  // transparency group, under a soft mask, a blend mode or a clip other than a rectangle on pixel
  // edges (or one cutting pixels only beyond the grid), or with a pattern paint.
  [[nodiscard]] bool draw_image_exact(const SampleGrid& grid, SamplingQuality quality);
  [[nodiscard]] bool draw_stencil_exact(const SampleGrid& coverage, SamplingQuality quality);

  // Whether every clip open leaves each pixel that a width x height grid under `grid_to_device`
  // can touch wholly open or wholly shut (a rectangle on pixel edges, or one whose cut pixels lie
  // beyond the grid's reach), outside any transparency group.
  [[nodiscard]] bool clips_whole_pixels_around(const Matrix& grid_to_device, double width, double height) const;

  // A device-sized coverage mask made by drawing the A8 `coverage` grid with the current
  // transform; null when no surface can be made.
  [[nodiscard]] SharedRasterMask stage_mask(cairo_surface_t* coverage, bool smooth) const;

  // `path` is in device space.
  void push_clip(const Path& path, FillRule rule);
  void pop_clip();
  void push_layer(float opacity, BlendMode mode, SharedRasterMask mask);
  // A layer for one draw Cairo makes, outside any transparency group and under clips that leave
  // its pixels wholly open or shut: the canvas pixels under the draw's reach stand for the
  // surface an opaque, normal, unmasked layer would have there. The draw lands on them as it
  // would land in that layer put down over them, sampled alike (Cairo works its matrix out from
  // the same surface origin), without a surface to clear and composite.
  void push_canvas_view_layer();
  void pop_layer();
  [[nodiscard]] std::size_t open_layers() const noexcept { return layers_.size(); }
  // Closes whatever unbalanced nested content left open, innermost first.
  void pop_all_layers();

  // Lays `color` (straight RGBA) under everything drawn so far, as if the target had been
  // filled with it first and all drawing had been composited over it.
  void paint_under(const pdf_interpret::RgbaColor& color);

  // The target surface itself, for use as an image paint once drawing on it is finished; null
  // while a layer is open.
  [[nodiscard]] SharedSurface finished_surface();

  // Premultiplied RGBA rows from the top; false (nothing written) while a layer is open or
  // when the buffer is not width x height x 4 bytes. The bytes the context draws into are
  // converted in place.
  [[nodiscard]] bool render(std::span<std::uint8_t> rgba) const;
  // The same with `background` (straight RGBA) laid under everything drawn, the bytes
  // paint_under followed by render gives, in one pass over the pixels instead of two.
  [[nodiscard]] bool render_over(std::span<std::uint8_t> rgba, const pdf_interpret::RgbaColor& background) const;

  // A pixel-aligned device rectangle, x1 and y1 exclusive.
  struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    [[nodiscard]] bool empty() const noexcept { return x1 <= x0 || y1 <= y0; }
    [[nodiscard]] bool contains(const PixelBox& other) const noexcept {
      return other.empty() || (x0 <= other.x0 && y0 <= other.y0 && other.x1 <= x1 && other.y1 <= y1);
    }
  };
  // From now on, keep the box of every pixel drawn onto the canvas itself (all pixels outside
  // it stay as they are).
  void track_drawn_area() noexcept { tracking_drawn_ = true; }
  // That box: the whole canvas unless tracking was asked for before the first draw.
  // The device pixels the clips leave open, at most: nothing outside them can be painted.
  [[nodiscard]] PixelBox clip_box() const;

  [[nodiscard]] PixelBox drawn_area() const noexcept {
    return tracking_drawn_ ? drawn_area_ : PixelBox{0, 0, width_, height_};
  }

  // For a fill of `path` that is to be made in bands of rows, each band under a clip of its own
  // rows: begins the whole fill as the fill made at once would, and gives the pixels it can reach
  // within the clip (empty when it can reach none). None, with nothing done, when the fill has to
  // be made at once: inside a transparency group or on a canvas Cairo allocated (whose first draw
  // Cairo composites its own way), or for a path reaching past the rasterisers' range (which is
  // cut to the clip it meets).
  [[nodiscard]] std::optional<PixelBox> begin_banded_fill(const Path& path, const FlatOutline* flat = nullptr);

  // The Cairo surface area of each open transparency layer, innermost last; an empty box for a
  // layer nothing has been drawn into yet and none for one drawn straight onto the canvas.
  [[nodiscard]] std::vector<std::optional<PixelBox>> layer_areas() const;

 private:
  // Clip: a Cairo clip. Group: a transparency layer, its Cairo group made on the first draw into
  // it. Direct: a plain layer on a blank canvas, drawn straight onto what lies below.
  enum class LayerKind : std::uint8_t { Clip, Group, Direct, CanvasView };
  struct Layer {
    LayerKind kind = LayerKind::Clip;
    float opacity = 1;
    BlendMode mode = BlendMode::Normal;
    SharedRasterMask mask;
    // Group: whether its Cairo group exists, and the device area that group covers. Clip: the
    // pixels the clips up to this one leave open, at most.
    bool opened = false;
    int growths = 0;
    PixelBox bounds;
    // Clip inside or above a group: the clip again, to apply once more when the group's surface
    // is made or remade underneath it.
    Path clip_path;
    FillRule clip_rule = FillRule::NonZero;
    // Clip: set when the clip is a rectangle on pixel edges, which a span fill can keep to by
    // itself.
    std::optional<PixelBox> aligned_clip;
    // Clip: set when the clip is a rectangle whose sides cut through pixels, to the pixels it
    // covers whole. It changes none of them, so a span fill that stays inside them may pass it
    // by.
    std::optional<PixelBox> inner_clip;
    // With inner_clip: the rectangle itself, in device pixels, x0 <= x1 and y0 <= y1.
    ClipEdges clip_edges;
    // Clip that is neither: the span fills that met it as the innermost such clip, and once
    // enough have, the coverage of it and of every such clip outside it (null until then, and
    // for good when it cannot be made or would be too large).
    int span_fills = 0;
    bool coverage_refused = false;
    std::shared_ptr<ClipCoverage> coverage;
    // CanvasView, once opened: the view's surface, and the canvas's context while the view's
    // stands in for it.
    SurfacePtr view_surface;
    CairoPtr canvas_cr;
  };
  void open_canvas_view(Layer& layer, const PixelBox& bounds);
  void close_canvas_view(Layer& layer);
  static constexpr std::size_t kNoLayer = static_cast<std::size_t>(-1);

  RenderContext(SurfacePtr surface, CairoPtr cr, int width, int height) noexcept;
  // Builds the path under `m`; false (and no path) when the matrix is singular or a point is
  // not finite.
  bool build_path(const Path& path, const Matrix& m);
  // The same for a fill: the points mapped to device space, Cairo's matrix the identity.
  bool build_device_path(const Path& path, const Matrix& m);
  // Fills the path straight into the canvas's pixels when it is a nonzero fill in a solid
  // colour, source over; rectangular clips it keeps to by itself, clips of other shapes through
  // their coverage once enough fills have met them. False when Cairo has to fill it.
  bool fill_by_spans(const Path& path, const FlatOutline* flat, CoverageMasks* masks);
  // The coverage for span fills under clip layer `index`, which is not a rectangle; null when
  // Cairo is to fill under it instead.
  [[nodiscard]] ClipCoverage* shaped_clip_coverage(std::size_t index);
  // Makes the paint Cairo's source for the path or mask built under the current transform.
  void apply_source();
  // Runs `draw` composited with the blend mode and through the current mask.
  template <typename Draw>
  void composite(Draw&& draw);
  // Makes sure the innermost layer has a surface covering whatever the next draw can touch;
  // `reach` gives the draw's device bounds and is asked only when that matters. False when the
  // draw can touch no pixel.
  template <typename Reach>
  bool begin_draw(Reach&& reach);
  void fill_drawn(const Path& path, const FlatOutline* flat, CoverageMasks* masks = nullptr);
  // The device box of a fill's points (a cached glyph's box when `flat` has one); none when the
  // transform or a point is unusable.
  [[nodiscard]] std::optional<Rect> fill_bounds(const Path& path, const FlatOutline* flat) const;
  void stroke_drawn(const Path& path);
  // The part of a path reaching past the rasterisers' range that can show: cut in device space
  // to the clip widened by `margin` pixels, for a fill or a stroke, and taken back to user space.
  // None for a singular transform.
  [[nodiscard]] std::optional<Path> near_part(const Path& path, double margin, bool stroke) const;
  void push_clip_within(const Path& path, FillRule rule);
  [[nodiscard]] PixelBox path_box(const Path& path) const;
  [[nodiscard]] std::size_t innermost_group() const noexcept;
  void apply_clip(const Path& path, FillRule rule);
  // Cairo state of the clips above layer `index`: taken off, and put back.
  void unwind_clips_above(std::size_t index);
  void rewind_clips_above(std::size_t index);
  void open_cairo_group(const PixelBox& bounds);
  [[nodiscard]] PatternPtr close_cairo_group();
  void open_pending_groups(const PixelBox& bounds);
  void grow_group(std::size_t index, const PixelBox& bounds);
  // The device box of a path's points; none when the transform or a point is unusable, and
  // nothing is then drawn.
  [[nodiscard]] std::optional<Rect> device_path_bounds(const Path& path) const;
  // The device box of a shape whose points all lie in `box` (user space).
  [[nodiscard]] Rect device_box_bounds(const Rect& box) const;
  [[nodiscard]] double device_scale() const;
  // The pixels a shape within the device box `bounds` can touch, widened by `pad` pixels.
  [[nodiscard]] PixelBox reach(const std::optional<Rect>& bounds, double pad) const;
  [[nodiscard]] bool convert_pixels(std::span<std::uint8_t> rgba, std::optional<std::uint32_t> background) const;
  [[nodiscard]] PixelBox image_reach(cairo_surface_t* image) const;
  [[nodiscard]] PixelBox grid_reach(const Matrix& grid_to_device, double width, double height) const;
  // Whether a draw within the mapping's box lands on the canvas as it is, through nothing but
  // rectangular clips that leave each of its pixels wholly open or shut: no group, soft mask or
  // blend mode.
  [[nodiscard]] bool draws_on_canvas_alone(const PixelMapping& mapping) const noexcept;
  // The canvas and the pixels a grid placed by `mapping` may change there, once the draw is
  // begun (draws_on_canvas_alone holding); none when it can touch no pixel.
  [[nodiscard]] std::optional<ExactTarget> begin_exact_draw(const PixelMapping& mapping, const SampleGrid& grid);
  void end_exact_draw(const ExactTarget& target);

  SharedSurface surface_;
  CairoPtr cr_;
  int width_;
  int height_;
  Matrix transform_ = pdf_interpret::kIdentityMatrix;
  FillRule fill_rule_ = FillRule::NonZero;
  // The pixels the draw begun last can touch, within the clip.
  PixelBox draw_reach_;
  RasterStroke stroke_;
  std::variant<pdf_interpret::RgbaColor, ImagePaint> paint_{pdf_interpret::RgbaColor{0, 0, 0, 1}};
  BlendMode blend_mode_ = BlendMode::Normal;
  SharedRasterMask mask_;
  std::vector<Layer> layers_;
  std::size_t groups_ = 0;  // Group layers in layers_
  bool drawn_ = false;      // anything drawn onto the canvas yet
  bool tracking_drawn_ = false;
  PixelBox drawn_area_;
  // The canvas is a surface Cairo made, which it takes to be clear until drawn on.
  bool canvas_starts_clear_ = true;
};

// Cairo's operator for a PDF blend mode (source-over compositing with that mix).
[[nodiscard]] cairo_operator_t cairo_operator_for(BlendMode mode) noexcept;
// Whether `m` maps the plane onto itself (finite and invertible).
[[nodiscard]] bool usable_matrix(const Matrix& m) noexcept;

}  // namespace quirelet::pdf_raster
