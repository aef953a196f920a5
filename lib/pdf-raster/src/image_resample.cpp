#include "quirelet/pdf-raster/image_resample.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "image_shrink.hpp"

namespace quirelet::pdf_raster {

namespace {

constexpr std::uint64_t kMaxArea = 0x10000000;
constexpr std::uint64_t kMaxSide = 0xFFFF;
constexpr std::uint64_t kMaxBufferBytes = 0x40000000;
constexpr std::uint64_t kMaxWeightBytes = 0x8000000;
constexpr std::uint64_t kMaxResampleSource = 0x100000;

// The resampler asks for all its scratch memory in one allocation. A measuring pass records
// that size and refuses it; the real pass is handed a buffer of exactly that size.
struct ScratchArena {
  std::size_t requested = 0;
  void* buffer = nullptr;
};

void* scratch_allocate(std::size_t size, void* context) {
  auto* arena = static_cast<ScratchArena*>(context);
  if (arena->buffer != nullptr && size <= arena->requested) return arena->buffer;
  arena->requested = size;
  return nullptr;
}

}  // namespace

}  // namespace quirelet::pdf_raster

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_MALLOC(size, context) ::quirelet::pdf_raster::scratch_allocate((size), (context))
#define STBIR_FREE(pointer, context) ((void)(pointer), (void)(context))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace quirelet::pdf_raster {

std::uint64_t resample_weights_bytes(std::uint64_t source, std::uint64_t target) noexcept {
  if (source == target || target == 0) return 0;
  const std::uint64_t taps = std::max<std::uint64_t>((4 * source + target - 1) / target, 4);
  const std::uint64_t row = (2 * taps + 63) / 64 * 64;
  return target * (row + 4 * taps + 32) + 20 * taps;
}

bool resample_fits_budget(std::uint64_t sw, std::uint64_t sh, std::uint64_t dw, std::uint64_t dh,
                          std::uint64_t channels, std::uint64_t sample_bytes) noexcept {
  if (dw > kMaxSide || dh > kMaxSide) return false;
  if (sw * sh > kMaxArea || channels * sw * sh != sample_bytes) return false;
  if (dw == 0 || dh == 0 || dw * dh > kMaxArea) return false;
  if (sw != dw || sh != dh) {
    const std::uint64_t copy = channels == 4 ? sw * sh * 4 : 0;
    std::uint64_t intermediate = 0;
    if (sw != dw && sh != dh) {
      const std::uint64_t pixels = std::max<std::uint64_t>(dh, 4) * sw;
      if (pixels > kMaxArea) return false;
      intermediate = pixels * channels;
    }
    if (copy + intermediate > kMaxBufferBytes || dh * sw > kMaxArea) return false;
  }
  if (sw > kMaxResampleSource || sh > kMaxResampleSource) return false;
  return resample_weights_bytes(sw, dw) + resample_weights_bytes(sh, dh) <= kMaxWeightBytes;
}

std::optional<std::vector<std::uint8_t>> resample_image(const std::vector<std::uint8_t>& samples, std::uint32_t sw,
                                                        std::uint32_t sh, std::uint32_t dw, std::uint32_t dh,
                                                        std::uint32_t channels) {
  if (channels != 1 && channels != 3 && channels != 4) return std::nullopt;
  if (!resample_fits_budget(sw, sh, dw, dh, channels, samples.size())) return std::nullopt;
  // Shrinking opaque samples is the common case (scans and photographs drawn smaller than their
  // resolution) and has a path of its own.
  if (channels != 4 && dw <= sw && dh <= sh) return shrink_samples(samples, sw, sh, dw, dh, channels);
  const int alpha_channel = channels == 4 ? 3 : STBIR_ALPHA_CHANNEL_NONE;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * dh * channels);
  const auto run = [&](ScratchArena& arena) {
    return stbir_resize_uint8_generic(
        samples.data(), static_cast<int>(sw), static_cast<int>(sh), static_cast<int>(sw * channels), out.data(),
        static_cast<int>(dw), static_cast<int>(dh), static_cast<int>(dw * channels), static_cast<int>(channels),
        alpha_channel, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_COLORSPACE_LINEAR, &arena);
  };
  ScratchArena measure;
  (void)run(measure);
  if (measure.requested == 0 || measure.requested > kMaxBufferBytes + kMaxWeightBytes) return std::nullopt;
  // The resampler clears its scratch itself; clearing it here as well would only double the
  // time and page faults spent on what can be hundreds of megabytes.
  const auto scratch = std::make_unique_for_overwrite<std::uint8_t[]>(measure.requested);
  ScratchArena arena{measure.requested, scratch.get()};
  if (run(arena) == 0) return std::nullopt;
  return out;
}

}  // namespace quirelet::pdf_raster
