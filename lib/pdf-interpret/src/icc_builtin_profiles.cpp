// The two profiles the program carries: a generic CMYK input profile, generated here, whose ink
// model every DeviceCMYK colour goes through, and the abstract Lab identity profile Lab spaces
// use.
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "builtin_cmyk_grid.hpp"
#include "cms_context.hpp"
#include "quirelet/pdf-interpret/icc_profile.hpp"

namespace quirelet::pdf_interpret {
namespace {

constexpr std::size_t kGridPoints = kBuiltinCmykGridPoints;
// The input curves are straight ramps, so this count sets only how finely they are sampled, not
// their shape.
constexpr std::size_t kInputCurveEntries = 48;

// Appends big-endian values to a growing buffer. Sizes and offsets not known until later are
// written as zeros first and then overwritten through put_u32.
class ProfileWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v >> 8));
    u8(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  }
  // Writes the characters as they are, with no terminator or padding; text() relies on that to
  // write strings of other lengths than four.
  void sig(std::string_view four) {
    for (const char c : four) u8(static_cast<std::uint8_t>(c));
  }
  // Signed fixed point with 16 fraction bits: 0.9642 * 65536 rounds to 63190, written as
  // 0x0000F6D6. The step through int32_t keeps the two's complement bits of a negative value.
  void s15f16(double v) { u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536.0)))); }
  void zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // The outer remainder keeps an aligned buffer unchanged: 13 bytes get 3 more, while 16 get none
  // instead of 4.
  void align4() { zeros((4 - bytes_.size() % 4) % 4); }
  void text(std::string_view s) {
    sig("text");
    zeros(4);
    sig(s);
    u8(0);
    align4();
  }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  // Overwrites bytes that exist already and doesn't grow the buffer, so at + 4 must not exceed
  // size().
  void put_u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  }
  [[nodiscard]] std::vector<std::uint8_t> take() && { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

double srgb_to_linear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The CIE Lab curve: a cube root with a straight segment near zero. At 0 it gives 16/116, which
// makes 116 * f - 16 come out as lightness 0.
double lab_f(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// The ink model: each ink takes away its complementary primary and black takes away all three
// (the usual subtractive reading of device CMYK, in encoded sRGB), then that colour in D50 Lab
// relative to the white of no ink, so no ink is exactly L 100 and full ink exactly L 0.
std::array<std::uint16_t, 3> ink_to_lab16(double c, double m, double y, double k) {
  // Full cyan alone gives r = 0 and g = b = 1; full black makes all three 0 whatever the other
  // inks are.
  const double r = srgb_to_linear((1 - c) * (1 - k));
  const double g = srgb_to_linear((1 - m) * (1 - k));
  const double b = srgb_to_linear((1 - y) * (1 - k));
  double xyz[3];
  double white[3];
  for (int i = 0; i < 3; ++i) {
    xyz[i] = kLinearSrgbToXyzD50[i][0] * r + kLinearSrgbToXyzD50[i][1] * g + kLinearSrgbToXyzD50[i][2] * b;
    // The row sum is the XYZ of r = g = b = 1. Dividing by it gives equal r, g and b the same
    // ratio on all three axes, so black ink alone stays neutral, with a and b at 0.
    white[i] = kLinearSrgbToXyzD50[i][0] + kLinearSrgbToXyzD50[i][1] + kLinearSrgbToXyzD50[i][2];
  }
  const double fx = lab_f(xyz[0] / white[0]);
  const double fy = lab_f(xyz[1] / white[1]);
  const double fz = lab_f(xyz[2] / white[2]);
  const double lightness = 116.0 * fy - 16.0;
  const double a = 500.0 * (fx - fy);
  const double bb = 200.0 * (fy - fz);
  // The 16-bit Lab encoding of this table type: L * 652.8, (a + 128) * 256.
  const auto encode = [](double v, double offset, double scale) {
    // Lightness 100 becomes 65280 and a neutral a or b becomes 32768. The clamp comes before the
    // narrowing cast, since an out-of-range value would otherwise wrap to an unrelated colour.
    return static_cast<std::uint16_t>(std::clamp(std::lround((v + offset) * scale), 0L, 65535L));
  };
  return {encode(std::max(lightness, 0.0), 0, 652.8), encode(a, 128, 256), encode(bb, 128, 256)};
}

// Writes the A2B0 table in the order its type fixes: channel counts, matrix, curve sizes, input
// curves, grid, output curves. Matrix and curves are all identities, so the grid alone carries the
// ink model.
void write_cmyk_lut(ProfileWriter& w) {
  w.sig("mft2");
  w.zeros(4);
  w.u8(4);  // inputs
  w.u8(3);  // outputs
  w.u8(kGridPoints);
  w.u8(0);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) w.s15f16(row == col ? 1.0 : 0.0);
  }
  w.u16(kInputCurveEntries);
  w.u16(2);
  for (int ink = 0; ink < 4; ++ink) {
    for (std::size_t i = 0; i < kInputCurveEntries; ++i) {
      // Entry 0 is 0, entry 1 is 1394 and entry 47 is 65535; dividing by the count less one is
      // what makes the ramp reach full scale.
      w.u16(static_cast<std::uint16_t>(std::lround(65535.0 * static_cast<double>(i) / (kInputCurveEntries - 1))));
    }
  }
  // Relies on the grid's order, cyan slowest and black fastest, being the order in which the table
  // type lists its inputs.
  for (const auto& lab : builtin_cmyk_lab_grid()) {
    for (const std::uint16_t v : lab) w.u16(v);
  }
  for (int out = 0; out < 3; ++out) {
    w.u16(0);
    w.u16(65535);
  }
}

// Lays out the header, the tag count, an empty tag table and the tag data, then goes back to fill
// in the table and the total size.
std::vector<std::uint8_t> generate_cmyk_profile() {
  ProfileWriter w;
  w.u32(0);  // size, filled in at the end
  w.zeros(4);
  w.u32(0x02100000);
  w.sig("scnr");
  w.sig("CMYK");
  w.sig("Lab ");
  w.zeros(12);  // date
  w.sig("acsp");
  w.zeros(4 + 4 + 4 + 4 + 8);  // platform, flags, manufacturer, model, attributes
  w.u32(0);                    // perceptual
  w.s15f16(0.9642);
  w.s15f16(1.0);
  w.s15f16(0.8249);
  // 80 bytes are written so far, so this adds 48 zeros. The tag count has to start at byte 128.
  w.zeros(128 - w.size());

  constexpr std::array<std::string_view, 4> kTags = {"desc", "cprt", "wtpt", "A2B0"};
  w.u32(kTags.size());
  const std::size_t table = w.size();
  w.zeros(kTags.size() * 12);
  // One more start than there are tags: the last holds the end of the data, so each size is the
  // difference of two neighbours. The blocks below must follow the order of kTags. The first
  // starts at 180, after the count and four 12-byte entries, and the second at 196.
  std::array<std::size_t, 5> starts{};
  starts[0] = w.size();
  w.text("CMYK");
  starts[1] = w.size();
  w.text("No copyright");
  starts[2] = w.size();
  w.sig("XYZ ");
  w.zeros(4);
  w.s15f16(0.9642);
  w.s15f16(1.0);
  w.s15f16(0.8249);
  starts[3] = w.size();
  write_cmyk_lut(w);
  starts[4] = w.size();
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    const std::size_t entry = table + i * 12;
    const std::string_view name = kTags[i];
    w.put_u32(entry, (std::uint32_t{static_cast<std::uint8_t>(name[0])} << 24) |
                         (std::uint32_t{static_cast<std::uint8_t>(name[1])} << 16) |
                         (std::uint32_t{static_cast<std::uint8_t>(name[2])} << 8) |
                         std::uint32_t{static_cast<std::uint8_t>(name[3])});
    w.put_u32(entry + 4, static_cast<std::uint32_t>(starts[i]));
    w.put_u32(entry + 8, static_cast<std::uint32_t>(starts[i + 1] - starts[i]));
  }
  w.put_u32(0, static_cast<std::uint32_t>(w.size()));
  return std::move(w).take();
}

std::vector<std::uint8_t> save_lab_identity_profile() {
  const detail::CmsProfile lab(cmsCreateLab4ProfileTHR(cms_context(), nullptr));
  cmsUInt32Number size = 0;
  // With no buffer the library only reports the size needed; the second call below fills a buffer
  // of that size. A failure in either gives an empty vector.
  if (!lab || !cmsSaveProfileToMem(lab.get(), nullptr, &size)) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(lab.get(), bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace

// Computed on first use and kept, so the span stays valid for later callers. With n points per
// ink, the colour of steps c, m, y, k is at ((c * n + m) * n + y) * n + k.
std::span<const std::array<std::uint16_t, 3>> builtin_cmyk_lab_grid() {
  static const std::vector<std::array<std::uint16_t, 3>> grid = [] {
    std::vector<std::array<std::uint16_t, 3>> out;
    out.reserve(kGridPoints * kGridPoints * kGridPoints * kGridPoints);
    // The last input varies fastest.
    const double step = 1.0 / (kGridPoints - 1);
    for (std::size_t c = 0; c < kGridPoints; ++c)
      for (std::size_t m = 0; m < kGridPoints; ++m)
        for (std::size_t y = 0; y < kGridPoints; ++y)
          for (std::size_t k = 0; k < kGridPoints; ++k)
            out.push_back(ink_to_lab16(c * step, m * step, y * step, k * step));
    return out;
  }();
  return grid;
}

std::span<const std::uint8_t> builtin_cmyk_profile_bytes() {
  static const std::vector<std::uint8_t> bytes = generate_cmyk_profile();
  return bytes;
}

std::span<const std::uint8_t> lab_identity_profile_bytes() {
  // The result of the first call is kept even when saving failed. The bytes are then empty, parse
  // refuses them as too short, and lab_identity_profile gives null.
  static const std::vector<std::uint8_t> bytes = save_lab_identity_profile();
  return bytes;
}

std::shared_ptr<const IccProfile> lab_identity_profile(const std::array<double, 3>& white_point) {
  // Parsed anew on each call because the white point is written into the opened profile; a shared
  // handle would carry one colour space's white into another.
  detail::CmsProfile parsed = IccProfile::parse(lab_identity_profile_bytes());
  if (!parsed) return nullptr;
  cmsCIEXYZ white{white_point[0], white_point[1], white_point[2]};
  if (!cmsWriteTag(parsed.get(), cmsSigMediaWhitePointTag, &white)) return nullptr;
  // The second false leaves lab_input off, so convert_floats_to_rgb8 passes samples on without
  // rescaling them from Lab ranges.
  return IccProfile::from_profile(std::move(parsed), false, false, 3);
}

}  // namespace quirelet::pdf_interpret
