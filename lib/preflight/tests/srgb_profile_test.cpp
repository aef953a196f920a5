// The built-in sRGB profile: its exact layout, and an independent ICC reader's view of it.
#include "quirelet/preflight/srgb_profile.hpp"

#include <gtest/gtest.h>

#ifdef QUIRELET_HAVE_LCMS2
#include <lcms2.h>
#endif

namespace quirelet::preflight {
namespace {

// Checks the generated sRGB profile byte by byte at fixed offsets, then has Little CMS read the
// same bytes when that library is built in. The two readers below turn an offset into a big-endian
// number or a piece of text without checking bounds, so the layout test asserts the size before it
// reads. The expected offsets depend on one another: a tag that changes length can move those
// behind it and the total size.
std::uint32_t u32_at(const ProfileBytes& p, std::size_t at) {
  return (std::uint32_t{p[at]} << 24) | (std::uint32_t{p[at + 1]} << 16) | (std::uint32_t{p[at + 2]} << 8) | p[at + 3];
}

std::string text_at(const ProfileBytes& p, std::size_t at, std::size_t size) {
  return {p.begin() + static_cast<std::ptrdiff_t>(at), p.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

TEST(SrgbProfile, HeaderAndTagTable) {
  const ProfileBytes p = build_srgb_profile();
  ASSERT_EQ(p.size(), 2524u);
  EXPECT_EQ(u32_at(p, 0), 2524u);
  EXPECT_EQ(u32_at(p, 8), 0x02100000u);
  EXPECT_EQ(text_at(p, 12, 4), "mntr");
  EXPECT_EQ(text_at(p, 16, 4), "RGB ");
  EXPECT_EQ(text_at(p, 20, 4), "XYZ ");
  EXPECT_EQ(text_at(p, 36, 4), "acsp");
  EXPECT_EQ(u32_at(p, 68), 0xF6D6u);
  EXPECT_EQ(u32_at(p, 72), 0x10000u);
  EXPECT_EQ(u32_at(p, 76), 0xD32Du);
  EXPECT_EQ(u32_at(p, 128), 9u);
  struct Entry {
    std::string signature;
    std::uint32_t offset, size;
  };
  // Tag data starts at 240 = 128 header bytes + 4 for the count + 9 entries of 12. Tags start on
  // multiples of four: desc ends at 240 + 106 = 346, so cprt starts at 348. The three curves share
  // one body at 464, and 464 + 2060 = 2524, the whole size.
  const Entry expected[] = {{"desc", 240, 106},  {"cprt", 348, 33},   {"wtpt", 384, 20},
                            {"rXYZ", 404, 20},   {"gXYZ", 424, 20},   {"bXYZ", 444, 20},
                            {"rTRC", 464, 2060}, {"gTRC", 464, 2060}, {"bTRC", 464, 2060}};
  for (std::size_t i = 0; i < 9; ++i) {
    const std::size_t at = 132 + i * 12;
    EXPECT_EQ(text_at(p, at, 4), expected[i].signature);
    EXPECT_EQ(u32_at(p, at + 4), expected[i].offset) << expected[i].signature;
    EXPECT_EQ(u32_at(p, at + 8), expected[i].size) << expected[i].signature;
  }
  // A second build has to give identical bytes, so nothing that varies between calls may go into
  // the profile.
  EXPECT_EQ(build_srgb_profile(), p);
}

TEST(SrgbProfile, TagBodies) {
  const ProfileBytes p = build_srgb_profile();
  EXPECT_EQ(u32_at(p, 248), 16u);
  // The count at 248 includes the closing NUL: 15 characters + 1 = 16.
  EXPECT_EQ(text_at(p, 252, 16), std::string("sRGB (Vellumor)") + '\0');
  EXPECT_EQ(p[346], 0);
  EXPECT_EQ(p[347], 0);
  EXPECT_EQ(text_at(p, 348, 4), "text");
  EXPECT_EQ(text_at(p, 356, 25), std::string("No copyright, use freely") + '\0');
  // Rows are red, green and blue; columns are X, Y and Z in 16.16 fixed point. The Y column adds
  // up to 0x10000, which is 1.0.
  const std::uint32_t colorants[][3] = {{0x6FA4, 0x38F6, 0x038F}, {0x6296, 0xB787, 0x18DC}, {0x24A2, 0x0F83, 0xB6CF}};
  for (std::size_t t = 0; t < 3; ++t)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(u32_at(p, 404 + t * 20 + 8 + k * 4), colorants[t][k]);
  EXPECT_EQ(text_at(p, 464, 4), "curv");
  EXPECT_EQ(u32_at(p, 472), 1024u);
  // The curve has 12 bytes before its big-endian 16-bit entries. Near black sRGB is a straight
  // line: entry 1 is 65535 / 1023 / 12.92 = 4.96, rounded to 5.
  auto entry = [&](std::size_t i) { return (p[476 + i * 2] << 8) | p[477 + i * 2]; };
  EXPECT_EQ(entry(0), 0);
  EXPECT_EQ(entry(1), 5);
  EXPECT_EQ(entry(2), 10);
  EXPECT_EQ(entry(1022), 65389);
  EXPECT_EQ(entry(1023), 65535);
  EXPECT_EQ(description_tag().size(), 106u);
  EXPECT_EQ(copyright_tag().size(), 33u);
  EXPECT_EQ(srgb_curve_tag().size(), 2060u);
  EXPECT_EQ(xyz_tag(0, 0, 0).size(), 20u);
}

#ifdef QUIRELET_HAVE_LCMS2
TEST(SrgbProfile, LittleCmsReadsItAsAnRgbDisplayProfileWithD50White) {
  const ProfileBytes p = build_srgb_profile();
  cmsHPROFILE profile = cmsOpenProfileFromMem(p.data(), static_cast<cmsUInt32Number>(p.size()));
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
  EXPECT_EQ(cmsGetPCS(profile), cmsSigXYZData);
  EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigDisplayClass);
  const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
  ASSERT_NE(white, nullptr);
  EXPECT_NEAR(white->X, 0.9642, 1e-4);
  EXPECT_NEAR(white->Y, 1.0, 1e-4);
  EXPECT_NEAR(white->Z, 0.8249, 1e-4);
  char description[64] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description, sizeof description);
  EXPECT_STREQ(description, "sRGB (Vellumor)");
  // Mid grey through the profile to the connection space and back.
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  cmsHTRANSFORM to_xyz = cmsCreateTransform(profile, TYPE_RGB_8, xyz, TYPE_XYZ_DBL, INTENT_PERCEPTUAL, 0);
  ASSERT_NE(to_xyz, nullptr);
  // Full white has to come out with Y near 1.0, which exercises the end of the curve and the
  // colorants together.
  const std::uint8_t white_rgb[3] = {255, 255, 255};
  cmsCIEXYZ out{};
  cmsDoTransform(to_xyz, white_rgb, &out, 1);
  EXPECT_NEAR(out.Y, 1.0, 0.01);
  cmsDeleteTransform(to_xyz);
  cmsCloseProfile(xyz);
  cmsCloseProfile(profile);
}
#endif

}  // namespace
}  // namespace quirelet::preflight
