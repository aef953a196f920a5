// Fuzz target for ICC profile loading: our own limit check, the library's parse and the 8-bit
// and float transforms to sRGB.
// Invariants: nothing of 10 MiB or more loads, a loaded profile has the component count it was
// asked for, and converting a run of whole pixels fills exactly three bytes per pixel.
//
// Input layout:
//   byte 0   bits 0-1: component count, one of 1, 3, 4, 2
//   the rest the profile bytes
#include "quirelet/pdf-interpret/icc_profile.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using namespace quirelet::pdf_interpret;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static constexpr std::uint32_t kCounts[] = {1, 3, 4, 2};
  const std::uint32_t n = kCounts[data[0] & 3];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const std::shared_ptr<const IccProfile> profile = IccProfile::create(bytes, n);
  if (!profile) return 0;
  check(bytes.size() < kMaxIccProfileBytes);
  check(profile->component_count == n);
  // Two pixels of samples taken from the profile itself.
  std::vector<std::uint8_t> samples(2 * n);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = bytes[i % bytes.size()];
  std::vector<std::uint8_t> out(6, 0);
  check(profile->transform_bytes(samples, out));
  std::vector<float> floats(samples.begin(), samples.end());
  for (float& f : floats) f /= 255.0F;
  (void)profile->convert_floats_to_rgb8(floats, out);
  std::vector<std::uint8_t> wrong(5, 0);
  check(!profile->transform_bytes(samples, wrong));
  return 0;
}
