#pragma once
// The header every image the interpreter meets is first described by: an image XObject, an
// inline image or the mask of another image.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

// The interpreter settings' warning callback.
using WarningSink = std::function<void(std::string_view)>;
using SharedWarningSink = std::shared_ptr<const WarningSink>;
// Looks a colour-space name up among the current resources (inline images only).
using ColorSpaceResolver = std::function<std::optional<SharedColorSpace>(std::span<const std::uint8_t> name)>;

// Immutable once built; holds its own references to every shared part.
struct ImageXObject {
  TransferFunctions transfer;  // none in mask records
  std::shared_ptr<SharedValueCache> cache;
  pdf_syntax::SyntaxStream stream;
  SharedWarningSink warning_sink;
  SharedColorSpace color_space;  // null: none, or it failed to load
  std::uint32_t width = 0;       // never 0
  std::uint32_t height = 0;      // never 0
  bool interpolate = false;
  bool is_mask = false;
  bool image_mask = false;
};

// Reads "IM"/"ImageMask", the colour space ("CS"/"ColorSpace", DeviceGray for a stencil mask;
// a name the loader does not know goes to `resolver` when one is given), "I"/"Interpolate" and
// "W"/"Width", "H"/"Height" (the abbreviated key first, a value of the wrong kind counting as
// absent). None when the size is missing or zero; the transfer functions are then released.
[[nodiscard]] std::optional<ImageXObject> load_image_header(const pdf_syntax::SyntaxStream& stream,
                                                            const SharedWarningSink& warning_sink,
                                                            const std::shared_ptr<SharedValueCache>& cache,
                                                            TransferFunctions transfer,
                                                            const ColorSpaceResolver* resolver);

// The record of an image's "SMask" or "Mask" stream: its own mask flag, interpolation and size,
// a new DeviceGray space, no transfer, `is_mask` set, the cache and sink of the image it belongs
// to. None when the size is missing or zero.
[[nodiscard]] std::optional<ImageXObject> load_mask_header(const pdf_syntax::SyntaxStream& stream,
                                                           const ImageXObject& parent);

}  // namespace quirelet::pdf_interpret
