// Opaque samples shrink through a fixed-point path of their own; the general resampler, which
// still filters images with alpha, is the reference: opaque RGBA through it must come out as
// the same RGB through the shrinking path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "quirelet/pdf-raster/image_resample.hpp"

namespace quirelet::pdf_raster {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sharp black-and-white edges (a fax scan's text) over a smooth ramp, so both the kernel's
// overshoot and its weights show.
Bytes rgb_samples(std::uint32_t w, std::uint32_t h) {
  Bytes out;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const bool ink = (x / 3 + y / 5) % 4 == 0;
      out.push_back(ink ? 0 : 255);
      out.push_back(static_cast<std::uint8_t>((x * 255) / w));
      out.push_back(static_cast<std::uint8_t>(((x * 7 + y * 13) % 256)));
    }
  return out;
}

Bytes opaque_rgba(const Bytes& rgb) {
  Bytes out;
  for (std::size_t i = 0; i < rgb.size(); i += 3) out.insert(out.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  return out;
}

struct Shrink {
  std::uint32_t sw, sh, dw, dh;
};

TEST(ImageShrink, MatchesTheGeneralResamplerOnOpaqueSamples) {
  for (const Shrink s : {Shrink{2312, 40, 1240, 21}, Shrink{97, 61, 96, 60}, Shrink{300, 200, 7, 3},
                         Shrink{64, 64, 1, 1}, Shrink{50, 80, 50, 33}}) {
    const Bytes rgb = rgb_samples(s.sw, s.sh);
    const auto shrunk = resample_image(rgb, s.sw, s.sh, s.dw, s.dh, 3);
    const auto reference = resample_image(opaque_rgba(rgb), s.sw, s.sh, s.dw, s.dh, 4);
    ASSERT_TRUE(shrunk && reference);
    ASSERT_EQ(shrunk->size(), std::size_t{s.dw} * s.dh * 3);
    int worst = 0;
    for (std::size_t i = 0; i < shrunk->size(); ++i)
      worst = std::max(worst, std::abs(int((*shrunk)[i]) - int((*reference)[i / 3 * 4 + i % 3])));
    EXPECT_LE(worst, 1) << s.sw << "x" << s.sh << " to " << s.dw << "x" << s.dh;
    // One channel reads the same as the first channel of three.
    Bytes first;
    for (std::size_t i = 0; i < rgb.size(); i += 3) first.push_back(rgb[i]);
    const auto grey = resample_image(first, s.sw, s.sh, s.dw, s.dh, 1);
    ASSERT_TRUE(grey);
    for (std::size_t i = 0; i < grey->size(); ++i) ASSERT_EQ((*grey)[i], (*shrunk)[i * 3]) << i;
  }
}

TEST(ImageShrink, FlatSamplesStayExactlyFlat) {
  for (const std::uint8_t v : {0, 1, 128, 254, 255}) {
    const Bytes flat(std::size_t{333} * 77, v);
    const auto shrunk = resample_image(flat, 333, 77, 101, 13, 1);
    ASSERT_TRUE(shrunk);
    for (const std::uint8_t got : *shrunk) ASSERT_EQ(got, v);
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster
