#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <string>
#include <vector>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "quirelet/pdf-interpret/icc_profile.hpp"
#include "quirelet/testing/hex.hpp"
#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::hex_stream;
using fixtures::object_of;
using fixtures::TestDocument;

std::optional<SharedColorSpace> load(const std::string& text, const std::shared_ptr<SharedValueCache>& cache = {}) {
  return ColorSpace::load(object_of(text), cache ? cache : std::make_shared<SharedValueCache>());
}

std::vector<float> floats(const ColorComponents& c) {
  return {c.items().begin(), c.items().end()};
}

// An RGB profile written by the colour-management library, as the data of an ICC stream.
std::vector<std::uint8_t> rgb_profile_bytes() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

TEST(ColorSpaceLoad, FamilyNamesAndArrays) {
  struct Case {
    std::string text;
    std::optional<ColorSpaceKind> kind;
  };
  const Case cases[] = {
      {"/DeviceRGB", ColorSpaceKind::DeviceRgb},
      {"[/DeviceRGB]", ColorSpaceKind::DeviceRgb},
      {"[/DeviceRGB 1 2 3]", ColorSpaceKind::DeviceRgb},
      {"/G", ColorSpaceKind::DeviceGray},
      {"/DeviceGray", ColorSpaceKind::DeviceGray},
      {"[/G]", ColorSpaceKind::DeviceGray},
      {"/RGB", ColorSpaceKind::DeviceRgb},
      {"/CMYK", ColorSpaceKind::DeviceCmyk},
      {"/DeviceCMYK", ColorSpaceKind::DeviceCmyk},
      {"/CalCMYK", ColorSpaceKind::DeviceCmyk},
      {"[/CalCMYK << >>]", ColorSpaceKind::DeviceCmyk},
      {"/Pattern", ColorSpaceKind::Pattern},
      {"[/I /DeviceRGB 1 <FF000000FF00>]", ColorSpaceKind::Indexed},
      {"[/CalGray << >>]", ColorSpaceKind::CalGray},
      {"[/CalRGB << >>]", ColorSpaceKind::CalRgb},
      {"[/Lab << >>]", ColorSpaceKind::Lab},
      {"/I", std::nullopt},
      {"/Indexed", std::nullopt},
      {"/CalGray", std::nullopt},
      {"/CalRGB", std::nullopt},
      {"/Lab", std::nullopt},
      {"/ICCBased", std::nullopt},
      {"/Separation", std::nullopt},
      {"/DeviceN", std::nullopt},
      {"/devicergb", std::nullopt},
      {"/CS0", std::nullopt},
      {"[/Bogus]", std::nullopt},
      {"[]", std::nullopt},
      {"[1 /DeviceRGB]", std::nullopt},
      {"[/CalGray]", std::nullopt},
      {"[/CalRGB 5]", std::nullopt},
      {"[/Lab]", std::nullopt},
      {"[/ICCBased]", std::nullopt},
      {"<< /ColorSpace /DeviceRGB >>", std::nullopt},
      {"42", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto space = load(c.text);
    ASSERT_EQ(space.has_value(), c.kind.has_value());
    if (space) {
      EXPECT_EQ((*space)->kind(), *c.kind);
    }
  }
}

TEST(ColorSpaceLoad, PatternSpacesNameTheirUnderlyingSpace) {
  const struct {
    std::string text;
    ColorSpaceKind underlying;
    std::vector<float> initial;
  } cases[] = {
      {"/Pattern", ColorSpaceKind::DeviceRgb, {0, 0, 0}},
      {"[/Pattern]", ColorSpaceKind::DeviceRgb, {0, 0, 0}},
      {"[/Pattern [/Bogus]]", ColorSpaceKind::DeviceRgb, {0, 0, 0}},
      {"[/Pattern /DeviceCMYK]", ColorSpaceKind::DeviceCmyk, {0, 0, 0, 1}},
      {"[/Pattern [/Pattern /G]]", ColorSpaceKind::DeviceGray, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto space = load(c.text);
    ASSERT_TRUE(space.has_value());
    ASSERT_EQ((*space)->kind(), ColorSpaceKind::Pattern);
    EXPECT_EQ((*space)->without_pattern().kind(), c.underlying);
    EXPECT_EQ((*space)->component_count(), c.initial.size());
    EXPECT_EQ(floats((*space)->initial_color()), c.initial);
  }
}

TEST(ColorSpaceLoad, CieDictionariesTakeExactArraysOrDefaults) {
  const auto gray = load("[/CalGray << >>]");
  ASSERT_TRUE(gray.has_value());
  const auto* g = (*gray)->as<CalGraySpace>();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->white_point, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(g->black_point, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(g->gamma, 1.0F);
  const auto gamma = load("[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]");
  ASSERT_TRUE(gamma.has_value());
  EXPECT_EQ((*gamma)->as<CalGraySpace>()->gamma, 2.2F);
  EXPECT_EQ((*gamma)->as<CalGraySpace>()->white_point, (std::array<float, 3>{0.9505F, 1.0F, 1.089F}));

  const std::array<float, 9> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const struct {
    std::string text;
    std::array<float, 9> matrix;
    std::array<float, 3> white;
  } rgb_cases[] = {
      {"[/CalRGB << /Matrix [1 2 3 4 5 6 7 8 9] >>]", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 1}},
      {"[/CalRGB << /Matrix [1 2 3 4 5 6 7 8] >>]", identity, {1, 1, 1}},
      {"[/CalRGB << /Matrix [1 2 3 4 5 6 7 8 9 10] >>]", identity, {1, 1, 1}},
      {"[/CalRGB << /WhitePoint [0.5 1] >>]", identity, {1, 1, 1}},
      {"[/CalRGB << /WhitePoint [0.5 1 0.7] >>]", identity, {0.5F, 1, 0.7F}},
  };
  for (const auto& c : rgb_cases) {
    SCOPED_TRACE(c.text);
    const auto space = load(c.text);
    ASSERT_TRUE(space.has_value());
    const auto* rgb = (*space)->as<CalRgbSpace>();
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->matrix, c.matrix);
    EXPECT_EQ(rgb->white_point, c.white);
    EXPECT_EQ(rgb->gamma, (std::array<float, 3>{1, 1, 1}));
  }

  const auto lab = load("[/Lab << /Range [-50 50 -60 60] >>]");
  ASSERT_TRUE(lab.has_value());
  EXPECT_EQ((*lab)->as<LabSpace>()->range, (std::array<float, 4>{-50, 50, -60, 60}));
  EXPECT_NE((*lab)->as<LabSpace>()->profile, nullptr);
  EXPECT_EQ((*lab)->component_count(), 3U);
  const auto lab_default = load("[/Lab << /WhitePoint [0.9642 1 0.8249] >>]");
  ASSERT_TRUE(lab_default.has_value());
  EXPECT_EQ((*lab_default)->as<LabSpace>()->range, (std::array<float, 4>{-100, 100, -100, 100}));
}

TEST(ColorSpaceLoad, IndexedTablesNeedEveryEntry) {
  const auto hex = [](std::size_t count) { return "<" + std::string(count * 2, '7') + ">"; };
  const struct {
    std::string name;
    std::string text;
    std::optional<std::size_t> entries;
  } cases[] = {
      {"hival above 255 becomes 255", "[/Indexed /DeviceRGB 300 " + hex(768) + "]", 256},
      {"one byte short", "[/Indexed /DeviceRGB 300 " + hex(767) + "]", std::nullopt},
      {"extra bytes are ignored", "[/Indexed /DeviceRGB 255 " + hex(1000) + "]", 256},
      {"hival 0 with three bytes", "[/Indexed /DeviceRGB 0 <0A0B0C>]", 1},
      {"odd table length", "[/Indexed /DeviceGray 2 <0A0B0>]", 3},
      {"no hival", "[/Indexed /DeviceRGB <0A0B0C>]", std::nullopt},
      {"negative hival", "[/Indexed /DeviceRGB -1 <0A0B0C>]", std::nullopt},
      {"bad base", "[/Indexed /Bogus 0 <0A0B0C>]", std::nullopt},
      {"no table", "[/Indexed /DeviceRGB 0]", std::nullopt},
      {"a name for a table", "[/Indexed /DeviceRGB 0 /Table]", std::nullopt},
      {"a CMYK base takes four bytes", "[/Indexed /DeviceCMYK 1 <0102030405060708>]", 2},
      {"a CMYK base short", "[/Indexed /DeviceCMYK 1 <01020304050607>]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto space = load(c.text);
    ASSERT_EQ(space.has_value(), c.entries.has_value());
    if (!space) continue;
    const auto* indexed = (*space)->as<IndexedSpace>();
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->lookup.size(), *c.entries);
    EXPECT_EQ(indexed->hival + std::size_t{1}, *c.entries);
    EXPECT_EQ(floats((*space)->initial_color()), std::vector<float>{0});
    EXPECT_EQ((*space)->component_count(), 1U);
  }

  const auto two = load("[/I /DeviceRGB 1 <FF000000FF00>]");
  ASSERT_TRUE(two.has_value());
  const auto* table = (*two)->as<IndexedSpace>();
  EXPECT_EQ(floats(table->lookup[0]), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(floats(table->lookup[1]), (std::vector<float>{0, 1, 0}));
  const auto odd = load("[/Indexed /DeviceGray 2 <0A0B0>]");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(floats(odd.value()->as<IndexedSpace>()->lookup[2]), std::vector<float>{0.0F}) << "a lone digit is 0";
}

TEST(ColorSpaceLoad, IndexedTablesFromStreamsAndReferences) {
  const TestDocument document({
      hex_stream("", "102030405060"),
      "(\\001\\002\\003)",
      "[/Indexed /DeviceRGB 1 1 0 R]",
      "[/Indexed /DeviceRGB 0 2 0 R]",
      hex_stream("", "ZZ"),  // not hexadecimal: does not decode
      "[/Indexed /DeviceRGB 0 5 0 R]",
  });
  const auto cache = std::make_shared<SharedValueCache>();
  const auto from_stream = ColorSpace::load(document.object(3), cache);
  ASSERT_TRUE(from_stream.has_value());
  EXPECT_EQ(floats((*from_stream)->as<IndexedSpace>()->lookup[1]),
            (std::vector<float>{0x40 / 255.0F, 0x50 / 255.0F, 0x60 / 255.0F}));
  const auto from_string = ColorSpace::load(document.object(4), cache);
  ASSERT_TRUE(from_string.has_value());
  EXPECT_EQ(floats((*from_string)->as<IndexedSpace>()->lookup[0]),
            (std::vector<float>{1 / 255.0F, 2 / 255.0F, 3 / 255.0F}));
  EXPECT_FALSE(ColorSpace::load(document.object(6), cache).has_value()) << "a table stream that does not decode";
}

TEST(ColorSpaceLoad, SeparationAndDeviceN) {
  const std::string tint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";
  const auto none = load("[/Separation /None /DeviceGray " + tint + "]");
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE((*none)->as<SeparationSpace>()->is_none);
  EXPECT_EQ(floats((*none)->initial_color()), std::vector<float>{1});
  const auto all = load("[/Separation /All /DeviceCMYK " + tint + "]");
  ASSERT_TRUE(all.has_value());
  EXPECT_FALSE((*all)->as<SeparationSpace>()->is_none);
  EXPECT_EQ((*all)->as<SeparationSpace>()->alternate->kind(), ColorSpaceKind::DeviceCmyk);
  EXPECT_NE((*all)->as<SeparationSpace>()->tint_transform, nullptr);

  EXPECT_FALSE(load("[/Separation (Spot) /DeviceCMYK " + tint + "]").has_value()) << "colorant not a name";
  EXPECT_FALSE(load("[/Separation /Spot /Bogus " + tint + "]").has_value()) << "bad alternate";
  EXPECT_FALSE(load("[/Separation /Spot /DeviceCMYK]").has_value()) << "no tint transform";
  EXPECT_FALSE(load("[/Separation /Spot /DeviceCMYK << /FunctionType 7 >>]").has_value());

  EXPECT_FALSE(load("[/DeviceN [] /DeviceRGB " + tint + "]").has_value());
  const auto both_none = load("[/DeviceN [/None /None] /DeviceCMYK " + tint + "]");
  ASSERT_TRUE(both_none.has_value());
  EXPECT_TRUE((*both_none)->as<DeviceNSpace>()->all_none);
  EXPECT_EQ((*both_none)->component_count(), 2U);
  const auto stops = load("[/DeviceN [/Cyan 5 /Magenta] /DeviceCMYK " + tint + "]");
  ASSERT_TRUE(stops.has_value());
  EXPECT_EQ((*stops)->component_count(), 1U);
  EXPECT_FALSE((*stops)->as<DeviceNSpace>()->all_none);
  const auto three = load("[/DeviceN [/A /B /C] /DeviceCMYK " + tint + " << /Subtype /NChannel >>]");
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(floats((*three)->initial_color()), (std::vector<float>{1, 1, 1}));

  const auto names = [](int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) list += " /C" + std::to_string(i);
    return list + "]";
  };
  const auto most = load("[/DeviceN " + names(255) + " /DeviceCMYK " + tint + "]");
  ASSERT_TRUE(most.has_value());
  EXPECT_EQ((*most)->component_count(), 255U);
  EXPECT_FALSE(load("[/DeviceN " + names(256) + " /DeviceCMYK " + tint + "]").has_value());
  EXPECT_FALSE(load("[/DeviceN /Cyan /DeviceCMYK " + tint + "]").has_value()) << "names must be an array";
}

TEST(ColorSpaceLoad, IccBasedProfilesAndTheirFallbacks) {
  const std::vector<std::uint8_t> profile = rgb_profile_bytes();
  std::vector<std::uint8_t> srgb_model = profile;
  std::memcpy(srgb_model.data() + 52, "sRGB", 4);
  const TestDocument document({
      hex_stream("/N 3", testing::to_hex(profile)),                    // 1
      hex_stream("/N 3", "00112233"),                                  // 2: no profile
      hex_stream("/N 2", "00112233"),                                  // 3
      hex_stream("/Alternate /DeviceGray", testing::to_hex(profile)),  // 4: no N
      hex_stream("/N 3 /Model /S", testing::to_hex(srgb_model)),       // 5
      hex_stream("/N 4 /Alternate /DeviceGray", "00112233"),           // 6
      hex_stream("/N 3 /Alternate [/ICCBased 1 0 R]", "00"),           // 7
      "[/ICCBased 1 0 R]",                                             // 8
      "[/ICCBased 1 0 R /Extra]",                                      // 9
      hex_stream("/N 3 /Alternate /DeviceRGB", "ZZ"),                  // 10: does not decode
      hex_stream("/N 3 /Alternate [/ICCBased 11 0 R]", "00"),          // 11: names itself
  });
  const auto cache = std::make_shared<SharedValueCache>();
  const auto icc = [&](int stream) {
    const std::string text = "[/ICCBased " + std::to_string(stream) + " 0 R]";
    pdf_syntax::SyntaxReader reader(testing::bytes(text));
    auto object = reader.read_object(document.document().context());
    EXPECT_TRUE(object.has_value());
    return ColorSpace::load(*object, cache);
  };
  const struct {
    int stream;
    std::optional<ColorSpaceKind> kind;
  } cases[] = {
      {1, ColorSpaceKind::ICCBased},
      {2, ColorSpaceKind::DeviceRgb},
      {3, std::nullopt},
      {4, std::nullopt},
      {5, ColorSpaceKind::DeviceRgb},
      {6, ColorSpaceKind::DeviceGray},
      {7, ColorSpaceKind::ICCBased},
      {10, std::nullopt},
      {11, ColorSpaceKind::DeviceRgb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stream);
    const auto space = icc(c.stream);
    ASSERT_EQ(space.has_value(), c.kind.has_value());
    if (space) {
      EXPECT_EQ((*space)->kind(), *c.kind);
    }
  }
  const auto first = icc(1);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ((*first)->component_count(), 3U);
  EXPECT_EQ(floats((*first)->initial_color()), (std::vector<float>{0, 0, 0}));

  // Two arrays over one profile stream: different array keys, one profile entry, one profile.
  const auto fresh = std::make_shared<SharedValueCache>();
  const auto a = ColorSpace::load(document.object(8), fresh);
  const auto b = ColorSpace::load(document.object(9), fresh);
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(fresh->size(), 1U);
  EXPECT_EQ((*a)->as<IccBasedSpace>()->profile, (*b)->as<IccBasedSpace>()->profile);

  // The key is the stream dictionary's text: a stream whose dictionary reads the same as an
  // earlier one gets the earlier answer, whatever its data.
  const TestDocument twins({hex_stream("/N 3", testing::to_hex(profile)),
                            hex_stream("/N 3", testing::to_hex(srgb_model)), "[/ICCBased 1 0 R]", "[/ICCBased 2 0 R]"});
  const auto shared = std::make_shared<SharedValueCache>();
  const auto first_twin = ColorSpace::load(twins.object(3), shared);
  const auto second_twin = ColorSpace::load(twins.object(4), shared);
  ASSERT_TRUE(first_twin.has_value());
  ASSERT_TRUE(second_twin.has_value());
  EXPECT_EQ((*second_twin)->kind(), ColorSpaceKind::ICCBased);
  EXPECT_EQ(shared->size(), 1U);
}

TEST(ColorSpaceLoad, SelfReferencesEndWithoutOverflow) {
  const TestDocument document({
      "[/Indexed 1 0 R 1 <0000>]",
      "[/Pattern 2 0 R]",
      "[/Separation /Spot 3 0 R << /FunctionType 2 /Domain [0 1] /N 1 >>]",
  });
  const auto cache = std::make_shared<SharedValueCache>();
  EXPECT_FALSE(ColorSpace::load(document.object(1), cache).has_value());
  const auto pattern = ColorSpace::load(document.object(2), cache);
  ASSERT_TRUE(pattern.has_value());
  EXPECT_EQ((*pattern)->without_pattern().kind(), ColorSpaceKind::DeviceRgb);
  EXPECT_FALSE(ColorSpace::load(document.object(3), cache).has_value());
}

TEST(ColorSpaceLoad, ComponentCountsAndInitialColours) {
  const struct {
    std::string text;
    std::vector<float> initial;
  } cases[] = {
      {"/DeviceCMYK", {0, 0, 0, 1}}, {"/DeviceGray", {0}},           {"/DeviceRGB", {0, 0, 0}},
      {"[/CalGray << >>]", {0}},     {"[/CalRGB << >>]", {0, 0, 0}}, {"[/Lab << >>]", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto space = load(c.text);
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ((*space)->component_count(), c.initial.size());
    EXPECT_EQ(floats((*space)->initial_color()), c.initial);
  }
}

}  // namespace
}  // namespace quirelet::pdf_interpret
