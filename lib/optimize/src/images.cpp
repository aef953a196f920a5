// Deciding, decoding, resampling and re-encoding one image at a time; nothing is stored until
// both the image and its soft mask have passed the size test.
#include "quirelet/optimize/images.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "jpeg_codec.hpp"
#include "quirelet/pdf-raster/image_resample.hpp"

namespace quirelet::optimize {
namespace {

// Downsamples or re-encodes drawn images when that makes them smaller. run_image_stage picks the
// work items and hands them one by one to process_image, which checks eligibility, decodes to
// 8-bit samples, resizes, encodes and compares sizes. An empty result from any of these steps
// leaves the image as it was. A soft mask is handled together with the image that refers to it.
// classify_image_filter decides both whether an image is eligible and which decoder it gets, so
// the two choices stay in step. Exactly 80,000,000 pixels, such as 10,000 x 8,000, still passes
// this limit.
constexpr std::uint64_t kMaxImagePixels = 80'000'000;
// This is 1 GiB, and the JPEG limit below is 512 MiB. The largest eligible RGB image needs
// 80,000,000 x 3 = 240,000,000 bytes, which fits under both.
constexpr std::uint64_t kPlainDecodeLimit = 1ULL << 30;
constexpr std::uint64_t kJpegDecodeLimit = 1ULL << 29;
// Smaller images are only re-encoded when they are downsampled anyway.
constexpr std::uint64_t kMinReencodePixels = 4'096;
constexpr int kRetainJpegQuality = 80;

constexpr std::array<std::string_view, 10> kPlainFilters = {
    "FlateDecode", "Fl", "LZWDecode", "LZW", "ASCII85Decode", "A85", "ASCIIHexDecode", "AHx", "RunLengthDecode", "RL"};

bool is_plain_filter(std::string_view name) {
  return std::ranges::find(kPlainFilters, name) != kPlainFilters.end();
}
bool is_dct_filter(std::string_view name) {
  return name == "DCTDecode" || name == "DCT";
}

// The range 1 to 4,294,967,295 means that the product of two sides fits in 64 bits.
std::optional<std::uint32_t> positive_side(const cos::CosDictionary& dict, std::string_view key) {
  const auto value = dict.get_integer(key);
  if (!value || *value <= 0 || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

struct ColorKind {
  unsigned components = 0;
  // Points into the caller's OptimizeOptions, so the options must outlive this value.
  const ImageSettings* settings = nullptr;
};

// The component count picks the settings: one channel uses options.gray, three use options.color.
// Other spaces, among them DeviceCMYK, Indexed and ICC profiles with an N of 4, give nothing,
// which makes the image ineligible.
std::optional<ColorKind> color_kind(const cos::CosDocument& document, const cos::CosDictionary& image,
                                    const OptimizeOptions& options) {
  const cos::CosObject* entry = image.get("ColorSpace");
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectRef space = document.resolve(*entry);
  const auto by_count = [&](unsigned n) -> std::optional<ColorKind> {
    if (n == 1) return ColorKind{1, &options.gray};
    if (n == 3) return ColorKind{3, &options.color};
    return std::nullopt;
  };
  if (const auto name = space->name()) {
    if (*name == "DeviceGray" || *name == "G") return by_count(1);
    if (*name == "DeviceRGB" || *name == "RGB") return by_count(3);
    return std::nullopt;
  }
  const cos::CosArray* array = space->as_array();
  if (array == nullptr || array->empty()) return std::nullopt;
  const auto family = array->front().name();
  if (family == "CalGray") return by_count(1);
  if (family == "CalRGB") return by_count(3);
  if (family == "ICCBased" && array->size() >= 2) {
    const cos::ObjectRef profile = document.resolve((*array)[1]);
    const cos::CosStream* stream = profile->as_stream();
    const cos::CosObject* n = stream != nullptr ? stream->dict.get("N") : nullptr;
    const std::int64_t* count = n != nullptr ? n->as_integer() : nullptr;
    if (count != nullptr && (*count == 1 || *count == 3)) return by_count(static_cast<unsigned>(*count));
  }
  return std::nullopt;
}

bool bits_are_eight(const cos::CosDictionary& image) {
  const cos::CosObject* bits = image.get("BitsPerComponent");
  if (bits == nullptr) return false;
  if (const auto* i = bits->as_integer()) return *i == 8;
  if (const auto* r = bits->as_real()) return std::isfinite(*r) && *r == 8.0;
  return false;
}

bool image_mask_set(const cos::CosDictionary& image) {
  const cos::CosObject* mask = image.get("ImageMask");
  if (mask == nullptr) return false;
  // A name in place of a boolean counts as set, which keeps the image out of the pass.
  if (mask->name()) return true;
  const bool* flag = mask->as_bool();
  return flag != nullptr && *flag;
}

// The colour space's components and settings when every eligibility test passes.
std::optional<ColorKind> eligible(const cos::CosDocument& document, const cos::CosStream& image,
                                  const OptimizeOptions& options) {
  const cos::CosDictionary& dict = image.dict;
  const auto kind = color_kind(document, dict, options);
  // Decode remaps sample values and Mask can list ranges of exact sample values, so resampled or
  // lossy samples might no longer match what these entries say.
  if (!kind || dict.contains("Decode") || dict.contains("Mask") || image_mask_set(dict) || !bits_are_eight(dict))
    return std::nullopt;
  if (classify_image_filter(dict) == ImageFilterClass::Other) return std::nullopt;
  const auto width = positive_side(dict, "Width");
  const auto height = positive_side(dict, "Height");
  if (!width || !height || std::uint64_t{*width} * *height > kMaxImagePixels) return std::nullopt;
  return kind;
}

std::uint32_t scaled_side(std::uint32_t side, double scale) {
  const double scaled = std::round(static_cast<double>(side) * scale);
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined. A 3-pixel side at scale 0.1 rounds to 0 and is then raised to 1, since an image
  // needs at least one pixel each way.
  const double clamped = std::clamp(scaled, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  return std::max<std::uint32_t>(static_cast<std::uint32_t>(clamped), 1);
}

std::optional<std::vector<std::uint8_t>> resized(std::vector<std::uint8_t> pixels, std::uint32_t sw, std::uint32_t sh,
                                                 std::uint32_t dw, std::uint32_t dh, unsigned components) {
  if (sw == dw && sh == dh) return pixels;
  return pdf_raster::resample_image(pixels, sw, sh, dw, dh, components);
}

// The new soft mask when the image changes size; nothing when the mask cannot follow.
struct MaskOutcome {
  // False, the default, vetoes the whole image change; true without a replacement means that the
  // mask, if there is one, stays as stored.
  bool usable = false;
  std::optional<cos::CosStream> replacement;
  std::optional<cos::ObjectId> id;
};

MaskOutcome follow_soft_mask(const cos::CosDocument& document, const cos::CosDictionary& image, bool size_changed,
                             std::uint32_t width, std::uint32_t height) {
  const cos::CosObject* entry = image.get("SMask");
  const cos::ObjectId* ref = entry != nullptr ? entry->as_reference() : nullptr;
  if (ref == nullptr) return {true, std::nullopt, std::nullopt};
  const cos::ObjectRef object = document.get_object(ref->number);
  const cos::CosStream* mask = object->as_stream();
  if (mask == nullptr) return {};
  // A mask is stretched over its image whatever its own pixel size, so an image that keeps its
  // size needs no new mask.
  if (!size_changed) return {true, std::nullopt, *ref};
  const cos::CosDictionary& dict = mask->dict;
  const cos::CosObject* bits = dict.get("BitsPerComponent");
  const auto mask_width = positive_side(dict, "Width");
  const auto mask_height = positive_side(dict, "Height");
  // Matte means the image's colours were blended in advance using the mask, which ties the two
  // together sample by sample; such a mask vetoes the change.
  if (bits == nullptr || bits->as_integer() == nullptr || *bits->as_integer() != 8 || dict.contains("Matte") ||
      dict.contains("Decode") || !mask_width || !mask_height)
    return {};
  auto pixels = decode_image_pixels(*mask, 1);
  if (!pixels) return {};
  auto scaled = resized(std::move(*pixels), *mask_width, *mask_height, width, height, 1);
  if (!scaled) return {};
  // The mask takes the image's new size whatever its own size was, and Zip stores it as Flate
  // without loss; the quality of 0 is not used on this path.
  auto encoded = recompress_image(*mask, *scaled, 1, width, height, ImageCompression::Zip, 0, false);
  if (!encoded) return {};
  return {true, std::move(encoded), *ref};
}

bool size_differs(const cos::CosDictionary& a, const cos::CosDictionary& b) {
  return a.get_integer("Width") != b.get_integer("Width") || a.get_integer("Height") != b.get_integer("Height");
}

void process_image(cos::CosDocument& document, cos::ObjectId id, double resolution, const OptimizeOptions& options,
                   OptimizeReport& report) {
  const cos::ObjectRef object = document.get_object(id.number);
  const cos::CosStream* image = object->as_stream();
  if (image == nullptr) return;
  ++report.images;
  const auto kind = eligible(document, *image, options);
  if (!kind) return;
  const ImageSettings& settings = *kind->settings;
  const std::uint32_t width = *positive_side(image->dict, "Width");
  const std::uint32_t height = *positive_side(image->dict, "Height");
  const ImageFilterClass filter = classify_image_filter(image->dict);

  const bool downsample =
      settings.downsample && std::isfinite(resolution) && resolution > settings.above_ppi && settings.ppi > 0;
  // Going above above_ppi is the trigger and ppi is the target: at 300 ppi with a target of 150
  // the scale is 0.5, and 1,000 x 800 becomes 500 x 400.
  const double scale = downsample ? settings.ppi / resolution : 1.0;
  const std::uint32_t new_width = downsample ? scaled_side(width, scale) : width;
  const std::uint32_t new_height = downsample ? scaled_side(height, scale) : height;
  const bool large = std::uint64_t{width} * height >= kMinReencodePixels;
  // Without downsampling, Retain does not re-encode at all, Jpeg does so for large images, and Zip
  // only for large images now stored as JPEG.
  bool reencode = downsample;
  if (settings.compression == ImageCompression::Jpeg) reencode = reencode || large;
  if (settings.compression == ImageCompression::Zip) reencode = reencode || (large && filter == ImageFilterClass::Dct);
  if (!reencode) return;

  auto pixels = decode_image_pixels(*image, kind->components);
  if (!pixels) return;
  const bool size_changed = new_width != width || new_height != height;
  auto scaled = resized(std::move(*pixels), width, height, new_width, new_height, kind->components);
  if (!scaled) return;
  auto replacement = recompress_image(*image, *scaled, kind->components, new_width, new_height, settings.compression,
                                      settings.quality, filter == ImageFilterClass::Dct);
  if (!replacement) return;
  // Frees the image samples before the mask is decoded, so that both are not in memory together.
  scaled.reset();
  MaskOutcome mask = follow_soft_mask(document, image->dict, size_changed, new_width, new_height);
  if (!mask.usable) return;

  const std::uint64_t old_image_bytes = stored_data_length(*image);
  const std::uint64_t new_image_bytes = stored_data_length(*replacement);
  // Mask bytes count only when the mask is replaced, and then on both sides. An image going from
  // 50,000 to 30,000 bytes with a mask growing from 8,000 to 12,000 compares 42,000 with 58,000
  // and is stored; a tie is not.
  const std::uint64_t new_total = new_image_bytes + (mask.replacement ? stored_data_length(*mask.replacement) : 0);
  const std::uint64_t old_total = old_image_bytes + (mask.replacement ? stored_stream_length(document, mask.id) : 0);
  if (new_total >= old_total) return;

  // Must be worked out before the move below takes the replacement away. A downsampled image whose
  // rounded sides came out unchanged counts as recompressed.
  const bool resampled = size_differs(replacement->dict, image->dict);
  document.replace_object(id.number, cos::CosObject(std::move(*replacement)));
  if (mask.replacement) document.replace_object(mask.id->number, cos::CosObject(std::move(*mask.replacement)));
  report.image_bytes_before += old_image_bytes;
  report.image_bytes_after += new_image_bytes;
  ++(resampled ? report.images_resampled : report.images_recompressed);
}

}  // namespace

ImageFilterClass classify_image_filter(const cos::CosDictionary& image) {
  const cos::CosObject* filter = image.get("Filter");
  if (filter == nullptr) return ImageFilterClass::Plain;
  if (const auto name = filter->name()) {
    if (is_plain_filter(*name)) return ImageFilterClass::Plain;
    return is_dct_filter(*name) ? ImageFilterClass::Dct : ImageFilterClass::Other;
  }
  const cos::CosArray* chain = filter->as_array();
  if (chain == nullptr) return ImageFilterClass::Other;
  bool all_plain = true;
  for (const cos::CosObject& item : *chain) {
    const auto name = item.name();
    if (!name) return ImageFilterClass::Other;
    all_plain = all_plain && is_plain_filter(*name);
  }
  // DCT is accepted only as the sole filter: an array of FlateDecode then DCTDecode gives Other,
  // while an empty array gives Plain. The loop has already shown that each item is a name, so the
  // dereference has a value.
  if (chain->size() == 1 && is_dct_filter(*chain->front().name())) return ImageFilterClass::Dct;
  return all_plain ? ImageFilterClass::Plain : ImageFilterClass::Other;
}

std::optional<std::vector<std::uint8_t>> decode_image_pixels(const cos::CosStream& image, unsigned components) {
  const auto width = positive_side(image.dict, "Width");
  const auto height = positive_side(image.dict, "Height");
  if (!width || !height) return std::nullopt;
  const std::uint64_t wanted = std::uint64_t{*width} * *height * components;
  switch (classify_image_filter(image.dict)) {
    case ImageFilterClass::Other: return std::nullopt;
    case ImageFilterClass::Plain: {
      auto decoded = image.decode(kPlainDecodeLimit);
      // A 100 x 50 RGB image needs 15,000 bytes: 15,002 are cut down to that, and 14,999 give
      // nothing.
      if (!decoded || decoded->size() < wanted) return std::nullopt;
      decoded->resize(static_cast<std::size_t>(wanted));
      return std::move(*decoded);
    }
    case ImageFilterClass::Dct: {
      auto decoded = decode_jpeg(image.raw(), components, kJpegDecodeLimit);
      // Here the count must match exactly, so a JPEG whose own frame yields a different number of
      // bytes than the dictionary's sides call for is refused.
      if (!decoded || decoded->pixels.size() != wanted) return std::nullopt;
      return std::move(decoded->pixels);
    }
  }
  return std::nullopt;
}

std::optional<cos::CosStream> recompress_image(const cos::CosStream& old_image, const std::vector<std::uint8_t>& pixels,
                                               unsigned components, std::uint32_t width, std::uint32_t height,
                                               ImageCompression compression, std::uint8_t quality, bool was_jpeg) {
  cos::CosDictionary dict = old_image.dict.clone();
  // These keys describe the old encoding. Other entries, such as ColorSpace and SMask, carry over,
  // so the new image still points at the same mask object.
  for (const std::string_view key : {"Filter", "DecodeParms", "Length", "DL"}) (void)dict.remove(key);
  dict.set("Width", cos::CosObject(static_cast<std::int64_t>(width)));
  dict.set("Height", cos::CosObject(static_cast<std::int64_t>(height)));
  dict.set("BitsPerComponent", cos::CosObject(8));
  const bool as_jpeg = compression == ImageCompression::Jpeg || (compression == ImageCompression::Retain && was_jpeg);
  if (!as_jpeg) return cos::CosStream::new_flate(std::move(dict), pixels);
  // Retain ignores the caller's quality; otherwise 0 becomes 1 and 255 becomes 100.
  const int jpeg_quality =
      compression == ImageCompression::Retain ? kRetainJpegQuality : std::clamp<int>(quality, 1, 100);
  auto encoded = encode_jpeg(pixels, width, height, components, jpeg_quality);
  if (!encoded) return std::nullopt;
  dict.set("Filter", cos::CosObject::new_name("DCTDecode"));
  return cos::CosStream::make(std::move(dict), std::move(*encoded));
}

std::expected<void, OptimizeError> run_image_stage(cos::CosDocument& document, const ImagePlacementMap& placements,
                                                   const OptimizeOptions& options, OptimizeReport& report,
                                                   const std::function<bool(const OptimizeProgress&)>& progress) {
  // Soft masks of drawn images follow their image and are never work items of their own.
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> masks;
  // The masks are gathered in full before any work is listed, since a mask may come up in the
  // placements ahead of the image that uses it.
  for (const auto& [id, resolution] : placements) {
    const cos::ObjectRef object = document.get_object(id.number);
    if (const cos::CosStream* stream = object->as_stream()) {
      if (const auto mask = stream->dict.get_reference("SMask")) masks.insert(*mask);
    }
  }
  std::vector<std::pair<cos::ObjectId, double>> work;
  for (const auto& entry : placements) {
    if (!masks.contains(entry.first)) work.push_back(entry);
  }
  // Sorting by object number keeps the processing order from depending on how the map orders its
  // entries.
  std::ranges::stable_sort(work, {}, [](const auto& item) { return item.first.number; });
  // With three images, progress sees 0, 1 and 2 of 3 here and 3 of 3 after the loop. A false
  // return stops before the next image, and images already replaced stay replaced.
  for (std::size_t index = 0; index < work.size(); ++index) {
    if (!progress(ImageStep{index, work.size()})) return std::unexpected(OptimizeError{OptimizeError::Cancelled{}});
    process_image(document, work[index].first, work[index].second, options, report);
  }
  if (!progress(ImageStep{work.size(), work.size()})) return std::unexpected(OptimizeError{OptimizeError::Cancelled{}});
  return {};
}

}  // namespace quirelet::optimize
