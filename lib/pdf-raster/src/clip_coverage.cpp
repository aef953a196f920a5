#include "clip_coverage.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cairo_handles.hpp"

namespace quirelet::pdf_raster {

namespace {

// Open or shut stretches shorter than this inside a run of edge pixels stay in it: a run costs
// more to step over than a few products do.
constexpr int kShortestStretch = 8;

// The length of the stretch of `value` from `i` on. A page-sized clip is mostly long stretches
// of open or shut pixels, so they are stepped over many bytes at a time: byte by byte, reading the
// rows cost more than painting them.
int stretch(const std::uint8_t* levels, int i, int width, std::uint8_t value) {
  const std::uint64_t repeated = 0x0101010101010101ULL * value;
  const auto word_at = [&](int at) {
    std::uint64_t word = 0;
    std::memcpy(&word, levels + at, sizeof word);
    return word ^ repeated;
  };
  int j = i;
  // Whole blocks of 32 first; the block that differs is then looked at word by word.
  while (j + 32 <= width && (word_at(j) | word_at(j + 8) | word_at(j + 16) | word_at(j + 24)) == 0) j += 32;
  for (; j + 8 <= width; j += 8) {
    if (const std::uint64_t differ = word_at(j); differ != 0) {
      // The first differing byte is the lowest one in memory.
      const int first =
          std::endian::native == std::endian::little ? std::countr_zero(differ) / 8 : std::countl_zero(differ) / 8;
      return j + first - i;
    }
  }
  while (j < width && levels[j] == value) ++j;
  return j - i;
}

// One painted row's runs appended to its band, columns counted from the box's left side.
void add_row(ClipCoverage::Band& band, int x0, const std::uint8_t* levels, int width) {
  int i = 0;
  while (i < width) {
    if (levels[i] == 0) {
      i += stretch(levels, i, width, 0);
      continue;
    }
    if (levels[i] == 255) {
      const int open = stretch(levels, i, width, 255);
      if (open >= kShortestStretch) {
        band.runs.push_back({x0 + i, x0 + i + open, ClipCoverage::kOpen});
        i += open;
        continue;
      }
    }
    // Edge pixels up to the next long open or shut stretch (a shut one at the row's end too).
    int j = i;
    while (j < width) {
      if (levels[j] != 0 && levels[j] != 255) {
        ++j;
        continue;
      }
      const int same = stretch(levels, j, width, levels[j]);
      if (same >= kShortestStretch || (levels[j] == 0 && j + same == width)) break;
      j += same;
    }
    j = std::max(j, i + 1);
    band.runs.push_back({x0 + i, x0 + j, static_cast<std::uint32_t>(band.levels.size())});
    band.levels.insert(band.levels.end(), levels + i, levels + j);
    i = j;
  }
  band.row_runs.push_back(static_cast<std::uint32_t>(band.runs.size()));
}

// Pixman's product of two 8-bit levels, the one Cairo's clip masks composite with.
std::uint8_t product(unsigned int a, unsigned int b) noexcept {
  const unsigned int t = a * b + 0x80U;
  return static_cast<std::uint8_t>(((t >> 8) + t) >> 8);
}

// Paints band `index` of the clip; false when Cairo cannot.
bool paint_band(ClipCoverage& clip, std::size_t index) {
  const int top = int(index) * ClipCoverage::kBandRows;
  const int rows = std::min(ClipCoverage::kBandRows, clip.height - top);
  SurfacePtr surface = make_image_surface(CAIRO_FORMAT_A8, clip.width, rows);
  if (!surface) return false;
  // The device offset puts device pixel (x0, y0 + top) at the surface's first byte, so the
  // clip's paths are given in device space as they are to the page's context.
  cairo_surface_set_device_offset(surface.get(), -clip.x0, -(clip.y0 + top));
  {
    CairoPtr cr(cairo_create(surface.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    clip.apply(cr.get());
    cairo_paint(cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
  }
  cairo_surface_flush(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  ClipCoverage::Band& band = clip.bands[index];
  band.row_runs.reserve(std::size_t(rows) + 1);
  band.row_runs.push_back(0);
  for (int row = 0; row < rows; ++row) add_row(band, clip.x0, data + std::ptrdiff_t(row) * stride, clip.width);
  band.levels.shrink_to_fit();
  band.runs.shrink_to_fit();
  band.painted = true;
  clip.levels_held += band.levels.size();
  return true;
}

}  // namespace

std::shared_ptr<ClipCoverage> unpainted_clip_coverage(int x0, int y0, int width, int height,
                                                      std::function<void(cairo_t*)> apply, std::size_t max_levels) {
  auto clip = std::make_shared<ClipCoverage>();
  clip->x0 = x0;
  clip->y0 = y0;
  if (width <= 0 || height <= 0) return clip;
  clip->width = width;
  clip->height = height;
  clip->bands.resize(std::size_t((height + ClipCoverage::kBandRows - 1) / ClipCoverage::kBandRows));
  clip->apply = std::move(apply);
  clip->max_levels = max_levels;
  return clip;
}

bool paint_clip_rows(ClipCoverage& clip, int y_from, int y_to) {
  const int from = std::max(y_from - clip.y0, 0);
  const int to = std::min(y_to - clip.y0, clip.height);
  for (int band = from / ClipCoverage::kBandRows; band * ClipCoverage::kBandRows < to; ++band) {
    if (clip.bands[std::size_t(band)].painted) continue;
    if (!paint_band(clip, std::size_t(band))) return false;
    if (clip.levels_held > clip.max_levels) return false;
  }
  return true;
}

std::shared_ptr<ClipCoverage> paint_clip_coverage(int x0, int y0, int width, int height,
                                                  std::function<void(cairo_t*)> apply, std::size_t max_levels) {
  auto clip = unpainted_clip_coverage(x0, y0, width, height, std::move(apply), max_levels);
  if (!paint_clip_rows(*clip, y0, y0 + clip->height)) return nullptr;
  return clip;
}

void clip_row_coverage(ClipCoverage& clip, std::ptrdiff_t x, std::ptrdiff_t y, std::uint8_t* row, int count) {
  const std::ptrdiff_t r = y - clip.y0;
  ClipCoverage::Band& band = clip.bands[std::size_t(r / ClipCoverage::kBandRows)];
  if (!band.painted && !paint_band(clip, std::size_t(r / ClipCoverage::kBandRows))) {
    std::memset(row, 0, std::size_t(count));
    return;
  }
  const std::size_t in_band = std::size_t(r % ClipCoverage::kBandRows);
  const ClipCoverage::Run* run = band.runs.data() + band.row_runs[in_band];
  const ClipCoverage::Run* end = band.runs.data() + band.row_runs[in_band + 1];
  // The first run reaching past x.
  run = std::upper_bound(run, end, x, [](std::ptrdiff_t at, const ClipCoverage::Run& e) { return at < e.to; });
  const std::ptrdiff_t last = x + count;
  std::ptrdiff_t at = x;
  for (; run != end && run->from < last; ++run) {
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(run->from, at);
    const std::ptrdiff_t to = std::min<std::ptrdiff_t>(run->to, last);
    if (from > at) std::memset(row + (at - x), 0, std::size_t(from - at));
    // An open run leaves the coverage as it is: a level times 255 is that level.
    if (run->levels != ClipCoverage::kOpen) {
      const std::uint8_t* levels = band.levels.data() + run->levels + (from - run->from);
      std::uint8_t* out = row + (from - x);
      for (std::ptrdiff_t i = 0; i < to - from; ++i) out[i] = product(out[i], levels[i]);
    }
    at = to;
  }
  if (at < last) std::memset(row + (at - x), 0, std::size_t(last - at));
}

}  // namespace quirelet::pdf_raster
