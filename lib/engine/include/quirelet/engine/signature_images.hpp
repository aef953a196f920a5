#pragma once
// Pictures a user signs with: a PNG or JPEG file checked and decoded within fixed limits, kept
// as a normalised PNG and its RGBA pixels, and placed on a page as a Fill & Sign image stamp.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/render/inspection.hpp"

namespace quirelet::engine {

inline constexpr std::uint64_t kMaxSignatureFileBytes = 4'194'304;
inline constexpr std::uint32_t kMaxSignatureSide = 4096;
inline constexpr std::uint64_t kMaxSignaturePixels = 4'194'304;
inline constexpr std::uint64_t kMaxSignatureDecoderBytes = 33'554'432;

struct SignatureImage {
  base::SharedBytes png;
  base::SharedBytes rgba;  // 8-bit RGBA, rows from the top
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct SignatureImageError {
  struct NotPngOrJpeg {};
  struct TooLarge {};
  struct Read {
    std::string error;
  };
  struct Decode {
    std::string error;
  };
  std::variant<NotPngOrJpeg, TooLarge, Read, Decode> kind;
  [[nodiscard]] std::string describe() const;
};

[[nodiscard]] std::expected<SignatureImage, SignatureImageError> load_signature_image(
    std::span<const std::uint8_t> bytes);
// The picture file at `path`, read no further than the size limit allows (and a byte, to tell a
// file that is too large), then loaded as above; a file that can't be read is `Read`.
[[nodiscard]] std::expected<SignatureImage, SignatureImageError> read_signature_image_file(
    const std::filesystem::path& path);
// A picture read back from the settings was checked when it was chosen: it is decoded as it
// stands, so bytes that are no picture at all report what the decoder found in them.
[[nodiscard]] std::expected<SignatureImage, SignatureImageError> decode_saved_signature_image(
    std::span<const std::uint8_t> bytes);

struct PlacementRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The picture as large as fits 150 points wide and 32 (signature) or 24 (initials) high, the
// clicked point in the middle of its left edge as the rotated page is seen.
[[nodiscard]] std::optional<PlacementRect> signature_placement_rect(const SignatureImage& image,
                                                                    const render::PageInfo& page, double x, double y,
                                                                    bool initials);
// One "Add signature" or "Add initials" batch holding the stamp at that rectangle.
[[nodiscard]] std::optional<EditOperation> signature_stamp_operation(const SignatureImage& image,
                                                                     std::uint64_t page_index,
                                                                     const render::PageInfo& page, double x, double y,
                                                                     bool initials, std::string text);

}  // namespace quirelet::engine
