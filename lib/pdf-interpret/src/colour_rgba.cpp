#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "quirelet/pdf-interpret/colour_conversion.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"

namespace quirelet::pdf_interpret {
namespace {

bool has_byte_path(ColorSpaceKind kind) {
  return kind == ColorSpaceKind::DeviceCmyk || kind == ColorSpaceKind::DeviceGray ||
         kind == ColorSpaceKind::DeviceRgb || kind == ColorSpaceKind::IccBased;
}

// The bytes of one colour through the 8-bit conversion; false when the library refuses them.
bool convert_as_bytes(const ColorSpace& space, std::span<const float> components, std::span<std::uint8_t> rgb) {
  SmallVector<std::uint8_t, 4> bytes;
  for (float c : components) bytes.push_back(unit_to_byte(c));
  return space.convert_bytes_to_rgb8(bytes.items(), rgb);
}

bool none_colorants(const ColorSpace& space) {
  if (const auto* separation = space.as<SeparationSpace>()) return separation->is_none;
  if (const auto* device_n = space.as<DeviceNSpace>()) return device_n->all_none;
  return false;
}

float apply_one(const SharedFunction& function, float channel) {
  if (!function) return channel;
  ColorComponents input;
  input.push_back(channel);
  const std::optional<ColorComponents> output = function->evaluate(std::move(input));
  if (!output || output->empty()) return channel;
  return (*output)[0];
}

}  // namespace

RgbaColor color_to_rgba8(const ColorSpace& space, std::span<const float> components, float alpha) {
  const ColorSpace& underlying = space.without_pattern();
  std::array<std::uint8_t, 3> rgb{};
  bool converted = has_byte_path(underlying.kind()) && convert_as_bytes(underlying, components, rgb);
  if (!converted) {
    rgb = {};
    converted = underlying.convert_to_rgb8(components, rgb, false);
  }
  if (!converted) return {0.0F, 0.0F, 0.0F, 1.0F};
  const float a = none_colorants(space) ? 0.0F : static_cast<float>(unit_to_byte(alpha)) / 255.0F;
  return {static_cast<float>(rgb[0]) / 255.0F, static_cast<float>(rgb[1]) / 255.0F, static_cast<float>(rgb[2]) / 255.0F,
          a};
}

RgbaColor apply_transfer_functions(RgbaColor color, std::span<const SharedFunction> functions) {
  if (functions.size() == 1) {
    for (std::size_t i = 0; i < 3; ++i) color[i] = apply_one(functions[0], color[i]);
  } else if (functions.size() == 4) {
    for (std::size_t i = 0; i < 3; ++i) color[i] = apply_one(functions[i], color[i]);
  }
  return color;
}

RgbaColor apply_transfer_functions(RgbaColor color, const TransferFunctions& transfer) {
  if (const auto* single = std::get_if<SharedFunction>(&transfer))
    return apply_transfer_functions(color, std::span<const SharedFunction>(single, 1));
  if (const auto* four = std::get_if<std::array<SharedFunction, 4>>(&transfer))
    return apply_transfer_functions(color, std::span<const SharedFunction>(*four));
  return color;
}

}  // namespace quirelet::pdf_interpret
