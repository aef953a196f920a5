// Gray-scale image decoding (T.88 C.5): Gray-coded bit planes turned into one value per cell.
// The plane loop is compiled three times, for AVX2, for SSE4.2 and portably, and the version
// the processor can run is chosen once; the Gray-code XOR and the accumulation of a plane into
// the values are the loops the wider vectors speed up. All three give the same values.
#include "quirelet/jbig2/gray_scale.hpp"

#include <algorithm>

#include "quirelet/jbig2/mmr.hpp"

namespace quirelet::jbig2 {
namespace {

// Decodes the next plane into the zeroed `job.plane`.
Jbig2Result<void> decode_plane(GrayScaleJob& job) {
  if (auto* mmr = std::get_if<MmrPlaneCoder>(&job.coder)) {
    const std::size_t offset = static_cast<std::size_t>(std::min<std::uint64_t>(mmr->offset, mmr->data.size()));
    const auto used = decode_mmr_bitmap(job.plane, mmr->data.subspan(offset));
    if (!used) return std::unexpected(used.error());
    mmr->offset = offset + *used;
    return {};
  }
  std::get<TemplateRegionDecoder>(job.coder).decode(job.plane);
  return {};
}

// ORs 2^bit into the value of every cell whose plane pixel is 1: eight cells at a time, one
// lane per pixel of a plane byte, then the cells past the last whole byte of the row.
[[gnu::always_inline]] inline void accumulate(GrayScaleJob& job, std::uint32_t bit) noexcept {
  const std::uint32_t whole = job.width & ~7U;
  for (std::uint32_t y = 0; y < job.height; ++y) {
    const std::uint32_t* row = job.plane.row(y);
    std::uint32_t* values = job.values.data() + std::size_t{y} * job.width;
    std::uint32_t x = 0;
    for (; x < whole; x += 8) {
      const std::uint32_t byte = (row[x >> 5] >> (24 - (x & 31))) & 0xFF;
      for (std::uint32_t lane = 0; lane < 8; ++lane) values[x + lane] |= ((byte >> (7 - lane)) & 1U) << bit;
    }
    for (; x < job.width; ++x) values[x] |= ((row[x >> 5] >> (31 - (x & 31))) & 1U) << bit;
  }
}

[[gnu::always_inline]] inline Jbig2Result<void> decode_planes(GrayScaleJob& job, std::size_t words) {
  for (std::uint32_t plane = job.bits_per_value; plane-- > 0;) {
    std::fill(job.plane.words.begin(), job.plane.words.end(), 0U);
    const auto decoded = decode_plane(job);
    if (!decoded) return std::unexpected(decoded.error());
    // Gray code: each plane below the first is stored as its XOR with the plane above.
    if (plane + 1 < job.bits_per_value) {
      std::uint32_t* current = job.plane.words.data();
      const std::uint32_t* above = job.previous.data();
      for (std::size_t i = 0; i < words; ++i) current[i] ^= above[i];
    }
    accumulate(job, plane);
    std::copy_n(job.plane.words.begin(), words, job.previous.begin());
  }
  return {};
}

Jbig2Result<void> decode_planes_portable(GrayScaleJob& job, std::size_t words) {
  return decode_planes(job, words);
}

#if defined(__x86_64__)
[[gnu::target("avx2,bmi,bmi2,f16c,fma,lzcnt,movbe,popcnt")]] Jbig2Result<void> decode_planes_avx2(GrayScaleJob& job,
                                                                                                  std::size_t words) {
  return decode_planes(job, words);
}

[[gnu::target("sse4.2,popcnt")]] Jbig2Result<void> decode_planes_sse42(GrayScaleJob& job, std::size_t words) {
  return decode_planes(job, words);
}
#endif

using PlaneDecoder = Jbig2Result<void> (*)(GrayScaleJob&, std::size_t);

// The widest version this processor runs; the operating system's saving of the AVX state is
// part of what the avx2 check reports.
PlaneDecoder choose_plane_decoder() noexcept {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("f16c") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("lzcnt") &&
      __builtin_cpu_supports("movbe") && __builtin_cpu_supports("popcnt")) {
    return decode_planes_avx2;
  }
  if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt")) return decode_planes_sse42;
#endif
  return decode_planes_portable;
}

}  // namespace

Jbig2Result<std::vector<std::uint32_t>> decode_gray_scale_image(GrayScaleJob& job) {
  const std::size_t words = std::size_t{job.stride} * job.height;
  // Sizes are set up together by the caller; a mismatch would read or write out of bounds.
  if (job.bits_per_value == 0 || job.bits_per_value > 32 || job.plane.width != job.width ||
      job.plane.height != job.height || job.plane.words.size() < words || job.previous.size() < words ||
      job.values.size() < std::size_t{job.width} * job.height) {
    return fail(Jbig2ErrorKind::LimitError, 0);
  }
  // Chosen once per process; the processor does not change under a running program.
  static const PlaneDecoder decode = choose_plane_decoder();
  const auto decoded = decode(job, words);
  if (!decoded) return std::unexpected(decoded.error());
  return std::move(job.values);
}

}  // namespace quirelet::jbig2
