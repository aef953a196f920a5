// The built-in CMYK conversion eight pixels a step. A page-sized shading gives every pixel its
// own colour, where the one-pixel lookup's loads, branches and shuffles cost more than the page's
// drawing. Each lane repeats the one-pixel lookup's float operations in its order, without fused
// multiply-adds (which round once where the lookup rounds twice), so that every byte comes out as
// that lookup gives it.
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cmyk_table.hpp"

namespace quirelet::pdf_interpret::detail {
namespace {

constexpr int kPoints = static_cast<int>(kCmykTablePoints);
// Steps between nodes, in floats (three a node): one black value, one yellow, one magenta, the
// far corner of a cell and one cyan slice.
constexpr int kBlackStep = 3;
constexpr int kYellowStep = kBlackStep * kPoints;
constexpr int kMagentaStep = kYellowStep * kPoints;
constexpr int kFarCorner = kBlackStep + kYellowStep + kMagentaStep;
constexpr int kCyanStep = kMagentaStep * kPoints;

// Runs of equal pixels shorter than a step still pay one lookup a run when at most this many of
// a step's pixels differ from the one before: eight lanes cost about as much as a few lookups.
constexpr int kFewChanges = 2;

struct InkLanes {
  __m256i cell;
  __m256 rest;
};

// Where eight bytes of one ink fall on the grid, as the table's per-byte cells and rests were
// worked out: value / 255 * 16, its floor (at most the last cell) and what is left.
[[gnu::target("avx2"), gnu::always_inline]] inline InkLanes locate(__m256i bytes) {
  const __m256 v = _mm256_mul_ps(_mm256_div_ps(_mm256_cvtepi32_ps(bytes), _mm256_set1_ps(255.0F)),
                                 _mm256_set1_ps(static_cast<float>(kPoints - 1)));
  const __m256 cell = _mm256_min_ps(_mm256_floor_ps(v), _mm256_set1_ps(static_cast<float>(kPoints - 2)));
  return {_mm256_cvttps_epi32(cell), _mm256_sub_ps(v, cell)};
}

// The first three corners of each lane's tetrahedron, as float offsets into the nodes (the
// fourth is the cell's far corner), and its rests from the first corner on.
struct TetrahedronLanes {
  __m256i a, b, d;
  __m256 r1, r2, r3;
};

// The one-pixel lookup's choice of tetrahedron, lane by lane: it steps along the inks from the
// largest rest to the smallest, magenta before yellow before black where rests tie. The rests in
// that order are the largest, the middle and the smallest; the corners follow the branches.
[[gnu::target("avx2"), gnu::always_inline]] inline TetrahedronLanes tetrahedron(__m256i origin, __m256 rx, __m256 ry,
                                                                                __m256 rz) {
  const __m256i xy = _mm256_castps_si256(_mm256_cmp_ps(rx, ry, _CMP_GE_OQ));
  const __m256i yz = _mm256_castps_si256(_mm256_cmp_ps(ry, rz, _CMP_GE_OQ));
  const __m256i xz = _mm256_castps_si256(_mm256_cmp_ps(rx, rz, _CMP_GE_OQ));
  const __m256i magenta = _mm256_set1_epi32(kMagentaStep);
  const __m256i yellow = _mm256_set1_epi32(kYellowStep);
  const __m256i black = _mm256_set1_epi32(kBlackStep);
  // First step: black when it holds the largest rest, else magenta or yellow, whichever leads.
  const __m256i first = _mm256_blendv_epi8(black, _mm256_blendv_epi8(yellow, magenta, xy), _mm256_or_si256(yz, xz));
  // Last step: the ink of the smallest rest.
  const __m256i third =
      _mm256_blendv_epi8(_mm256_blendv_epi8(magenta, black, xz), _mm256_blendv_epi8(yellow, black, yz), xy);
  const __m256 low_xy = _mm256_min_ps(rx, ry);
  const __m256 high_xy = _mm256_max_ps(rx, ry);
  return {origin,
          _mm256_add_epi32(origin, first),
          _mm256_sub_epi32(_mm256_add_epi32(origin, _mm256_set1_epi32(kFarCorner)), third),
          _mm256_max_ps(high_xy, rz),
          _mm256_max_ps(low_xy, _mm256_min_ps(high_xy, rz)),
          _mm256_min_ps(low_xy, rz)};
}

// Eight colours (red in the low byte of each lane) as 24 interleaved bytes.
[[gnu::target("avx2"), gnu::always_inline]] inline void put_eight(std::uint8_t* out, __m256i rgb) {
  const __m256i packed =
      _mm256_shuffle_epi8(rgb, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                                                6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  const __m128i high = _mm256_extracti128_si256(packed, 1);
  // The low half's four spare bytes land where the high half goes next.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), high);
  const auto last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(high, 8)));
  std::memcpy(out + 20, &last, 4);
}

// Pixels j and j + 4 side by side: the node at offset `low` (red, green, blue and a spare float,
// the next node's red or the table's spare) in the low half, the one at `high` in the high half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 node_pair(const float* nodes, std::int32_t low,
                                                                    std::int32_t high) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(nodes + low)), _mm_loadu_ps(nodes + high), 1);
}

// The tetrahedron's corners of each lane: its first node, the second and the third; the fourth
// is the cell's far corner.
struct CornerOffsets {
  alignas(32) std::int32_t first[8];
  alignas(32) std::int32_t second[8];
  alignas(32) std::int32_t third[8];
};

// The tetrahedral lookup of pixels j and j + 4 in one cyan slice, all channels side by side as
// the one-pixel lookup's SSE2 code has them: a + r1 (b - a) + r2 (d - b) + r3 (e - d).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 pair_in_slice(const float* slice, const CornerOffsets& at,
                                                                        std::size_t j, __m256 r1, __m256 r2,
                                                                        __m256 r3) {
  const __m256 a = node_pair(slice, at.first[j], at.first[j + 4]);
  const __m256 b = node_pair(slice, at.second[j], at.second[j + 4]);
  const __m256 ab = _mm256_add_ps(a, _mm256_mul_ps(r1, _mm256_sub_ps(b, a)));
  const __m256 d = node_pair(slice, at.third[j], at.third[j + 4]);
  const __m256 abd = _mm256_add_ps(ab, _mm256_mul_ps(r2, _mm256_sub_ps(d, b)));
  const __m256 e = node_pair(slice + kFarCorner, at.first[j], at.first[j + 4]);
  return _mm256_add_ps(abd, _mm256_mul_ps(r3, _mm256_sub_ps(e, d)));
}

// Pixels j and j + 4 as four 32-bit channels each (the fourth meaningless): linear between the
// slices, then rounded as the one-pixel lookup rounds.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pair_channels(const float* nodes, const CornerOffsets& at,
                                                                         const TetrahedronLanes& t, __m256 cyan_rest,
                                                                         std::size_t j) {
  const auto j32 = static_cast<int>(j);
  const __m256i spread = _mm256_setr_epi32(j32, j32, j32, j32, j32 + 4, j32 + 4, j32 + 4, j32 + 4);
  const __m256 r1 = _mm256_permutevar8x32_ps(t.r1, spread);
  const __m256 r2 = _mm256_permutevar8x32_ps(t.r2, spread);
  const __m256 r3 = _mm256_permutevar8x32_ps(t.r3, spread);
  const __m256 low = pair_in_slice(nodes, at, j, r1, r2, r3);
  const __m256 high = pair_in_slice(nodes + kCyanStep, at, j, r1, r2, r3);
  const __m256 mixed =
      _mm256_add_ps(low, _mm256_mul_ps(_mm256_permutevar8x32_ps(cyan_rest, spread), _mm256_sub_ps(high, low)));
  const __m256 scaled = _mm256_add_ps(_mm256_mul_ps(mixed, _mm256_set1_ps(255.0F)), _mm256_set1_ps(0.5F));
  return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(scaled, _mm256_setzero_ps()), _mm256_set1_ps(255.0F)));
}

// A step's lookups up to the nodes: each lane's corners and rests.
struct StepLookup {
  CornerOffsets at;
  TetrahedronLanes t;
  __m256 cyan_rest;
};

// The cells, rests and tetrahedra of eight pixels; makes sure of the slices every lane reads.
[[gnu::target("avx2"), gnu::always_inline]] inline void look_up(CmykRun& run, __m256i inks, StepLookup& step) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const InkLanes c = locate(_mm256_and_si256(inks, byte));
  const InkLanes m = locate(_mm256_and_si256(_mm256_srli_epi32(inks, 8), byte));
  const InkLanes y = locate(_mm256_and_si256(_mm256_srli_epi32(inks, 16), byte));
  const InkLanes k = locate(_mm256_srli_epi32(inks, 24));
  // Every lane's cyan cell decides which slices must be made before any lane reads them.
  __m256i cells = _mm256_sllv_epi32(_mm256_set1_epi32(1), c.cell);
  cells = _mm256_or_si256(cells, _mm256_permute2x128_si256(cells, cells, 1));
  cells = _mm256_or_si256(cells, _mm256_shuffle_epi32(cells, 0x4E));
  cells = _mm256_or_si256(cells, _mm256_shuffle_epi32(cells, 0xB1));
  (void)run.nodes_for_cells(static_cast<std::uint32_t>(_mm256_cvtsi256_si32(cells)));

  const __m256i points = _mm256_set1_epi32(kPoints);
  __m256i origin = _mm256_add_epi32(_mm256_mullo_epi32(c.cell, points), m.cell);
  origin = _mm256_add_epi32(_mm256_mullo_epi32(origin, points), y.cell);
  origin = _mm256_add_epi32(_mm256_mullo_epi32(origin, points), k.cell);
  origin = _mm256_mullo_epi32(origin, _mm256_set1_epi32(3));
  step.t = tetrahedron(origin, m.rest, y.rest, k.rest);
  step.cyan_rest = c.rest;
  _mm256_store_si256(reinterpret_cast<__m256i*>(step.at.first), step.t.a);
  _mm256_store_si256(reinterpret_cast<__m256i*>(step.at.second), step.t.b);
  _mm256_store_si256(reinterpret_cast<__m256i*>(step.at.third), step.t.d);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i pair_of(const float* nodes, const StepLookup& step,
                                                                   std::size_t j) {
  return pair_channels(nodes, step.at, step.t, step.cyan_rest, j);
}

// Eight colours, red in the low byte of each lane, from the channels of pixels 0 and 4, 1 and 5,
// 2 and 6, 3 and 7: packed to bytes they come out in order, a spare byte after each.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i colours(__m256i p04, __m256i p15, __m256i p26, __m256i p37) {
  const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(p04, p15), _mm256_packs_epi32(p26, p37));
  return _mm256_and_si256(bytes, _mm256_set1_epi32(0xFFFFFF));
}

// The colours of eight pixels, red in the low byte of each lane.
[[gnu::target("avx2")]] __m256i convert_eight(CmykRun& run, __m256i inks) {
  StepLookup step;
  look_up(run, inks, step);
  const float* nodes = run.nodes();
  return colours(pair_of(nodes, step, 0), pair_of(nodes, step, 1), pair_of(nodes, step, 2), pair_of(nodes, step, 3));
}

// The colours of two steps of eight. A step's lookup is a long chain of dependent operations;
// two side by side keep the processor busy where one leaves it waiting.
[[gnu::target("avx2")]] void convert_sixteen(CmykRun& run, __m256i first_inks, __m256i second_inks, __m256i& first,
                                             __m256i& second) {
  StepLookup one;
  StepLookup two;
  look_up(run, first_inks, one);
  look_up(run, second_inks, two);
  const float* nodes = run.nodes();
  const __m256i one04 = pair_of(nodes, one, 0);
  const __m256i two04 = pair_of(nodes, two, 0);
  const __m256i one15 = pair_of(nodes, one, 1);
  const __m256i two15 = pair_of(nodes, two, 1);
  const __m256i one26 = pair_of(nodes, one, 2);
  const __m256i two26 = pair_of(nodes, two, 2);
  const __m256i one37 = pair_of(nodes, one, 3);
  const __m256i two37 = pair_of(nodes, two, 3);
  first = colours(one04, one15, one26, one37);
  second = colours(two04, two15, two26, two37);
}

// The pixel before a step and its colour, as the one-pixel path remembers them.
struct PixelBefore {
  bool known = false;
  std::uint32_t ink = 0;
  std::uint32_t rgb = 0;
};

// The lanes whose pixel differs from the one before it, a bit each.
[[gnu::target("avx2"), gnu::always_inline]] inline unsigned changed_lanes(__m256i inks, const PixelBefore& before) {
  const __m256i shifted =
      _mm256_blend_epi32(_mm256_permutevar8x32_epi32(inks, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)),
                         _mm256_set1_epi32(static_cast<int>(before.ink)), 1);
  const auto same = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(inks, shifted))));
  return (~same & 0xFFU) | (before.known ? 0U : 1U);
}

// Eight pixels from `ink` to `to`, of which the lanes in `changed` differ from the one before.
[[gnu::target("avx2"), gnu::always_inline]] inline void step_eight(CmykRun& run, const std::uint8_t* ink, __m256i inks,
                                                                   unsigned changed, std::uint8_t* to,
                                                                   PixelBefore& before) {
  if (changed == 0) {
    put_eight(to, _mm256_set1_epi32(static_cast<int>(before.rgb)));
  } else if (std::popcount(changed) > kFewChanges) {
    const __m256i rgb = convert_eight(run, inks);
    put_eight(to, rgb);
    before.rgb = static_cast<std::uint32_t>(_mm256_extract_epi32(rgb, 7));
  } else {
    // Four bytes a pixel, the fourth overwritten by the next, all within the step's 24.
    for (std::size_t lane = 0; lane < 8; ++lane) {
      if ((changed >> lane & 1U) != 0) before.rgb = run.convert(ink + lane * 4);
      if (lane < 7) {
        std::memcpy(to + lane * 3, &before.rgb, 4);
      } else {
        put_rgb8(to + lane * 3, before.rgb);
      }
    }
  }
  std::memcpy(&before.ink, ink + 28, 4);
  before.known = true;
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load_inks(const std::uint8_t* ink) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ink));
}

[[gnu::target("avx2")]] void convert_in_lanes(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) {
  const std::size_t pixels = samples.size() / 4;
  CmykRun run;
  PixelBefore before;
  std::size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const std::uint8_t* ink = samples.data() + i * 4;
    std::uint8_t* to = out.data() + i * 3;
    const __m256i first = load_inks(ink);
    const __m256i second = load_inks(ink + 32);
    const unsigned first_changed = changed_lanes(first, before);
    PixelBefore middle{true, 0, 0};
    std::memcpy(&middle.ink, ink + 28, 4);
    const unsigned second_changed = changed_lanes(second, middle);
    if (std::popcount(first_changed) > kFewChanges && std::popcount(second_changed) > kFewChanges) {
      __m256i first_rgb;
      __m256i second_rgb;
      convert_sixteen(run, first, second, first_rgb, second_rgb);
      put_eight(to, first_rgb);
      put_eight(to + 24, second_rgb);
      before.rgb = static_cast<std::uint32_t>(_mm256_extract_epi32(second_rgb, 7));
      std::memcpy(&before.ink, ink + 60, 4);
      before.known = true;
    } else {
      step_eight(run, ink, first, first_changed, to, before);
      step_eight(run, ink + 32, second, second_changed, to + 24, before);
    }
  }
  for (; i + 8 <= pixels; i += 8) {
    const __m256i inks = load_inks(samples.data() + i * 4);
    step_eight(run, samples.data() + i * 4, inks, changed_lanes(inks, before), out.data() + i * 3, before);
  }
  for (; i < pixels; ++i) {
    const std::uint8_t* ink = samples.data() + i * 4;
    std::uint32_t this_ink = 0;
    std::memcpy(&this_ink, ink, 4);
    if (!before.known || this_ink != before.ink) {
      before = {true, this_ink, run.convert(ink)};
    }
    put_rgb8(out.data() + i * 3, before.rgb);
  }
}

}  // namespace

bool cmyk_lanes_available() {
  return __builtin_cpu_supports("avx2");
}

bool builtin_cmyk_to_rgb8_in_lanes(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) {
  if (!cmyk_runs_match(samples, out)) return false;
  convert_in_lanes(samples, out);
  return true;
}

}  // namespace quirelet::pdf_interpret::detail
