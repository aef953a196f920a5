// A function-based shading's image mixed from exact function values at the corners of 8 x 8
// pixel cells. Each cell is trusted only when the exact values at its edge midpoints and centre
// agree with the mix; the values lie on a lattice of half a cell. The mix is of the function's
// outputs, before the colour conversion, so the conversion's rounding never adds to the mix's
// error, and each image row's colours go through the conversion in one call.
#include "function_shading_grid.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gradient_table.hpp"
#include "quirelet/pdf-interpret/calculator_function.hpp"
#include "quirelet/pdf-interpret/colour_conversion.hpp"

namespace quirelet::pdf_raster {

namespace {

using pdf_interpret::Point;
using pdf_interpret::RgbaColor;

// The lattice positions along one side of `size` pixels: cell corners every kShadingCell
// pixels (the last on the last pixel) with the midpoint of each cell between them.
std::vector<int> lattice_positions(int size) {
  const int cells = std::max(1, (size - 1 + kShadingCell - 1) / kShadingCell);
  std::vector<int> at;
  at.reserve(static_cast<std::size_t>(2 * cells + 1));
  for (int k = 0; k <= cells; ++k) {
    const int corner = std::min(k * kShadingCell, size - 1);
    if (k > 0) at.push_back((at.back() + corner) / 2);
    at.push_back(corner);
  }
  return at;
}

// The fraction of the way from `from` to `to` at `at`; 0 for a cell one pixel wide.
float fraction(int at, int from, int to) noexcept {
  return to == from ? 0.0F : static_cast<float>(at - from) / static_cast<float>(to - from);
}

// Whether the shading's function is continuous by its kind: sampled and exponential functions
// are, and so is a calculator made of arithmetic alone; a calculator's comparisons and a
// stitching function's bounds may step anywhere, even between every value the lattice would
// check.
bool continuous(const pdf_interpret::ShadingFunction& function) {
  const auto one = [](const pdf_interpret::SharedFunction& f) {
    if (!f) return false;
    if (const auto* calculator = std::get_if<pdf_interpret::PostScript>(&f->kind()))
      return calculator->program && pdf_interpret::postscript_ops_are_continuous(calculator->program->program);
    return std::holds_alternative<pdf_interpret::Sampled>(f->kind()) ||
           std::holds_alternative<pdf_interpret::Exponential>(f->kind());
  };
  if (const auto* single = std::get_if<pdf_interpret::SharedFunction>(&function.functions)) return one(*single);
  return std::ranges::all_of(std::get<pdf_interpret::ShadingFunction::PerComponent>(function.functions).items(), one);
}

// The component bytes of a colour, first component in the low byte, as unit_to_byte makes them.
std::uint32_t byte_key(std::span<const float> components) noexcept {
  std::uint32_t key = 0;
  for (std::size_t c = 0; c < components.size(); ++c)
    key |= std::uint32_t{pdf_interpret::unit_to_byte(components[c])} << (8 * c);
  return key;
}

#if defined(__SSE2__)
// byte_key of four components at once: max and min pick as unit_to_byte's selects do (NaN to 0,
// 255 kept), and truncation is the same conversion.
std::uint32_t byte_key(__m128 components) noexcept {
  const __m128 scaled = _mm_add_ps(_mm_mul_ps(components, _mm_set1_ps(255.0F)), _mm_set1_ps(0.5F));
  const __m128 clamped = _mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255.0F));
  const __m128i words = _mm_cvttps_epi32(clamped);
  const __m128i halves = _mm_packs_epi32(words, words);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(halves, halves)));
}
#endif

// Finished pixels by the component bytes of their colour, for a space whose conversion is that
// of the bytes alone: a colour met again costs a lookup instead of a conversion, and its opacity
// and transfer are applied once. `alpha` is the opacity colors_to_rgba8 gives the space's
// colours.
class PixelMemo {
 public:
  PixelMemo(std::size_t components, float alpha) : n_(components), alpha_(alpha), slots_(std::size_t{1} << kSlotBits) {}

  // The pixel of every key, pixels[p] taking keys[p]'s; the colours not kept converted in one
  // call. False when the conversion refuses them.
  bool resolve(const pdf_interpret::EncodedShading& shading, const pdf_interpret::ColorSpace& underlying,
               std::span<const std::uint32_t> keys, std::span<std::uint32_t> pixels) {
    fresh_.clear();
    bytes_.clear();
    waiting_.clear();
    std::uint32_t last = 0;
    bool last_waits = false;
    for (std::size_t p = 0; p < keys.size(); ++p) {
      const std::uint32_t key = keys[p];
      if (p > 0 && key == keys[p - 1]) {
        if (last_waits)
          ++waiting_.back().count;
        else
          pixels[p] = last;
        continue;
      }
      Slot& slot = slot_of(key);
      last_waits = !(slot.state == kKept && slot.key == key);
      if (!last_waits) {
        last = pixels[p] = slot.pixel;
        continue;
      }
      // A colour first met in this run is converted with the others; a pending slot holds the
      // index of its colour's conversion, and one taken by another colour of the run stays.
      std::uint32_t index = slot.pixel;
      if (slot.state != kPending || slot.key != key) {
        index = static_cast<std::uint32_t>(fresh_.size());
        fresh_.push_back(key);
        for (std::size_t c = 0; c < n_; ++c) bytes_.push_back(static_cast<std::uint8_t>(key >> (8 * c)));
        if (slot.state != kPending) slot = {key, index, kPending};
      }
      waiting_.push_back({p, 1, index});
    }
    rgb_.resize(3 * fresh_.size());
    const bool converted = fresh_.empty() || convert(underlying, bytes_, rgb_);
    fresh_pixels_.resize(fresh_.size());
    for (std::size_t k = 0; k < fresh_.size(); ++k) {
      Slot& slot = slot_of(fresh_[k]);
      fresh_pixels_[k] = converted ? pixel_of(shading, rgb_.data() + 3 * k, alpha_) : 0;
      if (slot.state == kPending && slot.key == fresh_[k])
        slot = converted ? Slot{fresh_[k], fresh_pixels_[k], kKept} : Slot{};
    }
    if (!converted) return false;
    for (const Waiting& run : waiting_)
      std::fill_n(pixels.begin() + std::ptrdiff_t(run.first), run.count, fresh_pixels_[run.index]);
    return true;
  }

 private:
  static constexpr unsigned kSlotBits = 15;
  enum State : std::uint32_t { kEmpty, kPending, kKept };
  struct Slot {
    std::uint32_t key = 0;
    std::uint32_t pixel = 0;
    State state = kEmpty;
  };

  // Grey and RGB bytes are their own colour, as colors_to_rgba8 takes them; other spaces
  // convert theirs.
  static bool convert(const pdf_interpret::ColorSpace& underlying, std::span<const std::uint8_t> bytes,
                      std::span<std::uint8_t> rgb) {
    if (underlying.kind() == pdf_interpret::ColorSpaceKind::DeviceRgb) {
      std::copy(bytes.begin(), bytes.end(), rgb.begin());
      return true;
    }
    if (underlying.kind() == pdf_interpret::ColorSpaceKind::DeviceGray) {
      for (std::size_t i = 0; i < bytes.size(); ++i) std::fill_n(rgb.begin() + std::ptrdiff_t(3 * i), 3, bytes[i]);
      return true;
    }
    return underlying.convert_bytes_to_rgb8(bytes, rgb);
  }

  Slot& slot_of(std::uint32_t key) noexcept { return slots_[(key * 2654435761U) >> (32 - kSlotBits)]; }

  // The pixel colors_to_rgba8 and shading_sample_pixel make of converted bytes.
  static std::uint32_t pixel_of(const pdf_interpret::EncodedShading& shading, const std::uint8_t* rgb, float alpha) {
    return shading_sample_pixel(shading, {static_cast<float>(rgb[0]) / 255.0F, static_cast<float>(rgb[1]) / 255.0F,
                                          static_cast<float>(rgb[2]) / 255.0F, alpha});
  }

  std::size_t n_;
  float alpha_;
  std::vector<Slot> slots_;
  // Pixels p from `first` on waiting for fresh colour `index`.
  struct Waiting {
    std::size_t first, count;
    std::uint32_t index;
  };
  std::vector<Waiting> waiting_;
  std::vector<std::uint32_t> fresh_, fresh_pixels_;
  std::vector<std::uint8_t> bytes_, rgb_;
};

// Where the colours of a space come from bytes alone, as colors_to_rgba8 converts them: grey and
// RGB are their bytes, CMYK and ICC colours convert theirs, and a Separation or DeviceN colour
// is the bytes of its tint transform's outputs in a device alternate.
struct ByteConversion {
  const pdf_interpret::ColorSpace* converted;  // the space the bytes are of
  std::size_t bytes;                           // per colour
  float alpha;                                 // 0 for colorants named None
  bool tinted;                                 // the bytes come from the tint transform
};

std::optional<ByteConversion> byte_conversion(const pdf_interpret::ColorSpace& space) {
  using pdf_interpret::ColorSpaceKind;
  const auto device = [](ColorSpaceKind kind) {
    return kind == ColorSpaceKind::DeviceGray || kind == ColorSpaceKind::DeviceRgb ||
           kind == ColorSpaceKind::DeviceCmyk;
  };
  const pdf_interpret::ColorSpace& underlying = space.without_pattern();
  const std::size_t n = underlying.component_count();
  if (n == 0) return std::nullopt;
  if (device(underlying.kind()) || (underlying.kind() == ColorSpaceKind::ICCBased && n <= 4))
    return ByteConversion{&underlying, n, 1.0F, false};
  const pdf_interpret::SharedColorSpace* alternate = nullptr;
  bool none = false;
  if (const auto* separation = underlying.as<pdf_interpret::SeparationSpace>()) {
    alternate = &separation->alternate;
    none = space.as<pdf_interpret::SeparationSpace>() != nullptr && separation->is_none;
  } else if (const auto* device_n = underlying.as<pdf_interpret::DeviceNSpace>()) {
    alternate = &device_n->alternate;
    none = space.as<pdf_interpret::DeviceNSpace>() != nullptr && device_n->all_none;
  }
  if (alternate == nullptr || !*alternate || !device((*alternate)->kind())) return std::nullopt;
  return ByteConversion{alternate->get(), (*alternate)->component_count(), none ? 0.0F : 1.0F, true};
}

}  // namespace

class FunctionImage {
 public:
  FunctionImage(const pdf_interpret::EncodedShading& shading, const pdf_interpret::encoded::FunctionBased& kind,
                const pdf_interpret::Rect& box, int width, int height, bool by_bytes)
      : shading_(shading),
        kind_(kind),
        space_(*shading.color_space),
        n_(space_.without_pattern().component_count()),
        box_(box),
        width_(width),
        height_(height),
        mixable_(continuous(*kind.function) && n_ != 0 && width >= 2 * kShadingCell && height >= 2 * kShadingCell),
        background_(shading_sample_pixel(shading, shading.background)) {
    if (mixable_) {
      columns_ = lattice_positions(width_);
      rows_ = lattice_positions(height_);
    }
    if (!by_bytes) return;
    conversion_ = byte_conversion(space_);
    if (conversion_) pixel_memo_.emplace(conversion_->bytes, conversion_->alpha);
  }

  // Rows first..end into `data`, which starts at row `first`; the number of pixels mixed so far.
  // The lattice lies over the whole image whatever rows are asked for, so each row comes out as
  // it does in the whole image.
  std::size_t fill(int first, int end, unsigned char* data, std::size_t stride) {
    data_ = data;
    stride_ = stride;
    first_ = first;
    if (!mixable_) {
      const std::vector<char> none(1, 0);
      for (int j = first; j < end; ++j) fill_row(j, {}, {}, 0, 0, none);
      return 0;
    }
    const std::vector<int>& rows = rows_;
    const std::size_t cells = columns_.size() / 2;
    smooth_.resize(cells);
    for (std::size_t r = 0; r < rows.size() / 2; ++r) {
      const int from = rows[2 * r];
      const int to = r + 1 == rows.size() / 2 ? height_ : rows[2 * r + 2];
      if (to <= first || from >= end) continue;
      // A run of rows picks up the cell row the last run ended in, or the one below it.
      if (r != lattice_pair_) {
        if (lattice_pair_ != kNoPair && r == lattice_pair_ + 1) {
          std::swap(top_, bottom_);
        } else {
          lattice_row(from, top_);
        }
        lattice_row(rows[2 * r + 1], middle_);
        lattice_row(rows[2 * r + 2], bottom_);
        const float fy = fraction(rows[2 * r + 1], rows[2 * r], rows[2 * r + 2]);
        for (std::size_t k = 0; k < cells; ++k) smooth_[k] = cell_is_smooth(top_, middle_, bottom_, k, fy) ? 1 : 0;
        lattice_pair_ = r;
      }
      for (int j = std::max(from, first); j < std::min(to, end); ++j)
        fill_row(j, top_, bottom_, fraction(j, rows[2 * r], rows[2 * r + 2]), cells, smooth_);
    }
    return mixed_;
  }

 private:
  static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

  std::uint32_t* row_at(int j) const noexcept {
    return reinterpret_cast<std::uint32_t*>(data_ + static_cast<std::size_t>(j - first_) * stride_);
  }

  // The function's outputs at pixels (columns[k], j), all evaluated together: outputs_[k] for
  // each k, none there outside the domain (and outside_[k] set).
  void evaluate_at(std::span<const int> columns, int j) {
    const auto& d = kind_.domain;
    outside_.assign(columns.size(), 0);
    points_.clear();
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const Point p =
          pdf_interpret::transform_point(shading_.to_shading, Point{box_.x0 + columns[k] + 0.5, box_.y0 + j + 0.5});
      if (!(p.x >= d[0] && p.x < d[2] && p.y >= d[1] && p.y < d[3])) {
        outside_[k] = 1;
        continue;
      }
      points_.push_back(static_cast<float>(p.x));
      points_.push_back(static_cast<float>(p.y));
    }
    inside_outputs_.resize(points_.size() / 2);
    kind_.function->evaluate_many(points_, 2, inside_outputs_);
    outputs_.resize(columns.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (outside_[k] != 0)
        outputs_[k].reset();
      else
        outputs_[k] = std::move(inside_outputs_[next++]);
    }
  }

  // The values at every lattice column of image row `j`: n_ per column, the first NaN where the
  // column has none to mix (outside the domain, no colour, another count of outputs).
  void lattice_row(int j, std::vector<float>& out) {
    out.assign(columns_.size() * n_, kUnset);
    evaluate_at(columns_, j);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
      const std::optional<pdf_interpret::ColorComponents>& values = outputs_[k];
      if (values && values->size() == n_)
        std::copy(values->items().begin(), values->items().end(), out.begin() + std::ptrdiff_t(k * n_));
    }
  }

  // Pixels from..to of row `j` exact: the outputs queued for the row's one conversion when they
  // are n_ values; otherwise the pixel itself set as sample_shading answers there.
  void exact_run(int from, int to, int j) {
    if (from >= to) return;
    run_columns_.resize(static_cast<std::size_t>(to - from));
    for (int i = from; i < to; ++i) run_columns_[static_cast<std::size_t>(i - from)] = i;
    evaluate_at(run_columns_, j);
    std::uint32_t* row = row_at(j);
    for (std::size_t k = 0; k < run_columns_.size(); ++k) {
      const int i = run_columns_[k];
      const std::optional<pdf_interpret::ColorComponents>& values = outputs_[k];
      std::uint32_t pixel = 0;
      if (outside_[k] != 0) {
        pixel = background_;
      } else if (!values) {
        pixel = 0;
      } else if (values->size() != n_) {
        pixel = shading_sample_pixel(shading_, pdf_interpret::color_to_rgba8(space_, values->items(), 1.0F));
      } else if (pixel_memo_ && !conversion_->tinted) {
        keys_.push_back(byte_key(values->items()));
        continue;
      } else {
        components_.insert(components_.end(), values->items().begin(), values->items().end());
        if (!pixel_memo_) pixels_.push_back(i);
        continue;
      }
      if (pixel_memo_) {
        // The memo fills every pixel of the row: this one takes its neighbour's colour there,
        // and its own pixel after.
        if (!conversion_->tinted) {
          keys_.push_back(keys_.empty() ? 0 : keys_.back());
        } else if (components_.empty()) {
          components_.resize(n_);
        } else {
          const std::size_t size = components_.size();
          components_.resize(size + n_);
          std::copy_n(components_.begin() + std::ptrdiff_t(size - n_), n_, components_.begin() + std::ptrdiff_t(size));
        }
        direct_.push_back({i, pixel});
      } else {
        row[i] = pixel;
      }
    }
  }

  bool cell_is_smooth(const std::vector<float>& top, const std::vector<float>& middle, const std::vector<float>& bottom,
                      std::size_t k, float fy) const {
    const auto at = [&](const std::vector<float>& row, std::size_t column, std::size_t c) {
      return row[column * n_ + c];
    };
    for (const auto* row : {&top, &middle, &bottom})
      for (std::size_t column = 2 * k; column <= 2 * k + 2; ++column)
        if (std::isnan(at(*row, column, 0))) return false;
    const float fx = fraction(columns_[2 * k + 1], columns_[2 * k], columns_[2 * k + 2]);
    const auto near = [](float mixed, float exact) { return std::abs(mixed - exact) <= kShadingCellTolerance; };
    for (std::size_t c = 0; c < n_; ++c) {
      const float c00 = at(top, 2 * k, c), c10 = at(top, 2 * k + 2, c);
      const float c01 = at(bottom, 2 * k, c), c11 = at(bottom, 2 * k + 2, c);
      const float up = c00 + fx * (c10 - c00);
      const float down = c01 + fx * (c11 - c01);
      if (!near(up, at(top, 2 * k + 1, c)) || !near(down, at(bottom, 2 * k + 1, c)) ||
          !near(c00 + fy * (c01 - c00), at(middle, 2 * k, c)) ||
          !near(c10 + fy * (c11 - c10), at(middle, 2 * k + 2, c)) ||
          !near(up + fy * (down - up), at(middle, 2 * k + 1, c)))
        return false;
    }
    return true;
  }

  // fraction(i, x0, x1) for i in x0..end: the same quotients, worked out once for each width of
  // cell rather than at every pixel of every row.
  std::span<const float> fractions_across(int x0, int x1, int end) {
    if (x1 - x0 != fraction_width_ || end - x0 > static_cast<int>(fractions_.size())) {
      fraction_width_ = x1 - x0;
      fractions_.resize(static_cast<std::size_t>(std::max(end - x0, x1 - x0 + 1)));
      for (std::size_t d = 0; d < fractions_.size(); ++d) fractions_[d] = fraction(x0 + static_cast<int>(d), x0, x1);
    }
    return std::span<const float>(fractions_).first(static_cast<std::size_t>(end - x0));
  }

  // Image row `j` queued, then its colours made pixels: through the pixel memo where there is
  // one, otherwise every colour converted in one call.
  void fill_row(int j, const std::vector<float>& top, const std::vector<float>& bottom, float fy, std::size_t cells,
                const std::vector<char>& smooth) {
    if (pixel_memo_) {
      queue_row(j, top, bottom, fy, cells, smooth);
      if (conversion_->tinted) tinted_keys();
      std::uint32_t* row = row_at(j);
      if (keys_.size() == static_cast<std::size_t>(width_) &&
          pixel_memo_->resolve(shading_, *conversion_->converted, keys_, std::span<std::uint32_t>(row, keys_.size()))) {
        for (const auto& [i, pixel] : direct_) row[i] = pixel;
        return;
      }
      // Refused bytes go the way of every other colour: each its own fallbacks, from here on.
      pixel_memo_.reset();
      mixed_ -= mixed_in_row_;
    }
    queue_row(j, top, bottom, fy, cells, smooth);
    colors_.resize(pixels_.size());
    pdf_interpret::colors_to_rgba8(space_, components_, colors_, &memo_);
    // Neighbours mostly share their colour, and a colour's pixel depends on nothing else.
    std::uint32_t* row = row_at(j);
    RgbaColor last{};
    std::uint32_t last_pixel = 0;
    for (std::size_t p = 0; p < pixels_.size(); ++p) {
      if (p == 0 || std::memcmp(&colors_[p], &last, sizeof last) != 0) {
        last = colors_[p];
        last_pixel = shading_sample_pixel(shading_, last);
      }
      row[pixels_[p]] = last_pixel;
    }
  }

  // Image row `j` queued: smooth cells mixed from the lattice rows above and below at `fy`,
  // every other pixel exact; the colours as components, or as their bytes for the pixel memo.
  void queue_row(int j, const std::vector<float>& top, const std::vector<float>& bottom, float fy, std::size_t cells,
                 const std::vector<char>& smooth) {
    components_.clear();
    keys_.clear();
    direct_.clear();
    pixels_.clear();
    mixed_in_row_ = 0;
    if (cells == 0) exact_run(0, width_, j);
    for (std::size_t k = 0; k < cells; ++k) {
      const int x0 = columns_[2 * k], x1 = columns_[2 * k + 2];
      const int end = k + 1 == cells ? width_ : x1;
      if (smooth[k] == 0) {
        exact_run(x0, end, j);
        continue;
      }
      // The cell's two sides mixed down to this row once; each pixel then mixes across them.
      for (std::size_t c = 0; c < n_; ++c) {
        left_[c] = top[2 * k * n_ + c] + fy * (bottom[2 * k * n_ + c] - top[2 * k * n_ + c]);
        right_[c] = top[(2 * k + 2) * n_ + c] + fy * (bottom[(2 * k + 2) * n_ + c] - top[(2 * k + 2) * n_ + c]);
        span_[c] = right_[c] - left_[c];
      }
      const std::span<const float> across = fractions_across(x0, x1, end);
      mixed_in_row_ += static_cast<std::size_t>(end - x0);
      if (pixel_memo_) {
        if (conversion_->tinted)
          queue_mixed_components(across);
        else
          queue_mixed_keys(across);
        continue;
      }
      queue_mixed_components(across);
      const std::size_t queued = pixels_.size();
      pixels_.resize(queued + static_cast<std::size_t>(end - x0));
      std::iota(pixels_.begin() + std::ptrdiff_t(queued), pixels_.end(), x0);
    }
    mixed_ += mixed_in_row_;
  }

  // The keys of a queued row of tints: the tint transform's outputs for the whole row, as
  // colors_to_rgba8 maps them, made bytes; none when some colour lacks its outputs.
  void tinted_keys() {
    keys_.clear();
    const pdf_interpret::ColorSpace& underlying = space_.without_pattern();
    const auto* separation = underlying.as<pdf_interpret::SeparationSpace>();
    const std::vector<float> tints =
        separation != nullptr
            ? pdf_interpret::map_separation_tints(*separation, components_)
            : pdf_interpret::map_devicen_tints(*underlying.as<pdf_interpret::DeviceNSpace>(), components_);
    const std::size_t m = conversion_->bytes;
    if (components_.size() != static_cast<std::size_t>(width_) * n_ ||
        tints.size() != static_cast<std::size_t>(width_) * m)
      return;
    keys_.resize(static_cast<std::size_t>(width_));
    for (std::size_t p = 0; p < keys_.size(); ++p) keys_[p] = byte_key(std::span<const float>(tints).subspan(p * m, m));
  }

  // The mix across a cell at each fraction, left_ + fx * span_ per component.
  void queue_mixed_components(std::span<const float> across) {
    const std::size_t first = components_.size();
    components_.resize(first + across.size() * n_);
    float* out = components_.data() + first;
    for (const float fx : across)
      for (std::size_t c = 0; c < n_; ++c) *out++ = left_[c] + fx * span_[c];
  }

  // The same mix as the bytes of each colour: the very floats, made bytes without being kept.
  void queue_mixed_keys(std::span<const float> across) {
#if defined(__SSE2__)
    // Three components leave the fourth lane 0 + fx * 0, byte 0, as byte_key of three leaves it.
    if (n_ == 4 || n_ == 3) {
      const __m128 left = _mm_loadu_ps(left_.data());
      const __m128 span = _mm_loadu_ps(span_.data());
      const std::size_t first = keys_.size();
      keys_.resize(first + across.size());
      std::uint32_t* out = keys_.data() + first;
      for (const float fx : across) *out++ = byte_key(_mm_add_ps(left, _mm_mul_ps(_mm_set1_ps(fx), span)));
      return;
    }
#endif
    std::array<float, 4> mixed{};
    for (const float fx : across) {
      for (std::size_t c = 0; c < n_; ++c) mixed[c] = left_[c] + fx * span_[c];
      keys_.push_back(byte_key(std::span<const float>(mixed).first(n_)));
    }
  }

  const pdf_interpret::EncodedShading& shading_;
  const pdf_interpret::encoded::FunctionBased& kind_;
  const pdf_interpret::ColorSpace& space_;
  std::size_t n_;
  pdf_interpret::Rect box_;
  int width_, height_;
  bool mixable_;
  unsigned char* data_ = nullptr;
  std::size_t stride_ = 0;
  int first_ = 0;
  std::uint32_t background_;
  std::vector<int> columns_, rows_;
  // The lattice rows of the cell row filled last (its top, middle and bottom) and which of its
  // cells mix smoothly.
  static constexpr std::size_t kNoPair = static_cast<std::size_t>(-1);
  std::size_t lattice_pair_ = kNoPair;
  std::vector<float> top_, middle_, bottom_;
  std::vector<char> smooth_;
  std::vector<float> components_;
  // At least four each, the lanes past n_ 0, for the mix four components at a time.
  std::vector<float> left_ = std::vector<float>(std::max<std::size_t>(n_, 4)),
                     right_ = std::vector<float>(std::max<std::size_t>(n_, 4)),
                     span_ = std::vector<float>(std::max<std::size_t>(n_, 4));
  std::vector<int> pixels_;
  std::vector<int> run_columns_;
  std::vector<float> fractions_;
  int fraction_width_ = -1;
  std::vector<float> points_;
  std::vector<char> outside_;
  std::vector<std::optional<pdf_interpret::ColorComponents>> inside_outputs_, outputs_;
  std::vector<RgbaColor> colors_;
  pdf_interpret::ColorMemo memo_;
  std::optional<ByteConversion> conversion_;
  std::optional<PixelMemo> pixel_memo_;
  std::vector<std::uint32_t> keys_;  // with the pixel memo: one per pixel of the row
  struct DirectPixel {
    int column;
    std::uint32_t pixel;
  };
  std::vector<DirectPixel> direct_;
  std::size_t mixed_ = 0, mixed_in_row_ = 0;
};

std::uint32_t shading_pixel_at(const pdf_interpret::EncodedShading& shading, Point point) {
  const auto sample = pdf_interpret::sample_shading(shading, point, shading.background, *shading.color_space);
  return sample ? shading_sample_pixel(shading, *sample) : 0;
}

FunctionShadingRows::FunctionShadingRows(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box,
                                         int width, int height, bool by_bytes)
    : shading_(shading), box_(box), width_(width) {
  const auto* kind = std::get_if<pdf_interpret::encoded::FunctionBased>(&shading.kind);
  if (kind != nullptr && kind->function && shading.color_space)
    image_ = std::make_unique<FunctionImage>(shading, *kind, box, width, height, by_bytes);
}

FunctionShadingRows::~FunctionShadingRows() = default;

FunctionShadingFill FunctionShadingRows::fill(int first, int end, unsigned char* data, std::size_t stride) {
  FunctionShadingFill result;
  if (image_) {
    result.mixed = image_->fill(first, end, data, stride);
  } else {
    for (int j = first; j < end; ++j) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j - first) * stride);
      for (int i = 0; i < width_; ++i)
        row[i] = shading_pixel_at(
            shading_, pdf_interpret::transform_point(shading_.to_shading, Point{box_.x0 + i + 0.5, box_.y0 + j + 0.5}));
    }
  }
  result.translucent = shading_image_translucent(data, stride, width_, std::max(end - first, 0));
  return result;
}

FunctionShadingFill fill_function_shading(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box,
                                          int width, int height, unsigned char* data, std::size_t stride,
                                          bool by_bytes) {
  return FunctionShadingRows(shading, box, width, height, by_bytes).fill(0, height, data, stride);
}

bool shading_image_translucent(const unsigned char* data, std::size_t stride, int width, int height) noexcept {
  for (int j = 0; j < height; ++j) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
    if (std::any_of(row, row + width, [](std::uint32_t p) { return (p >> 24) != 0xFF; })) return true;
  }
  return false;
}

}  // namespace quirelet::pdf_raster
