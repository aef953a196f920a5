// CalRGB to sRGB: gamma and matrix to XYZ, Bradford adaptation of the white point, black-point
// compensation, adaptation to D65 and the sRGB curve, all in single precision.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "quirelet/pdf-interpret/colour_conversion.hpp"

namespace quirelet::pdf_interpret {
namespace {

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr Mat3 kBradford{{{0.8951F, 0.2664F, -0.1614F}, {-0.7502F, 1.7135F, 0.0367F}, {0.0389F, -0.0685F, 1.0296F}}};
constexpr Mat3 kBradfordInverse{{{0.9869929F, -0.1470543F, 0.1599627F},
                                 {0.4323053F, 0.5183603F, 0.0492912F},
                                 {-0.0085287F, 0.0400428F, 0.9684867F}}};
constexpr Mat3 kXyzToLinearSrgb{{{3.2404542F, -1.5371385F, -0.4985314F},
                                 {-0.9692660F, 1.8760108F, 0.0415560F},
                                 {0.0556434F, -0.2040259F, 1.0572252F}}};
constexpr Vec3 kD65{0.95047F, 1.0F, 1.08883F};

Vec3 mul3(const Mat3& m, const Vec3& v) noexcept {
  Vec3 r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

float decode_l(float x) noexcept {
  if (x < 0.0F) return -decode_l(-x);
  if (x > 8.0F) {
    const float t = (x + 16.0F) / 116.0F;
    return t * t * t;
  }
  return x * 0.0011070566F;
}

std::uint8_t srgb_encode(float v) noexcept {
  if (v >= 0.99554527F) return 255;
  const float encoded = v <= 0.0031308F ? 12.92F * v : 1.055F * std::pow(v, 1.0F / 2.4F) - 0.055F;
  return unit_to_byte(std::clamp(encoded, 0.0F, 1.0F));
}

float gamma_component(const CalRgbSpace& space, float v, std::size_t i) noexcept {
  const float clamped = std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, 1.0F);
  return clamped == 1.0F ? 1.0F : std::pow(clamped, space.gamma[i]);
}

// The sRGB curve's bytes found without a power: the least linear value giving each byte 1 to
// 255, searched with the curve itself, so a value gives exactly the byte the curve gives (the
// curve as computed never falls, over all floats of 0..1). Made once, read-only afterwards.
class SrgbThresholds {
 public:
  SrgbThresholds() noexcept {
    for (int byte = 1; byte <= 255; ++byte) {
      // Start where the exact curve reaches half a step below the byte, then step to the least
      // float that the curve in single precision puts at the byte or above.
      const double encoded = (static_cast<double>(byte) - 0.5) / 255.0;
      const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
      auto v = static_cast<float>(linear);
      while (v > 0.0F && srgb_encode(std::nextafter(v, 0.0F)) >= byte) v = std::nextafter(v, 0.0F);
      while (srgb_encode(v) < byte) v = std::nextafter(v, 2.0F);
      thresholds_[static_cast<std::size_t>(byte - 1)] = v;
    }
  }
  [[nodiscard]] std::uint8_t operator()(float v) const noexcept {
    if (!(v >= thresholds_[0])) return 0;  // also NaN, which the curve makes 0
    return static_cast<std::uint8_t>(std::upper_bound(thresholds_.begin(), thresholds_.end(), v) - thresholds_.begin());
  }

 private:
  std::array<float, 255> thresholds_{};
};

const SrgbThresholds& srgb_thresholds() noexcept {
  static const SrgbThresholds thresholds;
  return thresholds;
}

// A colour from its components raised to their gammas on, each channel made a byte by `encode`
// (the sRGB curve or what gives the same bytes).
template <typename Encode>
void convert_components(const CalRgbSpace& space, const Vec3& abc, std::uint8_t* out, const Encode& encode) noexcept {
  const std::array<float, 9>& m = space.matrix;
  const std::array<float, 3>& wp = space.white_point;
  const std::array<float, 3>& bp = space.black_point;
  Vec3 xyz{m[0] * abc[0] + m[3] * abc[1] + m[6] * abc[2], m[1] * abc[0] + m[4] * abc[1] + m[7] * abc[2],
           m[2] * abc[0] + m[5] * abc[1] + m[8] * abc[2]};
  if (!(wp[0] == 1.0F && wp[2] == 1.0F)) {
    Vec3 lms = mul3(kBradford, xyz);
    for (std::size_t i = 0; i < 3; ++i) lms[i] /= wp[i];
    xyz = mul3(kBradfordInverse, lms);
  }
  if (!(bp[0] == 0.0F && bp[1] == 0.0F && bp[2] == 0.0F)) {
    for (std::size_t i = 0; i < 3; ++i) {
      const float s = 1.0F / (1.0F - decode_l(bp[i]));
      xyz[i] = xyz[i] * s + (1.0F - s);
    }
  }
  Vec3 lms = mul3(kBradford, xyz);
  for (std::size_t i = 0; i < 3; ++i) lms[i] *= kD65[i];
  const Vec3 rgb = mul3(kXyzToLinearSrgb, mul3(kBradfordInverse, lms));
  for (std::size_t i = 0; i < 3; ++i) out[i] = encode(rgb[i]);
}

void convert_pixel(const CalRgbSpace& space, const float* samples, std::uint8_t* out) noexcept {
  convert_components(space,
                     {gamma_component(space, samples[0], 0), gamma_component(space, samples[1], 1),
                      gamma_component(space, samples[2], 2)},
                     out, srgb_encode);
}

// Six powers per pixel made images in CalRGB slow. Their samples are whole bytes over 255, so
// the gamma of each component comes from a table of the 256 values, and their pixels repeat
// colours: the colours met last are kept by their 24-bit sample value. A pixel whose samples
// are not whole bytes is converted anew.
class PixelMemo {
 public:
  explicit PixelMemo(const CalRgbSpace& space) noexcept : space_(space) {
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
      byte_values_[byte] = static_cast<float>(byte) / 255.0F;
      for (std::size_t i = 0; i < 3; ++i) gammas_[i][byte] = gamma_component(space, byte_values_[byte], i);
    }
  }
  void convert(const float* samples, std::uint8_t* out) noexcept {
    std::array<std::uint32_t, 3> bytes{};
    for (std::size_t i = 0; i < 3; ++i) {
      const float v = samples[i];
      if (!(v >= 0.0F && v <= 1.0F)) return convert_pixel(space_, samples, out);
      bytes[i] = static_cast<std::uint32_t>(v * 255.0F + 0.5F);
      // Only a sample that is exactly its byte over 255 may share that byte's colour.
      if (byte_values_[bytes[i]] != v) return convert_pixel(space_, samples, out);
    }
    const std::uint32_t key = bytes[0] << 16 | bytes[1] << 8 | bytes[2];
    Slot& slot = slots_[(key * 2654435761U) >> (32 - kSlotBits)];
    if (slot.key != key + 1) {
      convert_components(space_, {gammas_[0][bytes[0]], gammas_[1][bytes[1]], gammas_[2][bytes[2]]}, slot.rgb.data(),
                         srgb_thresholds());
      slot.key = key + 1;
    }
    std::copy_n(slot.rgb.data(), 3, out);
  }

 private:
  static constexpr unsigned kSlotBits = 10;
  struct Slot {
    std::uint32_t key = 0;  // the sample value plus one; 0 for an empty slot
    std::array<std::uint8_t, 3> rgb{};
  };
  const CalRgbSpace& space_;
  std::array<float, 256> byte_values_{};
  std::array<std::array<float, 256>, 3> gammas_{};
  std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

// Below this many pixels (a fill colour, a small palette) setting the memo up costs more than
// it saves.
constexpr std::size_t kMemoPixels = 1024;

}  // namespace

bool calrgb_to_rgb8(const CalRgbSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) noexcept {
  const std::size_t n = std::min(samples.size() / 3, out.size() / 3);
  if (n < kMemoPixels) {
    for (std::size_t c = 0; c < n; ++c) convert_pixel(space, &samples[3 * c], &out[3 * c]);
    return true;
  }
  PixelMemo memo(space);
  for (std::size_t c = 0; c < n; ++c) memo.convert(&samples[3 * c], &out[3 * c]);
  return true;
}

}  // namespace quirelet::pdf_interpret
