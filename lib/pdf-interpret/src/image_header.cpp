/*
 * Turns an image stream's dictionary into an ImageXObject holding size, colour space and flags,
 * without decoding a sample. load_image_header serves images, including stencil masks;
 * load_mask_header serves a mask attached to a parent image and takes the cache and warning sink
 * from that parent. Both look up each entry by its short inline key before the full one, and both
 * yield nothing unless width and height are present and non-zero. A colour space that can't be
 * found doesn't refuse the image: its pointer is left null.
 */
#include "quirelet/pdf-interpret/image_header.hpp"

#include <string_view>

#include "quirelet/base/byte_views.hpp"

namespace quirelet::pdf_interpret {
namespace {

using pdf_syntax::SyntaxName;

// The name borrows the text's bytes, so the text must outlive it; the callers here pass string
// literals.
SyntaxName key(std::string_view text) {
  return SyntaxName::borrow(base::byte_view(text));
}

// The abbreviated key first; a value of the wrong kind counts as absent.
std::optional<bool> bool_of(const pdf_syntax::SyntaxDict& dict, std::string_view abbreviated, std::string_view full) {
  // Tests whether a value is present, not whether it is true: IM false beside ImageMask true gives
  // false.
  if (const std::optional<bool> v = dict.get_bool(abbreviated)) return v;
  return dict.get_bool(full);
}

std::optional<std::uint32_t> u32_of(const pdf_syntax::SyntaxDict& dict, std::string_view abbreviated,
                                    std::string_view full) {
  if (const std::optional<std::uint32_t> v = dict.get_u32(abbreviated)) return v;
  return dict.get_u32(full);
}

struct Size {
  std::uint32_t width;
  std::uint32_t height;
};

// Because presence alone decides in u32_of, a W of 0 refuses the image even when Width holds a
// usable number.
std::optional<Size> size_of(const pdf_syntax::SyntaxDict& dict) {
  const std::optional<std::uint32_t> width = u32_of(dict, "W", "Width");
  const std::optional<std::uint32_t> height = u32_of(dict, "H", "Height");
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return Size{*width, *height};
}

// Returns null when no colour space can be had. ColorSpace::load goes first, so the resolver sees
// only names that it could not turn into a space.
SharedColorSpace image_color_space(const pdf_syntax::SyntaxDict& dict, const std::shared_ptr<SharedValueCache>& cache,
                                   const ColorSpaceResolver* resolver) {
  std::optional<pdf_syntax::SyntaxObject> value = dict.get_object(key("CS"));
  // Tried only when CS is absent; a CS that is present but fails to load does not fall back to
  // ColorSpace.
  if (!value) value = dict.get_object(key("ColorSpace"));
  if (!value) return nullptr;
  if (std::optional<SharedColorSpace> loaded = ColorSpace::load(*value, cache)) return std::move(*loaded);
  // An inline image may name a colour-space resource instead of a family.
  const pdf_syntax::SyntaxName* name = value->as_name();
  // The resolver may be missing in two ways, a null pointer or an empty callable, and both must be
  // ruled out before the call below.
  if (name == nullptr || resolver == nullptr || !*resolver) return nullptr;
  return (*resolver)(name->bytes()).value_or(nullptr);
}

}  // namespace

std::optional<ImageXObject> load_image_header(const pdf_syntax::SyntaxStream& stream,
                                              const SharedWarningSink& warning_sink,
                                              const std::shared_ptr<SharedValueCache>& cache,
                                              TransferFunctions transfer, const ColorSpaceResolver* resolver) {
  const pdf_syntax::SyntaxDict& dict = stream.dict;
  const bool mask = bool_of(dict, "IM", "ImageMask").value_or(false);
  // Loaded before the size is checked, so it may enter the cache even for an image refused
  // below.
  SharedColorSpace space = mask ? ColorSpace::device_gray() : image_color_space(dict, cache, resolver);
  const bool interpolate = bool_of(dict, "I", "Interpolate").value_or(false);
  const std::optional<Size> size = size_of(dict);
  if (!size) return std::nullopt;
  ImageXObject image;
  image.transfer = std::move(transfer);
  image.cache = cache;
  image.stream = stream;
  image.warning_sink = warning_sink;
  image.color_space = std::move(space);
  image.width = size->width;
  image.height = size->height;
  image.interpolate = interpolate;
  // Both flags agree here, whereas load_mask_header sets is_mask regardless and lets image_mask
  // follow the dictionary.
  image.is_mask = mask;
  image.image_mask = mask;
  return image;
}

// The mask's own colour space entry is not read: its samples are taken as device gray. The
// parent's transfer functions are not passed on either.
std::optional<ImageXObject> load_mask_header(const pdf_syntax::SyntaxStream& stream, const ImageXObject& parent) {
  const pdf_syntax::SyntaxDict& dict = stream.dict;
  const bool own_mask_flag = bool_of(dict, "IM", "ImageMask").value_or(false);
  const bool interpolate = bool_of(dict, "I", "Interpolate").value_or(false);
  const std::optional<Size> size = size_of(dict);
  if (!size) return std::nullopt;
  ImageXObject image;
  image.cache = parent.cache;
  image.stream = stream;
  image.warning_sink = parent.warning_sink;
  image.color_space = ColorSpace::device_gray();
  image.width = size->width;
  image.height = size->height;
  image.interpolate = interpolate;
  image.is_mask = true;
  image.image_mask = own_mask_flag;
  return image;
}

}  // namespace quirelet::pdf_interpret
