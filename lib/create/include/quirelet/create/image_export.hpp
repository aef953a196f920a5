#pragma once
// Image objects of a document written out as files: JPEG data exactly as stored, everything else
// that can be read as an 8-bit RGB or RGBA PNG. Failures are English sentences the callers show.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::create {

// A reduced pixel model: no colour management, no ICC profiles, no tint transforms.
struct ExportColourSpace {
  enum class Kind : std::uint8_t { Gray, Rgb, Cmyk, Indexed };
  Kind kind = Kind::Gray;
  // Indexed only: the base (never Indexed) and the palette, 1, 3 or 4 bytes per entry.
  Kind base = Kind::Gray;
  std::vector<std::uint8_t> lookup;

  [[nodiscard]] std::size_t components() const noexcept;
};

// `value` is the image's /ColorSpace entry, or none when it has none.
[[nodiscard]] std::expected<ExportColourSpace, std::string> resolve_image_colour_space(const cos::CosDocument& document,
                                                                                       const cos::CosObject* value);
// One byte per sample, exactly width × height × components of them; none when `data` is short.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> unpack_image_samples(std::span<const std::uint8_t> data,
                                                                            std::uint64_t width, std::uint64_t height,
                                                                            std::size_t components, std::uint32_t bits);
// Three bytes per whole pixel of `samples`.
[[nodiscard]] std::vector<std::uint8_t> convert_samples_to_rgb(std::span<const std::uint8_t> samples,
                                                               const ExportColourSpace& space, std::uint32_t bits,
                                                               bool inverted);
void scale_alpha_samples(std::vector<std::uint8_t>& samples, std::uint32_t bits);

struct ExportedImage {
  std::string_view extension;  // "jpg" or "png"
  std::vector<std::uint8_t> data;
};

using ImageExportResult = std::expected<ExportedImage, std::string>;

[[nodiscard]] std::vector<std::string> image_filter_names(const cos::CosDictionary& dict);
[[nodiscard]] bool has_no_image_codec_filter(std::span<const std::string> filters);
[[nodiscard]] ImageExportResult export_image(const cos::CosDocument& document, const cos::CosStream& image);
// Fails with "not an image" unless the object is a stream whose /Subtype is /Image.
[[nodiscard]] ImageExportResult extract_image_object(const cos::CosDocument& document, cos::ObjectId id);

// RGB (3 bytes per pixel) or RGBA (4) at 8 bits per channel; the encoder's message on failure.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_rgb_png(std::uint32_t width,
                                                                                   std::uint32_t height,
                                                                                   std::span<const std::uint8_t> pixels,
                                                                                   bool alpha);

struct PageImage {
  std::vector<std::uint8_t> data;
  std::string_view extension;
  std::uint32_t page_index = 0;
  cos::ObjectId object;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct SkippedPageImage {
  std::uint32_t page_index = 0;
  cos::ObjectId object;
  std::string reason;
};

struct PageImages {
  std::vector<PageImage> images;
  std::vector<SkippedPageImage> skipped;
};

// Every image the pages use, directly or inside forms, each once under the first page that uses
// it; images whose smaller side is below `min_side` pixels are left out. Never fails.
[[nodiscard]] PageImages export_page_images(const cos::CosDocument& document, std::span<const std::uint64_t> pages,
                                            std::uint32_t min_side);

}  // namespace quirelet::create
