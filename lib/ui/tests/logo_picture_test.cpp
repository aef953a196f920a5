// The logo's picture: the one compiled into the program, and what stands in for bytes that are
// no picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/base/embedded_bytes.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"

QUIRELET_EMBEDDED_FILE(quirelet_ui_logo_png)

namespace quirelet::ui::kit {
namespace {

TEST(LogoPicture, TheCompiledInPictureIsSquareRgbaWithThePageOpaque) {
  const auto picture = logo_picture(QUIRELET_EMBEDDED_BYTES(quirelet_ui_logo_png));
  ASSERT_TRUE(picture.has_value()) << picture.error();
  EXPECT_EQ(picture->width, 768);
  EXPECT_EQ(picture->height, 768);
  ASSERT_EQ(picture->rgba.size(), 768U * 768U * 4U);
  // The middle lies on the blue page, the top-left corner outside it.
  const std::size_t middle = (384U * 768U + 384U) * 4U;
  EXPECT_EQ(std::vector<std::uint8_t>(picture->rgba.begin() + middle, picture->rgba.begin() + middle + 4),
            (std::vector<std::uint8_t>{0x2f, 0x6f, 0xe4, 0xff}));
  EXPECT_EQ(picture->rgba[3], 0);
}

TEST(LogoPicture, BytesThatAreNoPictureGiveTheProductName) {
  const std::span<const std::uint8_t> logo = QUIRELET_EMBEDDED_BYTES(quirelet_ui_logo_png);
  std::vector<std::uint8_t> damaged(logo.begin(), logo.end());
  // Inside the first chunk after the header: its checksum no longer holds.
  damaged[20] ^= 0xff;
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"only the signature", std::vector<std::uint8_t>(logo.begin(), logo.begin() + 8)},
      {"cut short",
       std::vector<std::uint8_t>(logo.begin(), logo.begin() + static_cast<std::ptrdiff_t>(logo.size() / 2))},
      {"a damaged header", damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = logo_picture(c.bytes);
    ASSERT_FALSE(picture.has_value());
    EXPECT_EQ(picture.error(), "Vellumor");
  }
}

}  // namespace
}  // namespace quirelet::ui::kit
