// CalRGB to sRGB: gamma and matrix to XYZ, Bradford adaptation of the white point, black-point
// compensation, adaptation to D65 and the sRGB curve, all in single precision.
#include <algorithm>
#include <array>
#include <cmath>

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

}  // namespace

bool calrgb_to_rgb8(const CalRgbSpace& space, std::span<const float> samples, std::span<std::uint8_t> out) noexcept {
  const std::array<float, 9>& m = space.matrix;
  const std::array<float, 3>& wp = space.white_point;
  const std::array<float, 3>& bp = space.black_point;
  const std::size_t n = std::min(samples.size() / 3, out.size() / 3);
  for (std::size_t c = 0; c < n; ++c) {
    Vec3 abc{};
    for (std::size_t i = 0; i < 3; ++i) {
      const float v = samples[3 * c + i];
      const float clamped = std::isnan(v) ? 0.0F : std::clamp(v, 0.0F, 1.0F);
      abc[i] = clamped == 1.0F ? 1.0F : std::pow(clamped, space.gamma[i]);
    }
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
    for (std::size_t i = 0; i < 3; ++i) out[3 * c + i] = srgb_encode(rgb[i]);
  }
  return true;
}

}  // namespace quirelet::pdf_interpret
