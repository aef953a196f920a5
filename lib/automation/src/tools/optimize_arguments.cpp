/*
 * Builds the optimiser's options by laying the caller's JSON over the defaults. The color and gray
 * groups go through one reader, each starting from its own defaults, and the switches go through a
 * table of member pointers. The first error ends the reading, so no partly filled options are
 * returned.
 */
#include "optimize_arguments.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace quirelet::automation {
namespace {

using optimize::ImageCompression;
using optimize::ImageSettings;
using optimize::OptimizeOptions;

// Bounds for both `ppi` and `above_ppi`: 5 becomes 9 and 5000 becomes 2400.
constexpr double kMinPpi = 9;
constexpr double kMaxPpi = 2400;
constexpr std::uint8_t kDefaultQuality = 60;

// Gives a JPEG quality from 1 to 100 without ever failing. A missing, negative or non-integer
// value gives 60, while 0 becomes 1 and 250 becomes 100.
std::uint8_t quality_from(const Json* value) {
  if (value == nullptr) return kDefaultQuality;
  const auto whole = json_int(*value);
  if (!whole || *whole < 0) return kDefaultQuality;
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(*whole, 1, 100));
}

// Takes the defaults by value and returns them changed. A missing or non-object group returns them
// as they are, and a wrongly typed member is ignored; only an unknown compression word is an
// error.
ArgResult<ImageSettings> read_image_settings(const Json& args, std::string_view key, ImageSettings settings) {
  const Json* given = find_arg(args, key);
  if (given == nullptr || !given->is_object()) return settings;
  if (const Json* value = find_arg(*given, "downsample"); value != nullptr && value->is_boolean())
    settings.downsample = value->get<bool>();
  if (const Json* value = find_arg(*given, "ppi"); value != nullptr && value->is_number())
    settings.ppi = std::clamp(value->get<double>(), kMinPpi, kMaxPpi);
  if (const Json* value = find_arg(*given, "above_ppi"); value != nullptr && value->is_number())
    settings.above_ppi = std::clamp(value->get<double>(), kMinPpi, kMaxPpi);
  // Runs after both values are clamped, so the threshold is never below the target: `ppi` 300 with
  // `above_ppi` 200 gives 300 for both.
  if (settings.above_ppi < settings.ppi) settings.above_ppi = settings.ppi;
  const Json* compression = find_arg(*given, "compression");
  // Without a compression word the default method and quality stay, even if `quality` was given.
  if (compression == nullptr || !compression->is_string()) return settings;
  const std::string& word = compression->get_ref<const std::string&>();
  const std::uint8_t quality = quality_from(find_arg(*given, "quality"));
  if (word == "jpeg") {
    settings.compression = ImageCompression::Jpeg;
    settings.quality = quality;
  } else if (word == "zip" || word == "flate" || word == "retain") {
    settings.compression = word == "retain" ? ImageCompression::Retain : ImageCompression::Zip;
    settings.quality = 0;  // neither encodes with a chosen JPEG quality
  } else {
    return std::unexpected(ToolError::invalid_argument("unknown compression " + word + " (jpeg, zip, retain)"));
  }
  return settings;
}

}  // namespace

ArgResult<OptimizeOptions> read_optimize_options(const Json& args) {
  OptimizeOptions options;
  auto color = read_image_settings(args, "color", options.color);
  if (!color) return std::unexpected(color.error());
  auto gray = read_image_settings(args, "gray", options.gray);
  if (!gray) return std::unexpected(gray.error());
  options.color = *color;
  options.gray = *gray;
  // Adding a switch takes one row here; the key must match the argument name and the pointer its
  // field.
  const std::pair<std::string_view, bool OptimizeOptions::*> flags[] = {
      {"discard_thumbnails", &OptimizeOptions::discard_thumbnails},
      {"discard_alternate_images", &OptimizeOptions::discard_alternate_images},
      {"discard_tags", &OptimizeOptions::discard_tags},
      {"discard_print_settings", &OptimizeOptions::discard_print_settings},
      {"flate_unencoded", &OptimizeOptions::flate_unencoded},
      {"remove_invalid_links", &OptimizeOptions::remove_invalid_links},
      {"remove_unreferenced_dests", &OptimizeOptions::remove_unreferenced_dests},
  };
  for (const auto& [key, field] : flags) {
    const auto value = get_bool_arg(args, key);
    if (!value) return std::unexpected(value.error());
    // The outer result carries an error, the inner optional tells whether the key was given. An
    // absent switch keeps its default, and an explicit false can turn a default off.
    if (*value) options.*field = **value;
  }
  return options;
}

}  // namespace quirelet::automation
