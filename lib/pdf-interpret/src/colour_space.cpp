// The colour-space value's factories and counts. Loading from objects lives with the loader.
#include "quirelet/pdf-interpret/colour_space.hpp"

#include "quirelet/pdf-interpret/icc_profile.hpp"

namespace quirelet::pdf_interpret {

SharedColorSpace ColorSpace::device_gray() {
  return std::make_shared<const ColorSpace>(DeviceGraySpace{});
}
SharedColorSpace ColorSpace::device_rgb() {
  return std::make_shared<const ColorSpace>(DeviceRgbSpace{});
}
SharedColorSpace ColorSpace::device_cmyk() {
  return std::make_shared<const ColorSpace>(DeviceCmykSpace{});
}
// The grey underneath gives this space a component count of 1 and an initial colour of one zero,
// since both look through the pattern.
SharedColorSpace ColorSpace::pattern_default() {
  return std::make_shared<const ColorSpace>(PatternSpace{device_gray()});
}

// Follows nested patterns down to the first space that is not one. The reference points at this
// object or at a space it keeps alive, so it must not outlive this object.
const ColorSpace& ColorSpace::without_pattern() const noexcept {
  const ColorSpace* space = this;
  while (const PatternSpace* pattern = space->as<PatternSpace>()) {
    // A pattern with nothing underneath is returned itself, which is why switches on the result
    // still need a Pattern case.
    if (!pattern->underlying) break;
    space = pattern->underlying.get();
  }
  return *space;
}

std::size_t ColorSpace::component_count() const noexcept {
  const ColorSpace& space = without_pattern();
  switch (space.kind()) {
    case ColorSpaceKind::DeviceCmyk: return 4;
    case ColorSpaceKind::DeviceGray:
    // An Indexed colour is one index, whatever the base space's count.
    case ColorSpaceKind::Indexed:
    case ColorSpaceKind::CalGray:
    case ColorSpaceKind::Separation: return 1;
    case ColorSpaceKind::DeviceRgb:
    case ColorSpaceKind::CalRgb:
    case ColorSpaceKind::Lab: return 3;
    case ColorSpaceKind::ICCBased: {
      const SharedIccProfile& profile = space.as<IccBasedSpace>()->profile;
      // Zero marks a space whose profile is absent; colors_to_rgba8 tests for it before splitting
      // a run into colours.
      return profile ? profile->component_count : 0;
    }
    case ColorSpaceKind::DeviceN: return space.as<DeviceNSpace>()->component_count;
    case ColorSpaceKind::Pattern: return 0;  // a Pattern space without underlying space
  }
  return 0;
}

ColorComponents ColorSpace::initial_color() const {
  const ColorSpace& space = without_pattern();
  ColorComponents color;
  switch (space.kind()) {
    case ColorSpaceKind::DeviceCmyk:
      // No coloured ink and full black.
      for (const float v : {0.0F, 0.0F, 0.0F, 1.0F}) color.push_back(v);
      break;
    case ColorSpaceKind::ICCBased:
      // Only a fourth component starts at 1, so a four-channel profile begins like DeviceCmyk and
      // smaller ones at all zeros.
      for (std::size_t i = 0; i < space.component_count(); ++i) color.push_back(i == 3 ? 1.0F : 0.0F);
      break;
    case ColorSpaceKind::Separation:
    case ColorSpaceKind::DeviceN:
      // Tints start at full colorant, not at zero.
      for (std::size_t i = 0; i < space.component_count(); ++i) color.push_back(1.0F);
      break;
    default:
      for (std::size_t i = 0; i < space.component_count(); ++i) color.push_back(0.0F);
      break;
  }
  return color;
}

}  // namespace quirelet::pdf_interpret
