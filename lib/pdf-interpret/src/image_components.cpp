// Fitting decoded image samples to whole rows of the image.
#include "quirelet/pdf-interpret/colour_space.hpp"

namespace quirelet::pdf_interpret {

bool ColorSpace::image_components(std::vector<std::uint8_t>& samples, std::uint32_t width,
                                  std::uint32_t& height) const {
  const std::uint64_t row = std::uint64_t{width} * component_count();
  const std::uint64_t expected = std::uint64_t{height} * row;
  if (samples.size() >= expected) {
    samples.resize(static_cast<std::size_t>(expected));
  } else {
    // row is not 0 here: a shorter buffer than a non-zero expected length.
    const std::uint64_t rows = (samples.size() + row - 1) / row;
    height = static_cast<std::uint32_t>(rows);
    samples.resize(static_cast<std::size_t>(rows * row), 0);
  }
  return width != 0 && height != 0;
}

}  // namespace quirelet::pdf_interpret
