#pragma once
// New documents of one page per picture, and single pictures placed into existing documents.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/create/open_error.hpp"

namespace quirelet::create {

struct ImageInput {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// One page per picture, each as large as the picture at its own resolution (or at `dpi`, 1 to
// 1200), the longer side capped at 14400 points; titled after the first file.
[[nodiscard]] std::expected<cos::CosDocument, OpenError> build_image_pages_document(
    const std::vector<ImageInput>& files, std::optional<double> dpi);

struct PlacedImage {
  cos::ObjectId id;
  double width = 0;   // points
  double height = 0;  // points
};

// The first picture of the file stored as an image XObject of `document`.
[[nodiscard]] std::expected<PlacedImage, OpenError> add_image_file_xobject(cos::CosDocument& document,
                                                                           std::string_view name,
                                                                           std::span<const std::uint8_t> bytes);

}  // namespace quirelet::create
