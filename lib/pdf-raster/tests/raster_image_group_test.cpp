// An image inside an opaque, normal, unmasked group (as every image is drawn) over a canvas
// already drawn on: drawn straight from its samples, it goes onto the canvas without the group's
// layer; one Cairo draws in a single composite lands on a view of the canvas where the layer's
// surface would have been; one with a staged alpha, or under a clip cutting its pixels, opens the
// layer. Every way gives the pixels of opening the layer first, as the device did for every image.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../src/render_context.hpp"
#include "quirelet/pdf-interpret/image_header.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"
#include "raster_fixture.hpp"

namespace quirelet::pdf_raster::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWide = 120;
constexpr int kHigh = 100;

enum class ClipKind { None, CuttingInside, CuttingOutside };

struct GroupCase {
  std::string name;
  std::string entries;  // of the image dictionary, Width and Height among them
  std::string data;
  std::string mask_entries{};  // an SMask as object 6, when given
  std::string mask_data{};
  pdf_interpret::Matrix transform;
  bool stencil = false;
  ClipKind clip = ClipKind::None;
  bool straight = true;  // drawn without the group's layer
};

std::string bilevel_rows(int width, int height) {
  std::string out;
  const int row = (width + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int b = 0; b < row; ++b) out += static_cast<char>((y * 37 + b * 101) % 256 ^ 0x5A);
  return out;
}

std::string grey_rows(int width, int height, int channels) {
  std::string out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * channels; ++x) out += static_cast<char>((x * 13 + y * 7) % 256);
  return out;
}

struct LoadedImage {
  std::optional<pdf_syntax::SyntaxDocument> document;
  std::optional<pdf_interpret::ImageXObject> image;
};

LoadedImage load(const GroupCase& c) {
  testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] >>");
  pdf.add("<< >>");
  pdf.add_stream("/Type /XObject /Subtype /Image " + c.entries + (c.mask_entries.empty() ? "" : " /SMask 6 0 R"),
                 c.data);
  if (!c.mask_entries.empty()) pdf.add_stream("/Type /XObject /Subtype /Image " + c.mask_entries, c.mask_data);
  LoadedImage out;
  auto document =
      pdf_syntax::SyntaxDocument::open(base::SharedBytes(testing::byte_vector(pdf.build("/Root 1 0 R"))), {});
  if (!document) return out;
  out.document.emplace(std::move(*document));
  const auto object = out.document->context().resolve_object(pdf_syntax::SyntaxObjectId{5, 0});
  const auto* stream = object ? object->as_stream() : nullptr;
  if (stream == nullptr) return out;
  const auto cache = pdf_interpret::InterpreterCache::create().objects;
  auto image = pdf_interpret::load_image_header(*stream, {}, cache, {}, nullptr);
  if (image) out.image.emplace(std::move(*image));
  return out;
}

Path rect_path(double x0, double y0, double x1, double y1) {
  Path path;
  pdf_interpret::append_rect_path(path, Rect{x0, y0, x1, y1});
  return path;
}

// The canvas after an underlay and the image in its group, through the device's group or
// (`reference`) through a layer opened on the context first.
std::optional<Bytes> draw(const GroupCase& c, const pdf_interpret::ImageXObject& image, bool reference,
                          std::size_t* layers_inside) {
  auto context = RenderContext::create(kWide, kHigh);
  if (!context) return std::nullopt;
  context->set_transform(pdf_interpret::kIdentityMatrix);
  context->set_solid_paint({0.9F, 0.3F, 0.1F, 0.6F});
  context->fill_path(rect_path(0, 0, kWide, 55.5));
  RasterDevice device(std::move(context), std::make_shared<GlyphOutlineCache>());
  if (c.clip == ClipKind::CuttingInside) device.push_clip(rect_path(15.5, 10, 110, 90.5), FillRule::NonZero);
  if (c.clip == ClipKind::CuttingOutside) device.push_clip(rect_path(0.5, 0, 119.5, 99.5), FillRule::NonZero);
  std::optional<pdf_interpret::Paint> stencil;
  if (c.stencil) {
    pdf_interpret::ColorComponents components;
    for (const float v : {0.2F, 0.5F, 0.8F}) components.push_back(v);
    stencil = pdf_interpret::ColorPaint{pdf_interpret::ColorSpace::device_rgb(), components, 1.0F};
  }
  if (reference) {
    device.context().push_layer(1.0F, BlendMode::Normal, nullptr);
  } else {
    device.push_group(1.0F, nullptr, BlendMode::Normal);
  }
  device.draw_image(image, c.transform, stencil);
  *layers_inside = device.context().open_layers();
  if (reference) {
    device.context().pop_layer();
  } else {
    device.pop_group();
  }
  if (c.clip != ClipKind::None) device.pop_clip();
  Bytes out(std::size_t{kWide} * kHigh * 4);
  if (!device.context().render(out)) return std::nullopt;
  return out;
}

TEST(RasterImageGroups, ImagesDrawnStraightMatchTheirGroupsLayer) {
  const std::string grey1 = "/Width 40 /Height 30 /ColorSpace /DeviceGray /BitsPerComponent 1";
  const std::string grey8 = "/Width 40 /Height 30 /ColorSpace /DeviceGray /BitsPerComponent 8";
  const std::string rgb8 = "/Width 40 /Height 30 /ColorSpace /DeviceRGB /BitsPerComponent 8";
  const std::string mask1 = "/Width 40 /Height 30 /ImageMask true";
  const std::vector<GroupCase> cases = {
      {"bilevel at full size", grey1, bilevel_rows(40, 30), {}, {}, {1, 0, 0, 1, 10, 20}},
      {"bilevel inverted by its Decode", grey1 + " /Decode [1 0]", bilevel_rows(40, 30), {}, {}, {1, 0, 0, -1, 10, 50}},
      {"grey remapped by its Decode",
       grey8 + " /Decode [0.2 0.9]",
       grey_rows(40, 30, 1),
       {},
       {},
       {0, -1, 1, 0, 20, 60}},
      {"stencil inverted by its Decode",
       mask1 + " /Decode [1 0]",
       bilevel_rows(40, 30),
       {},
       {},
       {-1, 0, 0, 1, 90, 25},
       true},
      {"grey mirrored, smoothed", grey8 + " /Interpolate true", grey_rows(40, 30, 1), {}, {}, {-1, 0, 0, 1, 70, 40}},
      {"RGB at full size", rgb8, grey_rows(40, 30, 3), {}, {}, {1, 0, 0, 1, 60, 5}},
      {"stencil turned", mask1, bilevel_rows(40, 30), {}, {}, {0, 1, -1, 0, 50, 30}, true},
      {"stencil with the page clip beyond it",
       mask1,
       bilevel_rows(40, 30),
       {},
       {},
       {1, 0, 0, 1, 30, 30},
       true,
       ClipKind::CuttingOutside},
      {"bilevel under a clip cutting through it",
       grey1,
       bilevel_rows(40, 30),
       {},
       {},
       {1, 0, 0, 1, 10, 20},
       false,
       ClipKind::CuttingInside,
       false},
      {"grey shrunk a little",
       grey8,
       grey_rows(40, 30, 1),
       {},
       {},
       {0.98, 0, 0, 0.97, 10.3, 20.6},
       false,
       ClipKind::None,
       false},
      {"stencil grown a little",
       mask1,
       bilevel_rows(40, 30),
       {},
       {},
       {1.02, 0, 0, -1.01, 12.2, 60.7},
       true,
       ClipKind::None,
       false},
      {"soft mask of its own",
       grey8,
       grey_rows(40, 30, 1),
       "/Width 20 /Height 15 /ColorSpace /DeviceGray /BitsPerComponent 8",
       grey_rows(20, 15, 1),
       {1, 0, 0, 1, 10, 20},
       false,
       ClipKind::None,
       false},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedImage loaded = load(c);
    ASSERT_TRUE(loaded.image.has_value());
    std::size_t layers = 0;
    std::size_t reference_layers = 0;
    const auto ours = draw(c, *loaded.image, false, &layers);
    const auto reference = draw(c, *loaded.image, true, &reference_layers);
    ASSERT_TRUE(ours && reference);
    // The layer open inside is the group's, when it was opened.
    EXPECT_EQ(layers + (c.straight ? 1 : 0), reference_layers);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < ours->size(); ++i) differing += (*ours)[i] != (*reference)[i] ? 1 : 0;
    EXPECT_EQ(differing, 0U);
    // Something of the image shows over the underlay.
    GroupCase nothing = c;
    nothing.transform = {1, 0, 0, 1, 1000, 1000};
    std::size_t unused = 0;
    const auto underlay = draw(nothing, *loaded.image, true, &unused);
    ASSERT_TRUE(underlay);
    EXPECT_NE(*ours, *underlay);
  }
}

}  // namespace
}  // namespace quirelet::pdf_raster::test
