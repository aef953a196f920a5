#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/colour_conversion.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"

namespace quirelet::pdf_interpret {
namespace {

bool has_byte_path(ColorSpaceKind kind) {
  return kind == ColorSpaceKind::DeviceCmyk || kind == ColorSpaceKind::DeviceGray ||
         kind == ColorSpaceKind::DeviceRgb || kind == ColorSpaceKind::ICCBased;
}

// The bytes of one colour through the 8-bit conversion; false when the library refuses them.
bool convert_as_bytes(const ColorSpace& space, std::span<const float> components, std::span<std::uint8_t> rgb) {
  SmallVector<std::uint8_t, 4> bytes;
  for (float c : components) bytes.push_back(unit_to_byte(c));
  return space.convert_bytes_to_rgb8(bytes.items(), rgb);
}

bool none_colorants(const ColorSpace& space) {
  if (const auto* separation = space.as<SeparationSpace>()) return separation->is_none;
  if (const auto* device_n = space.as<DeviceNSpace>()) return device_n->all_none;
  return false;
}

float apply_one(const SharedFunction& function, float channel) {
  if (!function) return channel;
  ColorComponents input;
  input.push_back(channel);
  const std::optional<ColorComponents> output = function->evaluate(std::move(input));
  if (!output || output->empty()) return channel;
  return (*output)[0];
}

// A run of Separation or DeviceN colours through its tint transform and then its alternate's
// conversion, each once for the run: false, with nothing set, for other spaces, or when the
// transform does not give every colour the alternate's count of components (each colour then
// takes its own fallbacks).
bool tints_in_one_run(const ColorSpace& space, const ColorSpace& underlying, std::span<const float> components,
                      std::span<RgbaColor> out, ColorMemo* memo) {
  const SharedColorSpace* alternate = nullptr;
  std::vector<float> tints;
  if (const auto* separation = underlying.as<SeparationSpace>()) {
    alternate = &separation->alternate;
    if (*alternate) tints = map_separation_tints(*separation, components);
  } else if (const auto* device_n = underlying.as<DeviceNSpace>()) {
    alternate = &device_n->alternate;
    if (*alternate) tints = map_devicen_tints(*device_n, components);
  }
  if (alternate == nullptr || !*alternate) return false;
  const ColorSpace& target = **alternate;
  if (target.kind() == ColorSpaceKind::Pattern || target.kind() == ColorSpaceKind::Indexed) return false;
  const std::size_t m = target.component_count();
  if (m == 0 || tints.size() != m * out.size()) return false;
  const float a = none_colorants(space) ? 0.0F : 1.0F;
  // A device space's float conversion is its byte conversion of the rounded components, which
  // the run of them takes through a memo; any other space converts its floats.
  const ColorSpaceKind kind = target.kind();
  if (kind == ColorSpaceKind::DeviceGray || kind == ColorSpaceKind::DeviceRgb || kind == ColorSpaceKind::DeviceCmyk) {
    colors_to_rgba8(target, tints, out, memo);
  } else {
    std::vector<std::uint8_t> rgb(3 * out.size());
    if (!target.convert_to_rgb8(tints, rgb, false)) return false;
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = {static_cast<float>(rgb[3 * i]) / 255.0F, static_cast<float>(rgb[3 * i + 1]) / 255.0F,
                static_cast<float>(rgb[3 * i + 2]) / 255.0F, 1.0F};
  }
  for (RgbaColor& colour : out) colour[3] = a;
  return true;
}

// The slot of a colour's component bytes in the memo.
std::size_t memo_slot(std::uint32_t key) noexcept {
  return (key * 2654435761U) >> (32 - ColorMemo::kSlotBits);
}

// A run of colours of a space converting bytes (n <= 4 components each) through the memo: the
// colours it has not kept converted in one call. A refused conversion leaves the memo as it
// was and NaN in the first colour, for the caller to convert each on its own.
void memo_run(const ColorSpace& underlying, std::size_t n, std::span<const float> components, std::span<RgbaColor> out,
              ColorMemo& memo, float a) {
  if (memo.slots.empty()) memo.slots.resize(std::size_t{1} << ColorMemo::kSlotBits);
  // Per colour its packed bytes, or kPending plus the index of its fresh colour.
  std::vector<std::uint32_t> source(out.size());
  std::vector<std::uint32_t> fresh_keys;
  std::vector<std::uint8_t> fresh;
  std::uint32_t last_key = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t key = 0;
    for (std::size_t c = 0; c < n; ++c) key = (key << 8) | unit_to_byte(components[i * n + c]);
    // A smooth run repeats the colour before it more often than not: no lookup for that.
    if (i > 0 && key == last_key) {
      source[i] = source[i - 1];
      continue;
    }
    last_key = key;
    ColorMemo::Slot& slot = memo.slots[memo_slot(key)];
    ++memo.lookups;
    if (slot.value != 0 && slot.key == key) {
      ++memo.found;
      source[i] = slot.value & ~ColorMemo::kKept;
      continue;
    }
    // Marked as this run's, so that the colour met again in the run is converted once.
    const auto index = static_cast<std::uint32_t>(fresh_keys.size());
    slot = {key, ColorMemo::kPending | index};
    source[i] = ColorMemo::kPending | index;
    fresh_keys.push_back(key);
    for (std::size_t c = 0; c < n; ++c) fresh.push_back(unit_to_byte(components[i * n + c]));
  }
  std::vector<std::uint8_t> rgb(3 * fresh_keys.size());
  const bool converted = fresh_keys.empty() || underlying.convert_bytes_to_rgb8(fresh, rgb);
  for (std::size_t k = 0; k < fresh_keys.size(); ++k) {
    ColorMemo::Slot& slot = memo.slots[memo_slot(fresh_keys[k])];
    if (slot.key != fresh_keys[k] || slot.value != (ColorMemo::kPending | k)) continue;  // taken since
    slot.value = converted ? ColorMemo::kKept | std::uint32_t{rgb[3 * k]} << 16 | std::uint32_t{rgb[3 * k + 1]} << 8 |
                                 rgb[3 * k + 2]
                           : 0;
  }
  if (!converted) {
    out[0][0] = std::numeric_limits<float>::quiet_NaN();
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint32_t v = source[i];
    std::array<std::uint8_t, 3> bytes{};
    if ((v & ColorMemo::kPending) != 0) {
      std::copy_n(rgb.begin() + std::ptrdiff_t(3 * (v & ~ColorMemo::kPending)), 3, bytes.begin());
    } else {
      bytes = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    }
    out[i] = {static_cast<float>(bytes[0]) / 255.0F, static_cast<float>(bytes[1]) / 255.0F,
              static_cast<float>(bytes[2]) / 255.0F, a};
  }
}

// Whether this run passes the memo by, its last runs having found too few of their colours in
// it; every kSkippedRuns runs passed by, the memo is tried again.
bool memo_passed_by(ColorMemo& memo) noexcept {
  if (memo.lookups < ColorMemo::kTrialLookups || memo.found * 16 >= memo.lookups) return false;
  if (++memo.skipped < ColorMemo::kSkippedRuns) return true;
  memo.lookups = memo.found = 0;
  memo.skipped = 0;
  return false;
}

}  // namespace

RgbaColor color_to_rgba8(const ColorSpace& space, std::span<const float> components, float alpha) {
  const ColorSpace& underlying = space.without_pattern();
  std::array<std::uint8_t, 3> rgb{};
  bool converted = has_byte_path(underlying.kind()) && convert_as_bytes(underlying, components, rgb);
  if (!converted) {
    rgb = {};
    converted = underlying.convert_to_rgb8(components, rgb, false);
  }
  if (!converted) return {0.0F, 0.0F, 0.0F, 1.0F};
  const float a = none_colorants(space) ? 0.0F : static_cast<float>(unit_to_byte(alpha)) / 255.0F;
  return {static_cast<float>(rgb[0]) / 255.0F, static_cast<float>(rgb[1]) / 255.0F, static_cast<float>(rgb[2]) / 255.0F,
          a};
}

void colors_to_rgba8(const ColorSpace& space, std::span<const float> components, std::span<RgbaColor> out,
                     ColorMemo* memo) {
  const ColorSpace& underlying = space.without_pattern();
  const std::size_t n = underlying.component_count();
  if (n == 0 || components.size() != n * out.size()) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::size_t from = std::min(i * n, components.size());
      out[i] = color_to_rgba8(space, components.subspan(from, std::min(n, components.size() - from)), 1.0F);
    }
    return;
  }
  const auto one_by_one = [&] {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = color_to_rgba8(space, components.subspan(i * n, n), 1.0F);
  };
  if (!has_byte_path(underlying.kind())) {
    if (!tints_in_one_run(space, underlying, components, out, memo)) one_by_one();
    return;
  }
  const float a = none_colorants(space) ? 0.0F : 1.0F;
  const auto rgba = [a](const std::uint8_t* rgb) {
    return RgbaColor{static_cast<float>(rgb[0]) / 255.0F, static_cast<float>(rgb[1]) / 255.0F,
                     static_cast<float>(rgb[2]) / 255.0F, a};
  };
  // Grey and RGB bytes are their own conversion: neither a memo nor a run is worth its keeping.
  if (underlying.kind() == ColorSpaceKind::DeviceGray || underlying.kind() == ColorSpaceKind::DeviceRgb) {
    // The same steps as rgba() on each component, with the indexing the compiler can run
    // several components at a time on.
    const auto unit = [](float x) { return static_cast<float>(unit_to_byte(x)) / 255.0F; };
    if (n == 3) {
      const float* in = components.data();
      for (std::size_t i = 0; i < out.size(); ++i, in += 3)
        out[i] = RgbaColor{unit(in[0]), unit(in[1]), unit(in[2]), a};
      return;
    }
    if (n == 1) {
      for (std::size_t i = 0; i < out.size(); ++i) {
        const float grey = unit(components[i]);
        out[i] = RgbaColor{grey, grey, grey, a};
      }
      return;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
      std::array<std::uint8_t, 3> rgb{};
      for (std::size_t k = 0; k < 3; ++k) rgb[k] = unit_to_byte(components[i * n + (n == 3 ? k : 0)]);
      out[i] = rgba(rgb.data());
    }
    return;
  }
  if (memo != nullptr && n <= 4 && out.size() < ColorMemo::kPending && !memo_passed_by(*memo)) {
    memo_run(underlying, n, components, out, *memo, a);
    if (!out.empty() && std::isnan(out[0][0])) one_by_one();
    return;
  }
  // Neighbouring colours of a smooth run mostly share their bytes: each run of equal bytes is
  // converted once.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(n * out.size());
  std::vector<std::size_t> run_of(out.size());
  std::size_t runs = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t start = bytes.size();
    for (std::size_t c = 0; c < n; ++c) bytes.push_back(unit_to_byte(components[i * n + c]));
    // Up to four bytes compare as one word; a call to compare them cost more than the run's
    // conversion.
    bool same = runs > 0;
    if (same && n <= 4) {
      std::uint32_t last = 0, next = 0;
      std::memcpy(&last, bytes.data() + start - n, n);
      std::memcpy(&next, bytes.data() + start, n);
      same = last == next;
    } else if (same) {
      same = std::equal(bytes.begin() + std::ptrdiff_t(start - n), bytes.begin() + std::ptrdiff_t(start),
                        bytes.begin() + std::ptrdiff_t(start));
    }
    if (same) {
      bytes.resize(start);
    } else {
      ++runs;
    }
    run_of[i] = runs - 1;
  }
  std::vector<std::uint8_t> rgb(3 * runs);
  // A refused run leaves each colour to its own conversion, whose fallbacks may differ per
  // colour.
  if (!underlying.convert_bytes_to_rgb8(bytes, rgb)) {
    one_by_one();
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = rgba(rgb.data() + 3 * run_of[i]);
}

RgbaColor apply_transfer_functions(RgbaColor color, std::span<const SharedFunction> functions) {
  if (functions.size() == 1) {
    for (std::size_t i = 0; i < 3; ++i) color[i] = apply_one(functions[0], color[i]);
  } else if (functions.size() == 4) {
    for (std::size_t i = 0; i < 3; ++i) color[i] = apply_one(functions[i], color[i]);
  }
  return color;
}

RgbaColor apply_transfer_functions(RgbaColor color, const TransferFunctions& transfer) {
  if (const auto* single = std::get_if<SharedFunction>(&transfer))
    return apply_transfer_functions(color, std::span<const SharedFunction>(single, 1));
  if (const auto* four = std::get_if<std::array<SharedFunction, 4>>(&transfer))
    return apply_transfer_functions(color, std::span<const SharedFunction>(*four));
  return color;
}

}  // namespace quirelet::pdf_interpret
