#pragma once
// The colour-space value every colour, image, shading and pattern carries, shared by an atomic
// reference count and immutable once built. The variant order is the kind's tag.
//
// This header holds the value type, its counts and its conversions to sRGB (colour_conversion.cpp,
// image_components.cpp). Turning a colour-space object into a value (`load`, `from_name`) is
// the colour-space loader's, defined with it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/typed_values.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_interpret {

struct IccProfile;
class PdfFunction;
class ColorSpace;
class SharedValueCache;

using SharedColorSpace = std::shared_ptr<const ColorSpace>;
using SharedIccProfile = std::shared_ptr<const IccProfile>;
using SharedFunction = std::shared_ptr<const PdfFunction>;

enum class ColorSpaceKind : std::uint8_t {
  DeviceCmyk,
  DeviceGray,
  DeviceRgb,
  Pattern,
  Indexed,
  ICCBased,
  CalGray,
  CalRgb,
  Lab,
  Separation,
  DeviceN,
};

struct DeviceCmykSpace {};
struct DeviceGraySpace {};
struct DeviceRgbSpace {};
// The space of an uncoloured pattern's colour values; never null.
struct PatternSpace {
  SharedColorSpace underlying;
};
struct IndexedSpace {
  // One entry per index 0..hival, each the base space's component count of values in 0..1.
  std::vector<ColorComponents> lookup;
  SharedColorSpace base;
  std::uint8_t hival = 0;
};
struct IccBasedSpace {
  SharedIccProfile profile;
};
struct CalGraySpace {
  std::array<float, 3> white_point{1, 1, 1};
  std::array<float, 3> black_point{0, 0, 0};
  float gamma = 1;
};
struct CalRgbSpace {
  std::array<float, 3> white_point{1, 1, 1};
  std::array<float, 3> black_point{0, 0, 0};
  // XA YA ZA XB YB ZB XC YC ZC, as in the Matrix entry.
  std::array<float, 9> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::array<float, 3> gamma{1, 1, 1};
};
struct LabSpace {
  // The built-in Lab identity profile (see lab_identity_profile in icc_profile.hpp).
  SharedIccProfile profile;
  // amin amax bmin bmax; carried along, not used by the conversion.
  std::array<float, 4> range{-100, 100, -100, 100};
};
struct SeparationSpace {
  SharedColorSpace alternate;
  SharedFunction tint_transform;
  bool is_none = false;
};
struct DeviceNSpace {
  SharedColorSpace alternate;
  SharedFunction tint_transform;
  std::uint8_t component_count = 1;  // 1..255
  bool all_none = false;
};

class ColorSpace {
 public:
  using Value = std::variant<DeviceCmykSpace, DeviceGraySpace, DeviceRgbSpace, PatternSpace, IndexedSpace,
                             IccBasedSpace, CalGraySpace, CalRgbSpace, LabSpace, SeparationSpace, DeviceNSpace>;

  explicit ColorSpace(Value value) noexcept : value_(std::move(value)) {}

  [[nodiscard]] ColorSpaceKind kind() const noexcept { return static_cast<ColorSpaceKind>(value_.index()); }
  [[nodiscard]] const Value& value() const noexcept { return value_; }
  template <typename T>
  [[nodiscard]] const T* as() const noexcept {
    return std::get_if<T>(&value_);
  }

  // A new handle of that kind on each call.
  [[nodiscard]] static SharedColorSpace device_gray();
  [[nodiscard]] static SharedColorSpace device_rgb();
  [[nodiscard]] static SharedColorSpace device_cmyk();
  // A Pattern space over DeviceGray.
  [[nodiscard]] static SharedColorSpace pattern_default();

  // Defined with the colour-space loader: the space of a colour-space object (a family name or
  // an array; references already resolved), ICC profiles going through `cache`; and the spaces
  // named without parameters ("DeviceGray", "G", "RGB", "CMYK", "Pattern", ...).
  [[nodiscard]] static std::optional<SharedColorSpace> load(const pdf_syntax::SyntaxObject& object,
                                                            const std::shared_ptr<SharedValueCache>& cache);
  [[nodiscard]] static std::optional<SharedColorSpace> from_name(std::span<const std::uint8_t> name);

  // The space a Pattern space stands for, followed through nested Pattern spaces (the space
  // itself for any other kind).
  [[nodiscard]] const ColorSpace& without_pattern() const noexcept;
  // Values per colour: DeviceCMYK 4; DeviceGray, CalGray, Indexed, Separation 1; DeviceRGB,
  // CalRGB, Lab 3; ICCBased its profile's count; DeviceN its colorants; Pattern its underlying.
  [[nodiscard]] std::size_t component_count() const noexcept;
  // The colour a space starts with when selected (Pattern: that of its underlying space).
  [[nodiscard]] ColorComponents initial_color() const;

  // Converts a run of interleaved float components into interleaved 8-bit RGB. `prescaled`
  // says Lab values are already on the 0..1 scale (only the Indexed conversion sets it; the
  // colour conversion rules also call the flag `normalised`, the per-space rules `prescaled`). For
  // DeviceGray, DeviceRGB, CalGray and CalRGB the shorter of input and output limits what is
  // converted and the rest of `out` is left alone; kinds that go through an ICC transform expect
  // exactly three output bytes per input colour. On false `out` is unspecified.
  [[nodiscard]] bool convert_to_rgb8(std::span<const float> samples, std::span<std::uint8_t> out, bool prescaled) const;
  // The same from 8-bit samples, for DeviceGray, DeviceRGB, DeviceCMYK and ICCBased (through
  // Pattern); callers check the kind first (see supports_byte_conversion). Another kind gives
  // false.
  [[nodiscard]] bool convert_bytes_to_rgb8(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out) const;
  [[nodiscard]] bool supports_byte_conversion() const noexcept;

  // Fits a buffer of decoded image samples (one byte per component sample) to whole rows of a
  // `width` x `height` image in this space: a longer buffer is cut, a shorter one lowers `height`
  // to the rows begun and zero-fills the last partial row. False when width or the resulting
  // height is 0; the caller then gives the image up.
  [[nodiscard]] bool image_components(std::vector<std::uint8_t>& samples, std::uint32_t width,
                                      std::uint32_t& height) const;

 private:
  Value value_;
};

}  // namespace quirelet::pdf_interpret
