#pragma once
// One colour with an opacity turned into the RGBA floats that paints and shading samples carry,
// and the graphics state's transfer functions applied to such a colour.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"

namespace quirelet::pdf_interpret {

// Red, green, blue, alpha in 0..1, each a multiple of 1/255.
using RgbaColor = std::array<float, 4>;

// DeviceGray, DeviceRGB, DeviceCMYK and ICCBased colours go through the byte conversion first,
// everything else (and a failed byte conversion) through the float conversion; opaque black
// when that fails too. Alpha is 0 for a Separation space whose colorant is None or a DeviceN
// space whose colorants all are (the space itself, not followed through Pattern); otherwise the
// alpha rounded to 8 bits.
[[nodiscard]] RgbaColor color_to_rgba8(const ColorSpace& space, std::span<const float> components, float alpha);
// Colours of one space already converted by colors_to_rgba8, by their component bytes, for a
// caller that converts many runs of that space (spaces of at most four components; the colours
// of others are not kept). A table of 2^kSlotBits slots, each keeping the last colour whose
// bytes hash to it: a lookup is one read, where a map's nodes cost a cache miss each.
struct ColorMemo {
  static constexpr unsigned kSlotBits = 14;
  // Slot values: kKept plus the packed red, green and blue; 0 for an empty slot. kPending plus
  // an index marks a colour being converted in the current run.
  static constexpr std::uint32_t kKept = std::uint32_t{1} << 30;
  static constexpr std::uint32_t kPending = std::uint32_t{1} << 31;
  struct Slot {
    std::uint32_t key = 0;  // the component bytes, packed
    std::uint32_t value = 0;
  };
  std::vector<Slot> slots;  // made on first use
  // How often runs found their colours kept: a run of mostly new colours (a smooth mesh's) pays
  // a cache miss per colour to look for them, so while few are found the memo is passed by,
  // and looked at again after kSkippedRuns runs.
  static constexpr std::uint64_t kTrialLookups = 1U << 16;
  static constexpr std::uint32_t kSkippedRuns = 64;
  std::uint64_t lookups = 0, found = 0;
  std::uint32_t skipped = 0;
};

// A run of colours, `components` holding out.size() colours of the space's component count each,
// with opacity 1: colour for colour what color_to_rgba8 gives, through one conversion call for
// the distinct colours of the run (not yet in `memo`, when given) where the space converts runs.
void colors_to_rgba8(const ColorSpace& space, std::span<const float> components, std::span<RgbaColor> out,
                     ColorMemo* memo = nullptr);

// The graphics state's transfer: one function for red, green and blue, or four of which the
// first three serve red, green and blue (any other count changes nothing). A channel keeps its
// value when its function yields no result or no values; alpha never changes.
[[nodiscard]] RgbaColor apply_transfer_functions(RgbaColor color, std::span<const SharedFunction> functions);
// The same for the graphics state's transfer; absent changes nothing.
[[nodiscard]] RgbaColor apply_transfer_functions(RgbaColor color, const TransferFunctions& transfer);

}  // namespace quirelet::pdf_interpret
