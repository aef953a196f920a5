#pragma once
// The choices of one optimizer run, what it reports, the progress it hands out and why it fails.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"

namespace quirelet::optimize {

enum class ImageCompression : std::uint8_t { Jpeg = 0, Zip = 1, Retain = 2 };

// How images of one colour kind are treated.
struct ImageSettings {
  double ppi = 150;
  double above_ppi = 225;
  ImageCompression compression = ImageCompression::Jpeg;
  std::uint8_t quality = 60;
  bool downsample = true;
  friend bool operator==(const ImageSettings&, const ImageSettings&) = default;
};

struct OptimizeOptions {
  ImageSettings color;
  ImageSettings gray;
  bool discard_thumbnails = true;
  bool discard_alternate_images = true;
  bool discard_tags = false;
  bool discard_print_settings = false;
  bool flate_unencoded = true;
  bool remove_invalid_links = true;
  bool remove_unreferenced_dests = true;
  friend bool operator==(const OptimizeOptions&, const OptimizeOptions&) = default;
};

struct OptimizeReport {
  std::uint64_t images = 0;
  std::uint64_t images_resampled = 0;
  std::uint64_t images_recompressed = 0;
  std::uint64_t image_bytes_before = 0;
  std::uint64_t image_bytes_after = 0;
  std::uint64_t thumbnails = 0;
  std::uint64_t alternate_images = 0;
  std::uint64_t print_settings = 0;
  std::uint64_t streams_compressed = 0;
  std::uint64_t invalid_links = 0;
  std::uint64_t invalid_bookmarks = 0;
  std::uint64_t unreferenced_dests = 0;
  bool tags_removed = false;
  friend bool operator==(const OptimizeReport&, const OptimizeReport&) = default;
};

// The image stage is about to examine image `index` of `total` (sent once more with index ==
// total after the last one).
struct ImageStep {
  std::uint64_t index = 0;
  std::uint64_t total = 0;
  friend bool operator==(const ImageStep&, const ImageStep&) = default;
};
// The image stage is over and the document passes begin.
struct CleaningUp {
  friend bool operator==(const CleaningUp&, const CleaningUp&) = default;
};
using OptimizeProgress = std::variant<ImageStep, CleaningUp>;

struct OptimizeError {
  struct NoPageTree {};
  struct Cos {
    cos::CosError error;
  };
  struct Cancelled {};
  std::variant<NoPageTree, Cos, Cancelled> value;

  [[nodiscard]] bool cancelled() const noexcept { return std::holds_alternative<Cancelled>(value); }
  [[nodiscard]] std::string message() const;
};

// Stored (still encoded) data bytes of the stream `id`; 0 without an id, for another kind of
// object, or when its byte range does not lie inside its buffer.
[[nodiscard]] std::uint64_t stored_stream_length(const cos::CosDocument& document, std::optional<cos::ObjectId> id);
// The same for a stream in hand.
[[nodiscard]] std::uint64_t stored_data_length(const cos::CosStream& stream) noexcept;

}  // namespace quirelet::optimize
