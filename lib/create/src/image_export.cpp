// One image object as a file: JPEG data handed out as stored, the rest decoded to RGB(A) PNG.
#include "quirelet/create/image_export.hpp"

#include <algorithm>
#include <string>

#include "whole_number.hpp"

namespace quirelet::create {
namespace {

using detail::image_side;
using detail::whole_number;

// The most that decoding an image or its soft mask may produce, 1 GiB.
constexpr std::uint64_t kDecodeLimit = std::uint64_t{1} << 30;
// Bounds the RGB buffer of one image to 300,000,000 bytes before anything is decoded.
constexpr std::uint64_t kMaxPixels = 100'000'000;

// The value, with a reference followed.
cos::ObjectRef followed(const cos::CosDocument& document, const cos::CosObject* value) {
  return value != nullptr ? document.resolve(*value) : nullptr;
}

// Guards unpack_image_samples, whose bit shifts work for depths that divide a byte evenly and
// whose other branches handle exactly 8 and 16.
bool valid_depth(std::int64_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

// Settles the images whose last filter is a picture codec. No value means that the stream decodes
// to plain samples and export_image goes on; otherwise the result is final, be it a file or an
// error.
std::optional<ImageExportResult> codec_result(const cos::CosStream& image, std::span<const std::string> filters) {
  if (filters.empty()) return std::nullopt;
  // Filters are listed in decoding order, so the last one is what yields the picture and decides
  // the format.
  const std::string& last = filters.back();
  if (last == "DCTDecode" || last == "DCT") {
    // With [FlateDecode DCTDecode], for instance, the stored bytes are still Flate data, and
    // writing them out unchanged would not give a JPEG file.
    if (filters.size() > 1) return std::unexpected("JPEG images inside other filters can't be exported yet");
    const auto raw = image.raw();
    // An empty file named .jpg would be reported as exported and open as nothing anywhere.
    if (raw.empty()) return std::unexpected("the JPEG image has no data");
    return ExportedImage{"jpg", {raw.begin(), raw.end()}};
  }
  if (last == "JPXDecode") return std::unexpected("JPEG 2000 images can't be exported yet");
  if (last == "JBIG2Decode") return std::unexpected("JBIG2 images can't be exported yet");
  if (last == "CCITTFaxDecode" || last == "CCF") return std::unexpected("CCITT fax images can't be exported yet");
  return std::nullopt;
}

// A Decode array whose first pair runs downward. An array without a first pair of numbers is
// not a Decode array and is ignored, as viewers ignore it.
bool decode_inverts(const cos::CosDocument& document, const cos::CosDictionary& dict) {
  const cos::ObjectRef decode = followed(document, dict.get("Decode"));
  const cos::CosArray* array = decode != nullptr ? decode->as_array() : nullptr;
  if (array == nullptr || array->size() < 2) return false;
  const auto first = (*array)[0].as_number();
  const auto second = (*array)[1].as_number();
  // [1 0] inverts, while [0 1] and a pair of equal numbers do not.
  return first && second && *first > *second;
}

// The soft mask's samples as alpha, or none whenever anything about it does not fit.
std::optional<std::vector<std::uint8_t>> soft_mask_alpha(const cos::CosDocument& document,
                                                         const cos::CosDictionary& dict, std::int64_t width,
                                                         std::int64_t height) {
  const auto id = dict.get_reference("SMask");
  if (!id) return std::nullopt;
  const cos::ObjectRef object = document.get_object(id->number);
  const cos::CosStream* mask = object->as_stream();
  // The mask must match the picture's size exactly, because interleave_alpha pairs the two pixel
  // by pixel and nothing here resamples. A missing Width or Height fails the comparison as well.
  if (mask == nullptr || mask->dict.get_integer("Width") != width || mask->dict.get_integer("Height") != height) {
    return std::nullopt;
  }
  // A codec-compressed mask would not decode to the plain rows that unpack_image_samples expects.
  if (!has_no_image_codec_filter(image_filter_names(mask->dict))) return std::nullopt;
  const std::int64_t bits = mask->dict.get_integer("BitsPerComponent").value_or(8);
  if (!valid_depth(bits)) return std::nullopt;
  const auto data = mask->decode(kDecodeLimit);
  if (!data) return std::nullopt;
  // A mask has one component per pixel. Data that is too short leaves alpha empty, and the picture
  // is then exported without transparency.
  auto alpha = unpack_image_samples(*data, static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 1,
                                    static_cast<std::uint32_t>(bits));
  if (alpha) scale_alpha_samples(*alpha, static_cast<std::uint32_t>(bits));
  return alpha;
}

// Takes the pixel count from alpha, so rgb must hold three bytes for each alpha byte. That holds
// here because soft_mask_alpha accepts no other size than the picture's.
std::vector<std::uint8_t> interleave_alpha(std::span<const std::uint8_t> rgb, std::span<const std::uint8_t> alpha) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(alpha.size() * 4);
  for (std::size_t p = 0; p < alpha.size(); ++p) {
    rgba.insert(rgba.end(), rgb.begin() + static_cast<std::ptrdiff_t>(3 * p),
                rgb.begin() + static_cast<std::ptrdiff_t>(3 * p + 3));
    rgba.push_back(alpha[p]);
  }
  return rgba;
}

}  // namespace

// Filter may be one name or an array of names. The order is kept, since codec_result looks at the
// last entry; array elements that are not names are skipped, and no Filter gives an empty list.
std::vector<std::string> image_filter_names(const cos::CosDictionary& dict) {
  std::vector<std::string> names;
  const cos::CosObject* filter = dict.get("Filter");
  if (filter == nullptr) return names;
  if (const auto name = filter->name()) {
    names.emplace_back(*name);
  } else if (const cos::CosArray* array = filter->as_array()) {
    for (const cos::CosObject& element : *array) {
      if (const auto element_name = element.name()) names.emplace_back(*element_name);
    }
  }
  return names;
}

// True for an empty list too, as unfiltered data is already plain samples.
bool has_no_image_codec_filter(std::span<const std::string> filters) {
  return std::ranges::none_of(filters, [](const std::string& name) {
    return name == "DCTDecode" || name == "JPXDecode" || name == "JBIG2Decode" || name == "CCITTFaxDecode";
  });
}

ImageExportResult export_image(const cos::CosDocument& document, const cos::CosStream& image) {
  const cos::CosDictionary& dict = image.dict;
  const std::vector<std::string> filters = image_filter_names(dict);
  // Runs before any check of size, depth or colour space, since a JPEG is handed out as stored and
  // needs none of them.
  if (auto codec = codec_result(image, filters)) return std::move(*codec);

  const std::int64_t width = image_side(dict, "Width");
  const std::int64_t height = image_side(dict, "Height");
  // Each side is tested alone before the product, so the multiplication sees at most 100,000,000 ×
  // 100,000,000 and cannot overflow 64 bits. Sides of zero or less skip this test and are refused
  // further down.
  if (width > 0 && height > 0 &&
      (static_cast<std::uint64_t>(width) > kMaxPixels || static_cast<std::uint64_t>(height) > kMaxPixels ||
       static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)) {
    return std::unexpected(std::to_string(width) + " \u00d7 " + std::to_string(height) + " is too large to export");
  }
  const auto data = image.decode(kDecodeLimit);
  if (!data) return std::unexpected(data.error().describe());

  const cos::ObjectRef image_mask = followed(document, dict.get("ImageMask"));
  const bool stencil = image_mask != nullptr && image_mask->as_bool() != nullptr && *image_mask->as_bool();
  // A stencil mask is one bit deep by definition, so its BitsPerComponent is not consulted; other
  // images without the entry count as 8 bits.
  const std::int64_t bits = stencil ? 1 : whole_number(dict.get("BitsPerComponent")).value_or(8);
  if (!valid_depth(bits)) return std::unexpected(std::to_string(bits) + " bits per component isn't supported");

  ExportColourSpace space;
  // A stencil mask has no ColorSpace, so the default-constructed space stands for it.
  if (!stencil) {
    auto resolved = resolve_image_colour_space(document, dict.get("ColorSpace"));
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    space = std::move(*resolved);
  }
  // Comes after decoding, depth and colour space, so an image with several problems reports one of
  // those first. It must stay ahead of the casts to unsigned below, which would turn a negative
  // side into a huge one.
  if (width <= 0 || height <= 0) return std::unexpected("the image has no pixels");
  const auto depth = static_cast<std::uint32_t>(bits);
  const auto samples = unpack_image_samples(*data, static_cast<std::uint64_t>(width),
                                            static_cast<std::uint64_t>(height), space.components(), depth);
  if (!samples) return std::unexpected("the image data is shorter than its size says");

  // A stencil paints where its samples are 0, the reverse of a gray image, so the two conditions
  // cancel out: a plain stencil is inverted, one with Decode [1 0] is not, and for other images it
  // is the other way round.
  const bool inverted = stencil != decode_inverts(document, dict);
  std::vector<std::uint8_t> pixels = convert_samples_to_rgb(*samples, space, depth, inverted);
  // An unusable soft mask does not fail the export; the PNG is then written with three channels
  // instead of four, and the last argument of encode_rgb_png says which.
  const auto alpha = soft_mask_alpha(document, dict, width, height);
  if (alpha) pixels = interleave_alpha(pixels, *alpha);
  auto png =
      encode_rgb_png(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels, alpha.has_value());
  if (!png) return std::unexpected(std::move(png.error()));
  return ExportedImage{"png", std::move(*png)};
}

ImageExportResult extract_image_object(const cos::CosDocument& document, cos::ObjectId id) {
  const cos::ObjectRef object = document.get_object(id.number);
  const cos::CosStream* stream = object->as_stream();
  // Other streams, such as form XObjects, also carry a Subtype, so being a stream is not enough;
  // one without a Subtype is refused too.
  if (stream == nullptr || stream->dict.get_name("Subtype") != "Image") return std::unexpected("not an image");
  return export_image(document, *stream);
}

}  // namespace quirelet::create
