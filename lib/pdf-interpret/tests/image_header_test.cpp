/*
 * Reads the header of image streams and of their masks into records, and checks how decoded
 * samples are fitted to an image's size. The header tests parse a stream with an empty body, since
 * just the dictionary matters, and compare the record with a table. Mask records are built from a
 * parent image and must share its cache and warning sink. The last test works on raw sample
 * buffers through the colour space, which decides how many bytes a row takes.
 */
#include "quirelet/pdf-interpret/image_header.hpp"

#include <gtest/gtest.h>

#include <string>

#include "resource_fixtures.hpp"

namespace quirelet::pdf_interpret {
namespace {

using fixtures::object_of;

// Two kinds of absence are kept apart: no size means that loading gives no record, while a size
// without a space means a record whose colour space is unset.
struct HeaderCase {
  std::string_view name;
  std::string_view dict;
  bool resolver = false;
  // none: no record
  std::optional<std::array<std::uint32_t, 2>> size;
  std::optional<ColorSpaceKind> space = std::nullopt;
  bool is_mask = false;
  bool interpolate = false;
};

TEST(ImageHeader, ReadsAbbreviatedKeysFirstAndRefusesEmptySizes) {
  // The short key wins only if its value has the right kind. In the third case /W is a name, /H
  // the real 4.5 and /IM a number, so /Width 3, /Height 4 and /ImageMask true are used. A stencil
  // mask is DeviceGray whatever space it names. A missing, zero or negative size gives no record,
  // but a missing colour space still does.
  const HeaderCase cases[] = {
      {"plain", "/Width 3 /Height 4 /ColorSpace /DeviceRGB", false, {{3, 4}}, ColorSpaceKind::DeviceRgb},
      {"abbreviations win",
       "/W 5 /Width 3 /H 6 /Height 4 /CS /G /ColorSpace /DeviceRGB /I true /Interpolate false",
       false,
       {{5, 6}},
       ColorSpaceKind::DeviceGray,
       false,
       true},
      {"wrong kinds count as absent",
       "/W /x /Width 3 /H 4.5 /Height 4 /IM 1 /ImageMask true /I /y /Interpolate true",
       false,
       {{3, 4}},
       ColorSpaceKind::DeviceGray,
       true,
       true},
      {"a stencil mask is DeviceGray",
       "/Width 2 /Height 2 /ImageMask true /ColorSpace /DeviceRGB",
       false,
       {{2, 2}},
       ColorSpaceKind::DeviceGray,
       true},
      {"a resource name without resolver", "/Width 2 /Height 2 /ColorSpace /CS0", false, {{2, 2}}, std::nullopt},
      {"a resource name with resolver", "/W 2 /H 2 /CS /CS0", true, {{2, 2}}, ColorSpaceKind::DeviceCmyk},
      {"a family name does not reach the resolver", "/W 2 /H 2 /CS /RGB", true, {{2, 2}}, ColorSpaceKind::DeviceRgb},
      {"no colour space", "/Width 2 /Height 2", false, {{2, 2}}, std::nullopt},
      {"zero width", "/Width 0 /Height 2 /ColorSpace /DeviceRGB", false, std::nullopt},
      {"no height", "/Width 2 /ColorSpace /DeviceRGB", false, std::nullopt},
      {"negative height", "/Width 2 /Height -2", false, std::nullopt},
  };
  // Knows a single name and answers with DeviceCmyk, a space no dictionary in the table names, so
  // that kind in a result shows that the resolver was asked.
  const ColorSpaceResolver resolver = [](std::span<const std::uint8_t> name) -> std::optional<SharedColorSpace> {
    if (std::string(name.begin(), name.end()) == "CS0") return ColorSpace::device_cmyk();
    return std::nullopt;
  };
  auto cache = std::make_shared<SharedValueCache>();
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = "<< " + std::string(c.dict) + " /Length 0 >>\nstream\n\nendstream";
    const pdf_syntax::SyntaxObject object = object_of(text);
    ASSERT_NE(object.as_stream(), nullptr);
    // Even an empty function selects alternative 1 of the variant. That differs from the default
    // 0, so the index shows whether the caller's transfer reached the record.
    TransferFunctions transfer = SharedFunction();
    const std::optional<ImageXObject> image =
        load_image_header(*object.as_stream(), nullptr, cache, transfer, c.resolver ? &resolver : nullptr);
    ASSERT_EQ(image.has_value(), c.size.has_value());
    if (!image) continue;
    EXPECT_EQ(image->width, (*c.size)[0]);
    EXPECT_EQ(image->height, (*c.size)[1]);
    EXPECT_EQ(image->color_space ? std::optional(image->color_space->kind()) : std::nullopt, c.space);
    EXPECT_EQ(image->is_mask, c.is_mask);
    // For an image both flags come from the dictionary's own mask entry and agree. They part for a
    // mask record, which is a mask by its role alone.
    EXPECT_EQ(image->image_mask, c.is_mask);
    EXPECT_EQ(image->interpolate, c.interpolate);
    EXPECT_EQ(image->cache, cache);
    EXPECT_EQ(image->transfer.index(), 1U) << "the transfer passed in is kept";
  }
}

TEST(ImageHeader, MaskRecordsTakeTheirParentsHandles) {
  const std::string image_text = "<< /W 4 /H 4 /CS /DeviceRGB /Length 0 >>\nstream\n\nendstream";
  const std::string mask_text = "<< /W 2 /H 3 /ColorSpace /DeviceRGB /Length 0 >>\nstream\n\nendstream";
  auto cache = std::make_shared<SharedValueCache>();
  auto sink = std::make_shared<const WarningSink>([](std::string_view) {});
  const pdf_syntax::SyntaxObject image_object = object_of(image_text);
  const pdf_syntax::SyntaxObject mask_object = object_of(mask_text);
  const std::optional<ImageXObject> image = load_image_header(*image_object.as_stream(), sink, cache, {}, nullptr);
  ASSERT_TRUE(image.has_value());
  const std::optional<ImageXObject> mask = load_mask_header(*mask_object.as_stream(), *image);
  ASSERT_TRUE(mask.has_value());
  EXPECT_TRUE(mask->is_mask);
  EXPECT_FALSE(mask->image_mask) << "its own dictionary has no ImageMask";
  // The mask's dictionary names DeviceRGB, but a mask is read as DeviceGray regardless.
  EXPECT_EQ(mask->color_space->kind(), ColorSpaceKind::DeviceGray);
  EXPECT_EQ(mask->cache, cache);
  EXPECT_EQ(mask->warning_sink, sink);
  EXPECT_EQ(mask->width, 2U);
  EXPECT_EQ(mask->height, 3U);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(mask->transfer));
}

TEST(ImageComponents, FitsSamplesToWholeRows) {
  struct FitCase {
    std::string_view name;
    SharedColorSpace space;
    std::size_t bytes;
    std::uint32_t height;
    std::size_t want_bytes;
    std::uint32_t want_height;
    bool ok;
  };
  const SharedColorSpace rgb = ColorSpace::device_rgb();
  // Wraps a space in a Pattern space. Used twice, it checks that counting components goes through
  // every layer to the innermost space.
  const auto pattern_of = [](SharedColorSpace s) { return std::make_shared<const ColorSpace>(PatternSpace{s}); };
  // The width is 3 throughout, so an RGB row takes 9 bytes. Of 20 bytes, 2 rows are full and 2
  // bytes start a third: the height drops from 4 to 3 and 7 zeros fill the buffer to 27. With 40
  // bytes, 4 rows need 36 and the rest is cut. Five colorants make a row of 15 bytes, 60 in all.
  const FitCase cases[] = {
      {"partial last row is zero-filled", rgb, 20, 4, 27, 3, true},
      {"whole rows short", rgb, 18, 4, 18, 2, true},
      {"longer buffer is cut", rgb, 40, 4, 36, 4, true},
      {"no bytes", rgb, 0, 4, 0, 0, false},
      {"Pattern over Pattern over CalRGB counts 3",
       pattern_of(pattern_of(std::make_shared<const ColorSpace>(CalRgbSpace{}))), 36, 4, 36, 4, true},
      {"DeviceN with five colorants", std::make_shared<const ColorSpace>(DeviceNSpace{rgb, nullptr, 5, false}), 60, 4,
       60, 4, true},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> samples(c.bytes, 9);
    std::uint32_t height = c.height;
    EXPECT_EQ(c.space->image_components(samples, 3, height), c.ok);
    EXPECT_EQ(samples.size(), c.want_bytes);
    EXPECT_EQ(height, c.want_height);
    // The samples start as 9, so a zero can only come from padding. The loop begins at the old
    // length and does nothing when the buffer was cut or kept.
    for (std::size_t i = std::min(c.bytes, samples.size()); i < samples.size(); ++i) EXPECT_EQ(samples[i], 0);
  }
  // With a width of 0 no row has a length, so the call fails and also empties the buffer.
  std::vector<std::uint8_t> samples(5, 1);
  std::uint32_t height = 3;
  EXPECT_FALSE(rgb->image_components(samples, 0, height)) << "no width";
  EXPECT_TRUE(samples.empty());
}

}  // namespace
}  // namespace quirelet::pdf_interpret
