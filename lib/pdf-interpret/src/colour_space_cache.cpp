/*
 * Turns ICC profile streams into colour spaces and keeps the results in a shared cache under a
 * fingerprint key. A lookup hands the cache a closure that does the decoding and profile parsing,
 * with the stream's "Alternate" and then its "N" as fallbacks. The same cache is passed on when an
 * alternate space is loaded. The cache's map hashes its keys with a seed drawn when the cache is
 * constructed.
 */
#include "quirelet/pdf-interpret/colour_space_cache.hpp"

#include <random>

#include "quirelet/pdf-interpret/icc_profile.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {
namespace {

std::uint64_t random_seed() {
  // One draw gives 32 bits, so two are joined, one for each half of the seed.
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

// The space an ICC profile stream stands for; a failure only when its data cannot be decoded
// or neither the profile, "Alternate" nor "N" gives a space.
std::optional<ColorSpace> compute_icc_space(const std::shared_ptr<SharedValueCache>& cache,
                                            const pdf_syntax::SyntaxStream& stream, std::size_t n) {
  const auto decoded = pdf_syntax::stream_decoded_bytes(stream);
  if (!decoded) return std::nullopt;
  const std::span<const std::uint8_t> bytes = decoded->bytes();
  // Counts above 4 skip the profile and go straight to the fallbacks.
  if (n <= 4) {
    if (SharedIccProfile profile = IccProfile::create(bytes, static_cast<std::uint32_t>(n))) {
      // An sRGB profile is replaced by plain DeviceRgb, so later conversions need no profile at
      // all.
      if (profile->is_srgb) return ColorSpace(DeviceRgbSpace{});
      return ColorSpace(IccBasedSpace{std::move(profile)});
    }
  }
  if (const std::optional<pdf_syntax::SyntaxObject> alternate = stream.dict.get_object(
          pdf_syntax::SyntaxName::borrow(std::span(reinterpret_cast<const std::uint8_t*>("Alternate"), 9)))) {
    if (std::optional<SharedColorSpace> space = ColorSpace::load(*alternate, cache); space && *space) {
      return **space;
    }
  }
  // A missing "N" reads as 0 and so ends in the failure case, as does 2.
  switch (stream.dict.get_u8("N").value_or(0)) {
    case 1: return ColorSpace(DeviceGraySpace{});
    case 3: return ColorSpace(DeviceRgbSpace{});
    case 4: return ColorSpace(DeviceCmykSpace{});
    default: return std::nullopt;
  }
}

}  // namespace

SharedValueCache::SharedValueCache() : map_(0, SeededHash{random_seed()}) {}

// Both halves of the key are mixed with the seed, and the first half of the digest becomes the
// bucket hash.
std::size_t SharedValueCache::SeededHash::operator()(const Fingerprint& f) const noexcept {
  Fingerprinter h(seed, 0);
  h.update_u64(f.first);
  h.update_u64(f.second);
  return static_cast<std::size_t>(h.finish().first);
}

std::size_t SharedValueCache::size() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

// The result depends on the stream and on n, yet the cache is given only the key, so callers must
// use keys that differ whenever either would change the space.
std::optional<ColorSpace> load_icc_color_space(const std::shared_ptr<SharedValueCache>& cache, const Fingerprint& key,
                                               const pdf_syntax::SyntaxStream& stream, std::size_t n) {
  return cache->get_or_insert<ColorSpace>(key, [&] { return compute_icc_space(cache, stream, n); });
}

}  // namespace quirelet::pdf_interpret
